// Input scripts: the text form of a run's input events, read for --script and written by --record.
//
// One event a line; `#` starts a comment; blank lines are skipped:
//   tick [N]            N timer ticks pass (default 1); every tick runs one frame
//   type TEXT           the key presses that type each character of TEXT (the rest of the line,
//                       UTF-8): printable ASCII and the Latin-1 characters U+00A0 to U+00FF
//   key NAME            one key press: a single character, ctrl+LETTER, enter, backspace, tab,
//                       escape, f12 or space
//   keycode VK CHAR     one key press by its virtual-key code and the character it types (0 to
//                       255, or `none`); what a recording writes for keys that have no name
//   click X Y           left button down and up at (X, Y); rclick X Y: the same, right button
//   press BUTTON X Y    one button down (left or right); release BUTTON X Y: one button up
//   move X Y            a mouse move to (X, Y)
//   drag X1 Y1 X2 Y2 T  left button down at (X1, Y1); then T times a move an equal share of the
//                       way on (whole pixels) and a tick; left button up at (X2, Y2)
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/event_list.h"
#include "platform/host.h"

namespace quillmote {

struct ScriptError {
    int line = 0;  // counted from 1
    std::string message;
    std::string lineText;  // the bad line as printable() shows it
};

// The longest excerpt of script text that a message quotes, in bytes.
constexpr std::size_t EXCERPT_LIMIT = 80;

// `text` as a message may quote it: printable ASCII and well-formed UTF-8 characters as they are;
// control bytes, bytes that start no character, and the C1 controls, line separators and
// direction marks (which would move or reorder the message) as \xNN for each byte; at most
// `limit` bytes of that (neither a character nor an \xNN is ever split), with "..." after a cut.
std::string printable(std::string_view text, std::size_t limit = EXCERPT_LIMIT);

// Parses a whole script. Returns false, with the first bad line in `error`, when a line is not one
// of the forms above; `events` then holds the events of the lines before it. `earlyKeyLine`, when
// given, is set to the line of the first key press before the first tick (0 for none): the
// program ignores keys until its first frame has run, all but Escape and F12, which close it.
bool parseScript(std::string_view text, platform::EventList* events, ScriptError* error, int* earlyKeyLine = nullptr);
// The same, with the events as a plain list.
bool parseScript(std::string_view text, std::vector<platform::InputEvent>* events, ScriptError* error,
                 int* earlyKeyLine = nullptr);

// The key press that types `character` on a US keyboard (shifted characters press the key that
// carries them), for printable ASCII from space to '~'; nothing for any other character.
std::optional<platform::InputEvent> keyTyping(char character);
// The key press that `type` makes for a Unicode character: keyTyping's for ASCII; for a Latin-1
// character from U+00A0 to U+00FF, which no US key types, a press of VK_PACKET carrying its code,
// as Windows reports a character typed without a key of its own; nothing for any other character.
std::optional<platform::InputEvent> keyTypingCharacter(char32_t character);
// The key press that `key NAME` stands for (a single character as `type` types it); nothing for an
// unknown name.
std::optional<platform::InputEvent> keyNamed(std::string_view name);

// Writes events as a script that reads back to the same events: consecutive ticks become one
// `tick N`, runs of typed characters a `type` line, a press and its release at the same place a
// `click`. Lines are written as soon as they are complete; finish() writes what is still held.
class ScriptWriter {
public:
    explicit ScriptWriter(std::ostream& out);
    void add(const platform::InputEvent& event);
    void finish();

private:
    void flushTicks();
    void flushText();
    void flushPress();
    void flushAll();

    std::ostream& script;
    std::uint64_t pendingTicks = 0;
    std::string pendingText;
    std::optional<platform::InputEvent> pendingPress;
};

std::string writeScript(const std::vector<platform::InputEvent>& events);

}  // namespace quillmote
