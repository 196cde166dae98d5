// The registry of live DirectDraw objects and the presentation of the screen through the host.
#include <algorithm>

#include "platform/detail/ddraw_objects.h"
#include "platform/detail/state.h"

namespace platform::detail {

// The registry is built on the first call and holds plain pointers, so dropping an entry frees
// nothing by itself.
DirectDrawObjects& objects() {
    static DirectDrawObjects live;
    return live;
}

// Compares addresses without dereferencing `surface`, so a pointer already released can be looked
// up and gives null unless its address was reused.
SurfaceObject* findSurface(const IDirectDrawSurface* surface) {
    if (surface == nullptr) return nullptr;
    for (SurfaceObject* candidate : objects().surfaces) {
        if (static_cast<const IDirectDrawSurface*>(candidate) == surface) return candidate;
    }
    return nullptr;
}

PaletteObject* findPalette(const IDirectDrawPalette* palette) {
    if (palette == nullptr) return nullptr;
    for (PaletteObject* candidate : objects().palettes) {
        if (static_cast<const IDirectDrawPalette*>(candidate) == palette) return candidate;
    }
    return nullptr;
}

void destroySurface(SurfaceObject* surface) {
    if (surface->backBuffer != nullptr) destroySurface(surface->backBuffer);
    // This may free the palette, when the surface held its last reference.
    if (surface->palette != nullptr) surface->palette->dropReference();
    auto& surfaces = objects().surfaces;
    surfaces.erase(std::remove(surfaces.begin(), surfaces.end(), surface), surfaces.end());
    delete surface;
}

SurfaceObject* screenSurface() {
    for (SurfaceObject* surface : objects().surfaces) {
        if (surface->isPrimary()) return surface;
    }
    return nullptr;
}

void presentScreenIfChanged() {
    SurfaceObject* screen = screenSurface();
    if (screen == nullptr) return;
    // The frame shares the surface's pixels, so recorded triangles and a pending fill must reach
    // them before it is shown.
    flushDrawing(*screen);
    if (!screen->changedSinceShown) return;
    screen->changedSinceShown = false;
    requireHost().present(screen->frame());
}

void releaseAllDirectDrawObjects() {
    DirectDrawObjects& live = objects();
    // Deletes directly because destroySurface would erase from the vector being walked; palette
    // references are not dropped, so the next loop still finds every palette.
    for (SurfaceObject* surface : live.surfaces) delete surface;
    for (PaletteObject* palette : live.palettes) delete palette;
    for (DisplayObject* display : live.displays) delete display;
    live = DirectDrawObjects{};
}

}  // namespace platform::detail
