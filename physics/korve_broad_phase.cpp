// Sweep and brute-force pair finding over the bodies' boxes.
#include "physics/korve_broad_phase.h"

#include <algorithm>
#include <tuple>

namespace {

// Sweep and prune along x: boxes in order of their left edges; each meets the boxes still open
// (right edge not left of its left edge) and is tested on y. O(n log n + pairs) for piles,
// whose boxes are short along x.
void sweep(const std::vector<KORVEbox>& boxes, const std::vector<char>& moving, std::vector<std::pair<int, int>>& pairs,
           KORVEsweepScratch& scratch) {
    std::vector<int>& order = scratch.order;
    order.resize(boxes.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        return std::tie(boxes[static_cast<std::size_t>(a)].minX, a) < std::tie(boxes[static_cast<std::size_t>(b)].minX, b);
    });
    std::vector<int>& open = scratch.open;
    open.clear();
    for (int i : order) {
        const KORVEbox& box = boxes[static_cast<std::size_t>(i)];
        std::size_t kept = 0;
        for (int j : open) {
            const KORVEbox& other = boxes[static_cast<std::size_t>(j)];
            if (other.maxX < box.minX) continue;  // closed: no later box reaches back to it
            open[kept++] = j;
            if ((moving[static_cast<std::size_t>(i)] || moving[static_cast<std::size_t>(j)]) && other.minY <= box.maxY &&
                box.minY <= other.maxY) {
                pairs.emplace_back(std::min(i, j), std::max(i, j));
            }
        }
        open.resize(kept);
        open.push_back(i);
    }
    std::sort(pairs.begin(), pairs.end());
}

// Every moving box against every box: O(moving n), the reference, and the quicker way when few move.
void eachMovingAgainstAll(const std::vector<KORVEbox>& boxes, const std::vector<char>& moving,
                          std::vector<std::pair<int, int>>& pairs) {
    const int count = static_cast<int>(boxes.size());
    for (int i = 0; i < count; ++i) {
        if (!moving[static_cast<std::size_t>(i)]) continue;
        for (int j = 0; j < count; ++j) {
            // A pair of two moving boxes is met from its first.
            if (j == i || (moving[static_cast<std::size_t>(j)] && j < i)) continue;
            if (overlap(boxes[static_cast<std::size_t>(i)], boxes[static_cast<std::size_t>(j)])) {
                pairs.emplace_back(std::min(i, j), std::max(i, j));
            }
        }
    }
    std::sort(pairs.begin(), pairs.end());
}

// Below this share of boxes moving, trying each moving box against all beats sorting all.
constexpr std::size_t FEW_MOVING = 32;

}  // namespace

void findPairs(const std::vector<KORVEbox>& boxes, const std::vector<char>& moving, KORVEbroadPhase method,
               std::vector<std::pair<int, int>>& pairs, KORVEsweepScratch& scratch) {
    pairs.clear();
    const std::size_t movingCount = static_cast<std::size_t>(std::count(moving.begin(), moving.end(), 1));
    if (method == KORVEbroadPhase::sweep && movingCount * FEW_MOVING >= boxes.size()) {
        sweep(boxes, moving, pairs, scratch);
    } else {
        eachMovingAgainstAll(boxes, moving, pairs);
    }
}
