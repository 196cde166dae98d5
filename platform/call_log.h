// Private helpers that write the stand-in's call log (see platform/testhooks.h for the line formats).
#pragma once

#include <cstdint>
#include <string>

namespace platform::detail {

bool callLogging();
// Appends one line to the call log (when logging is on).
void logCall(std::string line);
// Empties the log and turns logging back on.
void resetCallLog();

// 0x-prefixed lower-case hexadecimal of the 32-bit pattern: 0x887601c2, 0x0.
std::string hex(std::uint32_t value);
// A text in double quotes with \\, \", \n, \r, \t and \xNN escapes; null for a null pointer.
std::string quoted(const char* text);
// "null", "program" (the program's module) or "other".
std::string instanceName(const void* instance);

}  // namespace platform::detail
