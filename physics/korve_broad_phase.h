// The broad phase of the rigid world: the pairs of bodies whose boxes (each body's reach over
// the coming step) overlap, by a sweep along x or, as its reference, by trying every pair.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "physics/korve_rigid_world.h"

// An axis-aligned box, screen pixels.
struct KORVEbox {
    double minX = 0;
    double minY = 0;
    double maxX = 0;
    double maxY = 0;
};

// Boxes that share a point (edges touching count) overlap.
inline bool overlap(const KORVEbox& a, const KORVEbox& b) {
    return a.minX <= b.maxX && b.minX <= a.maxX && a.minY <= b.maxY && b.minY <= a.maxY;
}

// The sweep's working lists, kept by the caller to reuse their memory.
struct KORVEsweepScratch {
    std::vector<int> order;  // the boxes by left edge, kept from step to step
    std::vector<int> open;
    std::vector<int> starts;  // for ordering the pairs
    std::vector<int> fill;
    std::vector<std::pair<int, int>> placed;
};

// The index pairs (i < j) of the boxes that overlap where box i or box j is moving (the pairs of
// two still boxes are known already), sorted by i then j: the same list for both methods.
void findPairs(const std::vector<KORVEbox>& boxes, const std::vector<char>& moving, KORVEbroadPhase method,
               std::vector<std::pair<int, int>>& pairs, KORVEsweepScratch& scratch);
