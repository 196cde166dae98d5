// Attaches the test hooks to the stand-in, and resets the stand-in between programs in one test
// process.
#include <cstdio>

#include "platform/detail/ddraw_objects.h"
#include "platform/detail/observer.h"
#include "platform/detail/state.h"
#include "platform/testhooks/hooks_observer.h"
#include "platform/testhooks/testhooks.h"

namespace platform::detail {
namespace {

class TestHooksObserver final : public Observer {
public:
    bool logging() const override { return logWanted(); }
    void log(std::string line) override { appendLogLine(std::move(line)); }
    std::optional<HRESULT> dictatedResult(DictatedCall call) override { return dictatedFault(call); }
    std::optional<HRESULT> nextFlipResult() override { return takeDictatedFlip(); }
    bool windowCreationRefused() override { return windowCreationFails(); }
};

TestHooksObserver hooksObserver;

// Linking this library is what attaches the hooks: a test binary has them from its first call.
const bool attached = (attachObserver(&hooksObserver), true);

}  // namespace
}  // namespace platform::detail

namespace platform {

void resetForTesting() {
    detail::State& s = detail::state();
    detail::releaseAllDirectDrawObjects();
    s.classes.clear();
    s.windows.clear();
    s.activeWindow = nullptr;
    s.queue.clear();
    s.quitRequested = false;
    s.quitCode = 0;
    s.timers.clear();
    s.cursor = detail::arrowCursor();
    s.cursorDisplayCount = 0;
    s.cursorShownToHost = true;
    s.cursorPosition = POINT{0, 0};
    s.recorder = nullptr;
    testing::resetFaults();
    detail::resetCallLog();
}

}  // namespace platform
