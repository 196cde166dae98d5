// Keyboard translation for the SDL2 host: virtual-key codes, control characters, text decoding and
// the pairing of key presses with their text.
#include "hosts/sdl/sdl_keys.h"

#include <optional>
#include <string_view>

#include "platform/utf8.h"

namespace hosts {

namespace {

// The keypad's 5 with Num Lock off (Windows' VK_CLEAR).
constexpr UINT VK_CLEAR_KEY = 0x0C;

// SDL's key code for a letter is the lowercase character, whatever Shift or Caps Lock says, so
// capitals need no test here.
bool isLetter(SDL_Keycode key) { return key >= SDLK_a && key <= SDLK_z; }
bool isDigit(SDL_Keycode key) { return key >= SDLK_0 && key <= SDLK_9; }
bool numLockOn(Uint16 modifiers) { return (modifiers & KMOD_NUM) != 0; }

// Keys known by name, and the punctuation keys of a US keyboard by their character.
UINT namedVirtualKey(SDL_Keycode key) {
    switch (key) {
    case SDLK_SPACE: return VK_SPACE;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return VK_RETURN;
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_BACKSPACE: return VK_BACK;
    case SDLK_TAB: return VK_TAB;
    case SDLK_DELETE: return VK_DELETE;
    case SDLK_INSERT: return VK_INSERT;
    case SDLK_HOME: return VK_HOME;
    case SDLK_END: return VK_END;
    case SDLK_PAGEUP: return VK_PRIOR;
    case SDLK_PAGEDOWN: return VK_NEXT;
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_UP: return VK_UP;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_PAUSE: return VK_PAUSE;
    case SDLK_CAPSLOCK: return VK_CAPITAL;
    case SDLK_NUMLOCKCLEAR: return VK_NUMLOCK;
    case SDLK_SCROLLLOCK: return VK_SCROLL;
    case SDLK_PRINTSCREEN: return VK_SNAPSHOT;
    // WM_KEYDOWN names the modifier, not its side.
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return VK_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return VK_CONTROL;
    case SDLK_LALT:
    case SDLK_RALT: return VK_MENU;
    case SDLK_LGUI: return VK_LWIN;
    case SDLK_RGUI: return VK_RWIN;
    case SDLK_APPLICATION: return VK_APPS;
    case SDLK_KP_DIVIDE: return VK_DIVIDE;
    case SDLK_KP_MULTIPLY: return VK_MULTIPLY;
    case SDLK_KP_MINUS: return VK_SUBTRACT;
    case SDLK_KP_PLUS: return VK_ADD;
    case SDLK_SEMICOLON: return VK_OEM_1;
    case SDLK_EQUALS: return VK_OEM_PLUS;
    case SDLK_COMMA: return VK_OEM_COMMA;
    case SDLK_MINUS: return VK_OEM_MINUS;
    case SDLK_PERIOD: return VK_OEM_PERIOD;
    case SDLK_SLASH: return VK_OEM_2;
    case SDLK_BACKQUOTE: return VK_OEM_3;
    case SDLK_LEFTBRACKET: return VK_OEM_4;
    case SDLK_BACKSLASH: return VK_OEM_5;
    case SDLK_RIGHTBRACKET: return VK_OEM_6;
    case SDLK_QUOTE: return VK_OEM_7;
    // Zero sends virtualKeyFor on to the key's position.
    default: return 0;
    }
}

// The keypad's digits and decimal point: numbers with Num Lock on, cursor keys with it off.
UINT keypadVirtualKey(SDL_Keycode key, bool numLock) {
    struct KeypadKey {
        SDL_Keycode key;
        UINT withNumLock;
        UINT withoutNumLock;
    };
    // The keys listed here must stay the same eleven that isKeypadNumber accepts, because
    // virtualKeyFor returns this lookup's result without trying anything else.
    static constexpr KeypadKey keypad[] = {
        {SDLK_KP_0, VK_NUMPAD0 + 0, VK_INSERT},  {SDLK_KP_1, VK_NUMPAD0 + 1, VK_END},
        {SDLK_KP_2, VK_NUMPAD0 + 2, VK_DOWN},    {SDLK_KP_3, VK_NUMPAD0 + 3, VK_NEXT},
        {SDLK_KP_4, VK_NUMPAD0 + 4, VK_LEFT},    {SDLK_KP_5, VK_NUMPAD0 + 5, VK_CLEAR_KEY},
        {SDLK_KP_6, VK_NUMPAD0 + 6, VK_RIGHT},   {SDLK_KP_7, VK_NUMPAD0 + 7, VK_HOME},
        {SDLK_KP_8, VK_NUMPAD0 + 8, VK_UP},      {SDLK_KP_9, VK_NUMPAD0 + 9, VK_PRIOR},
        {SDLK_KP_PERIOD, VK_DECIMAL, VK_DELETE},
    };
    for (const KeypadKey& entry : keypad) {
        if (entry.key == key) return numLock ? entry.withNumLock : entry.withoutNumLock;
    }
    return 0;
}

// SDL numbers the keypad's digits 1 to 9 and then 0, so the range runs from SDLK_KP_1 up to
// SDLK_KP_0; the decimal point is tested by itself.
bool isKeypadNumber(SDL_Keycode key) { return (key >= SDLK_KP_1 && key <= SDLK_KP_0) || key == SDLK_KP_PERIOD; }

// A key by its position on a US keyboard, for the keys whose character in the current layout
// has no code of its own.
UINT positionalVirtualKey(SDL_Scancode scancode) {
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) {
        return 'A' + static_cast<UINT>(scancode - SDL_SCANCODE_A);
    }
    // Scancodes put 0 after 9, unlike the characters, so 0 can't share this arithmetic and has its
    // own case below.
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9) {
        return '1' + static_cast<UINT>(scancode - SDL_SCANCODE_1);
    }
    switch (scancode) {
    case SDL_SCANCODE_0: return '0';
    case SDL_SCANCODE_SEMICOLON: return VK_OEM_1;
    case SDL_SCANCODE_EQUALS: return VK_OEM_PLUS;
    case SDL_SCANCODE_COMMA: return VK_OEM_COMMA;
    case SDL_SCANCODE_MINUS: return VK_OEM_MINUS;
    case SDL_SCANCODE_PERIOD: return VK_OEM_PERIOD;
    case SDL_SCANCODE_SLASH: return VK_OEM_2;
    case SDL_SCANCODE_GRAVE: return VK_OEM_3;
    case SDL_SCANCODE_LEFTBRACKET: return VK_OEM_4;
    case SDL_SCANCODE_BACKSLASH: return VK_OEM_5;
    case SDL_SCANCODE_RIGHTBRACKET: return VK_OEM_6;
    case SDL_SCANCODE_APOSTROPHE: return VK_OEM_7;
    case SDL_SCANCODE_NONUSBACKSLASH: return VK_OEM_102;
    default: return 0;
    }
}

