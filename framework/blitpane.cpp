// The framework object's construction, accessors and timer operations, and the program-wide state.
#include "framework/blitpane.h"

// Stores the program-wide state and the framework object's settings, and drives its frames through
// the window's timer messages. The setters only record a value or callback for later use; none of
// them calls it or touches the window. The timer operations need a window and do nothing while it
// is null.
Blitpane* theBlitpane = nullptr;
bool appActive = false;
std::int32_t mouseMoveBudget = 0;
MousePosition lastMousePosition = {0.0, 0.0};

namespace {
// The frame timer's identifier on the window.
constexpr UINT_PTR FRAME_TIMER_ID = 1;
}  // namespace

Blitpane::Blitpane(HINSTANCE instance, int showCommand) : instance(instance), showCommand(showCommand) {}

// A start made before the window exists is dropped, not remembered, so it must be repeated
// afterwards. Calling again with a window replaces the period, since the identifier is the same.
void Blitpane::startTimer(std::uint32_t periodMs) {
    if (window != nullptr) {
        SetTimer(window, FRAME_TIMER_ID, periodMs, nullptr);
    }
}

void Blitpane::stopTimer() {
    if (window != nullptr) {
        KillTimer(window, FRAME_TIMER_ID);
    }
}

void Blitpane::triggerFrame() {
    if (window != nullptr) {
        // SendMessageA returns only once the window procedure has handled the message, unlike a
        // queued timer tick. The identifier passed is 0, not FRAME_TIMER_ID.
        SendMessageA(window, WM_TIMER, 0, 0);
    }
}

std::uint32_t Blitpane::getBackgroundColor() { return backgroundColor; }
void Blitpane::setBackgroundColor(std::uint32_t color) { backgroundColor = color; }

// Each callback has one slot, so setting it again replaces the previous one.
void Blitpane::setInitCallback(InitCallback callback) { initCallback = callback; }
InitCallback Blitpane::getInitCallback() { return initCallback; }
void Blitpane::setShutdownCallback(ShutdownCallback callback) { shutdownCallback = callback; }
ShutdownCallback Blitpane::getShutdownCallback() { return shutdownCallback; }
void Blitpane::setFrameCallback(FrameCallback callback) { frameCallback = callback; }
FrameCallback Blitpane::getFrameCallback() { return frameCallback; }
void Blitpane::setDrawCallback(DrawCallback callback) { drawCallback = callback; }
DrawCallback Blitpane::getDrawCallback() { return drawCallback; }
void Blitpane::setMouseCallback(MouseCallback callback) { mouseCallback = callback; }
MouseCallback Blitpane::getMouseCallback() { return mouseCallback; }
void Blitpane::setKeyCallback(KeyCallback callback) { keyCallback = callback; }
KeyCallback Blitpane::getKeyCallback() { return keyCallback; }

std::int32_t Blitpane::getWidth() { return width; }
std::int32_t Blitpane::getHeight() { return height; }
