// GDI device contexts of surfaces and the stock pens and brushes: GetStockObject, SelectObject
// and SetPolyFillMode.
#include <string>

#include "platform/detail/ddraw_objects.h"
#include "platform/detail/gdi_objects.h"
#include "platform/detail/observer.h"

namespace {

using Kind = GdiObject::Kind;

GdiObject whiteBrush{Kind::Brush, false, 0xFFFFFF, "WHITE_BRUSH"};
GdiObject blackBrush{Kind::Brush, false, 0x000000, "BLACK_BRUSH"};
// The null flag makes Polygon skip the fill, so the colour here never reaches a pixel.
GdiObject nullBrush{Kind::Brush, true, 0x000000, "NULL_BRUSH"};
GdiObject whitePen{Kind::Pen, false, 0xFFFFFF, "WHITE_PEN"};
GdiObject blackPen{Kind::Pen, false, 0x000000, "BLACK_PEN"};
GdiObject nullPen{Kind::Pen, true, 0x000000, "NULL_PEN"};

// Compares addresses only and never follows the pointer, so an unknown handle can be refused
// before its name or kind is read.
bool isStockObject(HGDIOBJ object) {
    return object == &whiteBrush || object == &blackBrush || object == &nullBrush || object == &whitePen ||
           object == &blackPen || object == &nullPen;
}

}  // namespace

namespace platform::detail {

HGDIOBJ stockObject(int index) {
    switch (index) {
    case WHITE_BRUSH: return &whiteBrush;
    case BLACK_BRUSH: return &blackBrush;
    case NULL_BRUSH: return &nullBrush;
    case WHITE_PEN: return &whitePen;
    case BLACK_PEN: return &blackPen;
    case NULL_PEN: return &nullPen;
    default: return nullptr;
    }
}

// The colours must be resolved here, since drawing uses the stored palette indices and not the
// pen's and brush's colours.
DeviceContext makeDeviceContext(SurfaceObject* surface) {
    DeviceContext context{surface, &blackPen, &whiteBrush, ALTERNATE};
    resolveColours(context);
    return context;
}

// The indices are a cache: after a change of pen, brush or palette in force they are stale until
// this runs again.
void resolveColours(DeviceContext& context) {
    const PaletteEntries& palette = context.surface->paletteInForce();
    context.penIndex = nearestIndex(palette, context.pen->color);
    context.brushIndex = nearestIndex(palette, context.brush->color);
}

// The handle is only compared with the contexts the surfaces now hold, so one that belongs to no
// surface yields null without being dereferenced.
DeviceContext* findDeviceContext(HDC dc) {
    if (dc == nullptr) return nullptr;
    for (SurfaceObject* surface : objects().surfaces) {
        if (surface->deviceContext == dc) return dc;
    }
    return nullptr;
}

}  // namespace platform::detail

HGDIOBJ GetStockObject(int stockObject) { return platform::detail::stockObject(stockObject); }

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
    const bool known = isStockObject(object);
    platform::detail::logCall([&] { return std::string("SelectObject object=") + (known ? object->name : "invalid"); });
    DeviceContext* context = platform::detail::findDeviceContext(dc);
    if (context == nullptr || !known) return nullptr;
    // The reference picks the slot by kind, so selecting a pen leaves the brush alone and returns
    // the old pen. Triangles already recorded carry their own indices and keep their colours.
    HGDIOBJ& slot = object->kind == Kind::Pen ? context->pen : context->brush;
    const HGDIOBJ previous = slot;
    slot = object;
    platform::detail::resolveColours(*context);
    return previous;
}

int SetPolyFillMode(HDC dc, int mode) {
    platform::detail::logCall([&] { return "SetPolyFillMode mode=" + std::to_string(mode); });
    DeviceContext* context = platform::detail::findDeviceContext(dc);
    // A refused mode leaves the current one in place, and 0 is neither mode's value. Recorded
    // triangles need no flush here, because filling a triangle does not depend on the mode.
    if (context == nullptr || (mode != ALTERNATE && mode != WINDING)) return 0;
    const int previous = context->fillMode;
    context->fillMode = mode;
    return previous;
}
