// Reading and writing input scripts, and the US keyboard layout that turns characters into key presses.
#include "cli/script.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <limits>
#include <sstream>

#include "platform/utf8.h"
#include "platform/win32.h"

namespace quillmote {

using platform::InputEvent;

namespace {

// Mouse coordinates travel as signed 16-bit halves of a message's position: a script may give any
// value that such a half carries, so that positions a host reported outside the screen (a pointer
// captured during a drag) replay as they came, and no value reaches the program changed.
constexpr long long MIN_COORDINATE = -32768;
constexpr long long MAX_COORDINATE = 32767;
constexpr long long MAX_TICKS = std::numeric_limits<int>::max();
// A drag becomes two events a tick; this bounds what one line can ask for.
constexpr long long MAX_DRAG_TICKS = 100000;

// The punctuation keys of a US keyboard: the character typed without and with Shift.
struct PunctuationKey {
    char plain;
    char shifted;
    UINT virtualKey;
};
constexpr std::array<PunctuationKey, 11> PUNCTUATION_KEYS{{
    {';', ':', VK_OEM_1},
    {'=', '+', VK_OEM_PLUS},
    {',', '<', VK_OEM_COMMA},
    {'-', '_', VK_OEM_MINUS},
    {'.', '>', VK_OEM_PERIOD},
    {'/', '?', VK_OEM_2},
    {'`', '~', VK_OEM_3},
    {'[', '{', VK_OEM_4},
    {'\\', '|', VK_OEM_5},
    {']', '}', VK_OEM_6},
    {'\'', '"', VK_OEM_7},
}};
// Shift with the digit keys 1 to 9 and 0.
constexpr std::string_view SHIFTED_DIGITS = "!@#$%^&*()";

// Named keys: the name, its virtual-key code and the character it types.
struct NamedKey {
    std::string_view name;
    UINT virtualKey;
    std::int32_t character;
};
constexpr std::array<NamedKey, 6> NAMED_KEYS{{
    {"enter", VK_RETURN, 13},
    {"backspace", VK_BACK, 8},
    {"tab", VK_TAB, 9},
    {"escape", VK_ESCAPE, 27},
    {"f12", VK_F12, NO_TYPED_CHARACTER},
    {"space", VK_SPACE, ' '},
}};

std::string lowerCase(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

bool sameKey(const InputEvent& a, const InputEvent& b) {
    return a.kind == b.kind && a.virtualKey == b.virtualKey && a.character == b.character;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Latin-1's printable characters past ASCII: U+00A0 (the no-break space) to U+00FF; the codes
// U+0080 to U+009F before them are control characters.
constexpr char32_t FIRST_LATIN1_CHARACTER = 0xA0;
constexpr char32_t LAST_LATIN1_CHARACTER = 0xFF;

// A Latin-1 code (0 to 255) in UTF-8.
std::string encodeUtf8(std::int32_t code) {
    if (code < 0x80) return std::string(1, static_cast<char>(code));
    return {static_cast<char>(0xC0 | (code >> 6)), static_cast<char>(0x80 | (code & 0x3F))};
}

// The line split into words at blanks; a word that starts with '#' ends the line (from the word
// at `commentFrom` on; earlier words are taken as they are).
std::vector<std::string_view> splitWords(std::string_view line, std::size_t commentFrom) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && isBlank(line[i])) ++i;
        if (i == line.size()) break;
        std::size_t end = i;
        while (end < line.size() && !isBlank(line[end])) ++end;
        std::string_view word = line.substr(i, end - i);
        if (word.front() == '#' && words.size() >= commentFrom) break;
        words.push_back(word);
        i = end;
    }
    return words;
}

// A whole decimal number in [low, high], with an optional leading minus and nothing else.
std::optional<long long> parseNumber(std::string_view text, long long low, long long high) {
    long long value = 0;
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    auto [rest, failure] = std::from_chars(begin, end, value);
    if (failure != std::errc() || rest != end || value < low || value > high) return std::nullopt;
    return value;
}

// A virtual-key code or character code, 0 to 255, in decimal or with a 0x prefix in hexadecimal.
std::optional<long long> parseByte(std::string_view text) {
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        long long value = 0;
        const char* end = text.data() + text.size();
        // from_chars takes a minus sign before the digits, and 0x-57 is no byte.
        auto [rest, failure] = std::from_chars(text.data() + 2, end, value, 16);
        if (failure != std::errc() || rest != end || value < 0 || value > 255) return std::nullopt;
        return value;
    }
    return parseNumber(text, 0, 255);
}

