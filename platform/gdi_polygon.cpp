// Polygon: the scan-line fill by the fill mode and the 1-pixel pen outline, on the 8-bit pixels of
// a surface, clipped to it, exact for every 32-bit coordinate.
//
// Pixel (x, y) is the unit square whose centre is (x + 0.5, y + 0.5). The fill takes the pixels
// whose centre lies inside: on each row the edges are crossed at the centre's height, which is
// never a whole number, so no vertex is ever met on a row and every crossing is counted once.
// A centre exactly on an edge belongs to the span to its right, so left edges are in and right
// edges out; rows cover [top, bottom) of every edge, so top edges are in and bottom edges out.
// Two polygons that share an edge compute the same crossings for it and split its pixels without
// overlap or gap. Only rows and columns on the surface are visited; the crossing positions are
// exact 128-bit integer arithmetic, so neither huge coordinates nor the extent off the surface
// change the result or the time taken.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/detail/observer.h"
#include "platform/detail/ddraw_objects.h"
#include "platform/detail/gdi_objects.h"

namespace {

__extension__ typedef __int128 Wide;

using platform::detail::SurfaceObject;

struct Crossing {
    std::int64_t firstPixel;  // the first pixel whose centre is at or right of the crossing
    int direction;            // +1 for an edge going down, -1 going up
};

// Rounds towards positive infinity; `denominator` is positive.
Wide ceilDivide(Wide numerator, Wide denominator) {
    Wide quotient = numerator / denominator;
    if (numerator % denominator != 0 && numerator > 0) ++quotient;
    return quotient;
}

void fillSpan(SurfaceObject& surface, std::int64_t y, std::int64_t from, std::int64_t to, BYTE index) {
    from = std::max<std::int64_t>(from, 0);
    to = std::min<std::int64_t>(to, surface.width);
    if (from >= to) return;
    BYTE* row = surface.pixels.data() + static_cast<std::size_t>(y) * surface.width;
    std::fill(row + from, row + to, index);
}

void fillPolygon(SurfaceObject& surface, const POINT* points, int count, int fillMode, BYTE index) {
    std::int64_t top = points[0].y;
    std::int64_t bottom = points[0].y;
    for (int i = 1; i < count; ++i) {
        top = std::min<std::int64_t>(top, points[i].y);
        bottom = std::max<std::int64_t>(bottom, points[i].y);
    }
    const std::int64_t firstRow = std::max<std::int64_t>(top, 0);
    const std::int64_t endRow = std::min<std::int64_t>(bottom, surface.height);
    std::vector<Crossing> crossings;
    crossings.reserve(static_cast<std::size_t>(count));
    for (std::int64_t y = firstRow; y < endRow; ++y) {
        crossings.clear();
        for (int i = 0; i < count; ++i) {
            const POINT& from = points[i];
            const POINT& to = points[(i + 1) % count];
            if (from.y == to.y) continue;
            const bool downward = from.y < to.y;
            const POINT& upper = downward ? from : to;
            const POINT& lower = downward ? to : from;
            // The edge holds the centre height y + 0.5 when upper.y <= y + 0.5 < lower.y.
            if (y < upper.y || y >= lower.y) continue;
            // The crossing is at X = upper.x + (y + 0.5 - upper.y) * dx / dy, and the first pixel
            // at or right of it is ceil(X - 0.5) = ceil((2 upper.x dy + (2 (y - upper.y) + 1) dx - dy) / (2 dy)).
            const std::int64_t dx = static_cast<std::int64_t>(lower.x) - upper.x;
            const std::int64_t dy = static_cast<std::int64_t>(lower.y) - upper.y;
            const Wide numerator = Wide(2) * upper.x * dy + Wide(2 * (y - upper.y) + 1) * dx - dy;
            const Wide first = ceilDivide(numerator, Wide(2) * dy);
            crossings.push_back(Crossing{static_cast<std::int64_t>(first), downward ? 1 : -1});
        }
        std::sort(crossings.begin(), crossings.end(),
                  [](const Crossing& a, const Crossing& b) { return a.firstPixel < b.firstPixel; });
        int winding = 0;
        for (std::size_t i = 0; i + 1 < crossings.size(); ++i) {
            winding += crossings[i].direction;
            const bool inside = fillMode == WINDING ? winding != 0 : (winding & 1) != 0;
            if (inside) fillSpan(surface, y, crossings[i].firstPixel, crossings[i + 1].firstPixel, index);
        }
    }
}

// The pixels of a line from `from` up to but not including `to`: one per step along the longer
// axis, the other coordinate rounded from the exact line (halves away from `from`).
void drawLine(SurfaceObject& surface, POINT from, POINT to, BYTE index) {
    const std::int64_t dx = static_cast<std::int64_t>(to.x) - from.x;
    const std::int64_t dy = static_cast<std::int64_t>(to.y) - from.y;
    const std::int64_t steps = std::max(std::llabs(dx), std::llabs(dy));
    if (steps == 0) return;
    const bool xMajor = std::llabs(dx) >= std::llabs(dy);
    const std::int64_t majorStart = xMajor ? from.x : from.y;
    const std::int64_t minorStart = xMajor ? from.y : from.x;
    const std::int64_t majorStep = (xMajor ? dx : dy) < 0 ? -1 : 1;
    const std::int64_t minorDelta = xMajor ? dy : dx;
    const std::int64_t minorStep = minorDelta < 0 ? -1 : 1;
    const std::int64_t minorLength = std::llabs(minorDelta);
    const std::int64_t majorExtent = xMajor ? surface.width : surface.height;
    const std::int64_t minorExtent = xMajor ? surface.height : surface.width;
    // Steps t in [0, steps) whose major coordinate majorStart + t * majorStep is on the surface.
    std::int64_t firstStep = majorStep > 0 ? -majorStart : majorStart - (majorExtent - 1);
    std::int64_t lastStep = majorStep > 0 ? majorExtent - 1 - majorStart : majorStart;
    firstStep = std::max<std::int64_t>(firstStep, 0);
    lastStep = std::min<std::int64_t>(lastStep, steps - 1);
    for (std::int64_t t = firstStep; t <= lastStep; ++t) {
        const Wide offset = (Wide(2) * t * minorLength + steps) / (Wide(2) * steps);
        const std::int64_t minor = minorStart + minorStep * static_cast<std::int64_t>(offset);
        if (minor < 0 || minor >= minorExtent) continue;
        const std::int64_t major = majorStart + majorStep * t;
        const std::int64_t x = xMajor ? major : minor;
        const std::int64_t y = xMajor ? minor : major;
        surface.pixels[static_cast<std::size_t>(y) * surface.width + static_cast<std::size_t>(x)] = index;
    }
}

std::string polygonLine(const POINT* points, int count) {
    std::string line = "Polygon count=" + std::to_string(count);
    if (points == nullptr) return line + " points=null";
    if (count <= 0) return line;
    line += " points=";
    for (int i = 0; i < count; ++i) {
        if (i > 0) line += ' ';
        line += std::to_string(points[i].x) + "," + std::to_string(points[i].y);
    }
    return line;
}

}  // namespace

// The interior is filled first, then the edges are drawn over it, each from its point up to but
// not including the next, the last closing back to the first.
BOOL Polygon(HDC dc, const POINT* points, int count) {
    platform::detail::logCall([&] { return polygonLine(points, count); });
    DeviceContext* context = platform::detail::findDeviceContext(dc);
    if (context == nullptr || points == nullptr || count < 2) return FALSE;
    SurfaceObject& surface = *context->surface;
    const platform::detail::PaletteEntries& palette = surface.paletteInForce();
    if (!context->brush->isNull) {
        fillPolygon(surface, points, count, context->fillMode, platform::detail::nearestIndex(palette, context->brush->color));
    }
    if (!context->pen->isNull) {
        const BYTE index = platform::detail::nearestIndex(palette, context->pen->color);
        for (int i = 0; i < count; ++i) drawLine(surface, points[i], points[(i + 1) % count], index);
    }
    return TRUE;
}
