// The DirectDraw display object: DirectDrawCreate, the cooperative level, the display mode and the
// making of primary surfaces and palettes.
#include <algorithm>
#include <string>

#include "platform/detail/ddraw_objects.h"
#include "platform/detail/log_text.h"
#include "platform/detail/observer.h"
#include "platform/detail/state.h"

using platform::detail::hex;
using platform::detail::logCall;
using Call = platform::detail::DictatedCall;

HRESULT DirectDrawCreate(GUID* driver, IDirectDraw** directDraw, IUnknown* outer) {
    HRESULT result = DD_OK;
    if (directDraw != nullptr) *directDraw = nullptr;
    if (const auto fault = platform::detail::dictatedResult(Call::DirectDrawCreate)) {
        result = *fault;
    } else if (directDraw == nullptr || driver != nullptr || outer != nullptr) {
        // Only the display's own driver exists, and objects cannot be aggregated.
        result = DDERR_INVALIDPARAMS;
    } else {
        auto* display = new platform::detail::DisplayObject();
        platform::detail::objects().displays.push_back(display);
        *directDraw = display;
    }
    logCall([&] { return "DirectDrawCreate -> " + hex(static_cast<DWORD>(result)); });
    return result;
}

namespace platform::detail {

// The surfaces and palettes made through a display object live on after it is released: they
// hold no reference to it.
ULONG DisplayObject::Release() {
    auto& displays = objects().displays;
    displays.erase(std::remove(displays.begin(), displays.end(), this), displays.end());
    delete this;
    logCall([&] { return "Release DirectDraw -> 0"; });
    return 0;
}

HRESULT DisplayObject::SetCooperativeLevel(HWND window, DWORD flags) {
    HRESULT result = DD_OK;
    const bool exclusive = (flags & DDSCL_EXCLUSIVE) != 0;
    const bool fullScreen = (flags & DDSCL_FULLSCREEN) != 0;
    const bool normal = (flags & DDSCL_NORMAL) != 0;
    if (const auto fault = dictatedResult(Call::SetCooperativeLevel)) {
        result = *fault;
    } else if (exclusive != fullScreen || exclusive == normal || (exclusive && findLiveWindow(window) == nullptr)) {
        // Exclusive and full-screen go together and need the program's window; otherwise normal.
        result = DDERR_INVALIDPARAMS;
    } else {
        cooperativeLevel = flags;
    }
    logCall([&] { return "SetCooperativeLevel flags=" + hex(flags) + " -> " + hex(static_cast<DWORD>(result)); });
    return result;
}

HRESULT DisplayObject::SetDisplayMode(DWORD width, DWORD height, DWORD bitsPerPixel) {
    HRESULT result = DD_OK;
    if (const auto fault = dictatedResult(Call::SetDisplayMode)) {
        result = *fault;
    } else {
        result = requireHost().setDisplayMode(static_cast<int>(width), static_cast<int>(height),
                                              static_cast<int>(bitsPerPixel));
        if (result == DD_OK) {
            mode = Mode{static_cast<int>(width), static_cast<int>(height), static_cast<int>(bitsPerPixel)};
        }
    }
    logCall([&] {
        return "SetDisplayMode width=" + std::to_string(width) + " height=" + std::to_string(height) +
               " bpp=" + std::to_string(bitsPerPixel) + " -> " + hex(static_cast<DWORD>(result));
    });
    return result;
}

// Only primary surfaces are made: the flipping chain of a full-screen program (exclusive level,
// one back buffer) and the plain primary, which is the screen itself. There is one primary at a
// time. Both are the size of the display mode set on this object, else of the host's screen.
HRESULT DisplayObject::CreateSurface(DDSURFACEDESC* description, IDirectDrawSurface** surface, IUnknown* outer) {
    const DWORD flags = description != nullptr ? description->dwFlags : 0;
    const DWORD caps = description != nullptr ? description->ddsCaps.dwCaps : 0;
    const bool flipping = (caps & DDSCAPS_FLIP) != 0;
    HRESULT result = DD_OK;
    if (surface != nullptr) *surface = nullptr;
    if (const auto fault = dictatedResult(flipping ? Call::CreateSurfaceFlipping : Call::CreateSurfacePlain)) {
        result = *fault;
    } else if (description == nullptr || surface == nullptr || outer != nullptr || (flags & DDSD_CAPS) == 0 ||
               (caps & DDSCAPS_PRIMARYSURFACE) == 0) {
        result = DDERR_INVALIDPARAMS;
    } else if (flipping && ((caps & DDSCAPS_COMPLEX) == 0 || (flags & DDSD_BACKBUFFERCOUNT) == 0 ||
                            description->dwBackBufferCount != 1)) {
        result = DDERR_INVALIDPARAMS;
    } else if (flipping && (cooperativeLevel & DDSCL_EXCLUSIVE) == 0) {
        result = DDERR_NOEXCLUSIVEMODE;
    } else if (screenSurface() != nullptr) {
        result = DDERR_PRIMARYSURFACEALREADYEXISTS;
    } else {
        Host& host = requireHost();
        const int width = mode ? mode->width : host.screenWidth();
        const int height = mode ? mode->height : host.screenHeight();
        using Role = SurfaceObject::Role;
        auto* primary = new SurfaceObject(flipping ? Role::FlippingFront : Role::PlainPrimary, width, height);
        objects().surfaces.push_back(primary);
        if (flipping) {
            auto* back = new SurfaceObject(Role::BackBuffer, width, height);
            objects().surfaces.push_back(back);
            primary->backBuffer = back;
            back->front = primary;
        }
        *surface = primary;
    }
    std::string line = "CreateSurface flags=" + hex(flags) + " caps=" + hex(caps);
    if ((flags & DDSD_BACKBUFFERCOUNT) != 0) line += " backBuffers=" + std::to_string(description->dwBackBufferCount);
    logCall([&] { return line + " -> " + hex(static_cast<DWORD>(result)); });
    return result;
}

HRESULT DisplayObject::CreatePalette(DWORD flags, PALETTEENTRY* entries, IDirectDrawPalette** palette,
                                     IUnknown* outer) {
    HRESULT result = DD_OK;
    if (palette != nullptr) *palette = nullptr;
    if (const auto fault = dictatedResult(Call::CreatePalette)) {
        result = *fault;
    } else if (palette == nullptr || entries == nullptr || outer != nullptr || (flags & DDPCAPS_8BIT) == 0) {
        // Only 256-entry palettes exist on the 8-bit display.
        result = DDERR_INVALIDPARAMS;
    } else {
        auto* made = new PaletteObject(entries);
        objects().palettes.push_back(made);
        *palette = made;
    }
    logCall([&] { return "CreatePalette flags=" + hex(flags) + " -> " + hex(static_cast<DWORD>(result)); });
    return result;
}

}  // namespace platform::detail
