// Inside the test-hooks library: the call log and the faults that its observer answers the
// stand-in with.
#pragma once

#include <optional>
#include <string>

#include "platform/testhooks/testhooks.h"

namespace platform::detail {

// Call log (call_log.cpp).
bool logWanted();
void appendLogLine(std::string line);
// Empties the log and turns logging back on.
void resetCallLog();

// Faults (faults.cpp).
std::optional<HRESULT> dictatedFault(testing::Call call);
std::optional<HRESULT> takeDictatedFlip();
bool windowCreationFails();

}  // namespace platform::detail
