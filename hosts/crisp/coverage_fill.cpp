// The cells of exact-coverage filling: each edge's area and cover per pixel of the rows it crosses.
#include "hosts/crisp/coverage_fill.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace hosts {

namespace {

// The integer nearest a value within int32's range, as CoverageFill::toSub rounds.
std::int32_t nearest(double value) {
    constexpr double ROUNDER = 6755399441055744.0;
    return static_cast<std::int32_t>((value + ROUNDER) - ROUNDER);
}

}  // namespace

void CoverageFill::reset(int width, int rows) {
    bandWidth = width;
    bandRows = rows;
    cells.assign(static_cast<std::size_t>(width + SPILL) * static_cast<std::size_t>(rows), 0);
    touchedWords = (width + SPILL) / 64 + 1;
    touched.assign(static_cast<std::size_t>(touchedWords) * static_cast<std::size_t>(rows), 0);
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
    cellStride = boxWidth + SPILL;
    boxWords = (boxWidth + SPILL) / 64 + 1;
}

namespace {

// The cells' units against the coordinates'. A part of an edge of height h (1/SUB) in a row gives
// h ONE / SUB = h HEIGHT_UNITS over the whole width. Between fractions fa and fb (1/SUB) of its
// cell, the share of the cell right of it is 1 - (fa + fb) / 2 / SUB: the cell gets that share of
// h HEIGHT_UNITS and the next cell the rest, h (fa + fb) ONE / (2 SUB^2) units, cut to whole
// units (under 2^25 before the cut), so that a part's cells sum to exactly h HEIGHT_UNITS.
constexpr std::int32_t HEIGHT_UNITS = CoverageFill::ONE / CoverageFill::SUB;
constexpr int SPILL_SHIFT = 2 * CoverageFill::SUB_BITS + 1 - 16;
static_assert(CoverageFill::ONE == 1 << 16 && SPILL_SHIFT >= 0, "the cells' units against the coordinates'");

// Marks a cell of a row as touched (it and the next).
void mark(std::uint64_t* words, std::uint32_t cell) { words[cell >> 6] |= std::uint64_t{1} << (cell & 63); }

}  // namespace

// Row by row from the top: where the edge crosses each row's top and bottom is worked out from
// its start (x0 + (y - y0) dx / dy, to the nearest 1/SUB), not stepped from row to row, so that
// every row comes out the same whichever band walks it and from whichever row it starts.
//
// In each row, the piece of the edge between the two crossings puts its height times the share of
// each pixel right of it into the row's cells, as differences from the cell before: the row's
// running sum from the left then gives, at each pixel, the signed height times the share of the
// pixel right of the edge.
void CoverageFill::walkEdge(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, int direction) {
    if (y0 >= y1) return;
    if (direction > 0) {
        walkRows<1>(x0, y0, x1, y1);
    } else {
        walkRows<-1>(x0, y0, x1, y1);
    }
}

template <int DIRECTION>
void CoverageFill::walkRows(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) {
    // Shifting floors, for y below the band's top too.
    const int firstRow = std::max(boxTop, static_cast<int>(y0 >> SUB_BITS));
    const int endRow = std::min(boxBottom, static_cast<int>((y1 + SUB - 1) >> SUB_BITS));
    if (firstRow >= endRow) return;
    // Differences of y may pass 2^31: they are taken as doubles, exactly.
    const double top = y0;
    const double slope = static_cast<double>(x1 - x0) / (static_cast<double>(y1) - top);
    const auto xAt = [&](std::int32_t y) { return x0 + nearest(slope * (static_cast<double>(y) - top)); };
    std::int32_t yTop = std::max(y0, firstRow * SUB);
    std::int32_t xTop = yTop == y0 ? x0 : xAt(yTop);
    const auto cellsPerRow = static_cast<std::size_t>(cellStride);
    const auto wordsPerRow = static_cast<std::size_t>(touchedWords);
    std::uint32_t* line = cells.data() + static_cast<std::size_t>(firstRow - boxTop) * cellsPerRow;
    std::uint64_t* words = touched.data() + static_cast<std::size_t>(firstRow) * wordsPerRow;
    for (int row = firstRow; row < endRow; ++row, line += cellsPerRow, words += wordsPerRow) {
        const std::int32_t yBottom = std::min(y1, (row + 1) * SUB);
        const std::int32_t xBottom = yBottom == y1 ? x1 : xAt(yBottom);
        const std::int32_t height = yBottom - yTop;
        const std::int32_t left = std::min(xTop, xBottom);
        const std::int32_t right = std::max(xTop, xBottom);
        // At least 0: within the box's columns.
        const auto cell = static_cast<std::uint32_t>(left) >> SUB_BITS;
        const auto cellLeft = static_cast<std::int32_t>(cell << SUB_BITS);
        if (right - cellLeft <= SUB) {
            // Mostly the piece lies within one pixel.
            mark(words, cell);
            const std::int32_t spill = (height * (left + right - 2 * cellLeft)) >> SPILL_SHIFT;
            line[cell] += static_cast<std::uint32_t>(DIRECTION * (height * HEIGHT_UNITS - spill));
            line[cell + 1] += static_cast<std::uint32_t>(DIRECTION * spill);
        } else if (right - cellLeft <= 2 * SUB) {
            // Or across one pixel's right side, at `side`: cut there as addAcrossPixels cuts.
            mark(words, cell);
            mark(words, cell + 1);
            const std::int32_t side = cellLeft + SUB;
            const std::int32_t h = nearest(static_cast<double>(height) / static_cast<double>(right - left) *
                                           static_cast<double>(side - left));
            const std::int32_t firstSpill = (h * (left - cellLeft + SUB)) >> SPILL_SHIFT;
            const std::int32_t rest = height - h;
            const std::int32_t lastSpill = (rest * (right - side)) >> SPILL_SHIFT;
            line[cell] += static_cast<std::uint32_t>(DIRECTION * (h * HEIGHT_UNITS - firstSpill));
            line[cell + 1] += static_cast<std::uint32_t>(DIRECTION * (firstSpill + rest * HEIGHT_UNITS - lastSpill));
            line[cell + 2] += static_cast<std::uint32_t>(DIRECTION * lastSpill);
        } else {
            addAcrossPixels(words, line, left, right, height, DIRECTION);
        }
        xTop = xBottom;
        yTop = yBottom;
    }
}

