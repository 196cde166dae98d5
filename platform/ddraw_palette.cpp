// DirectDraw palettes: the palette object, the default palette of the 8-bit display and the
// nearest-colour lookup that GDI drawing uses.
#include <algorithm>
#include <cstdint>
#include <string>

#include "platform/detail/ddraw_objects.h"
#include "platform/detail/observer.h"

namespace platform::detail {
namespace {

PALETTEENTRY entry(std::uint32_t rrggbb) {
    return PALETTEENTRY{static_cast<BYTE>(rrggbb >> 16), static_cast<BYTE>(rrggbb >> 8), static_cast<BYTE>(rrggbb), 0};
}

// The twenty static colours of the standard system palette, at 0 to 9 and 246 to 255.
constexpr std::uint32_t LOW_STATIC[10] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080,
                                          0x800080, 0x008080, 0xC0C0C0, 0xC0DCC0, 0xA6CAF0};
constexpr std::uint32_t HIGH_STATIC[10] = {0xFFFBF0, 0xA0A0A4, 0x808080, 0xFF0000, 0x00FF00,
                                           0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
constexpr int CUBE_LEVELS = 6;
constexpr int CUBE_STEP = 51;  // levels 0, 51, 102, 153, 204, 255
constexpr int GREY_STEPS = 28;

// Indices 10 to 245: the 6x6x6 colour cube in red, green, blue order without its eight corners
// (black, white and the six pure colours, which the static colours already hold), 208 entries at
// 10 to 217; then a ramp of 28 greys at 218 to 245, level round(i * 255 / 29) for i from 1 to 28.
// No colour appears twice, so every colour has one nearest entry.
PaletteEntries makeDefaultPalette() {
    PaletteEntries palette{};
    for (int i = 0; i < 10; ++i) {
        palette[i] = entry(LOW_STATIC[i]);
        palette[246 + i] = entry(HIGH_STATIC[i]);
    }
    int next = 10;
    for (int red = 0; red < CUBE_LEVELS; ++red) {
        for (int green = 0; green < CUBE_LEVELS; ++green) {
            for (int blue = 0; blue < CUBE_LEVELS; ++blue) {
                const auto isEnd = [](int level) { return level == 0 || level == CUBE_LEVELS - 1; };
                if (isEnd(red) && isEnd(green) && isEnd(blue)) continue;
                palette[next++] = PALETTEENTRY{static_cast<BYTE>(red * CUBE_STEP), static_cast<BYTE>(green * CUBE_STEP),
                                               static_cast<BYTE>(blue * CUBE_STEP), 0};
            }
        }
    }
    for (int i = 1; i <= GREY_STEPS; ++i) {
        const auto level = static_cast<BYTE>((i * 255 + (GREY_STEPS + 1) / 2) / (GREY_STEPS + 1));
        palette[next++] = PALETTEENTRY{level, level, level, 0};
    }
    return palette;
}

}  // namespace

const PaletteEntries& defaultPaletteEntries() {
    static const PaletteEntries palette = makeDefaultPalette();
    return palette;
}

BYTE nearestIndex(const PaletteEntries& palette, COLORREF color) {
    const int red = static_cast<int>(color & 0xFF);
    const int green = static_cast<int>((color >> 8) & 0xFF);
    const int blue = static_cast<int>((color >> 16) & 0xFF);
    int best = 0;
    int bestDistance = -1;
    for (int i = 0; i < 256; ++i) {
        const int dr = palette[i].peRed - red;
        const int dg = palette[i].peGreen - green;
        const int db = palette[i].peBlue - blue;
        const int distance = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return static_cast<BYTE>(best);
}

PaletteObject::PaletteObject(const PALETTEENTRY* source) { std::copy(source, source + 256, entries.begin()); }

ULONG PaletteObject::Release() {
    const ULONG left = dropReference();
    logCall([&] { return "Release Palette -> " + std::to_string(left); });
    return left;
}

HRESULT PaletteObject::GetEntries(DWORD /*flags*/, DWORD start, DWORD count, PALETTEENTRY* destination) {
    if (destination == nullptr || start > 256 || count > 256 - start) return DDERR_INVALIDPARAMS;
    std::copy(entries.begin() + start, entries.begin() + start + count, destination);
    return DD_OK;
}

void PaletteObject::addReference() { ++references; }

ULONG PaletteObject::dropReference() {
    const ULONG left = --references;
    if (left == 0) {
        auto& palettes = objects().palettes;
        palettes.erase(std::remove(palettes.begin(), palettes.end(), this), palettes.end());
        delete this;
    }
    return left;
}

}  // namespace platform::detail