std::string quoted(std::string_view text) { return "'" + printable(text) + "'"; }

// A key press that the program ignores until its first frame has run: every one but Escape and
// F12, which close the window whenever they come.
bool isGatedKey(const InputEvent& event) {
    return event.kind == InputEvent::Kind::KeyDown && event.virtualKey != VK_ESCAPE && event.virtualKey != VK_F12;
}

// Characters that are valid UTF-8 but that a message shows as bytes all the same: the C1 control
// characters, and the line separators and direction controls that would move or reorder the text
// around them.
bool isInvisibleControl(char32_t character) {
    return (character >= 0x80 && character <= 0x9F) || character == 0x2028 || character == 0x2029 ||
           (character >= 0x202A && character <= 0x202E) || (character >= 0x2066 && character <= 0x2069) ||
           character == 0x200E || character == 0x200F || character == 0x061C || character == 0xFEFF;
}

// Parses one line that is not blank and not a comment into `events`; returns the error message,
// empty on success.
std::string parseLine(std::string_view line, platform::EventList* events) {
    std::size_t start = 0;
    while (start < line.size() && isBlank(line[start])) ++start;
    std::size_t commandEnd = start;
    while (commandEnd < line.size() && !isBlank(line[commandEnd])) ++commandEnd;
    const std::string_view command = line.substr(start, commandEnd - start);
    const std::string_view rest = line.substr(commandEnd);

    if (command == "type") {
        // The text is the rest of the line after the one blank that separates it from the command,
        // in UTF-8.
        if (rest.size() < 2) return "type needs the text to type";
        const std::string_view text = rest.substr(1);
        for (std::size_t at = 0; at < text.size();) {
            const std::optional<char32_t> character = platform::decodeUtf8(text, &at);
            char code[16];
            if (!character) {
                std::snprintf(code, sizeof code, "0x%02X", static_cast<unsigned char>(text[at]));
                return std::string("type: the text is not UTF-8 (the byte ") + code + " starts no character)";
            }
            std::optional<InputEvent> key = keyTypingCharacter(*character);
            if (!key) {
                if (*character > LAST_LATIN1_CHARACTER) {
                    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(*character));
                    return std::string("type cannot type the character ") + code +
                           ": only ASCII and Latin-1 characters (up to U+00FF) become letters";
                }
                std::snprintf(code, sizeof code, "0x%02X", static_cast<unsigned>(*character));
                return std::string("type cannot type the character ") + code +
                       " (tabs and control characters are typed with key or keycode)";
            }
            events->push_back(*key);
        }
        return {};
    }

    // The name after `key` may itself be '#'; everywhere else a word starting with '#' is a comment.
    const std::vector<std::string_view> args = splitWords(rest, command == "key" ? 1 : 0);
    auto expectArgs = [&](std::size_t low, std::size_t high, const char* what) -> std::string {
        if (args.size() < low) return std::string(command) + " needs " + what;
        if (args.size() > high) {
            return std::string(command) + ": unexpected " + quoted(args[high]) + " after " + what;
        }
        return {};
    };
    auto coordinates = [&](std::size_t first, int* x, int* y) -> std::string {
        const char* names[2] = {"X", "Y"};
        int* values[2] = {x, y};
        for (std::size_t i = 0; i < 2; ++i) {
            std::optional<long long> value = parseNumber(args[first + i], MIN_COORDINATE, MAX_COORDINATE);
            if (!value) {
                return std::string(command) + ": " + names[i] + " must be a whole number from -32768 to 32767, not " +
                       quoted(args[first + i]);
            }
            *values[i] = static_cast<int>(*value);
        }
        return {};
    };

    if (command == "tick") {
        if (std::string error = expectArgs(0, 1, "at most a count of ticks"); !error.empty()) return error;
        std::optional<long long> count = args.empty() ? 1 : parseNumber(args[0], 1, MAX_TICKS);
        if (!count) return "tick: the count must be a whole number from 1 to 2147483647, not " + quoted(args[0]);
        events->push_back(InputEvent::tick(static_cast<int>(*count)));
        return {};
    }
    if (command == "key") {
        if (std::string error = expectArgs(1, 1, "a key name"); !error.empty()) return error;
        std::optional<InputEvent> key = keyNamed(args[0]);
        if (!key) {
            return "key: unknown key " + quoted(args[0]) +
                   " (a single character, ctrl+LETTER, enter, backspace, tab, escape, f12 or space)";
        }
        events->push_back(*key);
        return {};
    }
    if (command == "keycode") {
        if (std::string error = expectArgs(2, 2, "a virtual-key code and a character"); !error.empty()) return error;
        std::optional<long long> virtualKey = parseByte(args[0]);
        if (!virtualKey) return "keycode: the virtual-key code must be from 0 to 255, not " + quoted(args[0]);
        std::int32_t character = NO_TYPED_CHARACTER;
        if (args[1] != "none") {
            std::optional<long long> code = parseByte(args[1]);
            if (!code) return "keycode: the character must be from 0 to 255 or none, not " + quoted(args[1]);
            character = static_cast<std::int32_t>(*code);
        }
        events->push_back(InputEvent::keyDown(static_cast<UINT>(*virtualKey), character));
        return {};
    }
    if (command == "click" || command == "rclick" || command == "move") {
        if (std::string error = expectArgs(2, 2, "X and Y"); !error.empty()) return error;
        int x = 0;
        int y = 0;
        if (std::string error = coordinates(0, &x, &y); !error.empty()) return error;
        if (command == "move") {
            events->push_back(InputEvent::mouse(InputEvent::Kind::MouseMove, InputEvent::Button::Left, x, y));
        } else {
            const InputEvent::Button button = command == "click" ? InputEvent::Button::Left : InputEvent::Button::Right;
            events->push_back(InputEvent::mouse(InputEvent::Kind::ButtonDown, button, x, y));
            events->push_back(InputEvent::mouse(InputEvent::Kind::ButtonUp, button, x, y));
        }
        return {};
    }
    if (command == "drag") {
        if (std::string error = expectArgs(5, 5, "X1 Y1 X2 Y2 and a count of ticks"); !error.empty()) return error;
        int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        if (std::string error = coordinates(0, &x1, &y1); !error.empty()) return error;
        if (std::string error = coordinates(2, &x2, &y2); !error.empty()) return error;
        std::optional<long long> ticks = parseNumber(args[4], 1, MAX_DRAG_TICKS);
        if (!ticks) return "drag: the count of ticks must be a whole number from 1 to 100000, not " + quoted(args[4]);
        // Press at the start; before each tick the pointer moves on by an equal share of the way
        // (whole pixels), so the last tick sees the end; release there.
        events->pushDrag(x1, y1, x2, y2, static_cast<int>(*ticks));
        return {};
    }
    if (command == "press" || command == "release") {
        if (std::string error = expectArgs(3, 3, "a button (left or right), X and Y"); !error.empty()) return error;
        InputEvent::Button button;
        if (args[0] == "left") {
            button = InputEvent::Button::Left;
        } else if (args[0] == "right") {
            button = InputEvent::Button::Right;
        } else {
            return std::string(command) + ": the button must be left or right, not " + quoted(args[0]);
        }
        int x = 0;
        int y = 0;
        if (std::string error = coordinates(1, &x, &y); !error.empty()) return error;
        const InputEvent::Kind kind = command == "press" ? InputEvent::Kind::ButtonDown : InputEvent::Kind::ButtonUp;
        events->push_back(InputEvent::mouse(kind, button, x, y));
        return {};
    }
    return "unknown command " + quoted(command) +
           " (tick, type, key, keycode, click, rclick, press, release, move or drag)";
}

