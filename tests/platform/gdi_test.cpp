// GDI on surfaces: the pixels Polygon covers (fill rule, outline, shared edges, fill modes,
// clipping and huge coordinates, and random polygons against the rule pixel by pixel), the device
// context's objects and nearest-colour mapping, also when the palette changes under a context.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <ostream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/gdi.h"
#include "platform/screen.h"
#include "platform_fixture.h"

namespace {

using Pixel = std::pair<int, int>;  // x, y
using Coverage = std::set<Pixel>;

constexpr LONG MOST_NEGATIVE = INT32_MIN;
constexpr LONG MOST_POSITIVE = INT32_MAX;
constexpr BYTE BACKGROUND = 255;  // white in the default palette; black maps to 0

struct Drawing {
    std::vector<POINT> points;
    int fillMode = ALTERNATE;
    int pen = NULL_PEN;
    int brush = BLACK_BRUSH;
};

Coverage box(int left, int top, int right, int bottom) {
    Coverage pixels;
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) pixels.insert({x, y});
    }
    return pixels;
}

class GdiTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        window = makeWindow();
        ASSERT_EQ(DirectDrawCreate(nullptr, &directDraw, nullptr), DD_OK);
        ASSERT_EQ(directDraw->SetCooperativeLevel(window, DDSCL_NORMAL), DD_OK);
        DDSURFACEDESC description{};
        description.dwFlags = DDSD_CAPS;
        description.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
        ASSERT_EQ(directDraw->CreateSurface(&description, &surface, nullptr), DD_OK);
    }

    void TearDown() override {
        surface->Release();
        directDraw->Release();
        PlatformTest::TearDown();
    }

    void clear(IDirectDrawSurface* target) {
        DDBLTFX fx{};
        fx.dwFillColor = BACKGROUND;
        ASSERT_EQ(target->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx), DD_OK);
    }

    // Clears the surface to the background, draws, and returns the pixels' indices.
    std::vector<BYTE> render(const Drawing& drawing, IDirectDrawSurface* target = nullptr) {
        if (target == nullptr) target = surface;
        clear(target);
        HDC dc = nullptr;
        EXPECT_EQ(target->GetDC(&dc), DD_OK);
        SelectObject(dc, GetStockObject(drawing.pen));
        SelectObject(dc, GetStockObject(drawing.brush));
        SetPolyFillMode(dc, drawing.fillMode);
        EXPECT_TRUE(Polygon(dc, drawing.points.data(), static_cast<int>(drawing.points.size())));
        target->ReleaseDC(dc);
        return platform::testing::surfacePixels(target, nullptr, nullptr);
    }

    // The pixels the drawing changed.
    Coverage covered(const Drawing& drawing) {
        const auto pixels = render(drawing);
        Coverage changed;
        for (int y = 0; y < SCREEN_HEIGHT; ++y) {
            for (int x = 0; x < SCREEN_WIDTH; ++x) {
                if (pixels[static_cast<std::size_t>(y) * SCREEN_WIDTH + x] != BACKGROUND) changed.insert({x, y});
            }
        }
        return changed;
    }

    // Replaces the plain primary by a full-screen flipping chain; its back buffer, or null.
    IDirectDrawSurface* flippingChain() {
        surface->Release();
        directDraw->Release();
        HWND fullScreen = makeWindow(true);
        if (DirectDrawCreate(nullptr, &directDraw, nullptr) != DD_OK) return nullptr;
        if (directDraw->SetCooperativeLevel(fullScreen, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN) != DD_OK) return nullptr;
        DDSURFACEDESC description{};
        description.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
        description.dwBackBufferCount = 1;
        description.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
        if (directDraw->CreateSurface(&description, &surface, nullptr) != DD_OK) return nullptr;
        IDirectDrawSurface* back = nullptr;
        DDSCAPS caps{DDSCAPS_BACKBUFFER};
        surface->GetAttachedSurface(&caps, &back);
        return back;
    }

    BYTE indexAt(const std::vector<BYTE>& pixels, int x, int y) {
        return pixels[static_cast<std::size_t>(y) * SCREEN_WIDTH + x];
    }

    HWND window = nullptr;
    IDirectDraw* directDraw = nullptr;
    IDirectDrawSurface* surface = nullptr;
};

const std::vector<POINT> SQUARE = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};

TEST_F(GdiTest, SquareFillsFromItsLeftAndTopEdgesUpToItsRightAndBottomEdges) {
    EXPECT_EQ(covered(Drawing{SQUARE}), box(0, 0, 10, 10));
    // Anticlockwise the same.
    EXPECT_EQ(covered(Drawing{{{0, 0}, {0, 10}, {10, 10}, {10, 0}}}), box(0, 0, 10, 10));
}

TEST_F(GdiTest, OutlineRunsUpToEachEndPointAndClosesTheSquareOn11By11Pixels) {
    const Coverage ring = [] {
        Coverage outer = box(0, 0, 11, 11);
        for (const Pixel& inner : box(1, 1, 10, 10)) outer.erase(inner);
        return outer;
    }();
    EXPECT_EQ(covered(Drawing{SQUARE, ALTERNATE, BLACK_PEN, NULL_BRUSH}), ring);
    EXPECT_EQ(covered(Drawing{SQUARE, ALTERNATE, BLACK_PEN, BLACK_BRUSH}), box(0, 0, 11, 11));
}

