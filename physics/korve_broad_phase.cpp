// Sweep and brute-force pair finding over the bodies' boxes.
#include "physics/korve_broad_phase.h"

#include <algorithm>
#include <tuple>

namespace {

// Places a box may move on average in the order kept from last step before the sweep sorts
// afresh.
constexpr std::size_t MOVES_A_BOX = 16;

// Puts the pairs in order of i, then j: counted and placed by i, then each i's few sorted by j
// by insertion. O(n + pairs) where a sort would take O(pairs log pairs).
void orderPairs(std::size_t count, std::vector<std::pair<int, int>>& pairs, KORVEsweepScratch& scratch) {
    std::vector<int>& starts = scratch.starts;
    starts.assign(count + 1, 0);
    for (const auto& pair : pairs) ++starts[static_cast<std::size_t>(pair.first) + 1];
    for (std::size_t i = 0; i < count; ++i) starts[i + 1] += starts[i];
    std::vector<std::pair<int, int>>& placed = scratch.placed;
    placed.resize(pairs.size());
    std::vector<int>& fill = scratch.fill;
    fill.assign(starts.begin(), starts.end() - 1);
    for (const auto& pair : pairs) placed[static_cast<std::size_t>(fill[static_cast<std::size_t>(pair.first)]++)] = pair;
    for (std::size_t i = 0; i < count; ++i) {
        for (int k = starts[i] + 1; k < starts[i + 1]; ++k) {
            const std::pair<int, int> pair = placed[static_cast<std::size_t>(k)];
            int at = k;
            for (; at > starts[i] && pair.second < placed[static_cast<std::size_t>(at) - 1].second; --at) {
                placed[static_cast<std::size_t>(at)] = placed[static_cast<std::size_t>(at) - 1];
            }
            placed[static_cast<std::size_t>(at)] = pair;
        }
    }
    pairs.swap(placed);
}

// Sweep and prune along x: boxes in order of their left edges; each meets the boxes still open
// (right edge not left of its left edge) and is tested on y. O(n + pairs) for piles, whose boxes
// are short along x and move little from step to step: the order is last step's, sorted again by
// insertion, each box moving a few places. With a different count of boxes, or once the boxes
// have moved so far that insertion would take longer than sorting, it sorts afresh.
void sweep(const std::vector<KORVEbox>& boxes, const std::vector<char>& moving, std::vector<std::pair<int, int>>& pairs,
           KORVEsweepScratch& scratch) {
    std::vector<int>& order = scratch.order;
    const auto leftOf = [&](int a, int b) {
        return std::tie(boxes[static_cast<std::size_t>(a)].minX, a) < std::tie(boxes[static_cast<std::size_t>(b)].minX, b);
    };
    bool sorted = false;
    if (order.size() == boxes.size()) {
        // Places moved, at most a few for each box before sorting afresh is the quicker way.
        std::size_t budget = MOVES_A_BOX * order.size();
        std::size_t k = 1;
        for (; k < order.size(); ++k) {
            const int box = order[k];
            std::size_t at = k;
            for (; at > 0 && budget > 0 && leftOf(box, order[at - 1]); --at, --budget) order[at] = order[at - 1];
            order[at] = box;
            if (budget == 0) break;
        }
        sorted = k >= order.size();
    } else {
        order.resize(boxes.size());
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    }
    if (!sorted) std::sort(order.begin(), order.end(), leftOf);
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
    orderPairs(boxes.size(), pairs, scratch);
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
