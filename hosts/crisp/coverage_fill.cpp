// The cells of exact-coverage filling: each edge's area and cover per pixel of the rows it crosses.
#include "hosts/crisp/coverage_fill.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace hosts {

namespace {

// ceil of a value at least 0, within the coordinates' limits, from the value cut to an integer
// (its floor), in a few instructions where the machine has no rounding instruction of its own.
int ceilOf(double value) {
    const auto cut = static_cast<int>(value);
    return cut < value ? cut + 1 : cut;
}

// y rounded to the nearest multiple of 1/ONE: adding and taking away 1.5 * 2^52 leaves a double
// with no bits below its units, rounded to the nearest, for any |y * ONE| below 2^51.
double onGrid(double y) {
    constexpr double ROUNDER = 6755399441055744.0;
    constexpr double ONE = CoverageFill::ONE;
    return ((y * ONE + ROUNDER) - ROUNDER) * (1.0 / ONE);
}

}  // namespace

void CoverageFill::reset(int width, int rows) {
    bandWidth = width;
    bandRows = rows;
    cells.assign(static_cast<std::size_t>(width + SPILL + BLOCK) * static_cast<std::size_t>(rows), 0);
    touchedWords = (width + SPILL) / BLOCK / 64 + 1;
    touched.assign(static_cast<std::size_t>(touchedWords) * static_cast<std::size_t>(rows), 0);
    sums.assign(static_cast<std::size_t>(width + SPILL + BLOCK), 0);
    inkedFrom.assign(static_cast<std::size_t>(rows), std::numeric_limits<int>::max());
    inkedTo.assign(static_cast<std::size_t>(rows), 0);
}

void CoverageFill::clearInked(std::uint8_t* ink, int stride) {
    for (std::size_t r = 0; r < inkedFrom.size(); ++r) {
        const int from = inkedFrom[r];
        const int to = inkedTo[r];
        if (from >= to) continue;
        std::memset(ink + r * static_cast<std::size_t>(stride) + from, 0, static_cast<std::size_t>(to - from));
        inkedFrom[r] = std::numeric_limits<int>::max();
        inkedTo[r] = 0;
    }
}

void CoverageFill::begin(double left, double top, double right, double bottom) {
    const double clampedLeft = std::clamp(std::floor(left), 0.0, static_cast<double>(bandWidth));
    const double clampedRight = std::clamp(std::ceil(right) + 1.0, 0.0, static_cast<double>(bandWidth));
    boxLeft = static_cast<int>(clampedLeft);
    boxWidth = std::max(0, static_cast<int>(clampedRight) - boxLeft);
    boxTop = static_cast<int>(std::clamp(std::floor(top), 0.0, static_cast<double>(bandRows)));
    boxBottom = static_cast<int>(std::clamp(std::ceil(bottom), 0.0, static_cast<double>(bandRows)));
    cellStride = boxWidth + SPILL + BLOCK;
    boxWords = (boxWidth + SPILL) / BLOCK / 64 + 1;
}

void CoverageFill::addEdgeInBoxRows(double x0, double y0, double x1, double y1) {
    y0 = onGrid(y0);
    y1 = onGrid(y1);
    if (y0 == y1) return;
    const double top = boxTop;
    const double bottom = boxBottom;
    const double right = boxWidth;
    x0 -= boxLeft;
    x1 -= boxLeft;
    // Mostly the edge lies within the box, which holds the shape whole, and needs no cutting.
    if (y0 >= top && y0 <= bottom && y1 >= top && y1 <= bottom && x0 >= 0.0 && x0 <= right && x1 >= 0.0 &&
        x1 <= right) {
        addClippedEdge(x0, y0, x1, y1);
        return;
    }
    const double dxdy = (x1 - x0) / (y1 - y0);
    if (y0 < top) {
        x0 += (top - y0) * dxdy;
        y0 = top;
    } else if (y0 > bottom) {
        x0 += (bottom - y0) * dxdy;
        y0 = bottom;
    }
    if (y1 < top) {
        x1 += (top - y1) * dxdy;
        y1 = top;
    } else if (y1 > bottom) {
        x1 += (bottom - y1) * dxdy;
        y1 = bottom;
    }
    // A piece left of the box covers every pixel of its rows in the box, as its left edge would,
    // and a piece right of it none: both go along the box's sides, so the edge is cut where it
    // crosses them (at most twice).
    double cuts[4] = {0.0, 1.0, 1.0, 1.0};
    int cutCount = 1;
    for (const double side : {0.0, right}) {
        if ((x0 < side && x1 > side) || (x0 > side && x1 < side)) cuts[cutCount++] = (side - x0) / (x1 - x0);
    }
    if (cutCount == 3 && cuts[2] < cuts[1]) std::swap(cuts[1], cuts[2]);
    cuts[cutCount] = 1.0;
    double xa = x0;
    double ya = y0;
    for (int k = 1; k <= cutCount; ++k) {
        const bool last = k == cutCount;
        const double xb = last ? x1 : x0 + cuts[k] * (x1 - x0);
        const double yb = last ? y1 : onGrid(y0 + cuts[k] * (y1 - y0));
        const double middle = 0.5 * (xa + xb);
        if (middle <= 0.0) {
            addClippedEdge(0.0, ya, 0.0, yb);
        } else if (middle >= right) {
            addClippedEdge(right, ya, right, yb);
        } else {
            addClippedEdge(std::clamp(xa, 0.0, right), ya, std::clamp(xb, 0.0, right), yb);
        }
        xa = xb;
        ya = yb;
    }
}

