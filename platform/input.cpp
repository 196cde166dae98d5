// Host input into the program's message queue: key presses, mouse buttons and moves, activation
// and close requests, and the recorder that sees every input and timer tick.
#include <cstdint>

#include "platform/detail/state.h"
#include "platform/host.h"

namespace platform {

InputEvent InputEvent::tick(int count) {
    InputEvent event;
    event.kind = Kind::Tick;
    event.count = count;
    return event;
}

// The fields a key press does not use keep their defaults, so two presses with the same key and
// character compare equal.
InputEvent InputEvent::keyDown(UINT virtualKey, std::int32_t character) {
    InputEvent event;
    event.kind = Kind::KeyDown;
    event.virtualKey = virtualKey;
    event.character = character;
    return event;
}

InputEvent InputEvent::mouse(Kind kind, Button button, int x, int y) {
    InputEvent event;
    event.kind = kind;
    event.button = button;
    event.x = x;
    event.y = y;
    return event;
}

// Fields the kind does not use count too: two moves to the same point differ if their buttons
// differ, though both post the same message.
bool InputEvent::operator==(const InputEvent& other) const {
    return kind == other.kind && count == other.count && virtualKey == other.virtualKey &&
           character == other.character && button == other.button && x == other.x && y == other.y;
}

namespace {

// A move falls to the default case, where the button plays no part.
UINT mouseMessage(const InputEvent& event) {
    const bool left = event.button == InputEvent::Button::Left;
    switch (event.kind) {
    case InputEvent::Kind::ButtonDown: return left ? WM_LBUTTONDOWN : WM_RBUTTONDOWN;
    case InputEvent::Kind::ButtonUp: return left ? WM_LBUTTONUP : WM_RBUTTONUP;
    default: return WM_MOUSEMOVE;
    }
}

}  // namespace

// An event that arrives while there is no program window is dropped whole: not queued, not
// recorded, and the cursor stays put.
void postInput(const InputEvent& event) {
    if (event.kind == InputEvent::Kind::Tick) return;
    const HWND window = detail::programWindow();
    if (window == nullptr) return;
    detail::State& s = detail::state();
    MSG msg{};
    if (event.kind == InputEvent::Kind::KeyDown) {
        // lParam: a repeat count of 1, as for a single press.
        msg = detail::makeMessage(window, WM_KEYDOWN, event.virtualKey, 1);
        msg.typedCharacter = event.character >= 0 ? event.character : NO_TYPED_CHARACTER;
    } else {
        // The position travels as two 16-bit values, x low and y high, as on Windows.
        const LPARAM position = MAKELPARAM(static_cast<WORD>(event.x), static_cast<WORD>(event.y));
        Host& installed = detail::requireHost();
        const POINT origin = installed.clientOrigin();
        // The cursor moves when the event is posted, not when its message is taken, so it can run
        // ahead of the queue. It is kept in screen coordinates: client (10, 20) with origin (100,
        // 50) gives (110, 70). The 64-bit sum keeps the addition from overflowing int.
        s.cursorPosition = POINT{static_cast<LONG>(static_cast<std::int64_t>(event.x) + origin.x),
                                 static_cast<LONG>(static_cast<std::int64_t>(event.y) + origin.y)};
        msg = detail::makeMessage(window, mouseMessage(event), 0, position);
    }
    s.queue.push_back(msg);
    // The recorder gets the event as the host passed it, in client coordinates, so it can be
    // posted again unchanged.
    if (s.recorder) s.recorder(event);
}

// Activation and close requests bypass the recorder, which sees only input events and ticks.
void postActivation(bool active) {
    const HWND window = detail::programWindow();
    if (window == nullptr) return;
    detail::state().queue.push_back(detail::makeMessage(window, WM_ACTIVATEAPP, active ? 1 : 0, 0));
}

void postClose() {
    const HWND window = detail::programWindow();
    if (window == nullptr) return;
    detail::state().queue.push_back(detail::makeMessage(window, WM_CLOSE, 0, 0));
}

// Unlike the other posts, this does not depend on a program window.
void postQuit(int exitCode) { detail::requestQuit(exitCode); }

void setRecorder(std::function<void(const InputEvent&)> recorder) { detail::state().recorder = std::move(recorder); }

}  // namespace platform
