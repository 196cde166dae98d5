// The input event that hosts deliver and scripts and recordings hold.
#pragma once

#include <cstdint>

#include "platform/win32.h"

namespace platform {

// One input event as a host delivers it, or as a script or recording holds it.
struct InputEvent {
    enum class Kind {
        Tick,        // `count` timer ticks pass
        KeyDown,     // WM_KEYDOWN with `virtualKey`; `character` is what TranslateMessage makes of it
        ButtonDown,  // WM_LBUTTONDOWN / WM_RBUTTONDOWN at (x, y), client coordinates
        ButtonUp,    // WM_LBUTTONUP / WM_RBUTTONUP at (x, y)
        MouseMove,   // WM_MOUSEMOVE to (x, y)
    };
    enum class Button { Left, Right };

    Kind kind = Kind::Tick;
    int count = 1;
    UINT virtualKey = 0;
    std::int32_t character = NO_TYPED_CHARACTER;
    Button button = Button::Left;
    int x = 0;
    int y = 0;

    // The three shapes an event takes.
    static InputEvent tick(int count = 1);
    static InputEvent keyDown(UINT virtualKey, std::int32_t character = NO_TYPED_CHARACTER);
    static InputEvent mouse(Kind kind, Button button, int x, int y);

    bool operator==(const InputEvent& other) const;
};

}  // namespace platform