// For each row the edge crosses, between x and xNext over a height dy (signed by the edge's
// direction, d, in units): the cell under the edge gets the part of d to the right of the edge
// within the cell, and the cells after it the rest, so that the row's running sum from the left
// gives, at each pixel, d times the share of the pixel's width that lies right of the edge. The
// shares are cut to whole units and the last of them takes what is left of d, so that the cells
// sum to d exactly.
void CoverageFill::addClippedEdge(double x0, double y0, double x1, double y1) {
    if (y0 == y1) return;
    int direction = 1;
    if (y0 > y1) {
        std::swap(x0, x1);
        std::swap(y0, y1);
        direction = -1;
    }
    const double dxdy = (x1 - x0) / (y1 - y0);
    double x = x0;
    // Every coordinate here is at least 0, and cut to an integer it is its floor.
    const int firstRow = std::max(boxTop, static_cast<int>(y0));
    const int endRow = std::min(boxBottom, ceilOf(y1));
    for (int row = firstRow; row < endRow; ++row) {
        std::uint32_t* line = cells.data() + static_cast<std::size_t>(row - boxTop) * static_cast<std::size_t>(cellStride);
        const double rowTop = std::max(static_cast<double>(row), y0);
        const double rowBottom = std::min(static_cast<double>(row + 1), y1);
        const double dy = rowBottom - rowTop;
        // x where the edge leaves the row, from where it entered it; held within the box's
        // columns, which the rounding of the steps could otherwise leave by a hair.
        const double xNext = row + 1 < y1 ? std::clamp(x + dxdy * dy, 0.0, static_cast<double>(boxWidth)) : x1;
        // Whole units: both ends of dy are multiples of 1/ONE.
        const int d = direction * static_cast<int>(dy * ONE);
        const double left = std::min(x, xNext);
        const double right = std::max(x, xNext);
        const int leftCell = static_cast<int>(left);
        const auto leftFloor = static_cast<double>(leftCell);
        const int rightCell = ceilOf(right);
        const auto rightCeil = static_cast<double>(rightCell);
        touch(row, leftCell, std::max(rightCell, leftCell + 1));
        if (rightCell <= leftCell + 1) {
            // Within one pixel: the share right of the edge is 1 minus its mean x in the pixel.
            const double mean = 0.5 * (x + xNext) - leftFloor;
            const auto spill = static_cast<std::int32_t>(d * mean);
            line[leftCell] += static_cast<std::uint32_t>(d - spill);
            line[leftCell + 1] += static_cast<std::uint32_t>(spill);
        } else {
            // Across several pixels: the area right of the edge grows linearly in between, and
            // as a square at either end.
            const double slope = 1.0 / (right - left);
            const double leftFraction = left - leftFloor;
            const double firstArea = 0.5 * slope * (1.0 - leftFraction) * (1.0 - leftFraction);
            const double rightFraction = right - rightCeil + 1.0;
            const double lastArea = 0.5 * slope * rightFraction * rightFraction;
            const auto first = static_cast<std::int32_t>(d * firstArea);
            const auto last = static_cast<std::int32_t>(d * lastArea);
            line[leftCell] += static_cast<std::uint32_t>(first);
            line[rightCell] += static_cast<std::uint32_t>(last);
            if (rightCell == leftCell + 2) {
                line[leftCell + 1] += static_cast<std::uint32_t>(d - first - last);
            } else {
                const double secondArea = slope * (1.5 - leftFraction);
                const auto second = static_cast<std::int32_t>(d * (secondArea - firstArea));
                const auto step = static_cast<std::int32_t>(d * slope);
                line[leftCell + 1] += static_cast<std::uint32_t>(second);
                for (int cell = leftCell + 2; cell < rightCell - 1; ++cell) line[cell] += static_cast<std::uint32_t>(step);
                line[rightCell - 1] += static_cast<std::uint32_t>(d - first - second - step * (rightCell - leftCell - 3) - last);
            }
        }
        x = xNext;
    }
}

