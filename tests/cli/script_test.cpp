// Tests of input scripts: every line form, the key layout, the errors with their line numbers, and
// the recorder's writing that reads back to the same events.
#include "cli/script.h"

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/win32.h"

namespace {

using platform::InputEvent;
using Kind = InputEvent::Kind;
using Button = InputEvent::Button;

// Every field that a kind of event carries, so that vectors of events compare with readable output.
std::string describe(const InputEvent& event) {
    // snprintf cuts at the buffer's size, and the longest forms, such as "down right -32768
    // -32768", stay well below 80 characters.
    char text[80];
    // Only the button events print this. A move prints its position alone, so two moves that
    // differ only in their button compare equal.
    const char* button = event.button == Button::Left ? "left" : "right";
    switch (event.kind) {
    case Kind::Tick: std::snprintf(text, sizeof text, "tick %d", event.count); break;
    case Kind::KeyDown:
        std::snprintf(text, sizeof text, "keydown vk=0x%02X char=%d", event.virtualKey, event.character);
        break;
    case Kind::ButtonDown: std::snprintf(text, sizeof text, "down %s %d %d", button, event.x, event.y); break;
    case Kind::ButtonUp: std::snprintf(text, sizeof text, "up %s %d %d", button, event.x, event.y); break;
    case Kind::MouseMove: std::snprintf(text, sizeof text, "move %d %d", event.x, event.y); break;
    }
    return text;
}

// Gives one string per event in the same order, so a failed comparison shows readable lines.
std::vector<std::string> describe(const std::vector<InputEvent>& events) {
    std::vector<std::string> lines;
    for (const InputEvent& event : events) lines.push_back(describe(event));
    return lines;
}

// Uses EXPECT because ASSERT needs a function returning void. After a failed parse the caller
// still compares whatever events were stored.
std::vector<std::string> parseOk(const std::string& text) {
    std::vector<InputEvent> events;
    quillmote::ScriptError error;
    EXPECT_TRUE(quillmote::parseScript(text, &events, &error)) << "line " << error.line << ": " << error.message;
    return describe(events);
}

TEST(ScriptParseTest, EachLineFormGivesItsEvents) {
    struct Case {
        std::string line;
        std::vector<std::string> events;
    };
    // In "type Hi!" the i is key 0x49, the code of the capital letter, with character 105, and the
    // ! is key 0x31, the 1 key, with character 33. One space ends the word `type` and the rest is
    // text, so "type  a b" starts with a typed space and a # is typed, while after a click it
    // starts a comment. Ctrl gives a letter's place in the alphabet: w is 23. A character of -1
    // means that the key types none. Halfway from 10 to 15 is 12.5, so the first move of that drag
    // goes to 13.
    const std::vector<Case> cases = {
        {"tick", {"tick 1"}},
        {"tick 250", {"tick 250"}},
        {"type Hi!", {"keydown vk=0x48 char=72", "keydown vk=0x49 char=105", "keydown vk=0x31 char=33"}},
        {"type  a b",
         {"keydown vk=0x20 char=32", "keydown vk=0x41 char=97", "keydown vk=0x20 char=32", "keydown vk=0x42 char=98"}},
        {"type a # b",
         {"keydown vk=0x41 char=97", "keydown vk=0x20 char=32", "keydown vk=0x33 char=35", "keydown vk=0x20 char=32",
          "keydown vk=0x42 char=98"}},
        {"key q", {"keydown vk=0x51 char=113"}},
        {"key Q", {"keydown vk=0x51 char=81"}},
        {"key 7", {"keydown vk=0x37 char=55"}},
        {"key #", {"keydown vk=0x33 char=35"}},
        {"key ctrl+w", {"keydown vk=0x57 char=23"}},
        {"key CTRL+A", {"keydown vk=0x41 char=1"}},
        {"key ctrl+z", {"keydown vk=0x5A char=26"}},
        {"key enter", {"keydown vk=0x0D char=13"}},
        {"key backspace", {"keydown vk=0x08 char=8"}},
        {"key tab", {"keydown vk=0x09 char=9"}},
        {"key escape", {"keydown vk=0x1B char=27"}},
        {"key F12", {"keydown vk=0x7B char=-1"}},
        {"key space", {"keydown vk=0x20 char=32"}},
        // UTF-8 text: Latin-1 characters past ASCII are key presses of VK_PACKET (0xE7) carrying them.
        {"type caf\xC3\xA9",
         {"keydown vk=0x43 char=99", "keydown vk=0x41 char=97", "keydown vk=0x46 char=102",
          "keydown vk=0xE7 char=233"}},
        {"type \xC3\x9F\xC2\xA0\xC3\xBF",
         {"keydown vk=0xE7 char=223", "keydown vk=0xE7 char=160", "keydown vk=0xE7 char=255"}},
        {"key \xC3\xB1", {"keydown vk=0xE7 char=241"}},
        {"keycode 0x25 none", {"keydown vk=0x25 char=-1"}},
        {"keycode 49 161", {"keydown vk=0x31 char=161"}},
        {"click 320 200", {"down left 320 200", "up left 320 200"}},
        {"rclick 0 479", {"down right 0 479", "up right 0 479"}},
        {"press right 5 6", {"down right 5 6"}},
        {"release left 7 8", {"up left 7 8"}},
        {"move -32768 32767", {"move -32768 32767"}},
        {"click -43 200", {"down left -43 200", "up left -43 200"}},
        // A share of the way before each tick, rounded half away from zero; the release at the end.
        {"drag 10 20 15 10 2", {"down left 10 20", "move 13 15", "tick 1", "move 15 10", "tick 1", "up left 15 10"}},
        {"drag 5 5 5 5 1", {"down left 5 5", "move 5 5", "tick 1", "up left 5 5"}},
        {"  click 1 2   # indented, with a comment", {"down left 1 2", "up left 1 2"}},
        {"tick 2\r", {"tick 2"}},
        {"# only a comment", {}},
        {"   ", {}},
        {"", {}},
    };
    // The newline ends each line, so the empty case is a script of one blank line. The trace names
    // the case that failed.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(parseOk(c.line + "\n"), c.events);
    }
}

