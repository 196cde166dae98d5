// Polygon: the scan-line fill by the fill mode and the 1-pixel pen outline, on the 8-bit pixels of
// a surface, clipped to it, exact for every 32-bit coordinate.
//
// Pixel (x, y) is the unit square centred on (x + 0.5, y + 0.5); the fill takes the pixels whose
// centre lies inside. Rows are crossed at the centres' height, never a whole number, so no vertex
// is met on a row and every crossing counts once. A centre on an edge belongs to the span on its
// right, and an edge covers rows [top, bottom), so polygons that share an edge split its pixels
// without overlap or gap. Each edge starts at its first row on the surface with one exact division
// (in 128 bits where needed) and walks down by additions, so coordinates far off the surface
// change neither the result nor the time. Triangles, all the program draws, take a path without
// heap memory or sorting. With several drawing threads (platform::setDrawingThreads) they are
// drawn in bands of rows, each band taking the triangles that cross it in order, clipped to its
// rows, so every pixel ends as drawing the triangles one by one leaves it.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/partitioner.h>

#include "platform/detail/ddraw_objects.h"
#include "platform/detail/gdi_objects.h"
#include "platform/detail/observer.h"
#include "platform/task_arenas.h"

namespace {

__extension__ typedef __int128 Wide;

using platform::detail::SurfaceObject;

struct FloorQuotient {
    std::int64_t quotient;   // floor(numerator / denominator)
    std::int64_t remainder;  // numerator - quotient * denominator, in [0, denominator)
};

// Exact floor division for a positive denominator and a quotient that fits in 64 bits. Numerators
// of coordinates on and near the surface fit in 64 bits, whose division is the quicker.
FloorQuotient floorDivide(Wide numerator, std::int64_t denominator) {
    if (numerator >= INT64_MIN && numerator <= INT64_MAX) {
        const auto narrow = static_cast<std::int64_t>(numerator);
        FloorQuotient result{narrow / denominator, narrow % denominator};
        if (result.remainder < 0) {
            result.remainder += denominator;
            --result.quotient;
        }
        return result;
    }
    Wide quotient = numerator / denominator;
    Wide remainder = numerator - quotient * denominator;
    if (remainder < 0) {
        remainder += denominator;
        --quotient;
    }
    return FloorQuotient{static_cast<std::int64_t>(quotient), static_cast<std::int64_t>(remainder)};
}

// One non-horizontal edge walked down the rows it crosses. On row y the edge meets the centre
// height y + 0.5 at X = upper.x + (y + 0.5 - upper.y) * dx / dy, and the first pixel at or right
// of X is ceil(X - 0.5) = ceil(N / D) with N = 2 upper.x dy + (2 (y - upper.y) + 1) dx - dy and
// D = 2 dy > 0. The walker holds N as pixel * D - slack with 0 <= slack < D; a row down adds 2 dx
// to N, which is `stepPixels` * D + `stepSlack` with 0 <= stepSlack < D. Every quantity after the
// start fits in 64 bits: |pixel| stays within the edge's x range, D and the slacks below 2^34.
class EdgeWalker {
public:
    // The edge from `upper` down to `lower` (upper.y < lower.y), standing on row `row`, which is
    // at or below upper.y.
    EdgeWalker(const POINT& upper, const POINT& lower, std::int64_t row) {
        const std::int64_t dx = static_cast<std::int64_t>(lower.x) - upper.x;
        const std::int64_t dy = static_cast<std::int64_t>(lower.y) - upper.y;
        denominator = 2 * dy;
        const Wide numerator = Wide(2) * upper.x * dy + Wide(2 * (row - upper.y) + 1) * dx - dy;
        const FloorQuotient start = floorDivide(numerator, denominator);
        currentPixel = start.quotient + (start.remainder != 0 ? 1 : 0);
        slack = start.remainder != 0 ? denominator - start.remainder : 0;
        const FloorQuotient step = floorDivide(2 * dx, denominator);
        stepPixels = step.quotient;
        stepSlack = step.remainder;
    }

    // The first pixel at or right of the crossing on the current row.
    std::int64_t pixel() const { return currentPixel; }