TEST_F(GdiTest, TriangleCoversThePixelsWhoseCentresAreInside) {
    // Centres (x + 0.5, y + 0.5) with x + y + 1 < 10 are inside; on the hypotenuse (a right edge)
    // they are out: 9 + 8 + ... + 1 pixels.
    const Coverage lower = covered(Drawing{{{0, 0}, {10, 0}, {0, 10}}});
    EXPECT_EQ(lower.size(), 45u);
    for (const Pixel& p : lower) EXPECT_LE(p.first + p.second, 8);
    // The other half of the square takes the rest, the hypotenuse included (a left edge for it).
    EXPECT_EQ(covered(Drawing{{{10, 0}, {10, 10}, {0, 10}}}).size(), 55u);
}

struct SplitCase {
    const char* name;
    std::vector<POINT> whole;
    std::vector<std::vector<POINT>> parts;
};

void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }

class SharedEdgeTest : public GdiTest, public ::testing::WithParamInterface<SplitCase> {};

TEST_P(SharedEdgeTest, PartsSharingEdgesCoverTheirUnionExactlyOnce) {
    const SplitCase& split = GetParam();
    Coverage together;
    std::size_t total = 0;
    for (const auto& part : split.parts) {
        const Coverage pixels = covered(Drawing{part});
        total += pixels.size();
        together.insert(pixels.begin(), pixels.end());
    }
    EXPECT_EQ(total, together.size()) << "parts overlap";
    EXPECT_EQ(together, covered(Drawing{split.whole})) << "parts leave a gap or spill over";
}

INSTANTIATE_TEST_SUITE_P(
    Splits, SharedEdgeTest,
    ::testing::Values(SplitCase{"squareDiagonal", SQUARE, {{{0, 0}, {10, 0}, {10, 10}}, {{0, 0}, {10, 10}, {0, 10}}}},
                      SplitCase{"quadOneWay",
                                {{3, 1}, {170, 40}, {150, 130}, {1, 90}},
                                {{{3, 1}, {170, 40}, {150, 130}}, {{150, 130}, {1, 90}, {3, 1}}}},
                      SplitCase{"quadOtherWay",
                                {{3, 1}, {170, 40}, {150, 130}, {1, 90}},
                                {{{170, 40}, {150, 130}, {1, 90}}, {{1, 90}, {3, 1}, {170, 40}}}},
                      SplitCase{"fan",
                                {{300, 200}, {340, 230}, {330, 290}, {280, 300}, {250, 260}, {260, 210}},
                                {{{300, 200}, {340, 230}, {295, 250}},
                                 {{340, 230}, {330, 290}, {295, 250}},
                                 {{330, 290}, {280, 300}, {295, 250}},
                                 {{280, 300}, {250, 260}, {295, 250}},
                                 {{250, 260}, {260, 210}, {295, 250}},
                                 {{260, 210}, {300, 200}, {295, 250}}}},
                      SplitCase{"slivers",
                                {{10, 10}, {400, 13}, {401, 15}, {11, 12}},
                                {{{10, 10}, {400, 13}, {401, 15}}, {{10, 10}, {401, 15}, {11, 12}}}},
                      // Split across the bottom edge of the surface and past its right edge.
                      SplitCase{"clipped",
                                {{600, 400}, {700, 420}, {690, 560}, {590, 520}},
                                {{{600, 400}, {700, 420}, {690, 560}}, {{690, 560}, {590, 520}, {600, 400}}}}),
    [](const auto& info) { return std::string(info.param.name); });

// A five-pointed star drawn in one stroke: its centre pentagon is wound twice.
std::vector<POINT> star() {
    std::vector<POINT> points;
    for (int k = 0; k < 5; ++k) {
        const double angle = (90.0 + 144.0 * k) * 3.14159265358979323846 / 180.0;
        points.push_back(POINT{static_cast<LONG>(std::lround(200 + 100 * std::cos(angle))),
                               static_cast<LONG>(std::lround(200 - 100 * std::sin(angle)))});
    }
    return points;
}

TEST_F(GdiTest, AlternateLeavesTheStarsCentreEmptyAndWindingFillsIt) {
    const Coverage alternate = covered(Drawing{star(), ALTERNATE});
    const Coverage winding = covered(Drawing{star(), WINDING});
    EXPECT_FALSE(alternate.count({200, 200}));
    EXPECT_TRUE(winding.count({200, 200}));
    EXPECT_TRUE(alternate.count({200, 120}));  // inside the top point
    EXPECT_TRUE(winding.count({200, 120}));
    for (const Pixel& p : alternate) EXPECT_TRUE(winding.count(p));
    EXPECT_GT(winding.size(), alternate.size() + 1000);
}

TEST_F(GdiTest, SquareWoundTwiceIsEmptyByAlternateAndFullByWinding) {
    std::vector<POINT> twice = SQUARE;
    twice.insert(twice.end(), SQUARE.begin(), SQUARE.end());
    EXPECT_TRUE(covered(Drawing{twice, ALTERNATE}).empty());
    EXPECT_EQ(covered(Drawing{twice, WINDING}), box(0, 0, 10, 10));
}

struct HugeCase {
    const char* name;
    Drawing drawing;
    std::size_t pixels;
};

void PrintTo(const HugeCase& c, std::ostream* os) { *os << c.name; }

class HugeCoordinateTest : public GdiTest, public ::testing::WithParamInterface<HugeCase> {};

TEST_P(HugeCoordinateTest, ClipsExactlyWithoutOverflow) {
    EXPECT_EQ(covered(GetParam().drawing).size(), GetParam().pixels);
}

