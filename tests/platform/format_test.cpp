// wsprintfA: the conversions, flags, widths and the output limit.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/ddraw.h"
#include "platform/win32.h"

namespace {

// Runs wsprintfA on a pattern and its arguments and compares the text with literal results. The
// helper also checks on each call that the returned length equals the characters before the
// terminating zero, then hands the text back as a string. The limit test calls wsprintfA directly,
// because it has to look at the bytes behind the text.
template <typename... Arguments>
std::string format(const char* pattern, Arguments... arguments) {
    // Room for the 1024 characters at which output stops and the terminating zero.
    char buffer[1100];
    const int length = wsprintfA(buffer, pattern, arguments...);
    EXPECT_EQ(length, static_cast<int>(std::string(buffer).size()));
    return buffer;
}

TEST(FormatTest, TheFrameworkMessages) {
    EXPECT_EQ(format("Blitpane: Direct Draw Init Failed (%08lx)\n", DDERR_SURFACELOST),
              "Blitpane: Direct Draw Init Failed (887601c2)\n");
    EXPECT_EQ(format("Blitpane: Direct Draw Init Failed (%08lx)\n", DD_OK),
              "Blitpane: Direct Draw Init Failed (00000000)\n");
    EXPECT_EQ(format("Blitpane: Unable to create window\n"), "Blitpane: Unable to create window\n");
}

TEST(FormatTest, Integers) {
    struct Case {
        const char* pattern;
        std::int32_t value;
        const char* expected;
    };
    // Each value goes in as 32 bits, so %ld and %lx must read no more than %d and %x do. The sign
    // counts towards the width: -42 by %05d is -0042, five characters. Zero gets no 0x prefix.
    const Case cases[] = {
        {"%d", 0, "0"},
        {"%d", -42, "-42"},
        {"%i", 2147483647, "2147483647"},
        {"%d", INT32_MIN, "-2147483648"},
        {"%ld", -7, "-7"},
        {"%u", -1, "4294967295"},
        {"%x", 0x7FFFFFFF, "7fffffff"},
        {"%X", static_cast<std::int32_t>(0x8876021Cu), "8876021C"},
        {"%lx", static_cast<std::int32_t>(0x887601C2u), "887601c2"},
        {"%#x", 255, "0xff"},
        {"%#X", 255, "0XFF"},
        {"%#x", 0, "0"},
        {"%5d", 42, "   42"},
        {"%-5d|", 42, "42   |"},
        {"%05d", -42, "-0042"},
        {"%08lx", 0x1C2, "000001c2"},
        {"%.3d", 7, "007"},
        {"%1d", 12345, "12345"},   // a width narrower than the value changes nothing
        {"%hd", 0x12345, "9029"},  // 16 bits: 0x2345
        {"%hu", -1, "65535"},
    };
    for (const Case& c : cases) EXPECT_EQ(format(c.pattern, c.value), c.expected) << c.pattern;
}

TEST(FormatTest, TextsCharactersAndPercent) {
    EXPECT_EQ(format("[%s]", "word"), "[word]");
    EXPECT_EQ(format("[%6s]", "word"), "[  word]");
    EXPECT_EQ(format("[%-6s]", "word"), "[word  ]");
    EXPECT_EQ(format("[%.2s]", "word"), "[wo]");
    EXPECT_EQ(format("[%s]", static_cast<const char*>(nullptr)), "[(null)]");
    EXPECT_EQ(format("%c%c", 'o', 'k'), "ok");
    EXPECT_EQ(format("100%%"), "100%");
    EXPECT_EQ(format("%d%s%c", 1, "-", '2'), "1-2");
    EXPECT_EQ(format("%q"), "q");  // no such conversion: written as it stands
    EXPECT_EQ(format("end %"), "end ");
}

TEST(FormatTest, OutputStopsAt1024Characters) {
    const std::string longText(2000, 'a');
    char buffer[1100];
    // The filler shows which bytes the call left alone. The text takes 0 to 1023 and the zero
    // 1024, so 1025 must still be 'z'.
    std::fill(std::begin(buffer), std::end(buffer), 'z');
    EXPECT_EQ(wsprintfA(buffer, "%s", longText.c_str()), 1024);
    EXPECT_EQ(std::string(buffer), std::string(1024, 'a'));
    EXPECT_EQ(buffer[1025], 'z');  // nothing written past the terminating zero
    // The limit cuts padding as it cuts text, and the result counts the characters written, not
    // the 2000 asked for.
    EXPECT_EQ(wsprintfA(buffer, "%2000d", 1), 1024);
    EXPECT_EQ(std::string(buffer), std::string(1024, ' '));  // the first 1024 of 1999 spaces and a 1
}

}  // namespace
