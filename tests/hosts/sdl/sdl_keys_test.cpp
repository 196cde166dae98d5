// Tests of the SDL2 host's keyboard translation: virtual-key codes, control characters, text
// decoding and the pairing of key presses with the text they type.
#include "hosts/sdl/sdl_keys.h"

#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

namespace hosts {
using namespace platform;
namespace {

// Num Lock and Caps Lock count as modifiers in SDL, so a row using this also means that both are
// off.
constexpr Uint16 NONE = KMOD_NONE;

// One row of the key table. The keycode follows the active layout and the scancode follows the
// physical position, so a row can make the two disagree. An expected value of 0 means the key has
// no Windows code. The name becomes part of the test's name, so it must be unique in its table and
// hold only ASCII letters and digits.
struct VirtualKeyCase {
    const char* name;
    SDL_Keycode key;
    SDL_Scancode scancode;
    Uint16 modifiers;
    UINT expected;
};

// Test names and failure messages show the case by its name.
void PrintTo(const VirtualKeyCase& c, std::ostream* os) { *os << c.name; }

class VirtualKeyTest : public testing::TestWithParam<VirtualKeyCase> {};

TEST_P(VirtualKeyTest, GivesTheWindowsCode) {
    const VirtualKeyCase& c = GetParam();
    EXPECT_EQ(virtualKeyFor(c.key, c.scancode, c.modifiers), c.expected);
}

// Letters and digits expect their upper-case ASCII code whatever Shift does. F13 and F24 have rows
// of their own because SDL's function key codes are not contiguous after F12 while the Windows
// ones are: F24 is VK_F1 + 23. The keypad zero needs its own row too, since SDL places it after
// the keypad 9 but VK_NUMPAD0 comes before the other digits. Num Lock switches the keypad digits
// and point between numbers and cursor keys; the operator rows expect the operator codes.
const VirtualKeyCase virtualKeyCases[] = {
    {"LetterIsUpperCase", SDLK_a, SDL_SCANCODE_A, NONE, 'A'},
    {"LastLetter", SDLK_z, SDL_SCANCODE_Z, NONE, 'Z'},
    {"ShiftedLetterIsTheSameKey", SDLK_q, SDL_SCANCODE_Q, KMOD_LSHIFT, 'Q'},
    {"DigitZero", SDLK_0, SDL_SCANCODE_0, NONE, '0'},
    {"DigitNine", SDLK_9, SDL_SCANCODE_9, NONE, '9'},
    {"Escape", SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, NONE, VK_ESCAPE},
    {"F1", SDLK_F1, SDL_SCANCODE_F1, NONE, VK_F1},
    {"F12", SDLK_F12, SDL_SCANCODE_F12, NONE, VK_F12},
    {"F13FollowsF12", SDLK_F13, SDL_SCANCODE_F13, NONE, VK_F1 + 12},
    {"F24", SDLK_F24, SDL_SCANCODE_F24, NONE, VK_F1 + 23},
    {"Return", SDLK_RETURN, SDL_SCANCODE_RETURN, NONE, VK_RETURN},
    {"KeypadEnterIsReturn", SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, NONE, VK_RETURN},
    {"Backspace", SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, NONE, VK_BACK},
    {"Tab", SDLK_TAB, SDL_SCANCODE_TAB, NONE, VK_TAB},
    {"Space", SDLK_SPACE, SDL_SCANCODE_SPACE, NONE, VK_SPACE},
    {"Delete", SDLK_DELETE, SDL_SCANCODE_DELETE, NONE, VK_DELETE},
    {"PageUp", SDLK_PAGEUP, SDL_SCANCODE_PAGEUP, NONE, VK_PRIOR},
    {"PageDown", SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, NONE, VK_NEXT},
    {"Left", SDLK_LEFT, SDL_SCANCODE_LEFT, NONE, VK_LEFT},
    {"Up", SDLK_UP, SDL_SCANCODE_UP, NONE, VK_UP},
    {"Right", SDLK_RIGHT, SDL_SCANCODE_RIGHT, NONE, VK_RIGHT},
    {"Down", SDLK_DOWN, SDL_SCANCODE_DOWN, NONE, VK_DOWN},
    {"RightShiftIsShift", SDLK_RSHIFT, SDL_SCANCODE_RSHIFT, KMOD_RSHIFT, VK_SHIFT},
    {"LeftControlIsControl", SDLK_LCTRL, SDL_SCANCODE_LCTRL, KMOD_LCTRL, VK_CONTROL},
    {"RightAltIsMenu", SDLK_RALT, SDL_SCANCODE_RALT, KMOD_RALT, VK_MENU},
    {"CapsLock", SDLK_CAPSLOCK, SDL_SCANCODE_CAPSLOCK, NONE, VK_CAPITAL},
    {"Semicolon", SDLK_SEMICOLON, SDL_SCANCODE_SEMICOLON, NONE, VK_OEM_1},
    {"Equals", SDLK_EQUALS, SDL_SCANCODE_EQUALS, NONE, VK_OEM_PLUS},
    {"Comma", SDLK_COMMA, SDL_SCANCODE_COMMA, NONE, VK_OEM_COMMA},
    {"Minus", SDLK_MINUS, SDL_SCANCODE_MINUS, NONE, VK_OEM_MINUS},
    {"Period", SDLK_PERIOD, SDL_SCANCODE_PERIOD, NONE, VK_OEM_PERIOD},
    {"Slash", SDLK_SLASH, SDL_SCANCODE_SLASH, NONE, VK_OEM_2},
    {"Backquote", SDLK_BACKQUOTE, SDL_SCANCODE_GRAVE, NONE, VK_OEM_3},
    {"LeftBracket", SDLK_LEFTBRACKET, SDL_SCANCODE_LEFTBRACKET, NONE, VK_OEM_4},
    {"Backslash", SDLK_BACKSLASH, SDL_SCANCODE_BACKSLASH, NONE, VK_OEM_5},
    {"RightBracket", SDLK_RIGHTBRACKET, SDL_SCANCODE_RIGHTBRACKET, NONE, VK_OEM_6},
    {"Quote", SDLK_QUOTE, SDL_SCANCODE_APOSTROPHE, NONE, VK_OEM_7},
    {"KeypadDigitWithNumLock", SDLK_KP_7, SDL_SCANCODE_KP_7, KMOD_NUM, VK_NUMPAD0 + 7},
    {"KeypadZeroWithNumLock", SDLK_KP_0, SDL_SCANCODE_KP_0, KMOD_NUM, VK_NUMPAD0},
    {"KeypadDigitWithoutNumLockIsCursorKey", SDLK_KP_7, SDL_SCANCODE_KP_7, NONE, VK_HOME},
    {"KeypadEightWithoutNumLockIsUp", SDLK_KP_8, SDL_SCANCODE_KP_8, NONE, VK_UP},
    {"KeypadFiveWithoutNumLockIsClear", SDLK_KP_5, SDL_SCANCODE_KP_5, NONE, 0x0C},
    {"KeypadPointWithNumLock", SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, KMOD_NUM, VK_DECIMAL},
    {"KeypadPointWithoutNumLockIsDelete", SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, NONE, VK_DELETE},
    {"KeypadPlus", SDLK_KP_PLUS, SDL_SCANCODE_KP_PLUS, NONE, VK_ADD},
    {"KeypadDivide", SDLK_KP_DIVIDE, SDL_SCANCODE_KP_DIVIDE, KMOD_NUM, VK_DIVIDE},
    // Other layouts: a letter follows the layout; a key whose character has no code follows its
    // position on a US keyboard.
    {"AzertyAOnTheQKey", SDLK_a, SDL_SCANCODE_Q, NONE, 'A'},
    {"AzertyAmpersandOnTheOneKey", SDLK_AMPERSAND, SDL_SCANCODE_1, NONE, '1'},
    {"AzertyEAcuteOnTheTwoKey", 0xE9, SDL_SCANCODE_2, NONE, '2'},
    {"GermanODiaeresisOnTheSemicolonKey", 0xF6, SDL_SCANCODE_SEMICOLON, NONE, VK_OEM_1},
    {"EuropeanExtraKey", SDLK_LESS, SDL_SCANCODE_NONUSBACKSLASH, NONE, VK_OEM_102},
    {"KeyWithoutWindowsCode", SDLK_VOLUMEUP, SDL_SCANCODE_VOLUMEUP, NONE, 0},
};

// The lambda replaces the default numeric suffix with the row's name, so a run can be filtered by
// case, as in Keys/VirtualKeyTest.GivesTheWindowsCode/F12.
INSTANTIATE_TEST_SUITE_P(Keys, VirtualKeyTest, testing::ValuesIn(virtualKeyCases),
                         [](const testing::TestParamInfo<VirtualKeyCase>& info) { return info.param.name; });

struct ControlCharacterCase {
    const char* name;
    SDL_Keycode key;
    Uint16 modifiers;
    // The control code as a number, or NO_TYPED_CHARACTER when the press itself yields no
    // character.
    std::int32_t expected;
};

// Test names and failure messages show the case by its name.
void PrintTo(const ControlCharacterCase& c, std::ostream* os) { *os << c.name; }

class ControlCharacterTest : public testing::TestWithParam<ControlCharacterCase> {};

TEST_P(ControlCharacterTest, GivesTheCharacterTextInputNeverDelivers) {
    const ControlCharacterCase& c = GetParam();
    EXPECT_EQ(controlCharacterFor(c.key, c.modifiers), c.expected);
}

// With Ctrl, the result is the low five bits of the ASCII code: 's' is 0x73, which gives 0x13 or
// 19, and '[' is 0x5B, which gives 27. Shift and Caps Lock leave it unchanged. Enter, Tab,
// Backspace and Escape yield their character without Ctrl as well. Delete yields nothing, although
// its SDL keycode is the ASCII code 127.
const ControlCharacterCase controlCharacterCases[] = {
    {"CtrlA", SDLK_a, KMOD_LCTRL, 1},
    {"CtrlC", SDLK_c, KMOD_RCTRL, 3},
    {"CtrlZ", SDLK_z, KMOD_LCTRL, 26},
    {"CtrlShiftAIsStillOne", SDLK_a, KMOD_LCTRL | KMOD_LSHIFT, 1},
    {"CtrlWithCapsLock", SDLK_s, KMOD_LCTRL | KMOD_CAPS, 19},
    {"CtrlLeftBracketIsEscape", SDLK_LEFTBRACKET, KMOD_LCTRL, 27},
    {"CtrlBackslash", SDLK_BACKSLASH, KMOD_LCTRL, 28},
    {"CtrlRightBracket", SDLK_RIGHTBRACKET, KMOD_LCTRL, 29},
    {"Backspace", SDLK_BACKSPACE, NONE, 8},
    {"CtrlBackspace", SDLK_BACKSPACE, KMOD_LCTRL, 8},
    {"Tab", SDLK_TAB, NONE, 9},
    {"Enter", SDLK_RETURN, NONE, 13},
    {"KeypadEnter", SDLK_KP_ENTER, NONE, 13},
    {"Escape", SDLK_ESCAPE, NONE, 27},
    {"PlainLetterTypesThroughText", SDLK_a, NONE, NO_TYPED_CHARACTER},
    {"ShiftedLetterTypesThroughText", SDLK_a, KMOD_LSHIFT, NO_TYPED_CHARACTER},
    {"CtrlDigitTypesNothing", SDLK_1, KMOD_LCTRL, NO_TYPED_CHARACTER},
    {"AltLetterTypesNothing", SDLK_a, KMOD_LALT, NO_TYPED_CHARACTER},
    {"FunctionKey", SDLK_F12, NONE, NO_TYPED_CHARACTER},
    {"Delete", SDLK_DELETE, NONE, NO_TYPED_CHARACTER},
};

INSTANTIATE_TEST_SUITE_P(Keys, ControlCharacterTest, testing::ValuesIn(controlCharacterCases),
                         [](const testing::TestParamInfo<ControlCharacterCase>& info) { return info.param.name; });

struct HasTextCase {
    const char* name;
    SDL_Keycode key;
    Uint16 modifiers;
    bool expected;
};

// Test names and failure messages show the case by its name.
void PrintTo(const HasTextCase& c, std::ostream* os) { *os << c.name; }

class KeyHasTextTest : public testing::TestWithParam<HasTextCase> {};

TEST_P(KeyHasTextTest, TellsWhetherTextInputFollows) {
    const HasTextCase& c = GetParam();
    EXPECT_EQ(keyHasText(c.key, c.modifiers), c.expected);
}

// The numeric range of a keycode does not settle the answer. Enter, Tab, Backspace, Escape and
// Delete have ASCII keycodes but no text, while the keypad keys have codes built from their
// scancodes, as function keys do, and still type. For keypad digits the answer also depends on Num
// Lock.
const HasTextCase hasTextCases[] = {
    {"Letter", SDLK_a, NONE, true},
    {"Space", SDLK_SPACE, NONE, true},
    {"Tilde", SDLK_BACKQUOTE, KMOD_LSHIFT, true},
    {"LetterOfAnotherLayout", 0xE9, NONE, true},
    {"KeypadOperator", SDLK_KP_PLUS, NONE, true},
    {"KeypadDigitWithNumLock", SDLK_KP_1, KMOD_NUM, true},
    {"KeypadDigitWithoutNumLock", SDLK_KP_1, NONE, false},
    {"Delete", SDLK_DELETE, NONE, false},
    {"Enter", SDLK_RETURN, NONE, false},
    {"Tab", SDLK_TAB, NONE, false},
    {"Backspace", SDLK_BACKSPACE, NONE, false},
    {"Escape", SDLK_ESCAPE, NONE, false},
    {"FunctionKey", SDLK_F1, NONE, false},
    {"Shift", SDLK_LSHIFT, KMOD_LSHIFT, false},
};

INSTANTIATE_TEST_SUITE_P(Keys, KeyHasTextTest, testing::ValuesIn(hasTextCases),
                         [](const testing::TestParamInfo<HasTextCase>& info) { return info.param.name; });

struct TextCase {
    const char* name;
    // Passed on as a C string, so a zero byte inside it would end the text early.
    std::string utf8;
    // The code points that survive decoding, in order; dropped characters leave no placeholder.
    std::vector<std::int32_t> expected;
};

// Test names and failure messages show the case by its name.
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class TextDecodingTest : public testing::TestWithParam<TextCase> {};

TEST_P(TextDecodingTest, KeepsAsciiAndLatin1Only) {
    const TextCase& c = GetParam();
    EXPECT_EQ(charactersFromText(c.utf8.c_str()), c.expected);
}

// A two-byte form is kept when it decodes to 0x80 through 0xFF: C3 A9 gives (3 << 6) | 0x29, which
// is 0xE9, while C4 80 gives 0x100 and is dropped. C1 A1 would give 'a', but ASCII in two bytes is
// malformed. Bad bytes must not swallow a valid neighbour. Some literals are split because a hex
// escape takes in every hex digit after it: "\xAC" followed directly by b would be read as one
// escape.
const TextCase textCases[] = {
    {"Empty", "", {}},
    {"Ascii", "Hi!", {'H', 'i', '!'}},
    {"SmallestLatin1", "\xC2\x80", {0x80}},
    {"EAcute", "\xC3\xA9", {0xE9}},
    {"LargestLatin1", "\xC3\xBF", {0xFF}},
    {"FirstBeyondLatin1", "\xC4\x80", {}},
    {"EuroSignDropped", "\xE2\x82\xAC", {}},
    {"EmojiDropped", "\xF0\x9F\x98\x80", {}},
    {"DroppedCharacterKeepsItsNeighbours",
     "a\xE2\x82\xAC"
     "b",
     {'a', 'b'}},
    {"OverlongAsciiDropped", "\xC1\xA1", {}},
    // A Latin-1 character is one only in its two-byte form; longer forms of it are malformed.
    {"ThreeByteOverlongLatin1Dropped", "\xE0\x83\xA9", {}},
    {"FourByteOverlongLatin1Dropped", "\xF0\x80\x83\xA9", {}},
    {"OverlongKeepsItsNeighbours",
     "a\xE0\x83\xA9"
     "b",
     {'a', 'b'}},
    {"SurrogateDropped", "\xED\xA0\x80", {}},
    {"TruncatedSequenceDropped", "\xC3", {}},
    {"TruncatedSequenceBeforeAscii",
     "\xC3"
     "a",
     {'a'}},
    {"StrayContinuationByteDropped",
     "\xA9"
     "a",
     {'a'}},
    {"InvalidLeadByteDropped",
     "\xFF"
     "a",
     {'a'}},
};

INSTANTIATE_TEST_SUITE_P(Text, TextDecodingTest, testing::ValuesIn(textCases),
                         [](const testing::TestParamInfo<TextCase>& info) { return info.param.name; });

// Feeds the pairer as the host does and keeps what it sent, at a clock the test moves.
class PairingTest : public testing::Test {
protected:
    void press(SDL_Keycode key, SDL_Scancode scancode, Uint16 modifiers = NONE) {
        pairer.keyDown(key, scancode, modifiers, clock, &sent);
    }
    // Uses the same clock value as the last press unless wait() ran in between, so by default text
    // arrives with no delay.
    void type(const char* utf8) { pairer.text(utf8, clock, &sent); }
    // The clock must move before expire() is called, since the pairer learns the time only from
    // its arguments.
    void wait(Millis ms) {
        clock += ms;
        pairer.expire(clock, &sent);
    }

