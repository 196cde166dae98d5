// The attached observer of the stand-in's calls: null unless the test hooks are linked.
#include "platform/detail/observer.h"

namespace platform::detail {
namespace {

Observer* attachedObserver = nullptr;

}  // namespace

Observer* observer() { return attachedObserver; }

void attachObserver(Observer* attached) { attachedObserver = attached; }

}  // namespace platform::detail
