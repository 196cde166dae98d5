// Keyboard translation for the SDL2 host: SDL keys to Windows virtual-key codes, the control
// characters a key press types, UTF-8 text to the program's 8-bit character codes, and the pairing
// of each key press with the text it typed.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "platform/host.h"
#include "platform/win32.h"

namespace hosts {

// The virtual-key code Windows gives a key. Letters, digits and the punctuation keys of a US
// keyboard follow the character the key has in the current layout (`key`); keys without a
// character follow their name; any other key (a punctuation key of another layout) follows its
// position (`scancode`). The keypad's digits follow the Num Lock state in `modifiers`. 0 for a
// key Windows has no code for.
UINT virtualKeyFor(SDL_Keycode key, SDL_Scancode scancode, Uint16 modifiers);

// The control character a key press types, which text input never delivers: Ctrl+A to Ctrl+Z
// 1 to 26, Ctrl+[ 27, Ctrl+\ 28, Ctrl+] 29, Backspace 8, Tab 9, Enter 13, Escape 27.
// NO_TYPED_CHARACTER for every other key press.
std::int32_t controlCharacterFor(SDL_Keycode key, Uint16 modifiers);

// Whether the key, pressed with no modifier that makes it a shortcut, types a character that
// arrives as text input: the printable keys of any layout, the keypad's operators, and the
// keypad's digits and decimal point while Num Lock is on.
bool keyHasText(SDL_Keycode key, Uint16 modifiers);

// Whether a modifier in `modifiers` turns a key into a shortcut that types no text of its own:
// either Ctrl, or the left Alt (the right Alt is AltGr on many layouts and types characters).
bool isShortcutModifier(Uint16 modifiers);

// The characters of a UTF-8 text as the program's 8-bit codes: an ASCII character as it is, a
// Latin-1 character (U+0080 to U+00FF) as its byte. Any other character, and any malformed
// sequence (an overlong form of a Latin-1 character too), is dropped.
std::vector<std::int32_t> charactersFromText(const char* utf8);

// Pairs SDL's key presses with the text input that follows them, so that each key press becomes
// one KeyDown event carrying the character it typed.
//
// SDL reports a printable key press twice: SDL_KEYDOWN, then SDL_TEXTINPUT with the character it
// typed in the current layout (usually both from the same system event, so at the same moment; an
// input method may send the text a little later). A key press that may type text is therefore held
// until its text arrives, another key is pressed, another kind of input comes (flush), or
// TEXT_WAIT_MS have passed (expire); it then goes out with the text's first character, or with
// NO_TYPED_CHARACTER. A key press that types no text goes out at once with its control character or
// NO_TYPED_CHARACTER; when a modifier made a printable key a shortcut (Ctrl+1, Alt+A), text that
// follows within TEXT_WAIT_MS belongs to that key and is dropped. Text with no key press waiting
// for it (an input method's text, or every character after the first) goes out as key presses of
// VK_PACKET, or of the letter's or digit's own code.
class KeyTextPairer {
public:
    static constexpr platform::Millis TEXT_WAIT_MS = 50;

    void keyDown(SDL_Keycode key, SDL_Scancode scancode, Uint16 modifiers, platform::Millis now,
                 std::vector<platform::InputEvent>* out);
    void text(const char* utf8, platform::Millis now, std::vector<platform::InputEvent>* out);
    // Sends the held key press, if its wait is over at `now`.
    void expire(platform::Millis now, std::vector<platform::InputEvent>* out);
    // Sends the held key press at once, without text.
    void flush(std::vector<platform::InputEvent>* out);
    // When the held key press's wait ends; NO_DEADLINE when none is held.
    platform::Millis heldUntil() const;

private:
    enum class State {
        Idle,
        HoldingKey,    // `held` waits for its text
        DroppingText,  // a shortcut was pressed: its text, if any comes, is dropped
    };

    State state = State::Idle;
    platform::InputEvent held;
    platform::Millis waitEnd = 0;
};

}  // namespace hosts
