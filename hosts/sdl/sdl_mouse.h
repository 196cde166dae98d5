// Mouse positions for the SDL2 host: from the renderer's logical coordinates to screen pixels.
#pragma once

#include "platform/win32.h"

namespace hosts {

// The screen pixel for a mouse position that SDL reports in the renderer's logical coordinates
// (the screen's own pixels, however the window scales the screen). A free pointer on the black
// bars around the scaled screen lies outside the `width` by `height` screen and is moved to its
// nearest edge pixel. A `captured` pointer (a button held since it was pressed on the screen) may
// leave the screen and the window, as on Windows: its position is kept, within the signed 16 bits
// that a message's position carries.
POINT screenPointFromLogical(int x, int y, int width, int height, bool captured);

}  // namespace hosts
