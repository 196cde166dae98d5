// Exact-coverage filling of one shape into a band of an ink picture: each pixel gets the area of it
// that the shape covers, worked out from the shape's edges (no sampling), and is inked over what is
// there by that much.
#pragma once

#include <cstdint>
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
// The edges' y are first rounded to multiples of 1/ONE, so that every part of an edge in a row
// has a height of a whole number of units, which its cells share out exactly: a row's cells then
// sum to exactly 0 for a closed shape, and the running sum is constant, exactly, wherever no edge
// passes. Such runs of pixels are inked at once (full ink as a block) and the cells summed only
// where edges touched them.
//
// It also keeps, per row, the columns it has inked since `clearInked` last cleared them.
class CoverageFill {
public:
    // The units of a pixel's area in the cells.
    static constexpr int ONE = 1 << 16;
    // The cells of a row are read by blocks of this many.
    static constexpr int BLOCK = 4;

    // A band `width` pixels wide and `rows` high; a shape's pixels are inked by fill.
    void reset(int width, int rows);

    // Starts a shape whose points lie within columns [left, right) and rows [top, bottom) of the
    // band, or beyond them only where they are cut off: the box is clamped to the band.
    void begin(double left, double top, double right, double bottom);
    // Rows outside the box take nothing (each row's cells are summed on their own), so an edge
    // that misses them is dropped here, before the work of cutting it to the box.
    void addEdge(double x0, double y0, double x1, double y1) {
        if (boxWidth <= 0 || boxTop >= boxBottom || y0 == y1) return;
        const double top = boxTop;
        const double bottom = boxBottom;
        if ((y0 <= top && y1 <= top) || (y0 >= bottom && y1 >= bottom)) return;
        addEdgeInBoxRows(x0, y0, x1, y1);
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
    // An edge that reaches the box's rows, cut to them and to its columns.
    void addEdgeInBoxRows(double x0, double y0, double x1, double y1);
    // An edge within the box's columns, in the box's own x, its y multiples of 1/ONE.
    void addClippedEdge(double x0, double y0, double x1, double y1);
    // Notes that an edge changed cells [first, last] (at least 0) of the band's row `row`; an
    // edge mostly touches one block of a row, or two side by side.
    void touch(int row, int first, int last) {
        std::uint64_t* words = touched.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(touchedWords);
        const auto firstBlock = static_cast<unsigned>(first) / BLOCK;
        const auto lastBlock = static_cast<unsigned>(last) / BLOCK;
        words[firstBlock / 64] |= std::uint64_t{1} << (firstBlock % 64);
        words[lastBlock / 64] |= std::uint64_t{1} << (lastBlock % 64);
        for (unsigned block = firstBlock + 1; block < lastBlock; ++block) words[block / 64] |= std::uint64_t{1} << (block % 64);
    }

    int bandWidth = 0;
    int bandRows = 0;
    int boxLeft = 0;   // columns [boxLeft, boxLeft + boxWidth) of the band
    int boxWidth = 0;
    int boxTop = 0;    // rows [boxTop, boxBottom)
    int boxBottom = 0;
    // Cells a row: boxWidth, SPILL beyond where an edge's spill lands, and a BLOCK more, so that
    // the blocks a row is read in stay within the row.
    static constexpr int SPILL = 2;
    int cellStride = 0;
    // Zero outside a shape under way. They add up modulo 2^32 (one cell may take more than a
    // pixel's winding could), and so do the running sums, which come out right as long as no pixel
    // is wound 2^15 times: an outline of at most 2^16 points turns at most half as many times, and
    // a shape of fewer than 2^15 triangles winds less.
    std::vector<std::uint32_t> cells;
    // Per row of the band, a bit for each block of cells an edge touched, touchedWords words a
    // row (boxWords of them in use for the shape under way): the running sum changes only in
    // those, so only those are summed.
    std::vector<std::uint64_t> touched;
    int touchedWords = 0;
    int boxWords = 0;
    std::vector<std::int32_t> sums;  // a row's running sums while it is inked
    // Per row of the band, the columns inked since the last clearInked, [inkedFrom, inkedTo).
    std::vector<int> inkedFrom;
    std::vector<int> inkedTo;
};

}  // namespace hosts
