// Tests of the outline triangulator: breaking primitives into triangles, and the GLU tessellation of filled areas.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "glyphs/outline_triangulator.h"

namespace {

// Feeds primitives and glyph outlines to the triangulator and checks the triangles that come back
// through its virtual triangle callback. A recording subclass stores them, and the tests compare
// them by vertex number, signed area or exact coordinates. Primitives go in through begin, vertex
// and end. Outlines go in through init, which flattens them at the current precision, followed by
// triangulate, which may run repeatedly on the held outline.
struct Triangle {
    glyphs::OutlinePoint a, b, c;
    // Twice the signed area, positive when counter-clockwise with y upwards.
    double doubleArea() const { return (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y); }
    // Exact and sensitive to vertex order: (a, b, c) differs from (b, c, a) although both cover
    // the same area. That suits comparing two runs over the same input.
    bool operator==(const Triangle& o) const {
        return a.x == o.a.x && a.y == o.a.y && b.x == o.b.x && b.y == o.b.y && c.x == o.c.x && c.y == o.c.y;
    }
};

class RecordingTriangulator : public glyphs::OutlineTriangulator {
public:
    void triangle(const glyphs::OutlinePoint& p1, const glyphs::OutlinePoint& p2,
                  const glyphs::OutlinePoint& p3) override {
        triangles.push_back({p1, p2, p3});
    }
    // The triangles by vertex number, when each test vertex i sits at x = i.
    std::vector<std::vector<int>> numbered() const {
        // Reads only x, which numberedVertex sets to a small whole number, so the cast back to int
        // loses nothing.
        std::vector<std::vector<int>> result;
        for (const Triangle& t : triangles) {
            result.push_back({static_cast<int>(t.a.x), static_cast<int>(t.b.x), static_cast<int>(t.c.x)});
        }
        return result;
    }
    // Sums signed areas in square pixels: a clockwise triangle subtracts, and ground covered twice
    // counts twice. A right total alone therefore does not prove the winding, which
    // expectAllCounterClockwise checks separately.
    double area() const {
        double sum = 0.0;
        for (const Triangle& t : triangles) sum += t.doubleArea() / 2.0;
        return sum;
    }
    std::vector<Triangle> triangles;
};

// All these vertices lie on the line y = 0, so their triangles have no area. That is harmless
// where only the order of the vertices is compared.
glyphs::OutlinePoint numberedVertex(int i) { return {static_cast<double>(i), 0.0}; }

struct PrimitiveCase {
    const char* name;
    GLenum kind;
    int vertices;
    std::vector<std::vector<int>> expected;
};

class PrimitiveBreakingTest : public ::testing::TestWithParam<PrimitiveCase> {};

TEST_P(PrimitiveBreakingTest, TrianglesInTheWindingOfThePrimitive) {
    const PrimitiveCase& c = GetParam();
    RecordingTriangulator triangulator;
    triangulator.begin(c.kind);
    for (int i = 0; i < c.vertices; ++i) triangulator.vertex(numberedVertex(i));
    triangulator.end();
    EXPECT_EQ(triangulator.numbered(), c.expected);
}

// With GL_TRIANGLES, 8 vertices give two triangles, and the incomplete rest, 6 and 7, is dropped.
// In a strip every second triangle swaps its first two vertices, so it is {2, 1, 3} and not {1, 2,
// 3}; otherwise the winding would alternate along the strip.
INSTANTIATE_TEST_SUITE_P(
    Primitives, PrimitiveBreakingTest,
    ::testing::Values(PrimitiveCase{"SeparateTriangles", GL_TRIANGLES, 8, {{0, 1, 2}, {3, 4, 5}}},
                      PrimitiveCase{
                          "Strip", GL_TRIANGLE_STRIP, 7, {{0, 1, 2}, {2, 1, 3}, {2, 3, 4}, {4, 3, 5}, {4, 5, 6}}},
                      PrimitiveCase{"Fan", GL_TRIANGLE_FAN, 6, {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 5}}},
                      PrimitiveCase{"StripOfTwoVertices", GL_TRIANGLE_STRIP, 2, {}},
                      PrimitiveCase{"FanOfTwoVertices", GL_TRIANGLE_FAN, 2, {}},
                      PrimitiveCase{"LineLoopIsNoTriangle", GL_LINE_LOOP, 6, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PrimitiveBreakingTest, EndForgetsTheVerticesAndVerticesOutsideAPrimitiveAreIgnored) {
    RecordingTriangulator triangulator;
    triangulator.vertex(numberedVertex(9));  // before any primitive
    triangulator.begin(GL_TRIANGLE_FAN);
    triangulator.vertex(numberedVertex(0));
    triangulator.vertex(numberedVertex(1));
    triangulator.end();
    triangulator.vertex(numberedVertex(9));  // between primitives
    // The fan ended after two vertices. Were 0 and 1 still held, the first triangle from here
    // could be {0, 1, 2} instead of {2, 3, 4}.
    triangulator.begin(GL_TRIANGLES);
    for (int i = 2; i <= 4; ++i) triangulator.vertex(numberedVertex(i));
    triangulator.end();
    triangulator.begin(GL_TRIANGLE_STRIP);
    for (int i = 5; i <= 7; ++i) triangulator.vertex(numberedVertex(i));
    // The strip has had no end call, so {5, 6, 7} must have been delivered as soon as its third
    // vertex arrived.
    EXPECT_EQ(triangulator.numbered(), (std::vector<std::vector<int>>{{2, 3, 4}, {5, 6, 7}}));
}

// Outlines in 26.6 fixed point: a contour of on-curve points given in pixels.
void addContour(glyphs::OutlineGlyph* glyph, const std::vector<glyphs::OutlinePoint>& pixels) {
    for (const glyphs::OutlinePoint& p : pixels) {
        // Pixels become sixty-fourths, so 60 turns into 3840. The cast would cut off any finer
        // fraction, but the whole pixels used here convert exactly.
        glyph->points.push_back(
            {static_cast<std::int64_t>(p.x * 64), static_cast<std::int64_t>(p.y * 64), glyphs::OutlinePointKind::on});
    }
    // Stores the index of the contour's last point, not one past it: two squares give 3 and 7. The
    // contour needs at least one point, since size() - 1 would wrap around on an empty glyph.
    glyph->contourEnds.push_back(glyph->points.size() - 1);
}

glyphs::OutlineGlyph outlineOf(const std::vector<std::vector<glyphs::OutlinePoint>>& contours) {
    glyphs::OutlineGlyph glyph;
    // init refuses a glyph without this flag, even one that has points to offer.
    glyph.hasOutline = true;
    for (const auto& contour : contours) addContour(&glyph, contour);
    return glyph;
}

// Clockwise with y upwards, as TrueType draws outer contours.
std::vector<glyphs::OutlinePoint> clockwiseSquare(double left, double bottom, double side) {
    return {{left, bottom}, {left, bottom + side}, {left + side, bottom + side}, {left + side, bottom}};
}

// Placed inside a clockwise square this makes a hole: the two opposite windings add up to zero
// there, which the non-zero rule leaves unfilled.
std::vector<glyphs::OutlinePoint> counterClockwiseSquare(double left, double bottom, double side) {
    return {{left, bottom}, {left + side, bottom}, {left + side, bottom + side}, {left, bottom + side}};
}

void expectAllCounterClockwise(const RecordingTriangulator& triangulator) {
    // Zero is accepted, so a triangle squeezed flat does not fail the check; only a clockwise one
    // does.
    for (const Triangle& t : triangulator.triangles) EXPECT_GE(t.doubleArea(), 0.0);
}

struct FillCase {
    const char* name;
    std::vector<std::vector<glyphs::OutlinePoint>> contours;
    double area;
};

class TessellationTest : public ::testing::TestWithParam<FillCase> {};

TEST_P(TessellationTest, TrianglesCoverTheFilledAreaCounterClockwise) {
    const FillCase& c = GetParam();
    RecordingTriangulator triangulator;
    const glyphs::OutlineGlyph glyph = outlineOf(c.contours);
    ASSERT_TRUE(triangulator.init(&glyph));
    EXPECT_TRUE(triangulator.triangulate());
    EXPECT_NEAR(triangulator.area(), c.area, 1e-9);
    expectAllCounterClockwise(triangulator);
}

// The expected areas are in square pixels. The hole takes 20 x 20 from 3600, leaving 3200. The
// overlapping squares share 20 x 20, so 1600 + 1600 - 400 = 2800. Each bowtie lobe has base 60 and
// height 30, so 2 x 900 = 1800; the lobes wind in opposite directions, yet their triangles must
// all come out counter-clockwise.
INSTANTIATE_TEST_SUITE_P(
    Fill, TessellationTest,
    ::testing::Values(FillCase{"Square", {clockwiseSquare(0, 0, 60)}, 3600},
                      FillCase{"SquareWithHole", {clockwiseSquare(0, 0, 60), counterClockwiseSquare(20, 20, 20)}, 3200},
                      // Non-zero winding: where two outer contours overlap the area stays filled.
                      FillCase{"OverlappingSquares", {clockwiseSquare(0, 0, 40), clockwiseSquare(20, 20, 40)}, 2800},
                      // The contour crosses itself at (30, 30): both lobes are filled, which needs new
                      // vertices where the edges cross.
                      FillCase{"Bowtie", {{{0, 0}, {0, 60}, {60, 0}, {60, 60}}}, 1800},
                      // A counter-clockwise outer contour fills the same area, also counter-clockwise.
                      FillCase{"CounterClockwiseSquare", {counterClockwiseSquare(0, 0, 60)}, 3600}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TessellationTest, NoTrianglesInAHole) {
    RecordingTriangulator triangulator;
    const glyphs::OutlineGlyph glyph = outlineOf({clockwiseSquare(0, 0, 60), counterClockwiseSquare(20, 20, 20)});
    ASSERT_TRUE(triangulator.init(&glyph));
    triangulator.triangulate();
    for (const Triangle& t : triangulator.triangles) {
        // A centroid lies within its triangle, so one strictly inside the hole's square from 20 to
        // 40 proves that the triangle covers part of the hole. The total area could not show where
        // a triangle lies.
        const double cx = (t.a.x + t.b.x + t.c.x) / 3, cy = (t.a.y + t.b.y + t.c.y) / 3;
        EXPECT_FALSE(cx > 20 && cx < 40 && cy > 20 && cy < 40) << "centroid (" << cx << ", " << cy << ")";
    }
}

TEST(TessellationTest, WithoutAnOutlineThereIsNothingToTriangulate) {
    RecordingTriangulator triangulator;
    EXPECT_FALSE(triangulator.init(nullptr));
    EXPECT_FALSE(triangulator.triangulate());

    glyphs::OutlineGlyph bitmapOnly;  // loaded, but not as an outline
    EXPECT_FALSE(triangulator.init(&bitmapOnly));
    // A failed init makes triangulate report false, whereas the blank glyph below succeeds with no
    // triangles.
    EXPECT_FALSE(triangulator.triangulate());

    // A glyph with an outline of no contours, like a space, triangulates to nothing.
    glyphs::OutlineGlyph blank;
    blank.hasOutline = true;
    ASSERT_TRUE(triangulator.init(&blank));
    EXPECT_TRUE(triangulator.triangulate());
    EXPECT_TRUE(triangulator.triangles.empty());
}

TEST(TessellationTest, InitFlattensAtThePrecisionSetBeforeIt) {
    glyphs::OutlineGlyph arc;
    arc.hasOutline = true;
    arc.points = {{0, 0, glyphs::OutlinePointKind::on},
                  {30 * 64, 60 * 64, glyphs::OutlinePointKind::quadraticControl},
                  {60 * 64, 0, glyphs::OutlinePointKind::on}};
    arc.contourEnds = {2};
    RecordingTriangulator triangulator;
    triangulator.setPrecision(15.0);
    ASSERT_TRUE(triangulator.init(&arc));
    // The arc spans 60 pixels, so precision 15 cuts it into 4 pieces with 5 points. The straight
    // closing edge adds none.
    EXPECT_EQ(triangulator.outline().points.size(), 5u);
    triangulator.setPrecision(30.0);
    EXPECT_EQ(triangulator.outline().points.size(), 5u) << "the held outline stays until the next init";
    ASSERT_TRUE(triangulator.init(&arc));
    // Only the new init applies precision 30: 60 / 30 = 2 pieces, hence 3 points.
    EXPECT_EQ(triangulator.outline().points.size(), 3u);
}

TEST(TessellationTest, RepeatedTriangulationGivesTheSameTriangles) {
    RecordingTriangulator triangulator;
    // The bowtie crosses itself and the square, so tessellating needs vertices that are not in the
    // outline. The second run must not be affected by those the first one created.
    const glyphs::OutlineGlyph glyph = outlineOf({{{0, 0}, {0, 60}, {60, 0}, {60, 60}}, clockwiseSquare(10, 10, 45)});
    ASSERT_TRUE(triangulator.init(&glyph));
    triangulator.triangulate();
    const std::vector<Triangle> first = triangulator.triangles;
    // The recorder only appends, so without this the second run would be added behind the first
    // and the comparison would fail.
    triangulator.triangles.clear();
    triangulator.triangulate();
    EXPECT_FALSE(first.empty());
    EXPECT_TRUE(triangulator.triangles == first);
}

// A collector whose triangle tries to start another triangulation, which must be refused
// without disturbing the one under way.
class ReentrantTriangulator : public RecordingTriangulator {
public:
    void triangle(const glyphs::OutlinePoint& p1, const glyphs::OutlinePoint& p2,
                  const glyphs::OutlinePoint& p3) override {
        // Runs while the outer triangulate is still delivering triangles. Were the nested call
        // carried out, its own triangles would land here again and recurse without end. The
        // triangle is then recorded as usual, so the outer result can be checked too.
        nestedResults.push_back(triangulate());
        RecordingTriangulator::triangle(p1, p2, p3);
    }
    std::vector<bool> nestedResults;
};

TEST(TessellationTest, TriangulationFromInsideATriangleIsRefused) {
    ReentrantTriangulator triangulator;
    const glyphs::OutlineGlyph glyph = outlineOf({clockwiseSquare(0, 0, 60)});
    ASSERT_TRUE(triangulator.init(&glyph));
    EXPECT_TRUE(triangulator.triangulate());
    // Expects exactly one refusal for each recorded triangle, so the count is checked as well as
    // the values.
    EXPECT_EQ(triangulator.nestedResults, std::vector<bool>(triangulator.triangles.size(), false));
    EXPECT_NEAR(triangulator.area(), 3600, 1e-9);
    EXPECT_TRUE(triangulator.triangulate()) << "refusal must not leave the triangulator stuck";
}

TEST(TessellatorErrorTest, PrintedOnlyWhenVerbose) {
    RecordingTriangulator triangulator;
    EXPECT_FALSE(triangulator.isVerbose());
    ::testing::internal::CaptureStderr();
    triangulator.error(GLU_TESS_MISSING_END_POLYGON);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");

    triangulator.setVerbose(true);
    // The text is asked from GLU instead of being written out, so the test does not depend on its
    // wording. The cast is needed because GLU returns unsigned characters.
    const std::string text = reinterpret_cast<const char*>(gluErrorString(GLU_TESS_MISSING_END_POLYGON));
    ::testing::internal::CaptureStderr();
    triangulator.error(GLU_TESS_MISSING_END_POLYGON);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "GLU error #" + std::to_string(GLU_TESS_MISSING_END_POLYGON) + " (" + text + ")\n");
}

TEST(TessellatorErrorTest, ErrorWithoutGluTextPrintsAnEmptyText) {
    // Establishes the precondition: GLU has no text for this code and returns null. Building a
    // string from that null pointer would be undefined behaviour, so the message must show empty
    // parentheses instead.
    ASSERT_EQ(gluErrorString(12345), nullptr);
    RecordingTriangulator triangulator;
    triangulator.setVerbose(true);
    ::testing::internal::CaptureStderr();
    triangulator.error(12345);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "GLU error #12345 ()\n");
}

}  // namespace
