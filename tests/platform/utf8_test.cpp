// The strict UTF-8 reader: every form it takes, and every malformed sequence it refuses without
// moving on.
#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>

#include "platform/utf8.h"

namespace {

struct Utf8Case {
    const char* name;
    std::string text;
    std::optional<char32_t> expected;  // nothing: refused
    std::size_t length;                // bytes taken when read; 0 when refused
};

void PrintTo(const Utf8Case& c, std::ostream* os) { *os << c.name; }

class Utf8DecodeTest : public testing::TestWithParam<Utf8Case> {};

// Read from the start of the text, and again from inside a longer one, so that a reader that looks
// at the wrong end of the text, or past its end, is caught too.
TEST_P(Utf8DecodeTest, ReadsOneCharacterOrRefusesInPlace) {
    const Utf8Case& c = GetParam();
    std::size_t at = 0;
    EXPECT_EQ(platform::decodeUtf8(c.text, &at), c.expected);
    EXPECT_EQ(at, c.length);

    const std::string inside = "ab" + c.text;
    at = 2;
    EXPECT_EQ(platform::decodeUtf8(inside, &at), c.expected);
    EXPECT_EQ(at, 2 + c.length);
}

const Utf8Case utf8Cases[] = {
    {"Nul", std::string(1, '\0'), U'\0', 1},
    {"Ascii", "A", U'A', 1},
    {"LargestAscii", "\x7F", 0x7F, 1},
    {"ReadsOnlyTheFirstCharacter", "AB", U'A', 1},
    {"SmallestTwoByte", "\xC2\x80", 0x80, 2},
    {"EAcute", "\xC3\xA9", 0xE9, 2},
    {"LargestTwoByte", "\xDF\xBF", 0x7FF, 2},
    {"SmallestThreeByte", "\xE0\xA0\x80", 0x800, 3},
    {"EuroSign", "\xE2\x82\xAC", 0x20AC, 3},
    {"LastBeforeSurrogates", "\xED\x9F\xBF", 0xD7FF, 3},
    {"FirstAfterSurrogates", "\xEE\x80\x80", 0xE000, 3},
    {"LargestThreeByte", "\xEF\xBF\xBF", 0xFFFF, 3},
    {"SmallestFourByte", "\xF0\x90\x80\x80", 0x10000, 4},
    {"Emoji", "\xF0\x9F\x98\x80", 0x1F600, 4},
    {"LargestCharacter", "\xF4\x8F\xBF\xBF", 0x10FFFF, 4},
    // Overlong forms: a value written with more bytes than it needs.
    {"OverlongNul", "\xC0\x80", std::nullopt, 0},
    {"OverlongAscii", "\xC1\xBF", std::nullopt, 0},
    {"ThreeByteOverlongEAcute", "\xE0\x83\xA9", std::nullopt, 0},
    {"ThreeByteOverlongLargestTwoByte", "\xE0\x9F\xBF", std::nullopt, 0},
    {"FourByteOverlongLargestThreeByte", "\xF0\x8F\xBF\xBF", std::nullopt, 0},
    // Surrogates are halves of UTF-16 pairs, never characters.
    {"FirstSurrogate", "\xED\xA0\x80", std::nullopt, 0},
    {"LastSurrogate", "\xED\xBF\xBF", std::nullopt, 0},
    {"BeyondLargestCharacter", "\xF4\x90\x80\x80", std::nullopt, 0},
    {"LargestFourByteLead", "\xF7\xBF\xBF\xBF", std::nullopt, 0},
    // Cut short by the end of the text, or by a byte that does not continue the sequence.
    {"TruncatedTwoByte", "\xC3", std::nullopt, 0},
    {"TruncatedThreeByte", "\xE2\x82", std::nullopt, 0},
    {"TruncatedFourByte", "\xF0\x9F\x98", std::nullopt, 0},
    {"InterruptedByAscii",
     "\xE2\x82"
     "A",
     std::nullopt, 0},
    {"InterruptedByLeadByte", "\xC3\xC3\xA9", std::nullopt, 0},
    {"StrayContinuation", "\x80", std::nullopt, 0},
    {"LastContinuationValue",
     "\xBF"
     "A",
     std::nullopt, 0},
    {"FiveByteLead", "\xF8\x88\x80\x80\x80", std::nullopt, 0},
    {"InvalidLead", "\xFF", std::nullopt, 0},
};

INSTANTIATE_TEST_SUITE_P(Forms, Utf8DecodeTest, testing::ValuesIn(utf8Cases),
                         [](const testing::TestParamInfo<Utf8Case>& info) { return info.param.name; });

}  // namespace