TEST(ScriptParseTest, LinesFollowOneAnotherInOrder) {
    // The last line has no newline and must still count; the comment and the blank line give no
    // events.
    EXPECT_EQ(
        parseOk("# a run\nkey a\n\ntick\nclick 1 2\ntick 3"),
        (std::vector<std::string>{"keydown vk=0x41 char=97", "tick 1", "down left 1 2", "up left 1 2", "tick 3"}));
}

// US layout: every printable character has its key, shifted characters the key that carries them.
TEST(ScriptParseTest, PunctuationUsesTheKeysOfAUsKeyboard) {
    struct Case {
        char character;
        UINT virtualKey;
    };
    // The virtual-key codes of the digit keys are the ASCII codes of the digits, so '1' serves as
    // a key here: the ! is on key 0x31.
    const std::vector<Case> cases = {
        {'!', '1'},          {'@', '2'},          {'(', '9'},           {')', '0'},           {';', VK_OEM_1},
        {':', VK_OEM_1},     {'=', VK_OEM_PLUS},  {'+', VK_OEM_PLUS},   {',', VK_OEM_COMMA},  {'<', VK_OEM_COMMA},
        {'-', VK_OEM_MINUS}, {'_', VK_OEM_MINUS}, {'.', VK_OEM_PERIOD}, {'>', VK_OEM_PERIOD}, {'/', VK_OEM_2},
        {'?', VK_OEM_2},     {'`', VK_OEM_3},     {'~', VK_OEM_3},      {'[', VK_OEM_4},      {'{', VK_OEM_4},
        {'\\', VK_OEM_5},    {'|', VK_OEM_5},     {']', VK_OEM_6},      {'}', VK_OEM_6},      {'\'', VK_OEM_7},
        {'"', VK_OEM_7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.character));
        std::optional<InputEvent> key = quillmote::keyTyping(c.character);
        // Stops the test here when there is no key, because the lines below dereference the
        // optional.
        ASSERT_TRUE(key);
        EXPECT_EQ(key->virtualKey, c.virtualKey);
        EXPECT_EQ(key->character, c.character);
    }
    // Covers the 95 characters from space (32) to tilde (126), but only that a key exists; the
    // table above checks which one. The counter is an int, so a failure prints the character's
    // number.
    for (int c = ' '; c <= '~'; ++c) EXPECT_TRUE(quillmote::keyTyping(static_cast<char>(c))) << c;
    // Past either end of that range there is no key. A tab is pressed with "key tab", and the
    // single byte 0xE9 is refused although a script's UTF-8 text may hold that character as two
    // bytes.
    EXPECT_FALSE(quillmote::keyTyping('\t'));
    EXPECT_FALSE(quillmote::keyTyping('\x7F'));
    EXPECT_FALSE(quillmote::keyTyping('\xE9'));
}

