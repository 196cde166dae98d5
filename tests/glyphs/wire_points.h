// Reading a wire list's points in tests, and comparing them exactly.
#pragma once

#include <cstddef>
#include <vector>

#include "glyphs/glyph_wire_list.h"
#include "physics/korve_vector.h"

inline std::vector<KORVEvector> pointsOf(const GlyphWireList& list) { return {list.begin(), list.end()}; }

// True when both hold the same points in the same order, every component equal to the bit.
inline bool samePoints(const std::vector<KORVEvector>& a, const std::vector<KORVEvector>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].x != b[i].x || a[i].y != b[i].y || a[i].z != b[i].z) return false;
    }
    return true;
}