const char* buttonName(InputEvent::Button button) { return button == InputEvent::Button::Left ? "left" : "right"; }

}  // namespace

std::string printable(std::string_view text, std::size_t limit) {
    std::string shown;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t start = at;
        const auto byte = static_cast<unsigned char>(text[at]);
        std::optional<char32_t> character;
        if (byte >= 0x80) character = platform::decodeUtf8(text, &at);
        std::string piece;
        if (byte >= 32 && byte < 127) {
            piece = text.substr(at++, 1);
        } else if (character && !isInvisibleControl(*character)) {
            piece = text.substr(start, at - start);
        } else {
            // A control byte, a byte that starts no character, or a character shown by its bytes.
            if (!character) at = start + 1;
            for (std::size_t i = start; i < at; ++i) {
                char escape[5];
                std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned char>(text[i]));
                piece += escape;
            }
        }
        if (shown.size() + piece.size() > limit) return shown + "...";
        shown += piece;
    }
    return shown;
}

std::optional<InputEvent> keyTyping(char character) {
    if (character >= 'a' && character <= 'z')
        return InputEvent::keyDown(static_cast<UINT>(character - 'a' + 'A'), character);
    if (character >= 'A' && character <= 'Z') return InputEvent::keyDown(static_cast<UINT>(character), character);
    if (character >= '0' && character <= '9') return InputEvent::keyDown(static_cast<UINT>(character), character);
    if (character == ' ') return InputEvent::keyDown(VK_SPACE, ' ');
    if (std::size_t digit = SHIFTED_DIGITS.find(character); digit != std::string_view::npos) {
        // '!' is Shift+1, ..., '(' Shift+9, ')' Shift+0.
        return InputEvent::keyDown(static_cast<UINT>(digit == 9 ? '0' : '1' + digit), character);
    }
    for (const PunctuationKey& key : PUNCTUATION_KEYS) {
        if (character == key.plain || character == key.shifted) return InputEvent::keyDown(key.virtualKey, character);
    }
    return std::nullopt;
}