// Each script must fail at the given line, with a message that contains the given fragment; the
// rest of the wording is free to change.
TEST(ScriptParseTest, ErrorsGiveTheLineAndWhatIsWrong) {
    struct Case {
        std::string script;
        int line;
        std::string mentions;
    };
    const std::vector<Case> cases = {
        {"jump 3", 1, "unknown command 'jump'"},
        {"tick\n\n# fine\nTick 2", 4, "'Tick'"},
        {"tick 0", 1, "tick"},
        {"tick -1", 1, "tick"},
        {"tick 2147483648", 1, "tick"},
        {"tick 2 3", 1, "'3'"},
        {"tick 1.5", 1, "'1.5'"},
        {"type", 1, "type needs"},
        {"type ", 1, "type needs"},
        {"type a\tb", 1, "0x09"},
        {"type 5 \xE2\x82\xAC", 1, "U+20AC: only ASCII and Latin-1"},
        {"type \xF0\x9F\x99\x82", 1, "U+1F642"},
        {"tick\ntype \xC2\x85", 2, "0x85 (tabs and control characters"},
        {"type caf\xE9", 1, "not UTF-8 (the byte 0xE9"},
        {"type \xC3", 1, "not UTF-8"},
        {"type \xC0\xA9", 1, "not UTF-8 (the byte 0xC0"},
        {"type \xED\xA0\x80", 1, "not UTF-8"},
        {"key \xE2\x82\xAC", 1, "unknown key"},
        {"key", 1, "key needs"},
        {"key shift", 1, "'shift'"},
        {"key ctrl+1", 1, "'ctrl+1'"},
        {"key a b", 1, "'b'"},
        {"keycode 0x100 none", 1, "virtual-key"},
        {"keycode 65 256", 1, "character"},
        {"keycode 0x41 0x-57", 1, "character"},
        {"keycode 0x-41 none", 1, "virtual-key"},
        {"keycode 65", 1, "keycode needs"},
        {"click 10", 1, "click needs"},
        {"click 10 20 30", 1, "'30'"},
        {"click x 20", 1, "X"},
        {"click 10 32768", 1, "Y"},
        {"click 65529 10", 1, "X"},
        {"click 10 -32769", 1, "Y"},
        {"rclick 1 2 3", 1, "'3'"},
        {"move 1", 1, "move needs"},
        {"press middle 1 2", 1, "left or right"},
        {"release left 1", 1, "release needs"},
        {"drag 1 2 3 4", 1, "drag needs"},
        {"drag 1 2 3 4 0", 1, "count of ticks"},
        {"drag 1 2 3 4 100001", 1, "count of ticks"},
        {"drag 1 2 3 y 5", 1, "Y"},
        {"click 1 2\nclick 3 4\nmove 5 y", 3, "Y"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        // Fresh for each case, so no line or message is left over from the one before.
        std::vector<InputEvent> events;
        quillmote::ScriptError error;
        EXPECT_FALSE(quillmote::parseScript(c.script, &events, &error));
        EXPECT_EQ(error.line, c.line);
        EXPECT_NE(error.message.find(c.mentions), std::string::npos) << error.message;
    }
}

// The first key press before the first tick is named by its line: the program ignores it. Escape
// and F12 close the program whenever they come, and mouse events are taken before the first frame.
TEST(ScriptParseTest, KeysBeforeTheFirstTickAreFoundByLine) {
    struct Case {
        const char* text;
        // 0 when no key press comes too early; real lines count from 1.
        int earlyKeyLine;
    };
    const std::vector<Case> cases = {
        {"tick\ntype abc\n", 0},
        {"type abc\ntick\n", 1},
        {"# note\n\nclick 1 2\nmove 3 4\nkey ctrl+z\ntype x\ntick 2\n", 5},
        {"keycode 0x41 65\n", 1},
        {"key escape\nkey f12\nkeycode 27 none\ntick\ntype a\n", 0},
        {"drag 1 2 3 4 2\ntype a\n", 0},  // a drag's ticks come first
        {"", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<InputEvent> events;
        quillmote::ScriptError error;
        // Starts at a value that is neither 0 nor a line, so the check fails if the parser leaves
        // it unset.
        int earlyKeyLine = -1;
        // An early key is reported beside a successful parse; it is not an error.
        ASSERT_TRUE(quillmote::parseScript(c.text, &events, &error, &earlyKeyLine)) << error.message;
        EXPECT_EQ(earlyKeyLine, c.earlyKeyLine);
    }
}

// Messages quote script text escaped and bounded, whatever bytes the line holds.
TEST(ScriptParseTest, MessagesQuoteTheLineEscapedAndCut) {
    struct Case {
        std::string text;
        std::string shown;
    };
    const std::string eighty(80, 'a');
    // The limit counts bytes of the shown text, not of the input. 79 letters and a two-byte
    // character would make 81, so the character is dropped whole. An escape such as \x01 takes
    // four: after 76 letters it just fits in 80, after 78 it does not. The first mixed string is
    // given its length, 9, because it holds a zero byte, and its literal is split because the b
    // would otherwise be read as a hex digit of the escape before it.
    const std::vector<Case> cases = {
        {"jump 3", "jump 3"},
        {std::string("a\x01"
                     "b\x7F\tc\xC3\xA9\x00",
                     9),
         "a\\x01b\\x7F\\x09c\xC3\xA9\\x00"},
        // Well-formed UTF-8 shows as itself; a byte that starts no character, a sequence cut
        // short, an overlong form, a C1 control and a direction override show as their bytes.
        {"\xC3\xBC\xE2\x82\xAC \xFF \xC3 \xC0\xAF \xC2\x85 \xE2\x80\xAE",
         "\xC3\xBC\xE2\x82\xAC \\xFF \\xC3 \\xC0\\xAF \\xC2\\x85 \\xE2\\x80\\xAE"},
        {std::string(79, 'a') + "\xC3\xA9", std::string(79, 'a') + "..."},  // nor is a character
        {eighty, eighty},
        {eighty + "b", eighty + "..."},
        {std::string(78, 'a') + "\x01", std::string(78, 'a') + "..."},  // an escape is never split
        {std::string(76, 'a') + "\x01", std::string(76, 'a') + "\\x01"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(quillmote::printable(c.text), c.shown);
    }

    // A million control bytes, each of which grows to four characters when escaped, so an
    // unbounded message would be megabytes long.
    const std::string longLine = "jump" + std::string(1 << 20, '\x01');
    for (const std::string& line : {longLine, "tick " + longLine, "key " + std::string(1 << 20, 'x')}) {
        std::vector<InputEvent> events;
        quillmote::ScriptError error;
        ASSERT_FALSE(quillmote::parseScript("tick\n" + line + "\n", &events, &error));
        EXPECT_EQ(error.line, 2);
        EXPECT_EQ(error.lineText, quillmote::printable(line));
        // The 3 is for the "..." added after a cut.
        EXPECT_LE(error.lineText.size(), quillmote::EXCERPT_LIMIT + 3);
        EXPECT_LT(error.message.size(), 300u) << error.message;
        // These lines are plain ASCII once escaped, so any byte outside 32 to 126 is one that
        // slipped through unescaped. As a signed char, a byte above 127 is negative and fails as
        // well.
        for (char c : error.message + error.lineText) EXPECT_TRUE(c >= 32 && c < 127) << static_cast<int>(c);
    }
}

// Short names for the event shapes the tables are written in.
InputEvent key(UINT virtualKey, std::int32_t character) { return InputEvent::keyDown(virtualKey, character); }
InputEvent tick(int count = 1) { return InputEvent::tick(count); }
constexpr auto mouse = InputEvent::mouse;

// The optional is dereferenced unchecked, so `text` may hold only printable ASCII.
std::vector<InputEvent> typed(const std::string& text) {
    std::vector<InputEvent> events;
    for (char c : text) events.push_back(*quillmote::keyTyping(c));
    return events;
}

// A recording holds what the hosts deliver: one Tick per timer message, and keys with or without
// names. Written out and read back, it must give the very same events (ticks merged into counts).
TEST(ScriptWriterTest, WhatIsWrittenReadsBackToTheSameEvents) {
    // The two spaces at the end must survive being written, although they would end a line of
    // text.
    std::vector<InputEvent> events = typed("Hello, World!  ");
    events.push_back(key(VK_RETURN, 13));
    // Several keys share a character but not a key code: '#' comes from both '#' and '3', and 0xE9
    // from both VK_PACKET and '2'. The writer has to keep the code wherever typing the character
    // would give another one, as for VK_PACKET with 'a', and 0x85 cannot stand in a `type` line at
    // all. The mouse events include pairs that look like clicks but are not: one has a tick
    // between press and release, another releases a different button, and the last press has no
    // release.
    const std::vector<InputEvent> more = {
        tick(),
        tick(),
        tick(),
        key('A', 1),
        key(VK_F12, NO_TYPED_CHARACTER),
        key(VK_ESCAPE, 27),
        key(VK_TAB, 9),
        key(VK_BACK, 8),
        key(VK_LEFT, NO_TYPED_CHARACTER),
        key('1', 161),
        key(VK_SPACE, ' '),
        key('#', '#'),
        key('3', '#'),
        key(VK_PACKET, 0xE9),
        key('2', 0xE9),
        key(VK_PACKET, 0xA0),
        key(VK_PACKET, 0x85),
        key(VK_PACKET, 'a'),
        mouse(Kind::ButtonDown, Button::Left, 10, 20),
        mouse(Kind::ButtonUp, Button::Left, 10, 20),
        mouse(Kind::ButtonDown, Button::Right, 5, 5),
        mouse(Kind::ButtonUp, Button::Right, 5, 5),
        mouse(Kind::ButtonDown, Button::Left, 1, 2),
        mouse(Kind::MouseMove, Button::Left, 3, 4),
        mouse(Kind::ButtonUp, Button::Left, 3, 4),
        mouse(Kind::ButtonDown, Button::Left, 7, 7),
        tick(),
        mouse(Kind::ButtonUp, Button::Left, 7, 7),
        mouse(Kind::ButtonDown, Button::Right, 8, 8),
        mouse(Kind::ButtonUp, Button::Left, 8, 8),
        mouse(Kind::ButtonUp, Button::Right, -32768, 32767),
        tick(),
        mouse(Kind::ButtonDown, Button::Left, 9, 9),
    };
    events.insert(events.end(), more.begin(), more.end());
    // Together with the next line this forms one run of keys, " x#y ", with a space at both ends
    // and a # in the middle, where a reader could trim it or take it for a comment.
    for (const InputEvent& event : typed(" x")) events.push_back(event);
    for (const InputEvent& event : typed("#y ")) events.push_back(event);
    events.push_back(tick());

    const std::string script = quillmote::writeScript(events);
    std::vector<InputEvent> back;
    quillmote::ScriptError error;
    ASSERT_TRUE(quillmote::parseScript(script, &back, &error)) << error.line << ": " << error.message << "\n" << script;

    // The same events, with runs of single ticks merged.
    std::vector<InputEvent> expected;
    // Adjacent ticks add up, so the three single ticks above become one event with a count of 3.
    // Ticks with another event between them stay apart.
    for (const InputEvent& event : events) {
        if (event.kind == Kind::Tick && !expected.empty() && expected.back().kind == Kind::Tick) {
            expected.back().count += event.count;
        } else {
            expected.push_back(event);
        }
    }
    // Compares the described text, which leaves out fields that a kind of event does not use. The
    // script is printed on failure to show which line went wrong.
    EXPECT_EQ(describe(back), describe(expected)) << script;
}

TEST(ScriptWriterTest, WritesTheShortFormsPeopleWouldWrite) {
    // Two typed letters become one `type` line, and the two single ticks below become "tick 2".
    std::vector<InputEvent> events = typed("ab");
    events.push_back(tick());
    events.push_back(tick());
    // A press and a release of the same button at the same place, with nothing between them,
    // become one `click`.
    events.push_back(mouse(Kind::ButtonDown, Button::Left, 100, 200));
    events.push_back(mouse(Kind::ButtonUp, Button::Left, 100, 200));
    // Character 23 on the W key is what "key ctrl+w" reads as, so the short name is used instead
    // of the numbers.
    events.push_back(key('W', 23));
    events.push_back(tick());
    // A letter followed by a lone space is written as two `key` lines, so no line of the script
    // ends in a space.
    events.push_back(*quillmote::keyTyping('z'));
    events.push_back(*quillmote::keyTyping(' '));
    EXPECT_EQ(quillmote::writeScript(events),
              "type ab\n"
              "tick 2\n"
              "click 100 200\n"
              "key ctrl+w\n"
              "tick\n"
              "key z\n"
              "key space\n");
}

// Typed Latin-1 characters are written back as the UTF-8 text they were read from.
TEST(ScriptWriterTest, LatinOneTextIsWrittenAsUtf8) {
    // The literal is split before the last e, because e is a hex digit and would be taken into the
    // escape before it.
    const std::string script =
        "type caf\xC3\xA9 cr\xC3\xA8me br\xC3\xBBl\xC3\xA9"
        "e\n";
    std::vector<InputEvent> events;
    quillmote::ScriptError error;
    ASSERT_TRUE(quillmote::parseScript(script, &events, &error)) << error.message;
    // Starts from text instead of events, so it also pins the exact form: the same bytes, on a
    // single `type` line.
    EXPECT_EQ(quillmote::writeScript(events), script);
}

// No events give an empty string, without even a newline.
TEST(ScriptWriterTest, NothingIsWrittenForNoEvents) { EXPECT_EQ(quillmote::writeScript({}), ""); }

}  // namespace
