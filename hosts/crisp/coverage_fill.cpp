// The cells of exact-coverage filling: each edge's area and cover per pixel of the rows it crosses.
#include "hosts/crisp/coverage_fill.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace hosts {

namespace {

// floor and ceil of a value within the coordinates' limits, as std::floor and std::ceil give
// them, from the value cut to an integer towards zero (a few instructions where the machine
// has no rounding instruction of its own).
double floorOf(double value) {
    const auto cut = static_cast<double>(static_cast<long long>(value));
    return cut > value ? cut - 1.0 : cut;
}

double ceilOf(double value) {
    const auto cut = static_cast<double>(static_cast<long long>(value));
    return cut < value ? cut + 1.0 : cut;
}

}  // namespace

void CoverageFill::reset(int width, int rows) {
    bandWidth = width;
    bandRows = rows;
    cells.assign(static_cast<std::size_t>(width + 2) * static_cast<std::size_t>(rows), 0.0f);
    rowSums.assign(static_cast<std::size_t>(width + 2), 0.0f);
    touchedFrom.assign(static_cast<std::size_t>(rows), std::numeric_limits<int>::max());
    touchedTo.assign(static_cast<std::size_t>(rows), 0);
}

void CoverageFill::begin(double left, double top, double right, double bottom) {
    const double clampedLeft = std::clamp(std::floor(left), 0.0, static_cast<double>(bandWidth));
    const double clampedRight = std::clamp(std::ceil(right) + 1.0, 0.0, static_cast<double>(bandWidth));
    boxLeft = static_cast<int>(clampedLeft);
    boxWidth = std::max(0, static_cast<int>(clampedRight) - boxLeft);
    boxTop = static_cast<int>(std::clamp(std::floor(top), 0.0, static_cast<double>(bandRows)));
    boxBottom = static_cast<int>(std::clamp(std::ceil(bottom), 0.0, static_cast<double>(bandRows)));
    cellStride = boxWidth + 2;
}

