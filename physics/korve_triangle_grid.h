// Broad phase of the contact pass: the triangles of every body in a uniform grid over the box of
// all of them, rebuilt for every sweep, so that a point meets only the triangles of its cell.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "physics/korve_box.h"
#include "physics/korve_particle.h"

class KORVEtriangleGrid {
public:
    // A triangle: corners first, first + 1 and first + 2 of body `body`'s corner list, with their
    // positions when it was filed, for a quick test that needs no look-up. Each cell keeps its own
    // copies, one after another, so that walking a cell reads memory in order.
    struct Triangle {
        std::uint32_t body;
        std::uint32_t first;
        // In a cell's list, the entry just past the run of this body's triangles that this one
        // belongs to: a point walking the cell passes its own body's triangles in one step
        // (in a pile, two of every three triangles in a point's cell are its own body's).
        std::uint32_t runEnd;
        double x[3];
        double y[3];

        // Whether `point` lies strictly inside the filed corners, either winding.
        bool mayHold(const KORVEvector& point) const {
            const double e0 = (x[1] - x[0]) * (point.y - y[0]) - (y[1] - y[0]) * (point.x - x[0]);
            const double e1 = (x[2] - x[1]) * (point.y - y[1]) - (y[2] - y[1]) * (point.x - x[1]);
            const double e2 = (x[0] - x[2]) * (point.y - y[2]) - (y[0] - y[2]) * (point.x - x[2]);
            // All three of one sign. Taken without a branch per edge (the comparisons joined bit by
            // bit), since most triangles of a cell do not hold the point and which edge tells is
            // unpredictable. Only a first look: a point that is not a number passes nothing.
            const bool allAbove = (e0 > 0) & (e1 > 0) & (e2 > 0);
            const bool allBelow = (e0 < 0) & (e1 < 0) & (e2 < 0);
            return allAbove | allBelow;
        }
    };

    // Pixels: the side of a cell, unless the bodies spread so wide that the grid would pass
    // MOST_CELLS_PER_SIDE cells a side, when the cells grow to fit. About two strokes of a letter
    // at 24 points: in a pile, a point then meets a third fewer triangles than in cells twice as
    // wide, which pays for filing each triangle in more cells.
    static constexpr double CELL_SIZE = 6;
    static constexpr int MOST_CELLS_PER_SIDE = 256;

    // Files every triangle of `bodies` (three particles per triangle) under each cell its box
    // covers; triangles with a corner that is not a number, or of no extent, are left out. In
    // every cell the triangles lie in the order of their body, then of their first corner, so that
    // walking a cell is the same on every run. Counting sort into kept buffers: once they have
    // grown, a build allocates nothing. Costs O(T + cells + entries).
    // Only the bodies whose entry in `taking` is set are filed.
    void build(const std::vector<const KORVEparticleList*>& bodies, const std::vector<char>& taking);

    // The triangles filed under the cell that holds `point`, from the result up to *end (none
    // outside the grid). A triangle's runEnd counts from `entryBase()`.
    const Triangle* cellBegin(const KORVEvector& point, const Triangle** end) const;
    const Triangle* entryBase() const { return entries.data(); }

private:
    // The cell index of a coordinate along one axis, clamped into the grid; the coordinate is a
    // number.
    int column(double x) const;
    int row(double y) const;

    std::vector<Triangle> triangles;
    std::vector<KORVEbox> boxes;            // boxes[i] belongs to triangles[i]
    std::vector<std::uint32_t> cellStarts;  // cells + 1 entries: where each cell's list begins
    std::vector<Triangle> entries;          // the triangles, cell by cell
    struct Filed {
        std::uint32_t cell, triangle;
    };
    std::vector<Filed> filed;         // every cell of every triangle, in triangle order
    std::vector<std::uint32_t> fill;  // per cell, the next free entry while filing
    KORVEbox extent;
    double cellSize = CELL_SIZE;
    double inverseCellSize = 1 / CELL_SIZE;
    int columns = 0;
    int rows = 0;
};
