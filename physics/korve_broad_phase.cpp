// Sweep and brute-force pair finding over the bodies' boxes.
#include "physics/korve_broad_phase.h"

#include <algorithm>
#include <tuple>

namespace {

// Sweep and prune along x: boxes in order of their left edges; each meets the boxes still open
// (right edge not left of its left edge) and is tested on y. O(n log n + pairs) for piles,
// whose boxes are short along x.
void sweep(const std::vector<KORVEbox>& boxes, std::vector<std::pair<int, int>>& pairs) {
    std::vector<int> order(boxes.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        return std::tie(boxes[static_cast<std::size_t>(a)].minX, a) < std::tie(boxes[static_cast<std::size_t>(b)].minX, b);
    });
    std::vector<int> open;
    for (int i : order) {
        const KORVEbox& box = boxes[static_cast<std::size_t>(i)];
        std::size_t kept = 0;
        for (int j : open) {
            const KORVEbox& other = boxes[static_cast<std::size_t>(j)];
            if (other.maxX < box.minX) continue;  // closed: no later box reaches back to it
            open[kept++] = j;
            if (other.minY <= box.maxY && box.minY <= other.maxY) pairs.emplace_back(std::min(i, j), std::max(i, j));
        }
        open.resize(kept);
        open.push_back(i);
    }
    std::sort(pairs.begin(), pairs.end());
}

void bruteForce(const std::vector<KORVEbox>& boxes, std::vector<std::pair<int, int>>& pairs) {
    const int count = static_cast<int>(boxes.size());
    for (int i = 0; i < count; ++i) {
        for (int j = i + 1; j < count; ++j) {
            if (overlap(boxes[static_cast<std::size_t>(i)], boxes[static_cast<std::size_t>(j)])) pairs.emplace_back(i, j);
        }
    }
}

}  // namespace

void findPairs(const std::vector<KORVEbox>& boxes, KORVEbroadPhase method, std::vector<std::pair<int, int>>& pairs) {
    pairs.clear();
    if (method == KORVEbroadPhase::sweep) {
        sweep(boxes, pairs);
    } else {
        bruteForce(boxes, pairs);
    }
}
