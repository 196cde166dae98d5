// Broad phase of the contact pass: the triangles of every body in a uniform grid over the box of
// all of them, rebuilt for every pass, so that a point meets only the triangles of its cell.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "physics/korve_box.h"
#include "physics/korve_particle.h"

class KORVEtriangleGrid {
public:
    // Pixels: the side of a cell, unless the bodies spread so wide that the grid would pass
    // MOST_CELLS_PER_SIDE cells a side, when the cells grow to fit. About two strokes of a letter
    // at 24 points: smaller cells give a point fewer triangles to look at, and file each triangle
    // in more cells.
    static constexpr double CELL_SIZE = 6;
    static constexpr int MOST_CELLS_PER_SIDE = 256;

    // Files every triangle of `bodies` (three particles per triangle) under each cell it may
    // cover; triangles with a corner that is not a number, or of no area, hold nothing and are
    // left out. In every cell the triangles lie in the order of their body, then of their first
    // corner, so that walking a cell is the same on every run. Counting sort into kept buffers:
    // once they have grown, a build allocates nothing. Costs O(T + cells + entries).
    // Only the bodies whose entry in `taking` is set are filed.
    void build(const std::vector<const KORVEparticleList*>& bodies, const std::vector<char>& taking);

    // Calls meet(body, corners, point) for each triangle filed under the cell that holds `point`
    // (its three corner particles at corners[0..2]), in the cell's order, that is not of body
    // `own` and whose corners as filed hold the point (or come within a rounding margin of it: a
    // first look, which never misses a triangle that holds it). `meet` returns where the point is
    // after it, and the rest of the cell is looked at there.
    template <typename Meet>
    void eachHolding(KORVEvector point, std::uint32_t own, Meet&& meet) const;

private:
    // Four lanes, the width of one SSE register or NEON register: the cell's triangles are looked
    // at four at a time.
    using Floats = float __attribute__((vector_size(16)));
    using Ints = std::int32_t __attribute__((vector_size(16)));
    static constexpr int LANES = 4;

    // The cell index of a coordinate along one axis, clamped into the grid; the coordinate is a
    // number.
    int column(double x) const;
    int row(double y) const;
    // The lanes of entries e .. e + 3 whose triangle may hold the point (x, y) (relative to the
    // grid's corner) and is not of body `own`: -1 in those lanes, 0 in the others.
    Ints mayHold(std::size_t e, float x, float y, std::int32_t own) const;

    // A triangle to file: its body, its corner particles and where they are; `area` is twice its
    // signed area, never 0.
    struct Triangle {
        std::uint32_t body;
        KORVEparticle* corners[3];
        double x[3], y[3];
        double area;
    };
    // A triangle's edge lines and body as the entries keep them (see below).
    struct Edges {
        float nx[3], ny[3], c[3];
        std::int32_t body;
    };
    std::vector<Triangle> triangles;
    std::vector<KORVEbox> boxes;            // boxes[i] belongs to triangles[i]
    std::vector<Edges> edges;               // edges[i] belongs to triangles[i]
    std::vector<std::uint32_t> cellStarts;  // cells + 1 entries: where each cell's list begins
    // The entries, cell by cell, a field to a list so that four neighbours load as one: for each
    // edge i of the entry's triangle, with the corners taken relative to the grid's corner, the
    // inward unit normal (nx, ny) and offset c, so that nx x + ny y + c is how far (x, y) lies
    // inside the edge's line, in pixels (inside all three is inside the triangle, whatever its
    // winding); and the triangle's body and index in `triangles`. LANES - 1 entries past the last
    // are kept, so that the last lanes of a cell can always be loaded.
    std::vector<float> nx[3], ny[3], c[3];
    std::vector<std::int32_t> body;
    std::vector<std::uint32_t> triangle;
    std::vector<std::uint32_t> filed;     // every cell of every triangle, triangle by triangle
    std::vector<std::uint32_t> filedEnd;  // per triangle, where its cells in `filed` end
    std::vector<std::uint32_t> fill;      // per cell, the next free entry while filing
    KORVEbox extent;
    double cellSize = CELL_SIZE;
    double inverseCellSize = 1 / CELL_SIZE;
    // Pixels: how far outside its triangle a point may lie and still be looked at, against the
    // rounding of the single-precision first look.
    float margin = 0;
    int columns = 0;
    int rows = 0;
};

inline KORVEtriangleGrid::Ints KORVEtriangleGrid::mayHold(std::size_t e, float x, float y, std::int32_t own) const {
    auto load = [e](const auto& list) {
        using Lane = typename std::remove_reference_t<decltype(list)>::value_type;
        using Vector = std::conditional_t<std::is_same_v<Lane, float>, Floats, Ints>;
        Vector lanes;
        __builtin_memcpy(&lanes, list.data() + e, sizeof lanes);
        return lanes;
    };
    const Floats xs = {x, x, x, x};
    const Floats ys = {y, y, y, y};
    const Floats least = {-margin, -margin, -margin, -margin};
    const Ints owner = {own, own, own, own};
    Ints inside = load(body) != owner;
    for (int i = 0; i < 3; ++i) {
        inside &= load(nx[i]) * xs + load(ny[i]) * ys + load(c[i]) > least;
    }
    return inside;
}

template <typename Meet>
void KORVEtriangleGrid::eachHolding(KORVEvector point, std::uint32_t own, Meet&& meet) const {
    if (columns == 0 || !extent.contains(point)) {
        return;
    }
    const std::size_t cell = static_cast<std::size_t>(row(point.y)) * static_cast<std::size_t>(columns) +
                             static_cast<std::size_t>(column(point.x));
    const std::size_t end = cellStarts[cell + 1];
    const std::int32_t ownBody = static_cast<std::int32_t>(own);
    float x = static_cast<float>(point.x - extent.left);
    float y = static_cast<float>(point.y - extent.top);
    // The lanes that may hold the point as bits, lane k as bit k, those at or past the cell's end
    // left out. Most points lie inside no other body: a block of four with no lane set is told
    // by one test of its two halves, before its bits are gathered.
    auto holdingIn = [&](std::size_t e) -> unsigned {
        const Ints lanes = mayHold(e, x, y, ownBody);
        std::uint64_t halves[2];
        __builtin_memcpy(halves, &lanes, sizeof halves);
        if ((halves[0] | halves[1]) == 0) {
            return 0;
        }
        const unsigned bits = static_cast<unsigned>((lanes[0] & 1) | (lanes[1] & 2) | (lanes[2] & 4) | (lanes[3] & 8));
        return end - e >= LANES ? bits : bits & ((1u << (end - e)) - 1);
    };
    for (std::size_t e = cellStarts[cell]; e < end; e += LANES) {
        unsigned holding = holdingIn(e);
        while (holding != 0) {
            const int k = __builtin_ctz(holding);
            const std::size_t at = e + static_cast<std::size_t>(k);
            point = meet(static_cast<std::uint32_t>(body[at]), triangles[triangle[at]].corners, point);
            x = static_cast<float>(point.x - extent.left);
            y = static_cast<float>(point.y - extent.top);
            // Moved: the lanes after this one are looked at again, where the point is now.
            holding = holdingIn(e) & ~((2u << k) - 1);
        }
    }
}
