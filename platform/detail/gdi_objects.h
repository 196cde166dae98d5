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
};

namespace platform::detail {

// The stock object for a GetStockObject index, or null for an index that has none.
HGDIOBJ stockObject(int index);
// A new device context starts as on Windows: black pen, white brush, alternate filling.
DeviceContext makeDeviceContext(SurfaceObject* surface);
// The device context of a live surface, or null for anything else.
DeviceContext* findDeviceContext(HDC dc);

}  // namespace platform::detail
