// The triangles of one glyph as the edges of each triangle, six points per triangle.
#pragma once

#include <cstddef>
#include <vector>

#include "physics/korve_vector.h"

// Triangle k with corners P, Q, R occupies points 6k to 6k + 5 as P, Q, Q, R, R, P. Points are
// pixels relative to the glyph's origin on the baseline, x to the right, y downward, z = 0.
class GlyphWireList {
public:
    static constexpr std::size_t reservedPoints = 100;

    GlyphWireList() { points.reserve(reservedPoints); }

    void append(const KORVEvector& point) { points.push_back(point); }
    // Empties the list and keeps its memory for the next glyph.
    void clear() { points.clear(); }

    std::size_t size() const { return points.size(); }
    bool empty() const { return points.empty(); }
    std::size_t capacity() const { return points.capacity(); }
    const KORVEvector& operator[](std::size_t index) const { return points[index]; }
    std::vector<KORVEvector>::const_iterator begin() const { return points.begin(); }
    std::vector<KORVEvector>::const_iterator end() const { return points.end(); }

private:
    std::vector<KORVEvector> points;
};