void CoverageFill::addEdgeInBoxRows(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1,
                                    int direction) {
    const std::int32_t right = boxWidth * SUB;
    // Mostly the edge lies within the box's columns, which hold the shape whole.
    if (x0 >= 0 && x0 <= right && x1 >= 0 && x1 <= right) {
        if (direction > 0) {
            walkRows<1>(x0, y0, x1, y1);
        } else {
            walkRows<-1>(x0, y0, x1, y1);
        }
        return;
    }
    // A piece left of the box covers every pixel of its rows in the box, as its left edge would,
    // and a piece right of it none: both go along the box's sides, so the edge is cut where it
    // crosses them (at most twice).
    // Differences may pass 2^31: they are taken as doubles, exactly.
    const double width = static_cast<double>(x1) - static_cast<double>(x0);
    const double height = static_cast<double>(y1) - static_cast<double>(y0);
    double cuts[4] = {0.0, 1.0, 1.0, 1.0};
    int cutCount = 1;
    for (const std::int32_t side : {0, right}) {
        if ((x0 < side && x1 > side) || (x0 > side && x1 < side)) {
            cuts[cutCount++] = (static_cast<double>(side) - static_cast<double>(x0)) / width;
        }
    }
    if (cutCount == 3 && cuts[2] < cuts[1]) std::swap(cuts[1], cuts[2]);
    cuts[cutCount] = 1.0;
    std::int32_t xa = x0;
    std::int32_t ya = y0;
    for (int k = 1; k <= cutCount; ++k) {
        const bool last = k == cutCount;
        const std::int32_t xb = last ? x1 : nearest(static_cast<double>(x0) + cuts[k] * width);
        const std::int32_t yb = last ? y1 : std::clamp(nearest(static_cast<double>(y0) + cuts[k] * height), ya, y1);
        const double middle = 0.5 * (static_cast<double>(xa) + static_cast<double>(xb));
        if (middle <= 0.0) {
            walkEdge(0, ya, 0, yb, direction);
        } else if (middle >= right) {
            walkEdge(right, ya, right, yb, direction);
        } else {
            walkEdge(std::clamp(xa, 0, right), ya, std::clamp(xb, 0, right), yb, direction);
        }
        xa = xb;
        ya = yb;
    }
}

// A piece across several pixels is cut where it crosses each pixel's right side, its height shared
// out in proportion to the widths (rounded, the last part taking what is left), and each part
// goes into its pixel's cells as a piece within one pixel would.
void CoverageFill::addAcrossPixels(std::uint64_t* words, std::uint32_t* line, std::int32_t left, std::int32_t right,
                                   std::int32_t height, int direction) {
    const auto cell = static_cast<std::uint32_t>(left) >> SUB_BITS;
    const auto lastCell = static_cast<std::uint32_t>(right - 1) >> SUB_BITS;
    for (std::uint32_t c = cell; c <= lastCell; ++c) mark(words, c);
    const double rise = static_cast<double>(height) / static_cast<double>(right - left);
    std::int32_t below = 0;    // the height of the parts before
    std::int32_t from = left;  // where the part in `c` starts
    std::int32_t carry = 0;    // what the part before puts into `c`
    for (std::uint32_t c = cell; c < lastCell; ++c) {
        const auto side = static_cast<std::int32_t>((c + 1) << SUB_BITS);
        const std::int32_t upTo = nearest(rise * static_cast<double>(side - left));
        const std::int32_t h = upTo - below;
        const std::int32_t spill = (h * (from - side + 2 * SUB)) >> SPILL_SHIFT;
        line[c] += static_cast<std::uint32_t>(direction * (carry + h * HEIGHT_UNITS - spill));
        carry = spill;
        below = upTo;
        from = side;
    }
    const std::int32_t h = height - below;
    const std::int32_t spill = (h * (right - from)) >> SPILL_SHIFT;
    line[lastCell] += static_cast<std::uint32_t>(direction * (carry + h * HEIGHT_UNITS - spill));
    line[lastCell + 1] += static_cast<std::uint32_t>(direction * spill);
}

