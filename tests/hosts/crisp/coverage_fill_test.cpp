// Tests of exact-coverage filling: each pixel gets the area of it that the shape covers, wherever
// the shape lies against the band's edges and whichever way its contours turn.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace hosts