std::optional<InputEvent> keyTypingCharacter(char32_t character) {
    if (character < 0x80) return keyTyping(static_cast<char>(character));
    if (character < FIRST_LATIN1_CHARACTER || character > LAST_LATIN1_CHARACTER) return std::nullopt;
    return InputEvent::keyDown(VK_PACKET, static_cast<std::int32_t>(character));
}

std::optional<InputEvent> keyNamed(std::string_view name) {
    if (name.size() == 1) {
        // A single character is taken as it is written: "A" is Shift+A.
        if (name[0] == ' ') return std::nullopt;
        return keyTyping(name[0]);
    }
    std::size_t end = 0;
    if (const std::optional<char32_t> character = platform::decodeUtf8(name, &end); character && end == name.size()) {
        // A single Latin-1 character, "é", as `type` would type it.
        return keyTypingCharacter(*character);
    }
    const std::string lower = lowerCase(name);
    if (lower.size() == 6 && lower.compare(0, 5, "ctrl+") == 0 && lower[5] >= 'a' && lower[5] <= 'z') {
        // Ctrl with a letter types the control character 1 (Ctrl+A) to 26 (Ctrl+Z).
        return InputEvent::keyDown(static_cast<UINT>(lower[5] - 'a' + 'A'), lower[5] - 'a' + 1);
    }
    for (const NamedKey& key : NAMED_KEYS) {
        if (lower == key.name) return InputEvent::keyDown(key.virtualKey, key.character);
    }
    return std::nullopt;
}

bool parseScript(std::string_view text, platform::EventList* events, ScriptError* error, int* earlyKeyLine) {
    if (earlyKeyLine != nullptr) *earlyKeyLine = 0;
    bool ticked = false;
    int lineNumber = 0;
    std::size_t position = 0;
    while (position < text.size()) {
        ++lineNumber;
        std::size_t end = text.find('\n', position);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(position, end - position);
        position = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

        std::size_t first = 0;
        while (first < line.size() && isBlank(line[first])) ++first;
        if (first == line.size() || line[first] == '#') continue;

        const std::uint64_t eventsBefore = events->size();
        std::string message = parseLine(line, events);
        if (!message.empty()) {
            error->line = lineNumber;
            error->message = message;
            error->lineText = printable(line);
            return false;
        }
        // A line's events are all key presses (type, key, keycode), or hold a tick (tick, drag),
        // or are neither (the buttons and moves): its last event tells which.
        if (events->size() == eventsBefore) continue;
        const InputEvent last = events->last();
        if (last.kind == InputEvent::Kind::Tick || line.compare(first, 4, "drag") == 0) {
            ticked = true;
        } else if (!ticked && earlyKeyLine != nullptr && *earlyKeyLine == 0 && isGatedKey(last)) {
            *earlyKeyLine = lineNumber;
        }
    }
    return true;
}