// The key press Windows would report for a character typed without a key of its own.
platform::InputEvent keyDownForCharacter(std::int32_t character) {
    platform::InputEvent event;
    event.kind = platform::InputEvent::Kind::KeyDown;
    event.character = character;
    // Windows codes a letter key by its capital, so 'b' gets the virtual key 'B' while the event's
    // character stays 'b'.
    if (character >= 'a' && character <= 'z') {
        event.virtualKey = static_cast<UINT>(character - 'a' + 'A');
    } else if ((character >= 'A' && character <= 'Z') || (character >= '0' && character <= '9')) {
        event.virtualKey = static_cast<UINT>(character);
    } else {
        event.virtualKey = VK_PACKET;
    }
    return event;
}

}  // namespace

// Tries the character first, then the name, and the position last. On a Russian layout the A key
// carries a Cyrillic letter that no earlier test knows, so its scancode gives 'A'; on a German one
// the key right of L gives VK_OEM_1.
UINT virtualKeyFor(SDL_Keycode key, SDL_Scancode scancode, Uint16 modifiers) {
    if (isLetter(key)) return 'A' + static_cast<UINT>(key - SDLK_a);
    // SDL's digit key codes and Windows' virtual keys are both the ASCII digit, so the value
    // passes through unchanged.
    if (isDigit(key)) return static_cast<UINT>(key);
    if (key >= SDLK_F1 && key <= SDLK_F12) return VK_F1 + static_cast<UINT>(key - SDLK_F1);
    // SDL's codes for F13 to F24 don't follow on from F12, while Windows' do, hence a second range
    // that starts 12 after VK_F1.
    if (key >= SDLK_F13 && key <= SDLK_F24) return VK_F1 + 12 + static_cast<UINT>(key - SDLK_F13);
    if (isKeypadNumber(key)) return keypadVirtualKey(key, numLockOn(modifiers));
    if (UINT named = namedVirtualKey(key)) return named;
    return positionalVirtualKey(scancode);
}

std::int32_t controlCharacterFor(SDL_Keycode key, Uint16 modifiers) {
    // These keys type their control character without Ctrl, so they are settled before the
    // modifiers are looked at.
    switch (key) {
    case SDLK_BACKSPACE: return 8;
    case SDLK_TAB: return 9;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return 13;
    case SDLK_ESCAPE: return 27;
    default: break;
    }
    if ((modifiers & KMOD_CTRL) == 0) return NO_TYPED_CHARACTER;
    // Ctrl+C, for example, gives 1 + 2 = 3.
    if (isLetter(key)) return 1 + static_cast<std::int32_t>(key - SDLK_a);
    switch (key) {
    case SDLK_LEFTBRACKET: return 27;
    case SDLK_BACKSLASH: return 28;
    case SDLK_RIGHTBRACKET: return 29;
    default: return NO_TYPED_CHARACTER;
    }
}