namespace {

// Coverages (in units) at or below NO_INK add less than half a level to any pixel, and those at or
// above FULL_INK leave less than half a level of paper: c * paper / ONE rounds to 0 when
// c * paper < ONE / 2, which holds for every paper up to 255 when c <= 128, and to paper when
// (ONE - c) * paper <= ONE / 2, which holds when c >= ONE - 128.
constexpr std::int32_t NO_INK = 128;
constexpr std::int32_t FULL_INK = CoverageFill::ONE - 128;

// A pixel inked by `coverage` units (0 to ONE) over what is there, rounded.
std::uint8_t inked(std::uint8_t ink, std::int32_t coverage) {
    const std::int32_t paper = 255 - ink;
    return static_cast<std::uint8_t>(ink + ((coverage * paper + CoverageFill::ONE / 2) >> 16));
}

// The same for a pixel whose running sum is `sum`, in floats, which the compiler works out for
// several pixels at once, to the same level: a coverage c of at most ONE times a paper under 2^8
// is under 2^24, so c / ONE * paper + 0.5 is exact as a float and cut to (c * paper + ONE / 2) / ONE.
std::uint8_t inkedBySum(std::uint8_t ink, std::int32_t sum) {
    const float coverage = std::min(std::fabs(static_cast<float>(sum)) * (1.0f / CoverageFill::ONE), 1.0f);
    const float paper = 255.0f - static_cast<float>(ink);
    return static_cast<std::uint8_t>(ink + static_cast<std::int32_t>(coverage * paper + 0.5f));
}

// `count` pixels inked by their running sums. The pointers never overlap, and are marked so,
// which lets the compiler do several pixels at once.
void inkBySums(std::uint8_t* __restrict out, const std::int32_t* __restrict sums, int count) {
    for (int k = 0; k < count; ++k) out[k] = inkedBySum(out[k], sums[k]);
}

// The coverage, 0 to ONE, of a running sum (a 32-bit two's complement value, as the cells wrap).
std::int32_t coverageOf(std::uint32_t sum) {
    const std::uint32_t magnitude = sum >> 31 != 0 ? 0u - sum : sum;
    return static_cast<std::int32_t>(std::min<std::uint32_t>(magnitude, CoverageFill::ONE));
}

// Inks pixels [from, to) of a row, which all have the running sum `sum`.
void inkRun(std::uint8_t* out, int from, int to, std::uint32_t sum) {
    if (from >= to) return;
    const std::int32_t coverage = coverageOf(sum);
    if (coverage <= NO_INK) return;
    if (coverage >= FULL_INK) {
        std::fill(out + from, out + to, std::uint8_t{255});
    } else {
        for (int x = from; x < to; ++x) out[x] = inked(out[x], coverage);
    }
}

}  // namespace

// A row is read by blocks of BLOCK cells. Between the blocks that edges touched, the pixels share
// the running sum from before them, which inks them all alike (full ink inside a shape, none
// between its pieces); in touched blocks the running sums are taken one by one into `sums`, and
// each run of touched blocks side by side is then inked pixel by pixel.
void CoverageFill::fill(std::uint8_t* ink, int stride) {
    if (boxWidth <= 0) return;
    std::int32_t* rowSums = sums.data();
    for (int row = boxTop; row < boxBottom; ++row) {
        std::uint64_t* words = touched.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(touchedWords);
        std::uint32_t* line = cells.data() + static_cast<std::size_t>(row - boxTop) * static_cast<std::size_t>(cellStride);
        std::uint8_t* out = ink + static_cast<std::size_t>(row) * static_cast<std::size_t>(stride) + boxLeft;
        std::uint32_t sum = 0;
        int first = -1;  // the row's first touched cell
        // Cells [runFrom, runTo) are a run of touched blocks whose sums are taken, not yet inked.
        int runFrom = 0;
        int runTo = 0;
        const auto inkTouchedRun = [&] {
            // Pixels past the box are not the band's, though an edge's spill reaches their cells.
            const int pixels = std::min(runTo, boxWidth) - runFrom;
            if (pixels > 0) inkBySums(out + runFrom, rowSums + runFrom, pixels);
        };
        for (int w = 0; w < boxWords; ++w) {
            std::uint64_t bits = words[w];
            if (bits == 0) continue;
            words[w] = 0;
            for (; bits != 0; bits &= bits - 1) {
                const int x = (w * 64 + __builtin_ctzll(bits)) * BLOCK;
                if (first < 0) first = x;
                if (x != runTo) {
                    inkTouchedRun();
                    inkRun(out, runTo, std::min(x, boxWidth), sum);
                    runFrom = x;
                }
                std::uint32_t* block = line + x;
                for (int k = 0; k < BLOCK; ++k) {
                    sum += block[k];
                    rowSums[x + k] = static_cast<std::int32_t>(sum);
                    block[k] = 0;
                }
                runTo = x + BLOCK;
            }
        }
        if (first < 0) continue;
        inkTouchedRun();
        // Past the last touched block the sum is the whole row's: 0 for a closed shape.
        const int last = sum == 0u ? std::min(runTo, boxWidth) : boxWidth;
        inkRun(out, runTo, last, sum);
        markInked(row, boxLeft + first, boxLeft + std::max(first, last));
    }
}

}  // namespace hosts
