// wsprintfA: the small printf-like formatter of Win32, written here for the formats the program uses.
#include <cstdarg>
#include <cstdint>
#include <cstring>

#include "platform/win32.h"

namespace {

// wsprintfA stores at most this many characters, then the terminating zero.
constexpr int MAXIMUM_OUTPUT = 1024;
// Widths and precisions beyond the output's size change nothing; parsing stops growing them here.
constexpr int LARGEST_WIDTH = MAXIMUM_OUTPUT + 1;

class Output {
public:
    explicit Output(char* target) : buffer(target) {}

    void put(char c) {
        if (length < MAXIMUM_OUTPUT) buffer[length++] = c;
    }
    void put(const char* text, int count) {
        for (int i = 0; i < count; ++i) put(text[i]);
    }
    void repeat(char c, int count) {
        for (int i = 0; i < count && length < MAXIMUM_OUTPUT; ++i) put(c);
    }
    int finish() {
        buffer[length] = '\0';
        return length;
    }

private:
    char* buffer;
    int length = 0;
};

struct Conversion {
    bool leftAlign = false;
    bool zeroPad = false;
    bool alternate = false;  // '#': 0x or 0X before a non-zero hexadecimal value
    int width = 0;
    int precision = -1;     // none given
    bool halfWord = false;  // 'h': the argument is a 16-bit value
};

int parseNumber(const char*& cursor) {
    int value = 0;
    while (*cursor >= '0' && *cursor <= '9') {
        if (value < LARGEST_WIDTH) value = value * 10 + (*cursor - '0');
        ++cursor;
    }
    return value < LARGEST_WIDTH ? value : LARGEST_WIDTH;
}

// Writes `body` (already converted) in a field: `prefix` (sign or 0x) first, then zeros for the
// precision, then the body; padded to the width with spaces, or with zeros after the prefix.
void putField(Output& out, const Conversion& conversion, const char* prefix, const char* body, int bodyLength,
              bool numeric) {
    const int prefixLength = static_cast<int>(std::strlen(prefix));
    int precisionZeros = 0;
    if (numeric && conversion.precision > bodyLength) precisionZeros = conversion.precision - bodyLength;
    const int contentLength = prefixLength + precisionZeros + bodyLength;
    const int padding = conversion.width > contentLength ? conversion.width - contentLength : 0;
    const bool padWithZeros = numeric && conversion.zeroPad && !conversion.leftAlign && conversion.precision < 0;
    if (!conversion.leftAlign && !padWithZeros) out.repeat(' ', padding);
    out.put(prefix, prefixLength);
    if (padWithZeros) out.repeat('0', padding);
    out.repeat('0', precisionZeros);
    out.put(body, bodyLength);
    if (conversion.leftAlign) out.repeat(' ', padding);
}

void putUnsigned(Output& out, const Conversion& conversion, std::uint32_t value, unsigned base, bool upper,
                 const char* sign) {
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    char text[16];
    int length = 0;
    // A zero precision with a zero value prints no digits, as in C.
    if (value != 0 || conversion.precision != 0) {
        char reversed[16];
        do {
            reversed[length++] = digits[value % base];
            value /= base;
        } while (value != 0);
        for (int i = 0; i < length; ++i) text[i] = reversed[length - 1 - i];
    }
    putField(out, conversion, sign, text, length, true);
}

}  // namespace

// Conversions: %d %i (signed), %u, %x %X, %c, %s (null prints "(null)"), %%; flags '-', '0' and
// '#'; a width; a precision ('.' and digits: least digits for numbers, most characters for texts);
// the size prefixes 'l' (32 bits, as on Windows, where long is 32 bits) and 'h' (16 bits).
// Any other character after '%' is written as it stands.
int wsprintfA(LPSTR buffer, LPCSTR format, ...) {
    if (buffer == nullptr) return 0;
    Output out(buffer);
    if (format == nullptr) return out.finish();
    va_list arguments;
    va_start(arguments, format);
    const char* cursor = format;
    while (*cursor != '\0') {
        if (*cursor != '%') {
            out.put(*cursor++);
            continue;
        }
        ++cursor;
        Conversion conversion;
        for (;; ++cursor) {
            if (*cursor == '-') {
                conversion.leftAlign = true;
            } else if (*cursor == '0') {
                conversion.zeroPad = true;
            } else if (*cursor == '#') {
                conversion.alternate = true;
            } else {
                break;
            }
        }
        conversion.width = parseNumber(cursor);
        if (*cursor == '.') {
            ++cursor;
            conversion.precision = parseNumber(cursor);
        }
        if (*cursor == 'l') {
            ++cursor;
        } else if (*cursor == 'h') {
            conversion.halfWord = true;
            ++cursor;
        }
        const char type = *cursor;
        if (type == '\0') break;
        ++cursor;
        switch (type) {
        case 'd':
        case 'i': {
            std::int32_t value = va_arg(arguments, int);
            if (conversion.halfWord) value = static_cast<std::int16_t>(value);
            const bool negative = value < 0;
            // The magnitude as unsigned, so that the most negative value converts too.
            const std::uint32_t magnitude =
                negative ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
            putUnsigned(out, conversion, magnitude, 10, false, negative ? "-" : "");
            break;
        }
        case 'u':
        case 'x':
        case 'X': {
            std::uint32_t value = va_arg(arguments, unsigned int);
            if (conversion.halfWord) value = static_cast<std::uint16_t>(value);
            const char* prefix = "";
            if (type != 'u' && conversion.alternate && value != 0) prefix = type == 'x' ? "0x" : "0X";
            putUnsigned(out, conversion, value, type == 'u' ? 10 : 16, type == 'X', prefix);
            break;
        }
        case 'c': {
            const char character = static_cast<char>(va_arg(arguments, int));
            putField(out, conversion, "", &character, 1, false);
            break;
        }
        case 's': {
            const char* text = va_arg(arguments, const char*);
            if (text == nullptr) text = "(null)";
            int length = 0;
            while (text[length] != '\0' && (conversion.precision < 0 || length < conversion.precision)) {
                ++length;
                if (length > MAXIMUM_OUTPUT) break;
            }
            putField(out, conversion, "", text, length, false);
            break;
        }
        default: out.put(type); break;
        }
    }
    va_end(arguments);
    return out.finish();
}