    // Remembers a waiting key between calls. GoogleTest builds a new fixture for each test, so
    // nothing carries over from one test to the next.
    KeyTextPairer pairer;
    Millis clock = 1000;
    // Never cleared during a test, so a comparison checks every event so far and their order.
    std::vector<InputEvent> sent;
};

TEST_F(PairingTest, PrintableKeyWaitsForItsTextAndCarriesIt) {
    press(SDLK_a, SDL_SCANCODE_A);
    EXPECT_TRUE(sent.empty());
    // The deadline counts from the time of the press. Until then nothing is sent, because the
    // character is not yet known.
    EXPECT_EQ(pairer.heldUntil(), clock + KeyTextPairer::TEXT_WAIT_MS);
    type("a");
    EXPECT_EQ(sent, std::vector<InputEvent>{InputEvent::keyDown('A', 'a')});
    // Once the text has released the key, no deadline is left for the host to wake up for.
    EXPECT_EQ(pairer.heldUntil(), NO_DEADLINE);
}

// The virtual-key code comes from the key and the character from the text, so the E key with the
// text C3 A9 is sent as 'E' with 0xE9. Right Alt must leave the key waiting for its text; if it
// counted as a shortcut, Q would go out without its '@'.
TEST_F(PairingTest, TextDecidesTheCharacterNotTheKey) {
    press(SDLK_a, SDL_SCANCODE_A, KMOD_LSHIFT);
    type("A");
    // AltGr (the right Alt) types a character of its own on many layouts.
    press(SDLK_q, SDL_SCANCODE_Q, KMOD_RALT);
    type("@");
    press(SDLK_e, SDL_SCANCODE_E);
    type("\xC3\xA9");
    EXPECT_EQ(sent, (std::vector<InputEvent>{InputEvent::keyDown('A', 'A'), InputEvent::keyDown('Q', '@'),
                                             InputEvent::keyDown('E', 0xE9)}));
}

// Each text has to release its own press. A press still waiting when the next one arrives would be
// sent without its character.
TEST_F(PairingTest, HeldKeyRepeatsAsSeparatePresses) {
    for (int i = 0; i < 3; ++i) {
        press(SDLK_x, SDL_SCANCODE_X);
        type("x");
    }
    EXPECT_EQ(sent, std::vector<InputEvent>(3, InputEvent::keyDown('X', 'x')));
}

// No text arrives and the clock stands still, so these events can only have been sent by keyDown()
// itself. Ctrl+A carries the control character 1 rather than 'a'.
TEST_F(PairingTest, KeysWithoutTextGoAtOnce) {
    press(SDLK_F1, SDL_SCANCODE_F1);
    press(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
    press(SDLK_RETURN, SDL_SCANCODE_RETURN);
    press(SDLK_a, SDL_SCANCODE_A, KMOD_LCTRL);
    EXPECT_EQ(sent, (std::vector<InputEvent>{InputEvent::keyDown(VK_F1, NO_TYPED_CHARACTER),
                                             InputEvent::keyDown(VK_ESCAPE, 27), InputEvent::keyDown(VK_RETURN, 13),
                                             InputEvent::keyDown('A', 1)}));
    EXPECT_EQ(pairer.heldUntil(), NO_DEADLINE);
}

// The shortcut key has already been sent when its text arrives. Without the drop, the text would
// count as typed without a key and give a second press of the same key.
TEST_F(PairingTest, ShortcutDropsTheTextItsKeyTyped) {
    press(SDLK_1, SDL_SCANCODE_1, KMOD_LCTRL);
    type("1");
    press(SDLK_a, SDL_SCANCODE_A, KMOD_LALT);
    type("a");
    EXPECT_EQ(sent, (std::vector<InputEvent>{InputEvent::keyDown('1', NO_TYPED_CHARACTER),
                                             InputEvent::keyDown('A', NO_TYPED_CHARACTER)}));
}

// The drop lapses after exactly TEXT_WAIT_MS. The "z" then belongs to no key press and becomes one
// of its own.
TEST_F(PairingTest, TextLongAfterAShortcutIsTyped) {
    press(SDLK_1, SDL_SCANCODE_1, KMOD_LCTRL);
    wait(KeyTextPairer::TEXT_WAIT_MS);
    type("z");
    EXPECT_EQ(sent,
              (std::vector<InputEvent>{InputEvent::keyDown('1', NO_TYPED_CHARACTER), InputEvent::keyDown('Z', 'z')}));
}

TEST_F(PairingTest, KeyWhoseTextNeverComesGoesAfterTheWait) {
    // A dead key: its press types nothing until the next key completes the character.
    press(SDLK_QUOTE, SDL_SCANCODE_APOSTROPHE);
    // Checks both sides of the limit: one millisecond before the deadline the key is still held,
    // and at the deadline itself it goes out.
    wait(KeyTextPairer::TEXT_WAIT_MS - 1);
    EXPECT_TRUE(sent.empty());
    wait(1);
    EXPECT_EQ(sent, std::vector<InputEvent>{InputEvent::keyDown(VK_OEM_7, NO_TYPED_CHARACTER)});
}

// The order of the presses must survive the waiting. Escape needs no wait, yet it first pushes out
// the held A, which goes without a character. B is then held until flush(), which takes no time
// and so does not depend on the deadline.
TEST_F(PairingTest, NextKeyOrFlushSendsTheWaitingKeyFirst) {
    press(SDLK_a, SDL_SCANCODE_A);
    press(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
    press(SDLK_b, SDL_SCANCODE_B);
    pairer.flush(&sent);
    EXPECT_EQ(sent,
              (std::vector<InputEvent>{InputEvent::keyDown('A', NO_TYPED_CHARACTER), InputEvent::keyDown(VK_ESCAPE, 27),
                                       InputEvent::keyDown('B', NO_TYPED_CHARACTER)}));
}

// The euro sign decodes to no characters, but its arrival still settles the waiting key: the press
// goes at once, without a wait() and without a character.
TEST_F(PairingTest, KeyWhoseTextCannotBeShownStillGoes) {
    press(SDLK_e, SDL_SCANCODE_E, KMOD_RALT);
    type("\xE2\x82\xAC");
    EXPECT_EQ(sent, std::vector<InputEvent>{InputEvent::keyDown('E', NO_TYPED_CHARACTER)});
}

// A letter or digit gets the code of its own key, so 'q' is sent as 'Q' with 'q'. Other
// characters, such as '!' and 0xE9, go as VK_PACKET, with the character alone telling what was
// typed. The literal is split so that the 7 is not read as part of the hex escape.
TEST_F(PairingTest, TextWithoutAKeyBecomesKeyPresses) {
    type(
        "q\xC3\xA9"
        "7!");
    EXPECT_EQ(sent, (std::vector<InputEvent>{InputEvent::keyDown('Q', 'q'), InputEvent::keyDown(VK_PACKET, 0xE9),
                                             InputEvent::keyDown('7', '7'), InputEvent::keyDown(VK_PACKET, '!')}));
}

// One press carries one character. The rest of the text is handled like text without a key, so the
// 'b' becomes a press of B instead of being lost.
TEST_F(PairingTest, KeyTakesOnlyTheFirstCharacterOfItsText) {
    press(SDLK_a, SDL_SCANCODE_A);
    type("ab");
    EXPECT_EQ(sent, (std::vector<InputEvent>{InputEvent::keyDown('A', 'a'), InputEvent::keyDown('B', 'b')}));
}

}  // namespace
}  // namespace hosts
