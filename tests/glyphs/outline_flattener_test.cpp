// Tests of outline flattening: the piece count of the precision, arcs, implied points, duplicates and dropped contours.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "glyphs/outline_flattener.h"

namespace {

constexpr glyphs::OutlinePointKind on = glyphs::OutlinePointKind::on;
constexpr glyphs::OutlinePointKind quad = glyphs::OutlinePointKind::quadraticControl;
constexpr glyphs::OutlinePointKind cubic = glyphs::OutlinePointKind::cubicControl;

struct PixelPoint {
    double x, y;
    glyphs::OutlinePointKind kind;
};

// A glyph from contours given in pixels (converted to 26.6 fixed point).
glyphs::OutlineGlyph glyphOf(const std::vector<std::vector<PixelPoint>>& contours) {
    glyphs::OutlineGlyph glyph;
    glyph.hasOutline = true;
    for (const auto& contour : contours) {
        for (const PixelPoint& p : contour) {
            glyph.points.push_back({static_cast<std::int64_t>(p.x * 64), static_cast<std::int64_t>(p.y * 64), p.kind});
        }
        glyph.contourEnds.push_back(glyph.points.size() - 1);
    }
    return glyph;
}

using Polygon = std::vector<std::pair<double, double>>;

std::vector<Polygon> flatten(const glyphs::OutlineGlyph& glyph, double precision) {
    glyphs::OutlineFlattener flattener(precision);
    glyphs::FlatOutline outline;
    flattener.flatten(glyph, &outline);
    std::vector<Polygon> contours;
    std::size_t first = 0;
    for (std::size_t end : outline.contourEnds) {
        Polygon polygon;
        for (std::size_t i = first; i < end; ++i) polygon.emplace_back(outline.points[i].x, outline.points[i].y);
        contours.push_back(polygon);
        first = end;
    }
    EXPECT_EQ(first, outline.points.size()) << "every point belongs to a contour";
    return contours;
}

struct PieceCase {
    double extent;
    double precision;
    int pieces;
};

class PieceCountTest : public ::testing::TestWithParam<PieceCase> {};

TEST_P(PieceCountTest, NearestWholeNumberHalfUpAtLeastOne) {
    const PieceCase& c = GetParam();
    EXPECT_EQ(glyphs::OutlineFlattener::pieceCount(c.extent, c.precision), c.pieces)
        << "extent " << c.extent << " precision " << c.precision;
}

INSTANTIATE_TEST_SUITE_P(Precision, PieceCountTest,
                         ::testing::Values(PieceCase{44.9, 30.0, 1},  // under 45 pixels: the chord
                                           PieceCase{45.0, 30.0, 2},  // 1.5 goes up
                                           PieceCase{74.0, 30.0, 2}, PieceCase{75.0, 30.0, 3},
                                           PieceCase{10.0, 30.0, 1},   // rounds to 0, at least 1
                                           PieceCase{0.0, 30.0, 1},    // a degenerate arc
                                           PieceCase{0.125, 0.25, 1},  // 0.5 goes up
                                           PieceCase{0.375, 0.25, 2},
                                           PieceCase{1.0, 0.01, 100},  // the finest precision
                                           PieceCase{1.0, 0.005, 100}, PieceCase{1.0, 0.0, 100},
                                           PieceCase{1.0, -6.0, 100},
                                           PieceCase{1.0, std::numeric_limits<double>::quiet_NaN(), 100},
                                           PieceCase{1.0, std::numeric_limits<double>::infinity(), 1},
                                           PieceCase{1e12, 0.01, glyphs::OutlineFlattener::maxPiecesPerArc}));

TEST(OutlineFlattenerTest, PrecisionAtOrBelowTheFinestCountsAsTheFinest) {
    glyphs::OutlineFlattener flattener(30.0);
    EXPECT_EQ(flattener.precision(), 30.0);
    for (double tooFine : {0.01, 0.005, 0.0, -6.0, std::numeric_limits<double>::quiet_NaN()}) {
        flattener.setPrecision(tooFine);
        EXPECT_EQ(flattener.precision(), 0.01) << tooFine;
    }
}

// The arc (0, 0) (30, 60) (60, 0) spans 60 pixels; its points at t = 1/4, 1/2, 3/4 are
// (15, 22.5), (30, 30) and (45, 22.5). The closing edge runs from (60, 0) back to (0, 0).
struct ArcCase {
    const char* name;
    double precision;
    Polygon expected;  // empty when the contour must be left out
};

class QuadraticArcTest : public ::testing::TestWithParam<ArcCase> {};

TEST_P(QuadraticArcTest, CutAtEqualParameterSteps) {
    const ArcCase& c = GetParam();
    const auto contours = flatten(glyphOf({{{0, 0, on}, {30, 60, quad}, {60, 0, on}}}), c.precision);
    if (c.expected.empty()) {
        EXPECT_TRUE(contours.empty());
    } else {
        ASSERT_EQ(contours.size(), 1u);
        EXPECT_EQ(contours[0], c.expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Precision, QuadraticArcTest,
                         ::testing::Values(ArcCase{"TwoPieces", 30.0, {{0, 0}, {30, 30}, {60, 0}}},
                                           ArcCase{"HalfGoesUp", 40.0, {{0, 0}, {30, 30}, {60, 0}}},
                                           ArcCase{
                                               "FourPieces", 15.0, {{0, 0}, {15, 22.5}, {30, 30}, {45, 22.5}, {60, 0}}},
                                           // One piece leaves the chord and the closing edge on the same line: two
                                           // points, no area, no contour.
                                           ArcCase{"ChordOnly", 50.0, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(OutlineFlattenerTest, TwoQuadraticControlsImplyAPointHalfwayBetweenThem) {
    // Arcs (0,0) (0,60) (30,60) and (30,60) (60,60) (60,0); both span 60 pixels.
    const glyphs::OutlineGlyph glyph = glyphOf({{{0, 0, on}, {0, 60, quad}, {60, 60, quad}, {60, 0, on}}});
    EXPECT_EQ(flatten(glyph, 60.0), std::vector<Polygon>({{{0, 0}, {30, 60}, {60, 0}}}));
    EXPECT_EQ(flatten(glyph, 30.0), std::vector<Polygon>({{{0, 0}, {7.5, 45}, {30, 60}, {52.5, 45}, {60, 0}}}));
}

TEST(OutlineFlattenerTest, ContourMayStartOffTheCurve) {
    // The same arc as above, listed from its control point: the walk starts at the last point.
    EXPECT_EQ(flatten(glyphOf({{{30, 60, quad}, {60, 0, on}, {0, 0, on}}}), 30.0),
              std::vector<Polygon>({{{0, 0}, {30, 30}, {60, 0}}}));
    // Only control points: every on-curve point is implied, the first one between the last and
    // the first control point. With one piece per arc the midpoints form a diamond.
    EXPECT_EQ(flatten(glyphOf({{{0, 60, quad}, {60, 60, quad}, {60, 0, quad}, {0, 0, quad}}}), 1000.0),
              std::vector<Polygon>({{{0, 30}, {30, 60}, {60, 30}, {30, 0}}}));
}

TEST(OutlineFlattenerTest, CubicArcFollowsTheSameRuleOverItsFourControlPoints) {
    // B(1/2) of (0,0) (0,60) (60,60) (60,0) is (30, 45); the box spans 60 pixels.
    const glyphs::OutlineGlyph glyph = glyphOf({{{0, 0, on}, {0, 60, cubic}, {60, 60, cubic}, {60, 0, on}}});
    EXPECT_EQ(flatten(glyph, 30.0), std::vector<Polygon>({{{0, 0}, {30, 45}, {60, 0}}}));
    // Four pieces: B(1/4) = (9.375, 33.75), and B(3/4) mirrors it.
    EXPECT_EQ(flatten(glyph, 15.0),
              std::vector<Polygon>({{{0, 0}, {9.375, 33.75}, {30, 45}, {50.625, 33.75}, {60, 0}}}));
}

TEST(OutlineFlattenerTest, RepeatedPointsAreDroppedIncludingTheClosingRepeat) {
    const glyphs::OutlineGlyph glyph =
        glyphOf({{{0, 0, on}, {0, 0, on}, {60, 0, on}, {60, 60, on}, {60, 60, on}, {0, 0, on}}});
    EXPECT_EQ(flatten(glyph, 30.0), std::vector<Polygon>({{{0, 0}, {60, 0}, {60, 60}}}));
}

TEST(OutlineFlattenerTest, ContoursOfFewerThanThreePointsAreLeftOut) {
    const glyphs::OutlineGlyph glyph = glyphOf({
        {{5, 5, on}},                                        // a lone point
        {{0, 0, on}, {0.5, 0.25, on}},                       // a line there and back
        {{0, 0, on}, {0, 0, on}, {10, 0, on}, {10, 0, on}},  // the same after duplicates go
        {{0, 0, on}, {60, 0, on}, {60, 60, on}},             // a triangle, kept
    });
    EXPECT_EQ(flatten(glyph, 30.0), std::vector<Polygon>({{{0, 0}, {60, 0}, {60, 60}}}));
}

TEST(OutlineFlattenerTest, MalformedArcsLeaveOutOnlyTheirContour) {
    const glyphs::OutlineGlyph glyph = glyphOf({
        {{0, 0, on}, {0, 60, cubic}, {60, 0, on}},                  // a cubic arc needs two controls
        {{0, 0, on}, {0, 60, quad}, {30, 60, cubic}, {60, 0, on}},  // quadratic then cubic
        {{0, 0, on}, {60, 0, on}, {60, 60, on}},
    });
    EXPECT_EQ(flatten(glyph, 30.0), std::vector<Polygon>({{{0, 0}, {60, 0}, {60, 60}}}));
}

TEST(OutlineFlattenerTest, CoordinatesAreSixtyFourthsOfAPixel) {
    glyphs::OutlineGlyph glyph;
    glyph.hasOutline = true;
    glyph.points = {{1, -1, on}, {64, 0, on}, {96, 32, on}};
    glyph.contourEnds = {2};
    EXPECT_EQ(flatten(glyph, 30.0), std::vector<Polygon>({{{0.015625, -0.015625}, {1, 0}, {1.5, 0.5}}}));
}

TEST(OutlineFlattenerTest, FlatteningReplacesWhatTheOutlineHeld) {
    glyphs::OutlineFlattener flattener(30.0);
    glyphs::FlatOutline outline;
    flattener.flatten(glyphOf({{{0, 0, on}, {60, 0, on}, {60, 60, on}}, {{0, 0, on}, {9, 0, on}, {9, 9, on}}}),
                      &outline);
    flattener.flatten(glyphs::OutlineGlyph(), &outline);
    EXPECT_TRUE(outline.points.empty());
    EXPECT_TRUE(outline.contourEnds.empty());
}

}  // namespace
