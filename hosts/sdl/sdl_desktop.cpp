// The check for a window manager that carries out full-screen requests, through Xlib on SDL's own X connection.
#include "hosts/sdl/sdl_desktop.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace hosts {

bool desktopHonoursFullScreen(SDL_Window* window) {
    if (window == nullptr) return true;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return true;
    Display* display = info.info.x11.display;
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, info.info.x11.window, &attributes) == 0) return true;
    // A window manager that follows the protocol names its check window on the root window; an
    // atom nobody has made yet (only_if_exists) means no such manager ever ran on this server.
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* value = nullptr;
    const int status = XGetWindowProperty(display, attributes.root, check, 0, 1, False, XA_WINDOW, &type, &format,
                                          &count, &remaining, &value);
    const bool named = status == Success && type == XA_WINDOW && format == 32 && count == 1;
    if (value != nullptr) XFree(value);
    return named;
}

}  // namespace hosts
