// The GDI drawing calls that quillMote paints its triangles with, provided on Linux.
//
// A device context belongs to a DirectDraw surface (IDirectDrawSurface::GetDC). Colours map to the
// nearest entry of the surface's palette; drawing is clipped to the surface and coordinates anywhere
// in the 32-bit range neither overflow nor crash.
#pragma once

#include "platform/win32.h"

using COLORREF = DWORD;  // 0x00BBGGRR

inline COLORREF RGB(BYTE red, BYTE green, BYTE blue) {
    return static_cast<COLORREF>(red) | (static_cast<COLORREF>(green) << 8) | (static_cast<COLORREF>(blue) << 16);
}

// Stock objects.
constexpr int WHITE_BRUSH = 0;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
constexpr int HOLLOW_BRUSH = NULL_BRUSH;
constexpr int WHITE_PEN = 6;
constexpr int BLACK_PEN = 7;
constexpr int NULL_PEN = 8;

// Polygon fill modes.
constexpr int ALTERNATE = 1;
constexpr int WINDING = 2;

HGDIOBJ GetStockObject(int stockObject);
// Returns the object of the same kind (pen or brush) that was selected before, or null on error.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
// Returns the previous fill mode, or 0 on error.
int SetPolyFillMode(HDC dc, int mode);
// Fills the interior with the brush by the fill mode: a pixel is inside when its centre is, left and
// top edges included, right and bottom edges not, so polygons that share an edge neither overlap nor
// leave a gap. With a pen, each edge is a 1-pixel line up to but not including its end point, and
// the polygon is closed from its last point to its first.
BOOL Polygon(HDC dc, const POINT* points, int count);

namespace platform {

// An extension of the stand-in: with `threads` above 1, the triangles that Polygon draws on `dc`
// are recorded and drawn in horizontal bands of the surface on up to that many threads once the
// context is released (or before anything else reads or writes the surface), every band by one
// thread in the order drawn, so the pixels are those of drawing each triangle at once. With 1 (or
// less) every polygon is drawn at once; so is any polygon of other than three points, after those
// recorded. A new device context starts with 1. Returns the previous count, or 0 when `dc` is no
// device context. It changes no result, so it is not in the call log.
int setDrawingThreads(HDC dc, int threads);

// Another extension: draws the triangles points[0..2], points[3..5], ... (count / 3 of them) as
// that many calls of Polygon in turn would, the same pixels and, with the call log on, the same
// lines; with several drawing threads, in bands straight from `points`, without copying them.
// Returns FALSE when any triangle was not drawn (no device context; null points draw nothing).
BOOL drawTriangles(HDC dc, const POINT* points, int count);

}  // namespace platform