// Splits on the mask bit. Among the character keys, the lower bound of a space shuts out
// Backspace, Tab, Enter and Escape, and Delete (127) is named because it lies above that bound.
bool keyHasText(SDL_Keycode key, Uint16 modifiers) {
    // Keys that carry a character are their Unicode code point; the rest have SDLK_SCANCODE_MASK set.
    if ((key & SDLK_SCANCODE_MASK) == 0) return key >= ' ' && key != SDLK_DELETE;
    switch (key) {
    case SDLK_KP_DIVIDE:
    case SDLK_KP_MULTIPLY:
    case SDLK_KP_MINUS:
    case SDLK_KP_PLUS: return true;
    default: return isKeypadNumber(key) && numLockOn(modifiers);
    }
}

bool isShortcutModifier(Uint16 modifiers) { return (modifiers & (KMOD_CTRL | KMOD_LALT)) != 0; }

// Needs a non-null, zero-terminated string. The bytes C3 A9 (é) give 233, while a euro sign,
// U+20AC, is decoded but left out, so the result can be empty even when the text is not.
std::vector<std::int32_t> charactersFromText(const char* utf8) {
    std::vector<std::int32_t> characters;
    const std::string_view text(utf8);
    for (std::size_t at = 0; at < text.size();) {
        const std::optional<char32_t> character = platform::decodeUtf8(text, &at);
        if (!character) {
            // A byte that starts no character is dropped on its own; the bytes after it are read anew.
            ++at;
        } else if (*character <= 0xFF) {
            characters.push_back(static_cast<std::int32_t>(*character));
        }
    }
    return characters;
}

// Puts a key press either in `held`, to wait for text(), or straight into `out`. Both paths set
// the same `waitEnd`, since a text that is to be dropped is awaited just as long as one that is to
// be paired.
void KeyTextPairer::keyDown(SDL_Keycode key, SDL_Scancode scancode, Uint16 modifiers, platform::Millis now,
                            std::vector<platform::InputEvent>* out) {
    // A key still held goes out before this one, which keeps the events in the order the keys were
    // pressed. It also ends a pending drop, so the state is Idle from here on.
    flush(out);
    platform::InputEvent event;
    event.kind = platform::InputEvent::Kind::KeyDown;
    event.virtualKey = virtualKeyFor(key, scancode, modifiers);
    event.character = controlCharacterFor(key, modifiers);
    const bool hasText = keyHasText(key, modifiers);
    // Only a key whose character is still unknown is held. Ctrl+A already has character 1 and
    // Ctrl+1 is a shortcut, so both go out now, and the text they might bring is marked for
    // dropping.
    if (hasText && event.character == NO_TYPED_CHARACTER && !isShortcutModifier(modifiers)) {
        held = event;
        state = State::HoldingKey;
        waitEnd = now + TEXT_WAIT_MS;
        return;
    }
    out->push_back(event);
    if (hasText) {
        state = State::DroppingText;
        waitEnd = now + TEXT_WAIT_MS;
    }
}

void KeyTextPairer::text(const char* utf8, platform::Millis now, std::vector<platform::InputEvent>* out) {
    // Must come before the state is read, so that late text isn't joined to an old key. With a key
    // pressed at 1000, text at 1049 is paired with it; at 1050 the key goes out alone first and
    // the text becomes key presses of its own.
    expire(now, out);
    // One text input uses up the drop, whatever its length; the next one counts as typed.
    if (state == State::DroppingText) {
        state = State::Idle;
        return;
    }
    std::vector<std::int32_t> characters = charactersFromText(utf8);
    std::size_t next = 0;
    if (state == State::HoldingKey) {
        // When nothing in the text has an 8-bit code, the held key still goes out, with the
        // NO_TYPED_CHARACTER it was given in keyDown.
        if (!characters.empty()) held.character = characters[next++];
        out->push_back(held);
        state = State::Idle;
    }
    // Starts after the character the held key took: with A held, the text "ab" sends that key with
    // 'a' and then a new key press for 'b'.
    for (; next < characters.size(); ++next) out->push_back(keyDownForCharacter(characters[next]));
}

void KeyTextPairer::expire(platform::Millis now, std::vector<platform::InputEvent>* out) {
    // The end of the wait counts as over, so a call made exactly at the time heldUntil() gave
    // sends the key.
    if (state != State::Idle && now >= waitEnd) flush(out);
}

void KeyTextPairer::flush(std::vector<platform::InputEvent>* out) {
    // Only a held key produces an event; a pending drop is simply forgotten.
    if (state == State::HoldingKey) out->push_back(held);
    state = State::Idle;
}

platform::Millis KeyTextPairer::heldUntil() const {
    // A pending drop reports no deadline, because its end sends nothing; expire() or the next key
    // press clears it.
    return state == State::HoldingKey ? waitEnd : platform::NO_DEADLINE;
}

}  // namespace hosts