INSTANTIATE_TEST_SUITE_P(
    Extremes, HugeCoordinateTest,
    ::testing::Values(
        HugeCase{"everything",
                 Drawing{{{MOST_NEGATIVE, MOST_NEGATIVE},
                          {MOST_POSITIVE, MOST_NEGATIVE},
                          {MOST_POSITIVE, MOST_POSITIVE},
                          {MOST_NEGATIVE, MOST_POSITIVE}}},
                 640u * 480u},
        // Its left edge is the line y = x exactly: the pixels with x >= y, 640 - y on row y.
        HugeCase{
            "halfByTheDiagonal",
            Drawing{{{MOST_NEGATIVE, MOST_NEGATIVE}, {MOST_POSITIVE, MOST_NEGATIVE}, {MOST_POSITIVE, MOST_POSITIVE}}},
            192240u},
        HugeCase{"leftOfTheSurface",
                 Drawing{{{MOST_NEGATIVE, MOST_NEGATIVE}, {-10, MOST_NEGATIVE}, {-10, MOST_POSITIVE}}}, 0u},
        HugeCase{"column", Drawing{{{5, MOST_NEGATIVE}, {8, MOST_NEGATIVE}, {8, MOST_POSITIVE}, {5, MOST_POSITIVE}}},
                 3u * 480u},
        HugeCase{"horizontalLine", Drawing{{{MOST_NEGATIVE, 5}, {MOST_POSITIVE, 5}}, ALTERNATE, BLACK_PEN, NULL_BRUSH},
                 640u},
        HugeCase{
            "diagonalLine",
            Drawing{{{MOST_NEGATIVE, MOST_NEGATIVE}, {MOST_POSITIVE, MOST_POSITIVE}}, ALTERNATE, BLACK_PEN, NULL_BRUSH},
            480u},
        HugeCase{"outlineAroundTheSurface",
                 Drawing{{{-1, -1}, {MOST_POSITIVE, -1}, {MOST_POSITIVE, MOST_POSITIVE}, {-1, MOST_POSITIVE}},
                         ALTERNATE,
                         BLACK_PEN,
                         NULL_BRUSH},
                 0u}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GdiTest, HalfByTheDiagonalHoldsThePixelsOnAndRightOfIt) {
    const Coverage half = covered(
        Drawing{{{MOST_NEGATIVE, MOST_NEGATIVE}, {MOST_POSITIVE, MOST_NEGATIVE}, {MOST_POSITIVE, MOST_POSITIVE}}});
    EXPECT_TRUE(half.count({0, 0}));
    EXPECT_TRUE(half.count({479, 479}));
    EXPECT_TRUE(half.count({639, 0}));
    EXPECT_FALSE(half.count({0, 1}));
    EXPECT_FALSE(half.count({100, 101}));
}

// The fill rule pixel by pixel, straight from its definition: a pixel is filled when its centre
// (x + 0.5, y + 0.5) has an inside winding number by the fill mode, counting the edges that cross
// the centre's height at or left of the centre. An edge from upper to lower (upper.y < lower.y)
// crosses that height when upper.y <= y < lower.y, at or left of the centre when
// 2 upper.x dy + (2 (y - upper.y) + 1) dx <= (2 x + 1) dy; every product is exact in 128 bits.
std::vector<BYTE> expectedFill(const std::vector<POINT>& points, int fillMode, int width, int height) {
    __extension__ typedef __int128 Wide;
    struct RowCrossing {
        Wide left;  // 2 upper.x dy + (2 (y - upper.y) + 1) dx
        Wide dy;
        int direction;
    };
    std::vector<BYTE> pixels(static_cast<std::size_t>(width) * height, BACKGROUND);
    std::int64_t left = INT64_MAX;
    std::int64_t right = INT64_MIN;
    for (const POINT& p : points) {
        left = std::min<std::int64_t>(left, p.x);
        right = std::max<std::int64_t>(right, p.x);
    }
    const std::int64_t firstColumn = std::max<std::int64_t>(left - 1, 0);
    const std::int64_t lastColumn = std::min<std::int64_t>(right, width - 1);
    std::vector<RowCrossing> crossings;
    for (std::int64_t y = 0; y < height; ++y) {
        crossings.clear();
        for (std::size_t i = 0; i < points.size(); ++i) {
            const POINT& from = points[i];
            const POINT& to = points[(i + 1) % points.size()];
            if (from.y == to.y) continue;
            const bool downward = from.y < to.y;
            const POINT& upper = downward ? from : to;
            const POINT& lower = downward ? to : from;
            if (y < upper.y || y >= lower.y) continue;
            const Wide dx = Wide(lower.x) - upper.x;
            const Wide dy = Wide(lower.y) - upper.y;
            crossings.push_back(
                RowCrossing{2 * Wide(upper.x) * dy + (2 * (Wide(y) - upper.y) + 1) * dx, dy, downward ? 1 : -1});
        }
        if (crossings.empty()) continue;
        for (std::int64_t x = firstColumn; x <= lastColumn; ++x) {
            int winding = 0;
            for (const RowCrossing& crossing : crossings) {
                if (crossing.left <= (2 * Wide(x) + 1) * crossing.dy) winding += crossing.direction;
            }
            if (fillMode == WINDING ? winding != 0 : (winding & 1) != 0)
                pixels[static_cast<std::size_t>(y * width + x)] = 0;
        }
    }
    return pixels;
}

std::string describe(const std::vector<POINT>& points) {
    std::ostringstream text;
    for (const POINT& p : points) text << "(" << p.x << ", " << p.y << ") ";
    return text.str();
}

// Coordinates drawn from one range: a hundred thousand pixels around the surface, the whole 32-bit
// range, or the extremes of the range and the surface's own edges.
using CoordinateSource = std::function<LONG(std::mt19937&, LONG extent)>;

LONG farAround(std::mt19937& random, LONG) { return std::uniform_int_distribution<LONG>(-100000, 100000)(random); }
LONG anywhere(std::mt19937& random, LONG) {
    return std::uniform_int_distribution<LONG>(MOST_NEGATIVE, MOST_POSITIVE)(random);
}
LONG extreme(std::mt19937& random, LONG extent) {
    const LONG choices[] = {MOST_NEGATIVE, MOST_NEGATIVE + 1, MOST_POSITIVE, MOST_POSITIVE - 1, -1, 0, extent - 1,
                            extent};
    return choices[std::uniform_int_distribution<int>(0, 7)(random)];
}
// Mostly one range, each coordinate sometimes from another, so a polygon spans near and far.
LONG mixed(std::mt19937& random, LONG extent) {
    const CoordinateSource sources[] = {farAround, anywhere, extreme};
    return sources[std::uniform_int_distribution<int>(0, 2)(random)](random, extent);
}

// Polygons of `corners` points from one coordinate source.
using PolygonSource = std::function<std::vector<POINT>(std::mt19937&, int corners)>;

PolygonSource from(CoordinateSource coordinate) {
    return [coordinate](std::mt19937& random, int corners) {
        std::vector<POINT> points;
        for (int i = 0; i < corners; ++i)
            points.push_back(POINT{coordinate(random, SCREEN_WIDTH), coordinate(random, SCREEN_HEIGHT)});
        return points;
    };
}

// Polygons the size of letters, on the surface or across its edges.
std::vector<POINT> letterSized(std::mt19937& random, int corners) {
    const LONG x = std::uniform_int_distribution<LONG>(-40, SCREEN_WIDTH + 40)(random);
    const LONG y = std::uniform_int_distribution<LONG>(-40, SCREEN_HEIGHT + 40)(random);
    std::uniform_int_distribution<LONG> offset(-50, 50);
    std::vector<POINT> points;
    for (int i = 0; i < corners; ++i) points.push_back(POINT{x + offset(random), y + offset(random)});
    return points;
}

struct RandomFillCase {
    const char* name;
    PolygonSource source;
    int corners;  // 3 for triangles
    int polygons;
    // Reshapes the random corners into a degenerate polygon; none leaves them as they are.
    std::function<void(std::vector<POINT>&)> degenerate;
};

void PrintTo(const RandomFillCase& c, std::ostream* os) { *os << c.name; }

class RandomFillTest : public GdiTest, public ::testing::WithParamInterface<RandomFillCase> {};

TEST_P(RandomFillTest, FillsExactlyThePixelsWhoseCentresAreInside) {
    const RandomFillCase& c = GetParam();
    std::mt19937 random(20240611);
    for (int n = 0; n < c.polygons; ++n) {
        std::vector<POINT> points = c.source(random, c.corners);
        if (c.degenerate) c.degenerate(points);
        for (const int mode : {ALTERNATE, WINDING}) {
            if (c.corners == 3 && mode == WINDING) continue;  // a triangle fills alike by either mode
            const auto drawn = render(Drawing{points, mode});
            const auto expected = expectedFill(points, mode, SCREEN_WIDTH, SCREEN_HEIGHT);
            ASSERT_TRUE(drawn == expected) << "polygon " << n << ": " << describe(points) << "mode " << mode;
        }
    }
}

// A point on the line through the first two corners, t times as far from the first as the second
// is; left where it is when that falls outside the 32-bit range.
void onTheLine(std::vector<POINT>& points, std::size_t index, std::int64_t t) {
    const std::int64_t x = points[0].x + t * (static_cast<std::int64_t>(points[1].x) - points[0].x);
    const std::int64_t y = points[0].y + t * (static_cast<std::int64_t>(points[1].y) - points[0].y);
    if (x < MOST_NEGATIVE || x > MOST_POSITIVE || y < MOST_NEGATIVE || y > MOST_POSITIVE) return;
    points[index] = POINT{static_cast<LONG>(x), static_cast<LONG>(y)};
}

// Huge polygons cover the whole surface, which the rule above checks pixel by pixel; they are
// fewer to keep the sanitizer build quick.
INSTANTIATE_TEST_SUITE_P(
    Polygons, RandomFillTest,
    ::testing::Values(RandomFillCase{"letterSizedTriangles", letterSized, 3, 1500, nullptr},
                      RandomFillCase{"farTriangles", from(farAround), 3, 30, nullptr},
                      RandomFillCase{"hugeTriangles", from(anywhere), 3, 30, nullptr},
                      RandomFillCase{"extremeTriangles", from(extreme), 3, 40, nullptr},
                      RandomFillCase{"mixedTriangles", from(mixed), 3, 40, nullptr},
                      RandomFillCase{"twoCornersTheSame", letterSized, 3, 200, [](auto& p) { p[2] = p[0]; }},
                      RandomFillCase{"allCornersTheSame", from(mixed), 3, 20, [](auto& p) { p[1] = p[2] = p[0]; }},
                      RandomFillCase{"collinearTriangles", letterSized, 3, 200, [](auto& p) { onTheLine(p, 2, 2); }},
                      RandomFillCase{"collinearHugeTriangles", from(mixed), 3, 20,
                                     [](auto& p) { onTheLine(p, 2, -1); }},
                      RandomFillCase{"flatTopTriangles", from(mixed), 3, 20, [](auto& p) { p[1].y = p[0].y; }},
                      RandomFillCase{"flatBottomTriangles", letterSized, 3, 200, [](auto& p) { p[2].y = p[1].y; }},
                      RandomFillCase{"verticalEdgeTriangles", from(mixed), 3, 20, [](auto& p) { p[1].x = p[0].x; }},
                      // Slivers, as the letters' triangulations make: rows of one to twenty pixels.
                      RandomFillCase{"sliverTriangles", letterSized, 3, 600,
                                     [](auto& p) { p[1].x = p[0].x + (p[1].x - p[0].x) % 20; }},
                      RandomFillCase{"letterSizedQuads", letterSized, 4, 300, nullptr},
                      RandomFillCase{"tangledOctagons", letterSized, 8, 300, nullptr},
                      RandomFillCase{"mixedHexagons", from(mixed), 6, 20, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GdiTest, DrawingIsClippedAtEveryEdge) {
    EXPECT_EQ(covered(Drawing{{{-5, -5}, {5, -5}, {5, 5}, {-5, 5}}}), box(0, 0, 5, 5));
    EXPECT_EQ(covered(Drawing{{{635, 475}, {645, 475}, {645, 485}, {635, 485}}}),
              box(635, 475, SCREEN_WIDTH, SCREEN_HEIGHT));
    EXPECT_EQ(covered(Drawing{{{635, 475}, {645, 475}, {645, 485}, {635, 485}}, ALTERNATE, BLACK_PEN, BLACK_BRUSH}),
              box(635, 475, SCREEN_WIDTH, SCREEN_HEIGHT));
}

TEST_F(GdiTest, TooFewPointsOrNoContextDrawNothing) {
    clear(surface);
    HDC dc = nullptr;
    ASSERT_EQ(surface->GetDC(&dc), DD_OK);
    SelectObject(dc, GetStockObject(BLACK_BRUSH));
    const POINT one[] = {{5, 5}};
    EXPECT_FALSE(Polygon(dc, one, 1));
    EXPECT_FALSE(Polygon(dc, one, 0));
    EXPECT_FALSE(Polygon(dc, nullptr, 3));
    surface->ReleaseDC(dc);
    EXPECT_FALSE(Polygon(dc, SQUARE.data(), 4));  // the context was given back
    EXPECT_FALSE(Polygon(nullptr, SQUARE.data(), 4));
    const auto pixels = platform::testing::surfacePixels(surface, nullptr, nullptr);
    EXPECT_TRUE(std::all_of(pixels.begin(), pixels.end(), [](BYTE p) { return p == BACKGROUND; }));
}

TEST_F(GdiTest, NewContextHasTheBlackPenTheWhiteBrushAndAlternateFilling) {
    HDC dc = nullptr;
    ASSERT_EQ(surface->GetDC(&dc), DD_OK);
    EXPECT_EQ(SelectObject(dc, GetStockObject(NULL_PEN)), GetStockObject(BLACK_PEN));
    EXPECT_EQ(SelectObject(dc, GetStockObject(BLACK_BRUSH)), GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(SelectObject(dc, GetStockObject(WHITE_PEN)), GetStockObject(NULL_PEN));
    EXPECT_EQ(SelectObject(dc, GetStockObject(NULL_BRUSH)), GetStockObject(BLACK_BRUSH));
    EXPECT_EQ(SetPolyFillMode(dc, WINDING), ALTERNATE);
    EXPECT_EQ(SetPolyFillMode(dc, 7), 0);
    EXPECT_EQ(SetPolyFillMode(dc, ALTERNATE), WINDING);
    EXPECT_EQ(SelectObject(dc, nullptr), nullptr);
    EXPECT_EQ(GetStockObject(3), nullptr);
    surface->ReleaseDC(dc);
    // The next context starts afresh.
    ASSERT_EQ(surface->GetDC(&dc), DD_OK);
    EXPECT_EQ(SelectObject(dc, GetStockObject(BLACK_PEN)), GetStockObject(BLACK_PEN));
    surface->ReleaseDC(dc);
    EXPECT_EQ(platform::testing::callsNamed("SelectObject")[0], "SelectObject object=NULL_PEN");
}

TEST_F(GdiTest, DefaultObjectsPaintAWhiteInsideWithABlackEdge) {
    clear(surface);
    DDBLTFX fx{};
    fx.dwFillColor = 7;
    surface->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx);
    HDC dc = nullptr;
    ASSERT_EQ(surface->GetDC(&dc), DD_OK);
    Polygon(dc, SQUARE.data(), 4);
    surface->ReleaseDC(dc);
    const auto pixels = platform::testing::surfacePixels(surface, nullptr, nullptr);
    EXPECT_EQ(indexAt(pixels, 0, 0), 0);
    EXPECT_EQ(indexAt(pixels, 5, 5), 255);
    EXPECT_EQ(indexAt(pixels, 10, 10), 0);
    EXPECT_EQ(indexAt(pixels, 11, 11), 7);
    EXPECT_EQ(platform::testing::callsNamed("Polygon")[0], "Polygon count=4 points=0,0 10,0 10,10 0,10");
}

struct NearestCase {
    const char* name;
    std::function<std::array<PALETTEENTRY, 256>()> palette;  // empty: the default palette
    BYTE black;
    BYTE white;
};

void PrintTo(const NearestCase& c, std::ostream* os) { *os << c.name; }

class NearestColourTest : public GdiTest, public ::testing::WithParamInterface<NearestCase> {};

TEST_P(NearestColourTest, PenAndBrushTakeTheNearestEntryOfThePalette) {
    const NearestCase& c = GetParam();
    IDirectDrawPalette* palette = nullptr;
    if (c.palette) {
        auto entries = c.palette();
        ASSERT_EQ(directDraw->CreatePalette(DDPCAPS_8BIT, entries.data(), &palette, nullptr), DD_OK);
        ASSERT_EQ(surface->SetPalette(palette), DD_OK);
    }
    const auto filled = render(Drawing{SQUARE, ALTERNATE, WHITE_PEN, BLACK_BRUSH});
    EXPECT_EQ(indexAt(filled, 5, 5), c.black);
    EXPECT_EQ(indexAt(filled, 0, 0), c.white);
    if (palette != nullptr) palette->Release();
}

std::array<PALETTEENTRY, 256> paletteOf(std::function<PALETTEENTRY(int)> entry) {
    std::array<PALETTEENTRY, 256> entries{};
    for (int i = 0; i < 256; ++i) entries[i] = entry(i);
    return entries;
}

std::array<PALETTEENTRY, 256> grey() {
    return paletteOf([](int i) { return PALETTEENTRY{BYTE(i), BYTE(i), BYTE(i), 0}; });
}

std::array<PALETTEENTRY, 256> reversedGrey() {
    return paletteOf([](int i) { return PALETTEENTRY{BYTE(255 - i), BYTE(255 - i), BYTE(255 - i), 0}; });
}

INSTANTIATE_TEST_SUITE_P(
    Palettes, NearestColourTest,
    ::testing::Values(NearestCase{"default", nullptr, 0, 255}, NearestCase{"grey", grey, 0, 255},
                      NearestCase{"reversedGrey", reversedGrey, 255, 0},
                      // All entries equally near: the lowest index.
                      NearestCase{"allTheSame", [] { return paletteOf([](int) {
                                                         return PALETTEENTRY{7, 7, 7, 0};
                                                     }); },
                                  0, 0},
                      // Black is 900 from entry 42 and 1600 from entry 17; white is nearest the light grey.
                      NearestCase{"darkest",
                                  [] {
                                      return paletteOf([](int i) {
                                          if (i == 42) return PALETTEENTRY{30, 0, 0, 0};
                                          if (i == 17) return PALETTEENTRY{0, 0, 40, 0};
                                          return PALETTEENTRY{200, 200, 200, 0};
                                      });
                                  },
                                  42, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GdiTest, BackBufferMapsColoursThroughItsChainsPalette) {
    IDirectDrawSurface* back = flippingChain();
    ASSERT_NE(back, nullptr);
    auto reversed = reversedGrey();
    IDirectDrawPalette* palette = nullptr;
    ASSERT_EQ(directDraw->CreatePalette(DDPCAPS_8BIT, reversed.data(), &palette, nullptr), DD_OK);
    surface->SetPalette(palette);
    palette->Release();
    const auto pixels = render(Drawing{SQUARE}, back);
    EXPECT_EQ(indexAt(pixels, 5, 5), 255);
}

TEST_F(GdiTest, PaletteChangedInTheChainWhileABackBufferContextIsOutMapsTheNextPolygonsColours) {
    IDirectDrawSurface* back = flippingChain();
    ASSERT_NE(back, nullptr);
    auto reversed = reversedGrey();
    auto greys = grey();
    IDirectDrawPalette* frontPalette = nullptr;
    IDirectDrawPalette* ownPalette = nullptr;
    ASSERT_EQ(directDraw->CreatePalette(DDPCAPS_8BIT, reversed.data(), &frontPalette, nullptr), DD_OK);
    ASSERT_EQ(directDraw->CreatePalette(DDPCAPS_8BIT, greys.data(), &ownPalette, nullptr), DD_OK);
    clear(back);
    HDC dc = nullptr;
    ASSERT_EQ(back->GetDC(&dc), DD_OK);
    SelectObject(dc, GetStockObject(NULL_PEN));
    SelectObject(dc, GetStockObject(BLACK_BRUSH));
    const auto squareAt = [&](LONG x) {
        const POINT corners[] = {{x, 0}, {x + 10, 0}, {x + 10, 10}, {x, 10}};
        Polygon(dc, corners, 4);
    };
    squareAt(0);  // the default palette: black is 0
    surface->SetPalette(frontPalette);
    squareAt(20);  // the front's reversed grey: black is 255
    back->SetPalette(ownPalette);
    squareAt(40);  // its own grey rules: 0
    back->SetPalette(nullptr);
    squareAt(60);  // the front's again: 255
    surface->SetPalette(nullptr);
    squareAt(80);  // the default again: 0
    back->ReleaseDC(dc);
    frontPalette->Release();
    ownPalette->Release();
    const auto drawn = platform::testing::surfacePixels(back, nullptr, nullptr);
    EXPECT_EQ(indexAt(drawn, 5, 5), 0);
    EXPECT_EQ(indexAt(drawn, 25, 5), 255);
    EXPECT_EQ(indexAt(drawn, 45, 5), 0);
    EXPECT_EQ(indexAt(drawn, 65, 5), 255);
    EXPECT_EQ(indexAt(drawn, 85, 5), 0);
}

TEST_F(GdiTest, PaletteAttachedWhileAContextIsOutMapsTheNextPolygonsColours) {
    auto reversed = reversedGrey();
    IDirectDrawPalette* palette = nullptr;
    ASSERT_EQ(directDraw->CreatePalette(DDPCAPS_8BIT, reversed.data(), &palette, nullptr), DD_OK);
    clear(surface);
    HDC dc = nullptr;
    ASSERT_EQ(surface->GetDC(&dc), DD_OK);
    SelectObject(dc, GetStockObject(WHITE_PEN));
    SelectObject(dc, GetStockObject(BLACK_BRUSH));
    const POINT first[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const POINT second[] = {{20, 0}, {30, 0}, {30, 10}, {20, 10}};
    const POINT third[] = {{40, 0}, {50, 0}, {50, 10}, {40, 10}};
    Polygon(dc, first, 4);
    surface->SetPalette(palette);
    Polygon(dc, second, 4);
    surface->SetPalette(nullptr);
    Polygon(dc, third, 4);
    surface->ReleaseDC(dc);
    palette->Release();
    const auto pixels = platform::testing::surfacePixels(surface, nullptr, nullptr);
    // Inside the brush's black, on the edge the pen's white, each by the palette of its time.
    EXPECT_EQ(indexAt(pixels, 5, 5), 0);
    EXPECT_EQ(indexAt(pixels, 0, 0), 255);
    EXPECT_EQ(indexAt(pixels, 25, 5), 255);
    EXPECT_EQ(indexAt(pixels, 20, 0), 0);
    EXPECT_EQ(indexAt(pixels, 45, 5), 0);
    EXPECT_EQ(indexAt(pixels, 40, 0), 255);
}

}  // namespace

// Drawing on several threads: the triangles recorded and drawn in bands, and those drawn in
// bands by drawTriangles, leave every pixel as drawing them one by one does, whatever the thread
// count, with pens and brushes changing, other polygons, colour fills and reads of the pixels in
// between.
struct BandedScene {
    const char* name;
    PolygonSource source;
    int triangles;
    int pen;
    int brush;
};

void PrintTo(const BandedScene& c, std::ostream* os) { *os << c.name; }

class BandedDrawingTest : public GdiTest, public ::testing::WithParamInterface<BandedScene> {
protected:
    // Draws the scene on one device context with `threads` drawing threads, triangle by triangle
    // through Polygon and in runs through drawTriangles; returns the pixels at the middle (read
    // while the context is still held) and at the end. The call log is off, as in a real program.
    std::array<std::vector<BYTE>, 2> draw(int threads) {
        platform::testing::setCallLogEnabled(false);
        const BandedScene& scene = GetParam();
        std::mt19937 random(20261218);
        clear(surface);
        HDC dc = nullptr;
        EXPECT_EQ(surface->GetDC(&dc), DD_OK);
        EXPECT_EQ(platform::setDrawingThreads(dc, threads), 1) << "a new context draws at once";
        std::array<std::vector<BYTE>, 2> pixels;
        std::vector<POINT> run;
        for (int n = 0; n < scene.triangles;) {
            // Now and then another pen or brush, a quadrilateral, or a colour fill over a corner.
            if (n % 97 < 8) SelectObject(dc, GetStockObject(n % 2 == 0 ? scene.pen : BLACK_PEN));
            if (n % 89 < 8) SelectObject(dc, GetStockObject(n % 3 == 0 ? WHITE_BRUSH : scene.brush));
            if (n % 211 < 8) {
                const std::vector<POINT> quad = letterSized(random, 4);
                EXPECT_TRUE(Polygon(dc, quad.data(), 4));
            }
            if (n % 307 < 8) {
                RECT corner{0, 0, 200 + n % 50, 150};
                DDBLTFX fx{};
                fx.dwFillColor = static_cast<DWORD>(n % 256);
                EXPECT_EQ(surface->Blt(&corner, nullptr, nullptr, DDBLT_COLORFILL, &fx), DD_OK);
            }
            // Now and then the whole surface, which waits for the next drawing in bands.
            if (n % 401 < 8) {
                DDBLTFX fx{};
                fx.dwFillColor = static_cast<DWORD>(255 - n % 7);
                EXPECT_EQ(surface->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx), DD_OK);
            }
            if (n / 8 == scene.triangles / 16) pixels[0] = platform::testing::surfacePixels(surface, nullptr, nullptr);
            // Runs of one to eight triangles; every third run through drawTriangles.
            const int length = 1 + n % 8;
            run.clear();
            for (int k = 0; k < length; ++k) {
                const std::vector<POINT> points = scene.source(random, 3);
                run.insert(run.end(), points.begin(), points.end());
            }
            if (n % 3 == 0) {
                EXPECT_TRUE(platform::drawTriangles(dc, run.data(), static_cast<int>(run.size())));
            } else {
                for (int k = 0; k < length; ++k) EXPECT_TRUE(Polygon(dc, &run[static_cast<std::size_t>(3 * k)], 3));
            }
            n += length;
        }
        EXPECT_EQ(surface->ReleaseDC(dc), DD_OK);
        pixels[1] = platform::testing::surfacePixels(surface, nullptr, nullptr);
        return pixels;
    }
};

TEST_P(BandedDrawingTest, EveryThreadCountLeavesThePixelsOfDrawingAtOnce) {
    const auto atOnce = draw(1);
    std::size_t written = 0;
    for (BYTE pixel : atOnce[1]) written += pixel != BACKGROUND ? 1 : 0;
    ASSERT_GT(written, atOnce[1].size() / 10) << "the scene covers much of the surface";
    for (const int threads : {2, 3, 8, 16}) {
        const auto banded = draw(threads);
        EXPECT_TRUE(banded[0] == atOnce[0]) << threads << " threads, read in the middle";
        EXPECT_TRUE(banded[1] == atOnce[1]) << threads << " threads, at the end";
    }
}

INSTANTIATE_TEST_SUITE_P(Scenes, BandedDrawingTest,
                         ::testing::Values(BandedScene{"filledLetterSized", letterSized, 1500, NULL_PEN, BLACK_BRUSH},
                                           BandedScene{"outlinedLetterSized", letterSized, 800, BLACK_PEN, NULL_BRUSH},
                                           BandedScene{"filledAndOutlined", letterSized, 800, WHITE_PEN, BLACK_BRUSH},
                                           BandedScene{"mixedCoordinates", from(mixed), 400, BLACK_PEN, BLACK_BRUSH}),
                         [](const auto& info) { return std::string(info.param.name); });

// A frame's order: the whole surface filled, a device context taken and its drawing threads set,
// the triangles drawn in one call. The fill waits for the bands, which fill their own rows first;
// the pixels are those of drawing at once, and a fill that no drawing follows is there when read.
TEST_F(GdiTest, AWholeSurfaceFillBeforeDrawingInBandsLeavesThePixelsOfDrawingAtOnce) {
    platform::testing::setCallLogEnabled(false);
    std::mt19937 random(20261219);
    std::vector<POINT> points;
    for (int n = 0; n < 600; ++n) {
        const std::vector<POINT> triangle = letterSized(random, 3);
        points.insert(points.end(), triangle.begin(), triangle.end());
    }
    const auto frame = [&](int threads) {
        clear(surface);
        DDBLTFX fx{};
        fx.dwFillColor = 7;
        EXPECT_EQ(surface->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx), DD_OK);
        HDC dc = nullptr;
        EXPECT_EQ(surface->GetDC(&dc), DD_OK);
        platform::setDrawingThreads(dc, threads);
        SelectObject(dc, GetStockObject(NULL_PEN));
        SelectObject(dc, GetStockObject(BLACK_BRUSH));
        EXPECT_TRUE(platform::drawTriangles(dc, points.data(), static_cast<int>(points.size())));
        EXPECT_EQ(surface->ReleaseDC(dc), DD_OK);
        return platform::testing::surfacePixels(surface, nullptr, nullptr);
    };
    const std::vector<BYTE> atOnce = frame(1);
    EXPECT_GT(std::count(atOnce.begin(), atOnce.end(), BYTE{7}), 0) << "the fill shows between the triangles";
    for (const int threads : {2, 8}) EXPECT_TRUE(frame(threads) == atOnce) << threads << " threads";
    DDBLTFX fx{};
    fx.dwFillColor = 9;
    ASSERT_EQ(surface->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx), DD_OK);
    const std::vector<BYTE> filled = platform::testing::surfacePixels(surface, nullptr, nullptr);
    EXPECT_EQ(std::count(filled.begin(), filled.end(), BYTE{9}), static_cast<std::ptrdiff_t>(filled.size()));
}

// With the call log on, drawTriangles logs one Polygon line per triangle, as those calls would,
// whether it draws them at once or in bands.
TEST_F(GdiTest, DrawTrianglesLogsAPolygonPerTriangle) {
    platform::testing::setCallLogEnabled(true);
    HDC dc = nullptr;
    ASSERT_EQ(surface->GetDC(&dc), DD_OK);
    const POINT points[] = {{1, 2}, {30, 4}, {5, 60}, {7, 8}, {90, 10}, {11, 120}, {0, 0}};
    for (const int threads : {1, 8}) {
        platform::setDrawingThreads(dc, threads);
        platform::testing::clearCallLog();
        EXPECT_TRUE(platform::drawTriangles(dc, points, 7));
        EXPECT_EQ(platform::testing::callsNamed("Polygon"),
                  (std::vector<std::string>{"Polygon count=3 points=1,2 30,4 5,60",
                                            "Polygon count=3 points=7,8 90,10 11,120"}))
            << threads << " drawing threads";
    }
    ASSERT_EQ(surface->ReleaseDC(dc), DD_OK);
    EXPECT_FALSE(platform::drawTriangles(dc, points, 6)) << "a released context";
    EXPECT_FALSE(platform::drawTriangles(nullptr, nullptr, 3));
}

// The count is kept per device context: a new one draws at once again; none for what is no context.
TEST_F(GdiTest, DrawingThreadsBelongToTheDeviceContext) {
    HDC dc = nullptr;
    ASSERT_EQ(surface->GetDC(&dc), DD_OK);
    EXPECT_EQ(platform::setDrawingThreads(dc, 8), 1);
    EXPECT_EQ(platform::setDrawingThreads(dc, 0), 8);
    EXPECT_EQ(platform::setDrawingThreads(dc, 4), 1) << "below 1 counts as 1";
    ASSERT_EQ(surface->ReleaseDC(dc), DD_OK);
    EXPECT_EQ(platform::setDrawingThreads(dc, 4), 0) << "a released context";
    ASSERT_EQ(surface->GetDC(&dc), DD_OK);
    EXPECT_EQ(platform::setDrawingThreads(dc, 2), 1);
    ASSERT_EQ(surface->ReleaseDC(dc), DD_OK);
    EXPECT_EQ(platform::setDrawingThreads(nullptr, 2), 0);
}
