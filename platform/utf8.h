// Reading UTF-8 text one character at a time, strictly: a character is only the shortest form of a
// Unicode scalar value, so that one text has one reading.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace platform {

// The character that starts at text[*at], moving *at past it; nothing, with *at left where it was,
// when no well-formed sequence starts there: a stray continuation byte or a lead byte that starts
// no sequence, a sequence cut short (by the end of `text` or by a byte that does not continue it),
// an overlong form, a surrogate (U+D800 to U+DFFF) or a value past U+10FFFF. *at < text.size().
std::optional<char32_t> decodeUtf8(std::string_view text, std::size_t* at);

}  // namespace platform