    // Without a branch, which would be mispredicted on every other row of a slanted edge: the
    // borrow is -1 when the slack went below 0 (an arithmetic shift of the sign) and 0 otherwise.
    void nextRow() {
        slack -= stepSlack;
        const std::int64_t borrow = slack >> 63;
        slack += denominator & borrow;
        currentPixel += stepPixels - borrow;
    }

private:
    std::int64_t currentPixel;
    std::int64_t slack;
    std::int64_t denominator;
    std::int64_t stepPixels;
    std::int64_t stepSlack;
};

// Sets pixels [from, to) of a row to the index repeated in every byte of `pattern`, writing no
// other. Most rows of the letters' thin triangles take a few pixels, for which a call of memset
// costs more than the writing: up to 3 pixels take byte stores at the first, middle and last,
// up to 16 two overlapping stores of 4 or 8 bytes.
inline void fillSpan(BYTE* line, std::int64_t from, std::int64_t to, std::uint64_t pattern) {
    const std::int64_t count = to - from;
    if (count <= 0) return;
    BYTE* start = line + from;
    if (count < 4) {
        const auto index = static_cast<BYTE>(pattern);
        start[0] = index;
        start[count >> 1] = index;
        start[count - 1] = index;
    } else if (count <= 8) {
        std::memcpy(start, &pattern, 4);
        std::memcpy(start + count - 4, &pattern, 4);
    } else if (count <= 16) {
        std::memcpy(start, &pattern, 8);
        std::memcpy(start + count - 8, &pattern, 8);
    } else {
        std::memset(start, static_cast<int>(pattern & 0xFF), static_cast<std::size_t>(count));
    }
}

// Fills row by row from `row` up to `endRow` between the crossings of two edges, which on every
// such row are the only two and run in opposite directions, so either fill mode fills between them.
// The edges are walked in copies of their own: a pixel write may alias any memory, so walkers
// reached through references would be stored and loaded again at every row.
void fillBetween(SurfaceObject& surface, EdgeWalker& one, EdgeWalker& other, std::int64_t row, std::int64_t endRow,
                 BYTE index) {
    const std::int64_t width = surface.width;
    const std::uint64_t pattern = index * 0x0101010101010101ull;
    BYTE* line = surface.pixels.data() + row * width;
    EdgeWalker first = one;
    EdgeWalker second = other;
    for (; row < endRow; ++row, line += width) {
        const std::int64_t from = std::max<std::int64_t>(std::min(first.pixel(), second.pixel()), 0);
        const std::int64_t to = std::min(std::max(first.pixel(), second.pixel()), width);
        fillSpan(line, from, to, pattern);
        first.nextRow();
        second.nextRow();
    }
    one = first;
    other = second;
}

// A triangle's rows are crossed by its long edge, from the top corner to the bottom one, and by
// one of the two short edges through the middle corner. Only rows in [rowBegin, rowEnd), which
// lies on the surface, are filled.
void fillTriangle(SurfaceObject& surface, const POINT* corners, BYTE index, std::int64_t rowBegin,
                  std::int64_t rowEnd) {
    const POINT* top = &corners[0];
    const POINT* middle = &corners[1];
    const POINT* bottom = &corners[2];
    if (middle->y < top->y) std::swap(top, middle);
    if (bottom->y < middle->y) std::swap(middle, bottom);
    if (middle->y < top->y) std::swap(top, middle);
    const std::int64_t firstRow = std::max<std::int64_t>(top->y, rowBegin);
    const std::int64_t endRow = std::min<std::int64_t>(bottom->y, rowEnd);
    if (firstRow >= endRow) return;
    const std::int64_t middleRow = std::clamp<std::int64_t>(middle->y, firstRow, endRow);
    EdgeWalker longEdge(*top, *bottom, firstRow);
    if (firstRow < middleRow) {
        EdgeWalker upperEdge(*top, *middle, firstRow);
        fillBetween(surface, longEdge, upperEdge, firstRow, middleRow, index);
    }
    if (middleRow < endRow) {
        EdgeWalker lowerEdge(*middle, *bottom, middleRow);
        fillBetween(surface, longEdge, lowerEdge, middleRow, endRow, index);
    }
}

struct ActiveEdge {
    EdgeWalker walker;
    std::int64_t firstRow;  // the rows on the surface that the edge crosses, [firstRow, endRow)
    std::int64_t endRow;
    int direction;  // +1 for an edge going down, -1 going up
};

struct Crossing {
    std::int64_t firstPixel;
    int direction;
};

// Any polygon: every row's crossings in order of position, the span after each one filled when
// the winding number there is inside by the fill mode.
void fillPolygon(SurfaceObject& surface, const POINT* points, int count, int fillMode, BYTE index) {
    std::vector<ActiveEdge> edges;
    edges.reserve(static_cast<std::size_t>(count));
    std::int64_t firstRow = surface.height;
    std::int64_t endRow = 0;
    for (int i = 0; i < count; ++i) {
        const POINT& from = points[i];
        const POINT& to = points[i + 1 < count ? i + 1 : 0];
        if (from.y == to.y) continue;
        const bool downward = from.y < to.y;
        const POINT& upper = downward ? from : to;
        const POINT& lower = downward ? to : from;
        const std::int64_t first = std::max<std::int64_t>(upper.y, 0);
        const std::int64_t end = std::min<std::int64_t>(lower.y, surface.height);
        if (first >= end) continue;
        edges.push_back(ActiveEdge{EdgeWalker(upper, lower, first), first, end, downward ? 1 : -1});
        firstRow = std::min(firstRow, first);
        endRow = std::max(endRow, end);
    }
    std::vector<Crossing> crossings;
    crossings.reserve(edges.size());
    for (std::int64_t y = firstRow; y < endRow; ++y) {
        crossings.clear();
        for (ActiveEdge& edge : edges) {
            if (y < edge.firstRow || y >= edge.endRow) continue;
            crossings.push_back(Crossing{edge.walker.pixel(), edge.direction});
            edge.walker.nextRow();
        }
        std::sort(crossings.begin(), crossings.end(),
                  [](const Crossing& a, const Crossing& b) { return a.firstPixel < b.firstPixel; });
        BYTE* line = surface.pixels.data() + y * surface.width;
        int winding = 0;
        for (std::size_t i = 0; i + 1 < crossings.size(); ++i) {
            winding += crossings[i].direction;
            const bool inside = fillMode == WINDING ? winding != 0 : (winding & 1) != 0;
            if (!inside) continue;
            const std::int64_t from = std::max<std::int64_t>(crossings[i].firstPixel, 0);
            const std::int64_t to = std::min<std::int64_t>(crossings[i + 1].firstPixel, surface.width);
            if (from < to) std::memset(line + from, index, static_cast<std::size_t>(to - from));
        }
    }
}

// The pixels of a line from `from` up to but not including `to`: one per step along the longer
// axis, the other coordinate rounded from the exact line (halves away from `from`). Only rows in
// [rowBegin, rowEnd), which lies on the surface, are written.
void drawLine(SurfaceObject& surface, POINT from, POINT to, BYTE index, std::int64_t rowBegin, std::int64_t rowEnd) {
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
    // The range of each coordinate that is written, [low, high).
    const std::int64_t majorLow = xMajor ? 0 : rowBegin;
    const std::int64_t majorHigh = xMajor ? surface.width : rowEnd;
    const std::int64_t minorLow = xMajor ? rowBegin : 0;
    const std::int64_t minorHigh = xMajor ? rowEnd : surface.width;
    // Steps t in [0, steps) whose major coordinate majorStart + t * majorStep is in its range.
    std::int64_t firstStep = majorStep > 0 ? majorLow - majorStart : majorStart - (majorHigh - 1);
    std::int64_t lastStep = majorStep > 0 ? majorHigh - 1 - majorStart : majorStart - majorLow;
    firstStep = std::max<std::int64_t>(firstStep, 0);
    lastStep = std::min<std::int64_t>(lastStep, steps - 1);
    for (std::int64_t t = firstStep; t <= lastStep; ++t) {
        const Wide offset = (Wide(2) * t * minorLength + steps) / (Wide(2) * steps);
        const std::int64_t minor = minorStart + minorStep * static_cast<std::int64_t>(offset);
        if (minor < minorLow || minor >= minorHigh) continue;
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

// How much more a triangle's set-up costs than one of its rows, in the estimate that evens out
// the bands' work.
constexpr std::int64_t TRIANGLE_SET_UP_ROWS = 4;

// A triangle and what it is drawn with.
struct TriangleView {
    const POINT* corners;
    BYTE brushIndex;
    BYTE penIndex;
    bool filled;
    bool outlined;
};

struct RowSpan {
    std::int64_t first;
    std::int64_t end;
};

// The rows of a surface `height` rows high that the triangle may write: its fill takes rows
// [top, bottom), its edges rows [top, bottom].
// Inlined: it is all the look at each triangle that the estimate and the sorting take.
[[gnu::always_inline]] inline RowSpan rowsOf(const TriangleView& triangle, std::int64_t height) {
    const POINT* p = triangle.corners;
    const std::int64_t top = std::min({p[0].y, p[1].y, p[2].y});
    const std::int64_t bottom = std::max({p[0].y, p[1].y, p[2].y});
    return RowSpan{std::max<std::int64_t>(top, 0),
                   std::min<std::int64_t>(triangle.outlined ? bottom + 1 : bottom, height)};
}

// The triangle's fill and then its edges, as Polygon draws three points, on rows [rowBegin, rowEnd).
void drawTriangle(SurfaceObject& surface, const TriangleView& triangle, std::int64_t rowBegin, std::int64_t rowEnd) {
    if (triangle.filled) fillTriangle(surface, triangle.corners, triangle.brushIndex, rowBegin, rowEnd);
    if (triangle.outlined) {
        for (int i = 0; i < 3; ++i) {
            drawLine(surface, triangle.corners[i], triangle.corners[i < 2 ? i + 1 : 0], triangle.penIndex, rowBegin,
                     rowEnd);
        }
    }
}

// Calls body(i) for every i from 0 to n - 1, each on a task of its own, on the arena's threads.
template <typename Body>
void forEachIndex(int n, const Body& body) {
    tbb::parallel_for(0, n, body, tbb::simple_partitioner());
}

// Adds a triangle's rows into one chunk's slices of the rows' estimate: its rows begin at a row
// (+1 in coverSteps) and end at one (-1), and it is set up on its first (+1 in starts).
[[gnu::always_inline]] inline void addToEstimate(const RowSpan& rows, std::int32_t* chunkCoverSteps,
                                                 std::int32_t* chunkStarts) {
    ++chunkCoverSteps[rows.first];
    --chunkCoverSteps[rows.end];
    ++chunkStarts[rows.first];
}

// Adds the triangles `triangleAt(i)` for i in [begin, end) into one chunk's slices of the rows'
// estimate.
template <typename TriangleAt>
void estimateRows(const TriangleAt& triangleAt, std::size_t begin, std::size_t end, std::int64_t height,
                  std::int32_t* chunkCoverSteps, std::int32_t* chunkStarts) {
    for (std::size_t i = begin; i < end; ++i) {
        const RowSpan rows = rowsOf(triangleAt(i), height);
        if (rows.first >= rows.end) continue;
        addToEstimate(rows, chunkCoverSteps, chunkStarts);
    }
}

// Sums the chunks' slices of the estimate into the first and cuts `height` rows into `bands`
// bands where the estimated work (a row of every triangle crossing it, a set-up for every
// triangle starting on it, and one for the row itself) reaches the next equal share: band b is
// rows [bandRows[b], bandRows[b + 1]), and bandOfRow gives every row's band.
void cutBands(std::int32_t* coverSteps, std::int32_t* starts, int chunks, std::size_t slice, std::int64_t height,
              int bands, std::int32_t* bandRows, std::int32_t* bandOfRow) {
    for (int chunk = 1; chunk < chunks; ++chunk) {
        const std::int32_t* chunkCoverSteps = coverSteps + slice * static_cast<std::size_t>(chunk);
        const std::int32_t* chunkStarts = starts + slice * static_cast<std::size_t>(chunk);
        for (std::size_t y = 0; y < slice; ++y) {
            coverSteps[y] += chunkCoverSteps[y];
            starts[y] += chunkStarts[y];
        }
    }
    std::int64_t totalWork = 0;
    std::int64_t cover = 0;
    for (std::int64_t y = 0; y < height; ++y) {
        cover += coverSteps[y];
        totalWork += cover + TRIANGLE_SET_UP_ROWS * starts[y] + 1;
    }
    bandRows[0] = 0;
    int band = 1;
    std::int64_t work = 0;
    cover = 0;
    for (std::int64_t y = 0; y < height && band < bands; ++y) {
        cover += coverSteps[y];
        work += cover + TRIANGLE_SET_UP_ROWS * starts[y] + 1;
        while (band < bands && work * bands >= totalWork * band) {
            bandRows[band++] = static_cast<std::int32_t>(y + 1);
        }
    }
    for (; band <= bands; ++band) bandRows[band] = static_cast<std::int32_t>(height);
    for (int b = 0; b < bands; ++b) std::fill(bandOfRow + bandRows[b], bandOfRow + bandRows[b + 1], b);
}

// Draws `count` triangles, `triangleAt(i)` the i-th, in bands of rows on `threads` threads, one
// band a thread, the bands' rows cut by the estimate of the triangles drawn last on this surface
// (letters move little from frame to frame; the first drawing, or one with another band count or
// height, estimates its own triangles first). More bands than threads, taken by whichever thread
// is free, drew more in all (each band sets up again every triangle crossing into it) and no
// sooner. The triangles are cut into one contiguous chunk per band; a task sorts each chunk's
// triangles into the bands they cross and adds them to the estimate for the next drawing, and
// then each band draws the chunks' triangles chunk after chunk, so in the order drawn, clipped to
// its rows, while one more task cuts the next drawing's bands. Where the cuts fall changes only
// who writes a pixel, never what is written. A colour fill of the whole surface still pending is
// done first, each band filling its own rows before it draws on them. Indices are 32 bits: a
// batch holds fewer than 2^32 triangles.
template <typename TriangleAt>
void drawInBands(SurfaceObject& surface, int threads, std::size_t count, TriangleAt triangleAt) {
    DrawingBatch& batch = surface.drawingBatch;
    const bool fills = batch.fillPending;
    const BYTE fillIndex = batch.fillIndex;
    batch.fillPending = false;
    const std::int64_t height = surface.height;
    if (height <= 0) return;
    const int bands = static_cast<int>(std::clamp<std::int64_t>(threads, 1, height));
    const int chunks = bands;
    const std::size_t slice = static_cast<std::size_t>(height) + 1;
    batch.coverSteps.resize(slice * static_cast<std::size_t>(chunks));
    batch.starts.resize(slice * static_cast<std::size_t>(chunks));
    batch.bandRows.resize(static_cast<std::size_t>(bands) + 1);
    batch.nextBandRows.resize(static_cast<std::size_t>(bands) + 1);
    batch.bandOfRow.resize(static_cast<std::size_t>(height));
    batch.nextBandOfRow.resize(static_cast<std::size_t>(height));
    batch.binned.resize(static_cast<std::size_t>(chunks) * static_cast<std::size_t>(bands));
    std::int32_t* coverSteps = batch.coverSteps.data();
    std::int32_t* starts = batch.starts.data();
    const std::int32_t* bandRows = batch.bandRows.data();
    const std::int32_t* bandOfRow = batch.bandOfRow.data();
    std::vector<std::uint32_t>* binned = batch.binned.data();
    const auto chunkBegin = [count, chunks](int chunk) {
        return count * static_cast<std::size_t>(chunk) / static_cast<std::size_t>(chunks);
    };
    const auto clearSlices = [&](int chunk) {
        std::int32_t* chunkCoverSteps = coverSteps + slice * static_cast<std::size_t>(chunk);
        std::int32_t* chunkStarts = starts + slice * static_cast<std::size_t>(chunk);
        std::fill(chunkCoverSteps, chunkCoverSteps + slice, 0);
        std::fill(chunkStarts, chunkStarts + slice, 0);
    };
    const bool cut = batch.cutBands == bands && batch.cutHeight == height;
    platform::taskArena(chunks).execute([&] {
        if (!cut) {
            forEachIndex(chunks, [&](int chunk) {
                clearSlices(chunk);
                estimateRows(triangleAt, chunkBegin(chunk), chunkBegin(chunk + 1), height,
                             coverSteps + slice * static_cast<std::size_t>(chunk),
                             starts + slice * static_cast<std::size_t>(chunk));
            });
            cutBands(coverSteps, starts, chunks, slice, height, bands, batch.bandRows.data(), batch.bandOfRow.data());
        }
        // Each chunk's triangles into the bands they cross, and into the next drawing's estimate.
        forEachIndex(chunks, [&](int chunk) {
            const std::size_t begin = chunkBegin(chunk);
            const std::size_t end = chunkBegin(chunk + 1);
            std::int32_t* chunkCoverSteps = coverSteps + slice * static_cast<std::size_t>(chunk);
            std::int32_t* chunkStarts = starts + slice * static_cast<std::size_t>(chunk);
            clearSlices(chunk);
            std::vector<std::uint32_t>* lists = binned + static_cast<std::size_t>(chunk) * bands;
            for (int b = 0; b < bands; ++b) {
                lists[b].clear();
                lists[b].reserve(end - begin);
            }
            for (std::size_t i = begin; i < end; ++i) {
                const RowSpan rows = rowsOf(triangleAt(i), height);
                if (rows.first >= rows.end) continue;
                addToEstimate(rows, chunkCoverSteps, chunkStarts);
                for (int b = bandOfRow[rows.first]; b < bands && bandRows[b] < rows.end; ++b) {
                    lists[b].push_back(static_cast<std::uint32_t>(i));
                }
            }
        });
        // The bands, and one task more for the next drawing's cuts.
        forEachIndex(bands + 1, [&](int b) {
            if (b == bands) {
                cutBands(coverSteps, starts, chunks, slice, height, bands, batch.nextBandRows.data(),
                         batch.nextBandOfRow.data());
                return;
            }
            const std::int64_t rowBegin = bandRows[b];
            const std::int64_t rowEnd = bandRows[b + 1];
            if (rowBegin >= rowEnd) return;
            if (fills) {
                std::memset(surface.pixels.data() + rowBegin * surface.width, fillIndex,
                            static_cast<std::size_t>((rowEnd - rowBegin) * surface.width));
            }
            for (int chunk = 0; chunk < chunks; ++chunk) {
                for (const std::uint32_t i : binned[static_cast<std::size_t>(chunk) * bands + b]) {
                    drawTriangle(surface, triangleAt(i), rowBegin, rowEnd);
                }
            }
        });
    });
    batch.bandRows.swap(batch.nextBandRows);
    batch.bandOfRow.swap(batch.nextBandOfRow);
    batch.cutBands = bands;
    batch.cutHeight = height;
}

// Keeps the triangle for later; one that draws nothing is dropped.
void recordTriangle(DeviceContext& context, const POINT* points) {
    DrawingBatch& batch = context.surface->drawingBatch;
    const bool filled = !context.brush->isNull;
    const bool outlined = !context.pen->isNull;
    if (!filled && !outlined) return;
    batch.threads = context.drawingThreads;
    RecordedTriangle& triangle = batch.triangles.emplace_back();
    std::copy(points, points + 3, triangle.corners);
    triangle.brushIndex = context.brushIndex;
    triangle.penIndex = context.penIndex;
    triangle.filled = filled;
    triangle.outlined = outlined;
}

}  // namespace

namespace platform::detail {

void flushDrawing(SurfaceObject& surface) {
    DrawingBatch& batch = surface.drawingBatch;
    if (!batch.triangles.empty()) {
        const RecordedTriangle* triangles = batch.triangles.data();
        drawInBands(surface, batch.threads, batch.triangles.size(), [triangles](std::size_t i) {
            const RecordedTriangle& t = triangles[i];
            return TriangleView{t.corners, t.brushIndex, t.penIndex, t.filled, t.outlined};
        });
        batch.triangles.clear();
    }
    if (batch.fillPending) {
        std::fill(surface.pixels.begin(), surface.pixels.end(), batch.fillIndex);
        batch.fillPending = false;
    }
}

}  // namespace platform::detail

int platform::setDrawingThreads(HDC dc, int threads) {
    DeviceContext* context = platform::detail::findDeviceContext(dc);
    if (context == nullptr) return 0;
    const int previous = context->drawingThreads;
    const int wanted = std::max(threads, 1);
    // What was recorded is drawn before the count changes; a pending colour fill, which does not
    // depend on it, stays pending.
    if (wanted != previous && !context->surface->drawingBatch.triangles.empty()) {
        platform::detail::flushDrawing(*context->surface);
    }
    context->drawingThreads = wanted;
    return previous;
}

// Straight from `points`, after anything recorded before: with one drawing thread each triangle
// in turn, as Polygon draws it (without finding the context again for every one); with several, in
// bands, which do a pending colour fill of the whole surface in their rows first. The call log,
// when on, then gets the Polygon line of each triangle in order, as the calls it stands for would
// have logged. Without a context each triangle goes to Polygon, which logs it and fails.
BOOL platform::drawTriangles(HDC dc, const POINT* points, int count) {
    if (points == nullptr) return FALSE;
    DeviceContext* context = platform::detail::findDeviceContext(dc);
    if (context == nullptr) {
        BOOL drawn = TRUE;
        for (int k = 0; k + 2 < count; k += 3) {
            if (!Polygon(dc, points + k, 3)) drawn = FALSE;
        }
        return drawn;
    }
    SurfaceObject& surface = *context->surface;
    if (context->drawingThreads <= 1 || !surface.drawingBatch.triangles.empty()) {
        platform::detail::flushDrawing(surface);
    }
    const TriangleView style{nullptr, context->brushIndex, context->penIndex, !context->brush->isNull,
                             !context->pen->isNull};
    const auto triangles = static_cast<std::size_t>(count >= 3 ? count / 3 : 0);
    if (triangles > 0 && (style.filled || style.outlined)) {
        const auto triangleAt = [points, style](std::size_t i) {
            TriangleView triangle = style;
            triangle.corners = points + 3 * i;
            return triangle;
        };
        if (context->drawingThreads <= 1) {
            for (std::size_t i = 0; i < triangles; ++i) drawTriangle(surface, triangleAt(i), 0, surface.height);
        } else {
            drawInBands(surface, context->drawingThreads, triangles, triangleAt);
        }
    }
    platform::detail::Observer* attached = platform::detail::observer();
    if (attached != nullptr && attached->logging()) {
        for (int k = 0; k + 2 < count; k += 3) attached->log(polygonLine(points + k, 3));
    }
    return TRUE;
}

// The interior is filled first, then the edges are drawn over it, each from its point up to but
// not including the next, the last closing back to the first.
BOOL Polygon(HDC dc, const POINT* points, int count) {
    platform::detail::logCall([&] { return polygonLine(points, count); });
    DeviceContext* context = platform::detail::findDeviceContext(dc);
    if (context == nullptr || points == nullptr || count < 2) return FALSE;
    SurfaceObject& surface = *context->surface;
    if (count == 3 && context->drawingThreads > 1) {
        recordTriangle(*context, points);
        return TRUE;
    }
    platform::detail::flushDrawing(surface);
    if (!context->brush->isNull) {
        if (count == 3) {
            fillTriangle(surface, points, context->brushIndex, 0, surface.height);
        } else {
            fillPolygon(surface, points, count, context->fillMode, context->brushIndex);
        }
    }
    if (!context->pen->isNull) {
        for (int i = 0; i < count; ++i) {
            drawLine(surface, points[i], points[i + 1 < count ? i + 1 : 0], context->penIndex, 0, surface.height);
        }
    }
    return TRUE;
}
