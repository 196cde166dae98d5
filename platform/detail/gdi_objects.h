// Private GDI objects of the stand-in: stock pens and brushes and the device context of a surface.
#pragma once

#include "platform/gdi.h"

namespace platform::detail {
class SurfaceObject;
}

struct GdiObject {
    enum class Kind { Pen, Brush };
    Kind kind;
    bool isNull;     // NULL_PEN draws no edges, NULL_BRUSH fills nothing
    COLORREF color;  // 0x00BBGGRR
    const char* name;
};

struct DeviceContext {
    platform::detail::SurfaceObject* surface;
    HPEN pen;
    HBRUSH brush;
    int fillMode;
    // The palette indices of the pen's and the brush's colours in the surface's palette in force,
    // found again whenever the pen, the brush or that palette changes.
    BYTE penIndex = 0;
    BYTE brushIndex = 0;
};

namespace platform::detail {

// The stock object for a GetStockObject index, or null for an index that has none.
HGDIOBJ stockObject(int index);
// A new device context starts as on Windows: black pen, white brush, alternate filling.
DeviceContext makeDeviceContext(SurfaceObject* surface);
// Finds the pen's and the brush's palette indices again; called whenever either or the palette in
// force of the context's surface changes.
void resolveColours(DeviceContext& context);
// The device context of a live surface, or null for anything else.
DeviceContext* findDeviceContext(HDC dc);

}  // namespace platform::detail