void CoverageFill::addEdgeInBoxRows(double x0, double y0, double x1, double y1) {
    const double top = boxTop;
    const double bottom = boxBottom;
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
    // Into the box's x. A piece left of the box covers every pixel of its rows in the box, as its
    // left edge would, and a piece right of it none: both go along the box's sides, so the edge
    // is cut where it crosses them (at most twice).
    x0 -= boxLeft;
    x1 -= boxLeft;
    const double right = boxWidth;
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
        const double yb = last ? y1 : y0 + cuts[k] * (y1 - y0);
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
// direction, d): the cell under the edge gets the part of d to the right of the edge within the
// cell, and the cells after it the rest, so that the row's running sum from the left gives, at
// each pixel, d times the share of the pixel's width that lies right of the edge.
void CoverageFill::addClippedEdge(double x0, double y0, double x1, double y1) {
    if (y0 == y1) return;
    double direction = 1.0;
    if (y0 > y1) {
        std::swap(x0, x1);
        std::swap(y0, y1);
        direction = -1.0;
    }
    const double dxdy = (x1 - x0) / (y1 - y0);
    double x = x0;
    const int firstRow = std::max(boxTop, static_cast<int>(floorOf(y0)));
    const int endRow = std::min(boxBottom, static_cast<int>(ceilOf(y1)));
    for (int row = firstRow; row < endRow; ++row) {
        float* line = cells.data() + static_cast<std::size_t>(row - boxTop) * static_cast<std::size_t>(cellStride);
        const double rowTop = std::max(static_cast<double>(row), y0);
        const double rowBottom = std::min(static_cast<double>(row + 1), y1);
        const double dy = rowBottom - rowTop;
        // x where the edge leaves the row, from where it entered it; held within the box's
        // columns, which the rounding of the steps could otherwise leave by a hair.
        const double xNext = row + 1 < y1 ? std::clamp(x + dxdy * dy, 0.0, static_cast<double>(boxWidth)) : x1;
        const double d = dy * direction;
        const double left = std::min(x, xNext);
        const double right = std::max(x, xNext);
        const double leftFloor = floorOf(left);
        const int leftCell = static_cast<int>(leftFloor);
        const double rightCeil = ceilOf(right);
        const int rightCell = static_cast<int>(rightCeil);
        const auto r = static_cast<std::size_t>(row);
        touchedFrom[r] = std::min(touchedFrom[r], leftCell);
        touchedTo[r] = std::max(touchedTo[r], std::max(rightCell, leftCell + 1) + 1);
        if (rightCell <= leftCell + 1) {
            // Within one pixel: the share right of the edge is 1 minus its mean x in the pixel.
            const double mean = 0.5 * (x + xNext) - leftFloor;
            line[leftCell] += static_cast<float>(d - d * mean);
            line[leftCell + 1] += static_cast<float>(d * mean);
        } else {
            // Across several pixels: the area right of the edge grows linearly in between, and
            // as a square at either end.
            const double slope = 1.0 / (right - left);
            const double leftFraction = left - leftFloor;
            const double firstArea = 0.5 * slope * (1.0 - leftFraction) * (1.0 - leftFraction);
            const double rightFraction = right - rightCeil + 1.0;
            const double lastArea = 0.5 * slope * rightFraction * rightFraction;
            line[leftCell] += static_cast<float>(d * firstArea);
            if (rightCell == leftCell + 2) {
                line[leftCell + 1] += static_cast<float>(d * (1.0 - firstArea - lastArea));
            } else {
                const double secondArea = slope * (1.5 - leftFraction);
                line[leftCell + 1] += static_cast<float>(d * (secondArea - firstArea));
                for (int cell = leftCell + 2; cell < rightCell - 1; ++cell) line[cell] += static_cast<float>(d * slope);
                const double beforeLast = secondArea + (rightCell - leftCell - 3) * slope;
                line[rightCell - 1] += static_cast<float>(d * (1.0 - beforeLast - lastArea));
            }
            line[rightCell] += static_cast<float>(d * lastArea);
        }
        x = xNext;
    }
}

namespace {

// A coverage below this adds less than half a level to any pixel, which rounds to nothing.
constexpr float NO_INK = 0.5f / 255.0f;

}  // namespace

void CoverageFill::fill(std::uint8_t* ink, int stride) {
    if (boxWidth <= 0) return;
    for (int row = boxTop; row < boxBottom; ++row) {
        const auto r = static_cast<std::size_t>(row);
        const int from = touchedFrom[r];
        const int to = touchedTo[r];
        if (from >= to) continue;
        touchedFrom[r] = std::numeric_limits<int>::max();
        touchedTo[r] = 0;
        float* line = cells.data() + static_cast<std::size_t>(row - boxTop) * static_cast<std::size_t>(cellStride);
        std::uint8_t* out = ink + static_cast<std::size_t>(row) * static_cast<std::size_t>(stride) + boxLeft;
        const int end = std::min(to, boxWidth);
        // First the running sums, one chain of additions, then the inking, which is the same
        // arithmetic for every pixel and so is done several pixels at once by the compiler.
        // Four sums a step: they come from the sum before them and their cells' partial sums,
        // so that the chain carried from step to step is one addition in four.
        float* sums = rowSums.data();
        float sum = 0.0f;
        int x = from;
        for (; x + 4 <= end; x += 4) {
            // Between the pieces of a shape (the shards of a classic letter) no cell changes the
            // sum, and a sum this small inks nothing: such pixels are given a sum of 0, which
            // inks nothing either.
            if (std::fabs(sum) < NO_INK && line[x] == 0.0f && line[x + 1] == 0.0f && line[x + 2] == 0.0f &&
                line[x + 3] == 0.0f) {
                sums[x] = sums[x + 1] = sums[x + 2] = sums[x + 3] = 0.0f;
                continue;
            }
            const float a = line[x];
            const float ab = a + line[x + 1];
            const float cd = line[x + 2] + line[x + 3];
            const float abc = ab + line[x + 2];
            sums[x] = sum + a;
            sums[x + 1] = sum + ab;
            sums[x + 2] = sum + abc;
            sum += ab + cd;
            sums[x + 3] = sum;
        }
        for (; x < end; ++x) {
            sum += line[x];
            sums[x] = sum;
        }
        for (x = from; x < end; ++x) {
            const float coverage = std::min(1.0f, std::fabs(sums[x]));
            const float paper = 255.0f - static_cast<float>(out[x]);
            out[x] = static_cast<std::uint8_t>(static_cast<int>(out[x]) + static_cast<int>(coverage * paper + 0.5f));
        }
        std::fill(line + from, line + to, 0.0f);
    }
}

}  // namespace hosts
