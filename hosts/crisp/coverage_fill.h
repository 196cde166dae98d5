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
// the rows it crosses; a row's running sum of them is the shape's winding integrated over each
// pixel, and min(1, |sum|) its coverage: exact wherever the winding within the pixel is 0 or of
// one size, and full ink wherever the shape covers the pixel at least once (the nonzero rule, as
// FreeType's own rasterizer applies it).
class CoverageFill {
public:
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

private:
    // An edge that reaches the box's rows, cut to them and to its columns.
    void addEdgeInBoxRows(double x0, double y0, double x1, double y1);
    // An edge within the box's columns, in the box's own x.
    void addClippedEdge(double x0, double y0, double x1, double y1);

    int bandWidth = 0;
    int bandRows = 0;
    int boxLeft = 0;   // columns [boxLeft, boxLeft + boxWidth) of the band
    int boxWidth = 0;
    int boxTop = 0;    // rows [boxTop, boxBottom)
    int boxBottom = 0;
    int cellStride = 0;  // cells a row: boxWidth and two beyond, where an edge's spill lands
    std::vector<float> cells;  // zero outside a shape under way
    // Per row of the band, the cells an edge touched, [touchedFrom, touchedTo): left of them a
    // row's sum is 0, and right of them 0 again for a closed shape, so only these are summed.
    std::vector<int> touchedFrom;
    std::vector<int> touchedTo;
    std::vector<float> rowSums;  // a row's running sums while it is inked
};

}  // namespace hosts