bool parseScript(std::string_view text, std::vector<InputEvent>* events, ScriptError* error, int* earlyKeyLine) {
    platform::EventList list;
    const bool parsed = parseScript(text, &list, error, earlyKeyLine);
    *events = list.expanded();
    return parsed;
}

ScriptWriter::ScriptWriter(std::ostream& out) : script(out) {}

void ScriptWriter::add(const InputEvent& event) {
    using Kind = InputEvent::Kind;
    if (pendingPress && event.kind == Kind::ButtonUp && event.button == pendingPress->button &&
        event.x == pendingPress->x && event.y == pendingPress->y) {
        script << (event.button == InputEvent::Button::Left ? "click " : "rclick ") << event.x << ' ' << event.y
               << '\n';
        pendingPress.reset();
        return;
    }
    switch (event.kind) {
    case Kind::Tick:
        flushPress();
        flushText();
        pendingTicks += static_cast<std::uint64_t>(event.count > 0 ? event.count : 0);
        return;
    case Kind::KeyDown: {
        flushPress();
        flushTicks();
        if (event.character >= ' ' && event.character <= static_cast<std::int32_t>(LAST_LATIN1_CHARACTER)) {
            const char32_t character = static_cast<char32_t>(event.character);
            if (std::optional<InputEvent> typed = keyTypingCharacter(character); typed && sameKey(*typed, event)) {
                pendingText += encodeUtf8(event.character);
                return;
            }
        }
        flushText();
        for (const NamedKey& key : NAMED_KEYS) {
            if (sameKey(InputEvent::keyDown(key.virtualKey, key.character), event)) {
                script << "key " << key.name << '\n';
                return;
            }
        }
        if (event.character >= 1 && event.character <= 26 &&
            event.virtualKey == static_cast<UINT>('A' + event.character - 1)) {
            script << "key ctrl+" << static_cast<char>('a' + event.character - 1) << '\n';
            return;
        }
        char line[40];
        std::snprintf(line, sizeof line, "keycode 0x%02X ", event.virtualKey);
        script << line;
        if (event.character == NO_TYPED_CHARACTER) {
            script << "none\n";
        } else {
            script << event.character << '\n';
        }
        return;
    }
    case Kind::ButtonDown:
        flushAll();
        pendingPress = event;
        return;
    case Kind::ButtonUp:
        flushAll();
        script << "release " << buttonName(event.button) << ' ' << event.x << ' ' << event.y << '\n';
        return;
    case Kind::MouseMove:
        flushAll();
        script << "move " << event.x << ' ' << event.y << '\n';
        return;
    }
}

void ScriptWriter::finish() {
    flushAll();
    script.flush();
}

void ScriptWriter::flushTicks() {
    while (pendingTicks > 0) {
        const std::uint64_t count = pendingTicks < MAX_TICKS ? pendingTicks : MAX_TICKS;
        if (count == 1) {
            script << "tick\n";
        } else {
            script << "tick " << count << '\n';
        }
        pendingTicks -= count;
    }
}

void ScriptWriter::flushText() {
    if (pendingText.empty()) return;
    // Trailing blanks would be lost by any editor that trims lines, so they become `key space`.
    std::size_t body = pendingText.find_last_not_of(' ');
    body = body == std::string::npos ? 0 : body + 1;
    if (body == 1) {
        script << "key " << pendingText[0] << '\n';
    } else if (body > 1) {
        script << "type " << pendingText.substr(0, body) << '\n';
    }
    for (std::size_t i = body; i < pendingText.size(); ++i) script << "key space\n";
    pendingText.clear();
}

void ScriptWriter::flushPress() {
    if (!pendingPress) return;
    script << "press " << buttonName(pendingPress->button) << ' ' << pendingPress->x << ' ' << pendingPress->y << '\n';
    pendingPress.reset();
}

void ScriptWriter::flushAll() {
    flushPress();
    flushText();
    flushTicks();
}

std::string writeScript(const std::vector<InputEvent>& events) {
    std::ostringstream out;
    ScriptWriter writer(out);
    for (const InputEvent& event : events) writer.add(event);
    writer.finish();
    return out.str();
}

}  // namespace quillmote
