// GDI on surfaces: the pixels Polygon covers (fill rule, outline, shared edges, fill modes,
// clipping and huge coordinates), the device context's objects and nearest-colour mapping.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <set>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/gdi.h"
#include "platform_fixture.h"
#include "platform/screen.h"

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

    BYTE indexAt(const std::vector<BYTE>& pixels, int x, int y) { return pixels[static_cast<std::size_t>(y) * SCREEN_WIDTH + x]; }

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
    ::testing::Values(
        SplitCase{"squareDiagonal", SQUARE, {{{0, 0}, {10, 0}, {10, 10}}, {{0, 0}, {10, 10}, {0, 10}}}},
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
                 Drawing{{{MOST_NEGATIVE, MOST_NEGATIVE}, {MOST_POSITIVE, MOST_NEGATIVE}, {MOST_POSITIVE, MOST_POSITIVE},
                          {MOST_NEGATIVE, MOST_POSITIVE}}},
                 640u * 480u},
        // Its left edge is the line y = x exactly: the pixels with x >= y, 640 - y on row y.
        HugeCase{"halfByTheDiagonal",
                 Drawing{{{MOST_NEGATIVE, MOST_NEGATIVE}, {MOST_POSITIVE, MOST_NEGATIVE}, {MOST_POSITIVE, MOST_POSITIVE}}},
                 192240u},
        HugeCase{"leftOfTheSurface",
                 Drawing{{{MOST_NEGATIVE, MOST_NEGATIVE}, {-10, MOST_NEGATIVE}, {-10, MOST_POSITIVE}}}, 0u},
        HugeCase{"column",
                 Drawing{{{5, MOST_NEGATIVE}, {8, MOST_NEGATIVE}, {8, MOST_POSITIVE}, {5, MOST_POSITIVE}}}, 3u * 480u},
        HugeCase{"horizontalLine",
                 Drawing{{{MOST_NEGATIVE, 5}, {MOST_POSITIVE, 5}}, ALTERNATE, BLACK_PEN, NULL_BRUSH}, 640u},
        HugeCase{"diagonalLine",
                 Drawing{{{MOST_NEGATIVE, MOST_NEGATIVE}, {MOST_POSITIVE, MOST_POSITIVE}}, ALTERNATE, BLACK_PEN,
                         NULL_BRUSH},
                 480u},
        HugeCase{"outlineAroundTheSurface",
                 Drawing{{{-1, -1}, {MOST_POSITIVE, -1}, {MOST_POSITIVE, MOST_POSITIVE}, {-1, MOST_POSITIVE}}, ALTERNATE,
                         BLACK_PEN, NULL_BRUSH},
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

TEST_F(GdiTest, DrawingIsClippedAtEveryEdge) {
    EXPECT_EQ(covered(Drawing{{{-5, -5}, {5, -5}, {5, 5}, {-5, 5}}}), box(0, 0, 5, 5));
    EXPECT_EQ(covered(Drawing{{{635, 475}, {645, 475}, {645, 485}, {635, 485}}}), box(635, 475, SCREEN_WIDTH, SCREEN_HEIGHT));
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

INSTANTIATE_TEST_SUITE_P(
    Palettes, NearestColourTest,
    ::testing::Values(
        NearestCase{"default", nullptr, 0, 255},
        NearestCase{"grey",
                    [] { return paletteOf([](int i) { return PALETTEENTRY{BYTE(i), BYTE(i), BYTE(i), 0}; }); }, 0, 255},
        NearestCase{"reversedGrey",
                    [] { return paletteOf([](int i) { return PALETTEENTRY{BYTE(255 - i), BYTE(255 - i), BYTE(255 - i), 0}; }); },
                    255, 0},
        // All entries equally near: the lowest index.
        NearestCase{"allTheSame", [] { return paletteOf([](int) { return PALETTEENTRY{7, 7, 7, 0}; }); }, 0, 0},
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
    surface->Release();
    directDraw->Release();
    HWND fullScreen = makeWindow(true);
    ASSERT_EQ(DirectDrawCreate(nullptr, &directDraw, nullptr), DD_OK);
    ASSERT_EQ(directDraw->SetCooperativeLevel(fullScreen, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
    DDSURFACEDESC description{};
    description.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    description.dwBackBufferCount = 1;
    description.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
    ASSERT_EQ(directDraw->CreateSurface(&description, &surface, nullptr), DD_OK);
    IDirectDrawSurface* back = nullptr;
    DDSCAPS caps{DDSCAPS_BACKBUFFER};
    ASSERT_EQ(surface->GetAttachedSurface(&caps, &back), DD_OK);
    auto reversed = paletteOf([](int i) { return PALETTEENTRY{BYTE(255 - i), BYTE(255 - i), BYTE(255 - i), 0}; });
    IDirectDrawPalette* palette = nullptr;
    ASSERT_EQ(directDraw->CreatePalette(DDPCAPS_8BIT, reversed.data(), &palette, nullptr), DD_OK);
    surface->SetPalette(palette);
    palette->Release();
    const auto pixels = render(Drawing{SQUARE}, back);
    EXPECT_EQ(indexAt(pixels, 5, 5), 255);
}

}  // namespace
