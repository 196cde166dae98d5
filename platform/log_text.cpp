// How the stand-in writes arguments into call-log lines.
#include "platform/detail/log_text.h"

#include <cstdio>

#include "platform/detail/state.h"

namespace platform::detail {

// The longest result, "0xffffffff", is 10 characters plus the terminator, so 16 bytes always
// suffice. There is no zero padding: 33 gives "0x21".
std::string hex(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%x", static_cast<unsigned>(value));
    return text;
}

std::string quoted(const char* text) {
    if (text == nullptr) return "null";
    std::string out = "\"";
    for (const char* c = text; *c != '\0'; ++c) {
        // Where plain char is signed, bytes from 0x80 up would be negative and fall under the 0x20
        // test below; as unsigned they reach the log unchanged.
        const auto byte = static_cast<unsigned char>(*c);
        switch (byte) {
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (byte < 0x20 || byte == 0x7F) {
                // Room for a backslash, x, two digits and the terminator: byte 0x1F becomes \x1f.
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\x%02x", byte);
                out += escape;
            } else {
                out += static_cast<char>(byte);
            }
        }
    }
    out += '"';
    return out;
}

// Compares addresses only and never reads through the handle.
std::string instanceName(const void* instance) {
    if (instance == nullptr) return "null";
    return instance == programModule() ? "program" : "other";
}

}  // namespace platform::detail
