// Exact-coverage filling of one shape into a band of an ink picture: each pixel gets the area of it
// that the shape covers, worked out from the shape's edges (no sampling), and is inked over what is
// there by that much.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace hosts {

// Fills shapes into the rows of one band. A shape's edges are added one by one (closed contours,
// in any turning sense, in the band's pixels: x from the picture's left, y from the band's top),
// then `fill` inks its pixels. Each added edge puts its signed area and cover into the cells of
// the rows it crosses, in units of 1/ONE of a pixel; a row's running sum of them is the shape's
// winding integrated over each pixel, and min(1, |sum| / ONE) its coverage: exact wherever the
// winding within the pixel is 0 or of one size, and full ink wherever the shape covers the pixel at
// least once (the nonzero rule, as FreeType's own rasterizer applies it).
//
// The edges' ends are first rounded to multiples of 1/SUB of a pixel, and so is where an edge
// crosses each row's top and bottom, so that every part of an edge in a row has whole numbers of
// 1/SUB for its ends and height, which its cells share out exactly in whole units: a row's cells
// then sum to exactly 0 for a closed shape, and the running sum is constant, exactly, wherever no
// edge passes. Such runs of pixels are inked at once (full ink as a block) and the cells summed
// only where edges touched them. A row's cells depend on the edges alone, not on the band's
// place or height.
//
// It also keeps, per row, the columns it has inked since `clearInked` last cleared them.
class CoverageFill {
public:
    // Coordinates are held in 1/SUB of a pixel, and a pixel's area in the cells in 1/ONE.
    static constexpr int SUB_BITS = 12;
    static constexpr int SUB = 1 << SUB_BITS;
    static constexpr int ONE = 1 << 16;
    // Coordinates stay within this many pixels of the band (the painter holds them so): in 1/SUB
    // they fit 32 bits with room for their differences.
    static constexpr double REACH = 1 << 18;

    // A coordinate in pixels, within REACH, in 1/SUB of a pixel, to the nearest (halves to even):
    // adding and taking away 1.5 * 2^52 leaves a double with no bits below its units.
    static std::int32_t toSub(double value) {
        constexpr double ROUNDER = 6755399441055744.0;
        return static_cast<std::int32_t>((value * SUB + ROUNDER) - ROUNDER);
    }

    // A band `width` pixels wide and `rows` high (each at most 2^16); a shape's pixels are inked
    // by fill.
    void reset(int width, int rows);

    // Starts a shape whose points lie within columns [left, right) and rows [top, bottom) of the
    // band, or beyond them only where they are cut off: the box is clamped to the band.
    void begin(double left, double top, double right, double bottom);
    // An edge in the band's pixels.
    void addEdge(double x0, double y0, double x1, double y1) {
        addSubEdge(toSub(x0), toSub(y0), toSub(x1), toSub(y1));
    }
    // An edge in 1/SUB of a pixel, x from the band's left and y from its top. Rows outside the box
    // take nothing (each row's cells are summed on their own), so an edge that misses them is
    // dropped here. Both ways along an edge walk the same rows from the same end, so that an edge
    // two triangles share cancels out exactly.
    void addSubEdge(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) {
        if (boxWidth <= 0 || y0 == y1) return;
        int direction = 1;
        if (y0 > y1) {
            std::swap(x0, x1);
            std::swap(y0, y1);
            direction = -1;
        }
        if (y1 <= boxTop * SUB || y0 >= boxBottom * SUB) return;
        addEdgeInBoxRows(x0 - boxLeft * SUB, y0, x1 - boxLeft * SUB, y1, direction);
    }
    // Inks the shape's pixels into the band's rows, `stride` bytes apart from `ink` on:
    // ink += coverage * (255 - ink), rounded.
    void fill(std::uint8_t* ink, int stride);

    // Records that columns [from, to) of `row` were inked by other means.
    void markInked(int row, int from, int to) {
        const auto r = static_cast<std::size_t>(row);
        if (from >= to) return;
        if (from < inkedFrom[r]) inkedFrom[r] = from;
        if (to > inkedTo[r]) inkedTo[r] = to;
    }
    // Sets back to 0 every pixel inked since the last call (by fill or as marked), and only those.
    void clearInked(std::uint8_t* ink, int stride);

private:
    // An edge that reaches the box's rows, in the box's x, y0 above y1, its winding `direction`
    // (+1 downward, -1 upward): cut to the box's columns.
    void addEdgeInBoxRows(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, int direction);
    // The same within the box's columns, row by row.
    void walkEdge(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, int direction);
    // The rows, the direction fixed.
    template <int DIRECTION>
    void walkRows(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1);
    // A part of it within one row between left and right, over `height`, that crosses more than one
    // pixel: into the row's cells from `line` on, marked in its touched words from `words` on.
    void addAcrossPixels(std::uint64_t* words, std::uint32_t* line, std::int32_t left, std::int32_t right,
                         std::int32_t height, int direction);

    int bandWidth = 0;
    int bandRows = 0;
    int boxLeft = 0;   // columns [boxLeft, boxLeft + boxWidth) of the band
    int boxWidth = 0;
    int boxTop = 0;    // rows [boxTop, boxBottom)
    int boxBottom = 0;
    // Cells a row: boxWidth, and SPILL beyond where an edge at the box's right side spills.
    static constexpr int SPILL = 2;
    int cellStride = 0;
    // Zero outside a shape under way. They add up modulo 2^32 (one cell may take more than a
    // pixel's winding could), and so do the running sums, which come out right as long as no pixel
    // is wound 2^15 times: an outline of at most 2^16 points turns at most half as many times, and
    // a shape of fewer than 2^15 triangles winds less.
    std::vector<std::uint32_t> cells;
    // Per row of the band, a bit for each cell an edge touched (standing for it and the next),
    // touchedWords words a row (boxWords of them in use for the shape under way): the running sum
    // changes only in those, so only those are summed.
    std::vector<std::uint64_t> touched;
    int touchedWords = 0;
    int boxWords = 0;
    // Per row of the band, the columns inked since the last clearInked, [inkedFrom, inkedTo).
    std::vector<int> inkedFrom;
    std::vector<int> inkedTo;
};

}  // namespace hosts