namespace {

// Coverages (in units) at or below NO_INK add less than half a level to any pixel, and those at or
// above FULL_INK leave less than half a level of paper: c * paper / ONE rounds to 0 when
// c * paper < ONE / 2, which holds for every paper up to 255 when c <= 128, and to paper when
// (ONE - c) * paper <= ONE / 2, which holds when c >= ONE - 128.
constexpr std::int32_t NO_INK = 128;
constexpr std::int32_t FULL_INK = CoverageFill::ONE - 128;

// The coverage, 0 to ONE, of a running sum (a 32-bit two's complement value, as the cells wrap).
std::uint32_t coverageOf(std::uint32_t sum) {
    const std::uint32_t magnitude = sum >> 31 != 0 ? 0u - sum : sum;
    return std::min<std::uint32_t>(magnitude, CoverageFill::ONE);
}

// A pixel inked by `coverage` units (0 to ONE) over what is there, rounded: under 2^24 in between.
std::uint8_t inked(std::uint8_t ink, std::uint32_t coverage) {
    const std::uint32_t paper = 255u - ink;
    return static_cast<std::uint8_t>(ink + ((coverage * paper + CoverageFill::ONE / 2) >> 16));
}

// Inks pixels [from, to) of a row, which all have the running sum `sum`.
void inkRun(std::uint8_t* out, int from, int to, std::uint32_t sum) {
    if (from >= to) return;
    const std::uint32_t coverage = coverageOf(sum);
    if (coverage <= static_cast<std::uint32_t>(NO_INK)) return;
    if (coverage >= static_cast<std::uint32_t>(FULL_INK)) {
        std::memset(out + from, 255, static_cast<std::size_t>(to - from));
    } else {
        for (int x = from; x < to; ++x) out[x] = inked(out[x], coverage);
    }
}

}  // namespace

// A row's touched cells are summed one by one, each pixel inked by its own running sum. A touched
// cell's spill into the next is taken into the sum at once: the next pixel's sum is the one after
// both, whether that pixel is touched itself (and inked by that sum when its own turn comes, its
// cell then 0) or the first of the run that follows. Between touched cells the pixels share the
// running sum from before them, which inks them all alike (full ink inside a shape, none between
// its pieces).
void CoverageFill::fill(std::uint8_t* ink, int stride) {
    // Held here: the pixels' stores may alias any member.
    const int width = boxWidth;
    const int words = boxWords;
    if (width <= 0) return;
    const auto wordsPerRow = static_cast<std::size_t>(touchedWords);
    const auto cellsPerRow = static_cast<std::size_t>(cellStride);
    std::uint64_t* rowWords = touched.data() + static_cast<std::size_t>(boxTop) * wordsPerRow;
    std::uint32_t* line = cells.data();
    std::uint8_t* out = ink + static_cast<std::size_t>(boxTop) * static_cast<std::size_t>(stride) + boxLeft;
    for (int row = boxTop; row < boxBottom; ++row, rowWords += wordsPerRow, line += cellsPerRow, out += stride) {
        std::uint32_t sum = 0;
        int first = -1;  // the row's first touched cell
        int done = 0;    // cells before this are summed, their pixels inked
        for (int w = 0; w < words; ++w) {
            std::uint64_t bits = rowWords[w];
            if (bits == 0) continue;
            rowWords[w] = 0;
            if (first < 0) first = w * 64 + __builtin_ctzll(bits);
            for (; bits != 0; bits &= bits - 1) {
                const int x = w * 64 + __builtin_ctzll(bits);
                if (x > done) inkRun(out, done, std::min(x, width), sum);
                sum += line[x];
                // Pixels past the box are not the band's, though an edge's spill reaches their cells.
                if (x < width) out[x] = inked(out[x], coverageOf(sum));
                sum += line[x + 1];
                line[x] = 0;
                line[x + 1] = 0;
                done = x + 1;
            }
        }
        if (first < 0) continue;
        // Past the last touched cell the sum is the whole row's: 0 for a closed shape.
        const int last = sum == 0u ? std::min(done, width) : width;
        inkRun(out, done, last, sum);
        markInked(row, boxLeft + first, boxLeft + std::max(first, last));
    }
}

}  // namespace hosts
