// What the desktop under an SDL window does with a full-screen request, which SDL itself does not tell.
#pragma once

#include <SDL.h>

namespace hosts {

// Whether asking SDL for desktop full screen makes the window cover its display. It does not on an
// X server without a window manager that follows the desktop's full-screen protocol (no
// _NET_SUPPORTING_WM_CHECK on the root window: a bare X session, a kiosk, Xvfb): there the window
// keeps its size and place while SDL takes it for the size of the display, so the picture is laid
// out for a window it does not have. True on every other desktop, and for a null window.
bool desktopHonoursFullScreen(SDL_Window* window);

}  // namespace hosts
