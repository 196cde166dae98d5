// How the stand-in writes arguments into call-log lines (see platform/testhooks/testhooks.h).
#pragma once

#include <cstdint>
#include <string>

namespace platform::detail {

// 0x-prefixed lower-case hexadecimal of the 32-bit pattern: 0x887601c2, 0x0.
std::string hex(std::uint32_t value);
// A text in double quotes with \\, \", \n, \r, \t and \xNN escapes; null for a null pointer.
std::string quoted(const char* text);
// "null", "program" (the program's module) or "other".
std::string instanceName(const void* instance);

}  // namespace platform::detail
