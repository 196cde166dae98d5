// Private DirectDraw objects of the stand-in: the display object, surfaces and palettes, the
// registry of live objects and the presentation of the screen.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "platform/ddraw.h"
#include "platform/detail/gdi_objects.h"
#include "platform/host.h"

namespace platform::detail {

using PaletteEntries = std::array<PALETTEENTRY, 256>;

// The palette of the 8-bit display when none is attached (see ddraw_palette.cpp).
const PaletteEntries& defaultPaletteEntries();
// The index of the entry nearest to `color` (0x00BBGGRR) by squared distance in red, green and
// blue; the lowest index among equally near entries.
BYTE nearestIndex(const PaletteEntries& palette, COLORREF color);

class PaletteObject final : public IDirectDrawPalette {
public:
    explicit PaletteObject(const PALETTEENTRY* source);

    ULONG Release() override;
    HRESULT GetEntries(DWORD flags, DWORD start, DWORD count, PALETTEENTRY* destination) override;

    // References held by surfaces the palette is attached to; no call-log line. At zero the
    // palette is freed. Returns the references left.
    void addReference();
    ULONG dropReference();

    PaletteEntries entries{};

private:
    ULONG references = 1;
};

class SurfaceObject final : public IDirectDrawSurface {
public:
    enum class Role {
        PlainPrimary,   // the screen itself
        FlippingFront,  // the primary of a flipping chain: what the screen shows
        BackBuffer,     // the other buffer of the chain, owned by the front
    };

    SurfaceObject(Role role, int width, int height);
    SurfaceObject(const SurfaceObject&) = delete;
    SurfaceObject& operator=(const SurfaceObject&) = delete;

    ULONG Release() override;
    HRESULT GetAttachedSurface(DDSCAPS* caps, IDirectDrawSurface** attached) override;
    HRESULT Blt(RECT* destination, IDirectDrawSurface* source, RECT* sourceRect, DWORD flags, DDBLTFX* fx) override;
    HRESULT GetDC(HDC* dc) override;
    HRESULT ReleaseDC(HDC dc) override;
    HRESULT Flip(IDirectDrawSurface* targetOverride, DWORD flags) override;
    HRESULT Restore() override;
    HRESULT SetPalette(IDirectDrawPalette* palette) override;

    bool isPrimary() const { return role != Role::BackBuffer; }
    // The attached palette; for a back buffer without one, its front's; else the default.
    const PaletteEntries& paletteInForce() const;
    // The surface as the screen would show it now, in a frame the surface keeps: its pixels are
    // the surface's own, so that showing a frame copies none; valid until the surface changes.
    const Frame& frame() const;

private:
    mutable Frame shown;

public:
    Role role;
    int width;
    int height;
    std::vector<BYTE>& pixels;               // width * height palette indices, row by row (shown's)
    SurfaceObject* backBuffer = nullptr;     // of a flipping front
    SurfaceObject* front = nullptr;          // of a back buffer
    PaletteObject* palette = nullptr;        // holds a reference while attached
    DeviceContext* deviceContext = nullptr;  // the one outstanding GetDC, if any
    bool changedSinceShown = false;
    // Triangles drawn on the device context and not yet on the pixels (flushDrawing).
    DrawingBatch drawingBatch;

private:
    // Where every GetDC places its device context, made at the first and reused after.
    std::unique_ptr<DeviceContext> deviceContextStore;
};

class DisplayObject final : public IDirectDraw {
public:
    ULONG Release() override;
    HRESULT SetCooperativeLevel(HWND window, DWORD flags) override;
    HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bitsPerPixel) override;
    HRESULT CreateSurface(DDSURFACEDESC* description, IDirectDrawSurface** surface, IUnknown* outer) override;
    HRESULT CreatePalette(DWORD flags, PALETTEENTRY* entries, IDirectDrawPalette** palette, IUnknown* outer) override;

    DWORD cooperativeLevel = 0;
    struct Mode {
        int width;
        int height;
        int bitsPerPixel;
    };
    std::optional<Mode> mode;
};

// Every live object, in the order made.
struct DirectDrawObjects {
    std::vector<DisplayObject*> displays;
    std::vector<SurfaceObject*> surfaces;
    std::vector<PaletteObject*> palettes;
};
DirectDrawObjects& objects();

// Live objects by their interface pointer; null for anything else (released or foreign).
SurfaceObject* findSurface(const IDirectDrawSurface* surface);
PaletteObject* findPalette(const IDirectDrawPalette* palette);

// Frees a surface (with the back buffer of a flipping front) and drops its palette reference.
void destroySurface(SurfaceObject* surface);
// The live primary surface (plain, or the front of the flipping chain), or null.
SurfaceObject* screenSurface();
// Shows the screen through the host when it changed since it was last shown.
void presentScreenIfChanged();
// Frees every live object regardless of references (for resetForTesting).
void releaseAllDirectDrawObjects();

}  // namespace platform::detail
