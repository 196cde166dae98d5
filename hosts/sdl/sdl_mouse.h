// Mouse positions for the SDL2 host: from the renderer's logical coordinates to screen pixels.
#pragma once

#include "platform/win32.h"

namespace hosts {

// The screen pixel for a mouse position that SDL reports in the renderer's logical coordinates
// (the screen's own pixels, however the window scales the screen). A position on the black bars
// around the scaled screen, or outside the window while a button is held, lies outside the
// `width` by `height` screen and is moved to its nearest edge pixel.
POINT screenPointFromLogical(int x, int y, int width, int height);

}  // namespace hosts
