// Private GDI objects of the stand-in: stock pens and brushes and the device context of a surface.
#pragma once

#include <cstdint>
#include <vector>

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
    // Above 1, triangles are recorded in the surface's drawing batch and drawn in bands of rows on
    // this many threads (platform::setDrawingThreads).
    int drawingThreads = 1;
};

// A triangle recorded for drawing later, with the pen and brush indices it was drawn with.
struct RecordedTriangle {
    POINT corners[3];
    BYTE brushIndex;
    BYTE penIndex;
    bool filled;
    bool outlined;
};

// The triangles recorded on a surface and not yet drawn, in the order drawn, and the scratch of
// drawing in bands: an estimate of the work on every row that splits the rows into bands of even
// work, and the triangles sorted into the bands. Kept with the surface, so that frame after frame
// the same room is reused.
struct DrawingBatch {
    std::vector<RecordedTriangle> triangles;
    // One slice of height + 1 entries per chunk of the triangles (one chunk per band):
    // the chunk's triangles whose rows begin at a row minus those whose rows end there, and those
    // that begin there (each costs a set-up besides its rows). Summed into the first slice, they
    // are the estimate that the bands are cut by.
    std::vector<std::int32_t> coverSteps;
    std::vector<std::int32_t> starts;
    // Band b is rows [bandRows[b], bandRows[b + 1]); bandOfRow gives each row's band. They hold
    // cutBands bands of a surface cutHeight rows high (0 before the first drawing in bands), cut
    // by the estimate of the triangles drawn last; the next ones are cut into nextBandRows and
    // nextBandOfRow while the bands draw.
    std::vector<std::int32_t> bandRows;
    std::vector<std::int32_t> bandOfRow;
    std::vector<std::int32_t> nextBandRows;
    std::vector<std::int32_t> nextBandOfRow;
    int cutBands = 0;
    std::int64_t cutHeight = 0;
    // For chunk c and band b, at c * bands + b, the indices of the chunk's triangles that cross the
    // band, in the order drawn; each holds room for its whole chunk, so filling it never allocates.
    std::vector<std::vector<std::uint32_t>> binned;
    int threads = 1;
    // A colour fill of the whole surface with fillIndex, waiting for the next drawing in bands,
    // whose bands each fill their own rows first, or for whatever else flushes the batch.
    bool fillPending = false;
    BYTE fillIndex = 0;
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
// Draws the triangles recorded on `surface`, if any, after the pending colour fill, if any, and
// empties its batch. Everything that reads or writes the surface's pixels otherwise calls it
// first, so the batch is never seen.
void flushDrawing(SurfaceObject& surface);

}  // namespace platform::detail
