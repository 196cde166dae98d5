// Surviving the loss of SDL's X display: the X server going away (a broken connection) or the
// window destroyed by another client. Xlib's default handlers end the process at once, and every
// output with it; these note the loss instead, so that the host can close the run as Escape does.
#pragma once

#include <SDL.h>

#include <string>

namespace hosts {

enum class DisplayLoss {
    Intact,
    WindowDestroyed,  // another client destroyed the window (xdotool windowclose, xkill -id)
    ConnectionLost,   // the X server went away or broke the connection
};

// Installs Xlib's error handlers for every connection, before SDL opens its own: SDL keeps the
// handler it finds and puts it back when it closes them, so the errors that requests already sent
// still bring at that point reach these handlers, not Xlib's default, which ends the process. An X
// error that names the watched window is taken for its loss, other X errors go to the handler
// there was before, and a broken connection is noted.
void installX11ErrorHandlers();

// Watches `window` and its X connection from now on: a broken connection makes every later Xlib
// call on it return at once, doing nothing, and SDL passes on the X events that tell of the
// window's destruction. Nothing on other video drivers.
void watchX11Display(SDL_Window* window);

// Notes the window's loss when `event` is the X event of its destruction.
void noteX11Event(const SDL_Event& event);

// What has been lost so far; Intact while the display and window are there.
DisplayLoss x11DisplayLoss();
// The X display's name as DISPLAY gave it, for the message; empty without an X display.
std::string x11DisplayName();

}  // namespace hosts
