// DirectDraw surfaces: 8-bit palette-indexed pixel buffers with colour fill, device contexts,
// flipping and palettes. Every surface starts filled with index 0, black in the default palette,
// as a freshly switched display mode is.
#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

#include "platform/detail/ddraw_objects.h"
#include "platform/detail/log_text.h"
#include "platform/detail/observer.h"
#include "platform/detail/state.h"

using Call = platform::detail::DictatedCall;

namespace platform::detail {
namespace {

std::string resultText(HRESULT result) { return " -> " + hex(static_cast<DWORD>(result)); }

std::string rectText(const RECT* rect) {
    if (rect == nullptr) return "null";
    return std::to_string(rect->left) + "," + std::to_string(rect->top) + "," + std::to_string(rect->right) + "," +
           std::to_string(rect->bottom);
}

}  // namespace

SurfaceObject::SurfaceObject(Role role, int width, int height)
    : role(role), width(width), height(height), pixels(shown.pixels) {
    pixels.assign(static_cast<std::size_t>(width) * height, 0);
}

// A back buffer belongs to its flipping chain: the front holds it, and releasing the front gives
// it back. Releasing the back buffer itself leaves the chain's reference, so it never frees it.
ULONG SurfaceObject::Release() {
    ULONG left = 0;
    if (role == Role::BackBuffer) {
        left = 1;
    } else {
        destroySurface(this);
    }
    logCall([&] { return "Release Surface -> " + std::to_string(left); });
    return left;
}

// The back buffer is handed out without a reference of its own, so it needs no Release.
HRESULT SurfaceObject::GetAttachedSurface(DDSCAPS* caps, IDirectDrawSurface** attached) {
    HRESULT result = DD_OK;
    if (attached != nullptr) *attached = nullptr;
    if (const auto fault = dictatedResult(Call::GetAttachedSurface)) {
        result = *fault;
    } else if (caps == nullptr || attached == nullptr) {
        result = DDERR_INVALIDPARAMS;
    } else if (backBuffer == nullptr || (caps->dwCaps & DDSCAPS_BACKBUFFER) == 0) {
        result = DDERR_NOTFOUND;
    } else {
        *attached = backBuffer;
    }
    logCall([&] { return "GetAttachedSurface caps=" + hex(caps != nullptr ? caps->dwCaps : 0) + resultText(result); });
    return result;
}

// Only the colour fill: the destination rectangle (right and bottom exclusive; the whole surface
// when null) clipped to the surface takes the low 8 bits of the fill value.
HRESULT SurfaceObject::Blt(RECT* destination, IDirectDrawSurface* /*source*/, RECT* /*sourceRect*/, DWORD flags,
                           DDBLTFX* fx) {
    flushDrawing(*this);
    HRESULT result = DD_OK;
    if (const auto fault = dictatedResult(Call::Blt)) {
        result = *fault;
    } else if ((flags & DDBLT_COLORFILL) == 0 || fx == nullptr) {
        result = DDERR_INVALIDPARAMS;
    } else {
        const auto index = static_cast<BYTE>(fx->dwFillColor & 0xFF);
        const LONG left = destination != nullptr ? std::max<LONG>(destination->left, 0) : 0;
        const LONG top = destination != nullptr ? std::max<LONG>(destination->top, 0) : 0;
        const LONG right = destination != nullptr ? std::min<LONG>(destination->right, width) : width;
        const LONG bottom = destination != nullptr ? std::min<LONG>(destination->bottom, height) : height;
        if (left == 0 && top == 0 && right == width && bottom == height) {
            // The whole surface, as every frame clears it: the fill waits in the drawing batch, so
            // that drawing in bands fills each band's rows on the band's thread before it draws.
            drawingBatch.fillPending = true;
            drawingBatch.fillIndex = index;
        } else {
            for (LONG y = top; y < bottom; ++y) {
                BYTE* row = pixels.data() + static_cast<std::size_t>(y) * width;
                if (left < right) std::fill(row + left, row + right, index);
            }
        }
        changedSinceShown = true;
    }
    std::string fill = fx != nullptr ? hex(fx->dwFillColor) : "none";
    logCall([&] {
        return "Blt flags=" + hex(flags) + " fill=" + fill + " rect=" + rectText(destination) + resultText(result);
    });
    return result;
}

HRESULT SurfaceObject::GetDC(HDC* dc) {
    HRESULT result = DD_OK;
    if (dc != nullptr) *dc = nullptr;
    if (const auto fault = dictatedResult(Call::GetDC)) {
        result = *fault;
    } else if (dc == nullptr) {
        result = DDERR_INVALIDPARAMS;
    } else if (deviceContext != nullptr) {
        // One device context at a time, until ReleaseDC gives it back.
        result = DDERR_CANTCREATEDC;
    } else {
        if (deviceContextStore == nullptr) {
            deviceContextStore = std::make_unique<DeviceContext>(makeDeviceContext(this));
        } else {
            *deviceContextStore = makeDeviceContext(this);
        }
        deviceContext = deviceContextStore.get();
        *dc = deviceContext;
    }
    logCall([&] { return "GetDC" + resultText(result); });
    return result;
}

HRESULT SurfaceObject::ReleaseDC(HDC dc) {
    flushDrawing(*this);
    HRESULT result = DD_OK;
    if (const auto fault = dictatedResult(Call::ReleaseDC)) {
        result = *fault;
    } else if (deviceContext == nullptr) {
        result = DDERR_NODC;
    } else if (dc != deviceContext) {
        result = DDERR_INVALIDPARAMS;
    } else {
        deviceContext = nullptr;
        changedSinceShown = true;
    }
    logCall([&] { return "ReleaseDC" + resultText(result); });
    return result;
}

// The front and back buffers trade their pixels; the surface objects stay where they are, so
// the front keeps its palette. The new front buffer is shown at once with the palette in force.
HRESULT SurfaceObject::Flip(IDirectDrawSurface* targetOverride, DWORD flags) {
    flushDrawing(*this);
    if (backBuffer != nullptr) flushDrawing(*backBuffer);
    HRESULT result = DD_OK;
    if (const auto sequenced = nextFlipResult()) {
        result = *sequenced;
    } else if (const auto fault = dictatedResult(Call::Flip)) {
        result = *fault;
    }
    if (result == DD_OK) {
        if (role != Role::FlippingFront) {
            result = DDERR_NOTFLIPPABLE;
        } else if (targetOverride != nullptr && targetOverride != backBuffer) {
            result = DDERR_INVALIDPARAMS;
        } else {
            std::swap(pixels, backBuffer->pixels);
            changedSinceShown = false;
            requireHost().present(frame());
        }
    }
    logCall([&] { return "Flip flags=" + hex(flags) + resultText(result); });
    return result;
}

HRESULT SurfaceObject::Restore() {
    HRESULT result = DD_OK;
    if (const auto fault = dictatedResult(Call::Restore)) result = *fault;
    logCall([&] { return "Restore" + resultText(result); });
    return result;
}

// The surface holds a reference to its palette while it is attached; null detaches it.
HRESULT SurfaceObject::SetPalette(IDirectDrawPalette* newPalette) {
    HRESULT result = DD_OK;
    PaletteObject* found = findPalette(newPalette);
    if (const auto fault = dictatedResult(Call::SurfaceSetPalette)) {
        result = *fault;
    } else if (newPalette != nullptr && found == nullptr) {
        result = DDERR_INVALIDOBJECT;
    } else if (found != palette) {
        if (found != nullptr) found->addReference();
        if (palette != nullptr) palette->dropReference();
        palette = found;
        // Drawing on this surface, and on a back buffer that borrows this palette, maps colours anew.
        if (deviceContext != nullptr) resolveColours(*deviceContext);
        if (backBuffer != nullptr && backBuffer->deviceContext != nullptr) resolveColours(*backBuffer->deviceContext);
    }
    logCall([&] {
        return std::string("SetPalette") + (newPalette == nullptr ? " palette=null" : "") + resultText(result);
    });
    return result;
}

const PaletteEntries& SurfaceObject::paletteInForce() const {
    if (palette != nullptr) return palette->entries;
    if (front != nullptr && front->palette != nullptr) return front->palette->entries;
    return defaultPaletteEntries();
}

const Frame& SurfaceObject::frame() const {
    shown.width = width;
    shown.height = height;
    shown.palette = paletteInForce();
    return shown;
}

}  // namespace platform::detail
