// Tests of exact-coverage filling: each pixel gets the area of it that the shape covers, wherever
// the shape lies against the band's edges and whichever way its contours turn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "hosts/crisp/coverage_fill.h"

namespace hosts {
namespace {

constexpr int WIDTH = 16;
constexpr int ROWS = 8;

struct Point {
    double x;
    double y;
};

// The ink of one polygon (closed, in the order given) filled into a clear band.
std::vector<std::uint8_t> filled(const std::vector<std::vector<Point>>& contours) {
    CoverageFill fill;
    fill.reset(WIDTH, ROWS);
    double left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;
    for (const auto& contour : contours) {
        for (const Point& p : contour) {
            left = std::min(left, p.x);
            right = std::max(right, p.x);
            top = std::min(top, p.y);
            bottom = std::max(bottom, p.y);
        }
    }
    fill.begin(left, top, right, bottom);
    for (const auto& contour : contours) {
        for (std::size_t k = 0; k < contour.size(); ++k) {
            const Point& a = contour[k];
            const Point& b = contour[(k + 1) % contour.size()];
            fill.addEdge(a.x, a.y, b.x, b.y);
        }
    }
    std::vector<std::uint8_t> ink(WIDTH * ROWS, 0);
    fill.fill(ink.data(), WIDTH);
    return ink;
}

// The exact share of pixel (x, y) inside the axis-aligned rectangle.
double rectangleShare(int x, int y, double left, double top, double right, double bottom) {
    const double w = std::max(0.0, std::min(x + 1.0, right) - std::max(x + 0.0, left));
    const double h = std::max(0.0, std::min(y + 1.0, bottom) - std::max(y + 0.0, top));
    return w * h;
}

// Rectangles at fractional places, inside the band, reaching past its left and right sides and
// past its top and bottom, turning either way: every pixel is the rectangle's share of it.
TEST(CoverageFillTest, ARectangleInksEachPixelByTheShareItCovers) {
    struct Case {
        std::string name;
        double left, top, right, bottom;
        bool reversed;
    };
    const Case cases[] = {
        {"inside", 2.25, 1.5, 9.75, 5.25, false},
        {"inside, turning the other way", 2.25, 1.5, 9.75, 5.25, true},
        {"one pixel's quarter", 3.5, 2.5, 4.0, 3.0, false},
        {"past the left side", -40.0, 2.3, 5.6, 6.1, false},
        {"past the right side", 11.2, 0.4, 90.0, 3.7, true},
        {"past the top and bottom", 4.4, -12.0, 6.9, 30.0, false},
        {"over the whole band", -5.0, -5.0, 100.0, 100.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Point> corners{{c.left, c.top}, {c.right, c.top}, {c.right, c.bottom}, {c.left, c.bottom}};
        if (c.reversed) corners = {corners[0], corners[3], corners[2], corners[1]};
        const std::vector<std::uint8_t> ink = filled({corners});
        for (int y = 0; y < ROWS; ++y) {
            for (int x = 0; x < WIDTH; ++x) {
                const double expected = 255.0 * rectangleShare(x, y, c.left, c.top, c.right, c.bottom);
                EXPECT_NEAR(ink[y * WIDTH + x], expected, 0.51) << x << ", " << y;
            }
        }
    }
}

// A slanted triangle, within the band or reaching past its left or right side (its edges cut
// there): each pixel stays within rounding of the exact share (checked against a fine grid of
// samples), and within the band its ink adds up to its area.
TEST(CoverageFillTest, ASlantedTriangleInksEachPixelByTheShareItCovers) {
    struct Case {
        std::string name;
        double shift;  // added to every x
    };
    const Case cases[] = {{"inside", 0.0}, {"past the left side", -6.3}, {"past the right side", 5.8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Point> triangle{{1.3 + c.shift, 0.2}, {14.6 + c.shift, 3.1}, {4.2 + c.shift, 7.7}};
        const std::vector<std::uint8_t> ink = filled({triangle});
        if (c.shift == 0.0) {
            double total = 0;
            for (std::uint8_t level : ink) total += level / 255.0;
            const double area = 0.5 * std::fabs((14.6 - 1.3) * (7.7 - 0.2) - (4.2 - 1.3) * (3.1 - 0.2));
            EXPECT_NEAR(total, area, WIDTH * ROWS * 0.5 / 255.0);
        }
        const auto inside = [&](double x, double y) {
            bool in = true;
            for (std::size_t k = 0; k < 3; ++k) {
                const Point& a = triangle[k];
                const Point& b = triangle[(k + 1) % 3];
                in = in && (b.x - a.x) * (y - a.y) - (x - a.x) * (b.y - a.y) >= 0;
            }
            return in;
        };
        constexpr int SAMPLES = 64;
        for (int y = 0; y < ROWS; ++y) {
            for (int x = 0; x < WIDTH; ++x) {
                int hits = 0;
                for (int sy = 0; sy < SAMPLES; ++sy) {
                    for (int sx = 0; sx < SAMPLES; ++sx) {
                        hits += inside(x + (sx + 0.5) / SAMPLES, y + (sy + 0.5) / SAMPLES) ? 1 : 0;
                    }
                }
                EXPECT_NEAR(ink[y * WIDTH + x] / 255.0, hits / double(SAMPLES * SAMPLES), 0.02) << x << ", " << y;
            }
        }
    }
}

// The nonzero rule: a hole turning the other way stays paper, the same shape twice over is no
// darker than once, and two triangles sharing an edge leave no seam along it.
TEST(CoverageFillTest, WindingFillsOverlapsOnceCutsHolesAndLeavesNoSeam) {
    const std::vector<Point> outer{{1, 1}, {15, 1}, {15, 7}, {1, 7}};
    const std::vector<Point> hole{{5, 3}, {5, 5}, {11, 5}, {11, 3}};
    const std::vector<std::uint8_t> ring = filled({outer, hole});
    EXPECT_EQ(ring[2 * WIDTH + 2], 255);
    EXPECT_EQ(ring[4 * WIDTH + 7], 0) << "the hole";
    const std::vector<std::uint8_t> twice = filled({outer, outer});
    EXPECT_EQ(twice, filled({outer}));
    const std::vector<std::uint8_t> halves = filled({{{1.5, 1.5}, {14.5, 1.5}, {1.5, 6.5}}, {{14.5, 1.5}, {14.5, 6.5}, {1.5, 6.5}}});
    for (int y = 2; y < 6; ++y) {
        for (int x = 2; x < 14; ++x) EXPECT_EQ(halves[y * WIDTH + x], 255) << x << ", " << y;
    }
}

// A band a thousand pixels wide: long runs of full ink and of paper between the edges, across
// many blocks of cells, come out as each pixel's share of the two rectangles (the second a hole).
TEST(CoverageFillTest, LongRunsBetweenEdgesAreEachPixelsShare) {
    constexpr int WIDE = 1000;
    constexpr int FEW_ROWS = 4;
    CoverageFill fill;
    fill.reset(WIDE, FEW_ROWS);
    fill.begin(3.25, 0.5, 987.5, 3.75);
    const double outer[4] = {3.25, 0.5, 987.5, 3.75};   // left, top, right, bottom
    const double hole[4] = {300.5, 1.25, 700.75, 3.0};  // turning the other way
    fill.addEdge(outer[0], outer[1], outer[2], outer[1]);
    fill.addEdge(outer[2], outer[1], outer[2], outer[3]);
    fill.addEdge(outer[2], outer[3], outer[0], outer[3]);
    fill.addEdge(outer[0], outer[3], outer[0], outer[1]);
    fill.addEdge(hole[0], hole[1], hole[0], hole[3]);
    fill.addEdge(hole[0], hole[3], hole[2], hole[3]);
    fill.addEdge(hole[2], hole[3], hole[2], hole[1]);
    fill.addEdge(hole[2], hole[1], hole[0], hole[1]);
    std::vector<std::uint8_t> ink(WIDE * FEW_ROWS, 0);
    fill.fill(ink.data(), WIDE);
    for (int y = 0; y < FEW_ROWS; ++y) {
        for (int x = 0; x < WIDE; ++x) {
            const double share = rectangleShare(x, y, outer[0], outer[1], outer[2], outer[3]) -
                                 rectangleShare(x, y, hole[0], hole[1], hole[2], hole[3]);
            EXPECT_NEAR(ink[y * WIDE + x], 255.0 * share, 0.51) << x << ", " << y;
        }
    }
}

// A triangle inked on its own row by row gives each pixel the coverage the shape's cells give it,
// over ink already there: slivers steep and shallow, triangles within a pixel, flat-sided ones,
// against the band's left and right sides, and cut by its top and bottom or missing it. Each pixel
// it inks is recorded, so clearInked makes paper again of all of them.
TEST(CoverageFillTest, ATriangleInkedOnItsOwnIsTheShapeOfItsThreeEdges) {
    struct Case {
        std::string name;
        Point a, b, c;
    };
    const Case cases[] = {
        {"inside", {1.3, 0.2}, {14.6, 3.1}, {4.2, 7.7}},
        {"inside, turning the other way", {1.3, 0.2}, {4.2, 7.7}, {14.6, 3.1}},
        {"a steep sliver", {3.1, 0.1}, {3.6, 0.4}, {4.4, 7.9}},
        {"a shallow sliver across many pixels a row", {0.2, 2.1}, {15.7, 3.3}, {15.9, 3.45}},
        {"a sliver along a column's side", {7.0, 0.5}, {7.0, 7.5}, {7.02, 4.0}},
        {"within one pixel", {5.2, 3.3}, {5.7, 3.4}, {5.4, 3.8}},
        {"about a pixel's corner", {6.9, 4.9}, {7.1, 4.95}, {7.0, 5.1}},
        {"flat on top", {2.0, 1.5}, {10.0, 1.5}, {6.3, 6.5}},
        {"flat below", {2.25, 6.0}, {6.0, 0.75}, {13.5, 6.0}},
        {"against the left side", {0.0, 0.5}, {3.0, 7.0}, {0.0, 7.5}},
        {"against the right side", {10.0, 1.0}, {16.0, 3.0}, {12.0, 7.0}},
        {"cut by the band's top", {2.0, -5.0}, {12.0, 1.5}, {6.0, 4.0}},
        {"cut by the band's bottom", {9.5, 6.2}, {14.3, 12.0}, {1.0, 9.0}},
        {"through the band", {4.0, -3.0}, {5.0, 11.0}, {11.0, 2.0}},
        {"above the band", {2.0, -9.0}, {8.0, -3.0}, {5.0, -1.0}},
        {"a line", {1.0, 1.0}, {5.0, 5.0}, {9.0, 9.0}},
    };
    // Ink already there, of every level in turn, so that inking over it rounds as it can.
    std::vector<std::uint8_t> under(WIDTH * ROWS);
    for (std::size_t k = 0; k < under.size(); ++k) under[k] = static_cast<std::uint8_t>((k * 37) % 256);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CoverageFill shape;
        shape.reset(WIDTH, ROWS);
        shape.begin(std::min({c.a.x, c.b.x, c.c.x}), std::min({c.a.y, c.b.y, c.c.y}), std::max({c.a.x, c.b.x, c.c.x}),
                    std::max({c.a.y, c.b.y, c.c.y}));
        shape.addEdge(c.a.x, c.a.y, c.b.x, c.b.y);
        shape.addEdge(c.b.x, c.b.y, c.c.x, c.c.y);
        shape.addEdge(c.c.x, c.c.y, c.a.x, c.a.y);
        std::vector<std::uint8_t> expected = under;
        shape.fill(expected.data(), WIDTH);

        CoverageFill alone;
        alone.reset(WIDTH, ROWS);
        std::vector<std::uint8_t> ink = under;
        alone.fillTriangle(CoverageFill::toSub(c.a.x), CoverageFill::toSub(c.a.y), CoverageFill::toSub(c.b.x),
                           CoverageFill::toSub(c.b.y), CoverageFill::toSub(c.c.x), CoverageFill::toSub(c.c.y), ink.data(),
                           WIDTH);
        std::vector<std::uint8_t> cleared = ink;
        alone.clearInked(cleared.data(), WIDTH);
        for (int y = 0; y < ROWS; ++y) {
            for (int x = 0; x < WIDTH; ++x) {
                const int k = y * WIDTH + x;
                EXPECT_NEAR(ink[k], expected[k], 1) << x << ", " << y;
                if (ink[k] != under[k]) {
                    EXPECT_EQ(cleared[k], 0) << "inked but not recorded: " << x << ", " << y;
                }
            }
        }
    }
}

}  // namespace
}  // namespace hosts
