// Xlib's error handlers for a display that goes away during the run.
#include "hosts/sdl/x11_loss.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace hosts {

namespace {

// Xlib's handlers are plain functions, called on the thread that made the Xlib call (SDL's event
// and drawing calls, all on the program's one thread), so this state needs no lock.
DisplayLoss loss = DisplayLoss::Intact;
Window watchedWindow = 0;
std::string displayName;
XErrorHandler previousErrorHandler = nullptr;

void noteLoss(DisplayLoss what) {
    // A broken connection is the graver loss: it also takes every window with it.
    if (loss != DisplayLoss::ConnectionLost) loss = what;
}

// Requests that name the destroyed window fail with BadWindow or BadDrawable until the host has
// let it go; they are expected then, and harmless.
int onXError(Display* display, XErrorEvent* error) {
    if (watchedWindow != 0 && error->resourceid == watchedWindow &&
        (error->error_code == BadWindow || error->error_code == BadDrawable)) {
        noteLoss(DisplayLoss::WindowDestroyed);
        return 0;
    }
    return previousErrorHandler != nullptr ? previousErrorHandler(display, error) : 0;
}

// Called first when the connection breaks; Xlib then calls the exit handler below.
int onXIoError(Display* /*display*/) {
    noteLoss(DisplayLoss::ConnectionLost);
    return 0;
}

// Returning, instead of exiting as Xlib's default does, leaves the display marked broken: every
// later Xlib call on it returns without waiting for the server.
void onXIoErrorExit(Display* /*display*/, void* /*data*/) {}

}  // namespace

void installX11ErrorHandlers() {
    const XErrorHandler installed = XSetErrorHandler(onXError);
    if (installed != onXError) previousErrorHandler = installed;
    XSetIOErrorHandler(onXIoError);
}

void watchX11Display(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
        return;
    }
    Display* display = info.info.x11.display;
    watchedWindow = info.info.x11.window;
    const char* name = DisplayString(display);
    displayName = name != nullptr ? name : "";
    loss = DisplayLoss::Intact;
    XSetIOErrorExitHandler(display, onXIoErrorExit, nullptr);
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

void noteX11Event(const SDL_Event& event) {
    if (event.type != SDL_SYSWMEVENT || event.syswm.msg == nullptr || event.syswm.msg->subsystem != SDL_SYSWM_X11) {
        return;
    }
    const XEvent& xevent = event.syswm.msg->msg.x11.event;
    if (xevent.type == DestroyNotify && watchedWindow != 0 && xevent.xdestroywindow.window == watchedWindow) {
        noteLoss(DisplayLoss::WindowDestroyed);
    }
}

DisplayLoss x11DisplayLoss() { return loss; }

std::string x11DisplayName() { return displayName; }

}  // namespace hosts
