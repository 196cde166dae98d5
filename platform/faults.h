// Private side of fault injection: what the stand-in's calls ask before doing their work.
#pragma once

#include <optional>

#include "platform/ddraw.h"
#include "platform/testhooks.h"

namespace platform::detail {

// The result a test dictated for `call`, or nothing when the call should do its work.
std::optional<HRESULT> injectedFault(testing::Call call);
// The next result of the Flip sequence (taken from it), or nothing when the sequence is spent.
std::optional<HRESULT> takeFlipResult();
bool createWindowFails();

}  // namespace platform::detail
