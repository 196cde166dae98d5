// Observation hooks of the stand-in for tests: live objects, surface pixels, palettes, windows,
// classes, timers, the queue and the cursor counter.
#include "platform/testhooks/testhooks.h"

#include "platform/detail/ddraw_objects.h"
#include "platform/detail/state.h"

namespace platform::testing {

using detail::objects;
using detail::state;

int liveDirectDrawObjects() {
    const detail::DirectDrawObjects& live = objects();
    return static_cast<int>(live.displays.size() + live.surfaces.size() + live.palettes.size());
}

std::vector<BYTE> surfacePixels(IDirectDrawSurface* surface, int* width, int* height) {
    detail::SurfaceObject* found = detail::findSurface(surface);
    // Pending drawing must be flushed before the pixels are copied below, or the copy could miss
    // it.
    if (found != nullptr) detail::flushDrawing(*found);
    // The sizes are written even when the surface is not found, so the caller never reads old
    // values.
    if (width != nullptr) *width = found != nullptr ? found->width : 0;
    if (height != nullptr) *height = found != nullptr ? found->height : 0;
    return found != nullptr ? found->pixels : std::vector<BYTE>{};
}

std::optional<std::array<PALETTEENTRY, 256>> attachedPalette(IDirectDrawSurface* surface) {
    const detail::SurfaceObject* found = detail::findSurface(surface);
    // Nothing is returned both for a surface that is not live and for one without a palette; the
    // result does not tell them apart.
    if (found == nullptr || found->palette == nullptr) return std::nullopt;
    return found->palette->entries;
}

const std::array<PALETTEENTRY, 256>& defaultPalette() { return detail::defaultPaletteEntries(); }

std::optional<WindowInfo> windowInfo(HWND window) {
    // Uses findWindow rather than findLiveWindow so that a destroyed window can still be examined.
    const WindowObject* found = detail::findWindow(window);
    if (found == nullptr) return std::nullopt;
    // The values are matched to WindowInfo's fields by position, so both orders must change
    // together. Whether the window is active is worked out here by comparing it with the state's
    // activeWindow.
    return WindowInfo{found->className, found->title,
                      found->exStyle,   found->style,
                      found->x,         found->y,
                      found->width,     found->height,
                      found->parent,    found->menu,
                      found->instance,  found->param,
                      found->visible,   state().activeWindow == window,
                      found->destroyed};
}

HWND programWindow() { return detail::programWindow(); }

// The name must match exactly, including case. The text pointers in the returned copy do not own
// their text, so do not use them after resetForTesting has cleared the classes.
std::optional<WNDCLASSEXA> registeredClass(const std::string& className) {
    for (const auto& windowClass : state().classes) {
        if (windowClass->className == className) return windowClass->fields;
    }
    return std::nullopt;
}

// Gives copies in list order, not by due time, and leaves out each timer's procedure.
std::vector<TimerInfo> timers() {
    std::vector<TimerInfo> all;
    for (const detail::Timer& timer : state().timers) {
        all.push_back(TimerInfo{timer.window, timer.id, timer.periodMs, timer.due});
    }
    return all;
}

// Builds a copy from the queue's range and takes nothing out. A requested quit or a due timer does
// not appear, since GetMessageA makes those messages only when it returns them.
std::vector<MSG> queuedMessages() { return {state().queue.begin(), state().queue.end()}; }

bool quitRequested() { return state().quitRequested; }

int cursorDisplayCount() { return state().cursorDisplayCount; }

}  // namespace platform::testing
