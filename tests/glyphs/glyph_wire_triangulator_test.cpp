// Tests of the wire list and the collector that writes triangles into it as edges with downward y.
#include <gtest/gtest.h>

#include <vector>

#include "glyphs/glyph_wire_list.h"
#include "glyphs/glyph_wire_triangulator.h"
#include "tests/glyphs/wire_points.h"

namespace {

// Checks that triangles handed to the collector, directly or through begin, vertex and end, reach
// the bound GlyphWireList as line segments: two points per edge, six per triangle, with y negated
// and z zero. The collector works on a list the test owns, so setWireList redirects later
// triangles and a null pointer drops them. Clearing, on the list or through the collector, removes
// the points but keeps the capacity.
TEST(GlyphWireListTest, RoomForOneHundredPointsThatEmptyingKeeps) {
    GlyphWireList list;
    EXPECT_TRUE(list.empty());
    EXPECT_GE(list.capacity(), 100u);
    // Goes past the 100 points asserted above, so the capacity compared after clear is that of a
    // list which held 250 points.
    for (int i = 0; i < 250; ++i) list.append(KORVEvector(i, -i, 0));
    const std::size_t grown = list.capacity();
    list.clear();
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(list.capacity(), grown);
}

TEST(GLTTGlyphWireTriangulatorTest, TriangleAppendsItsThreeEdgesWithYTurnedDown) {
    GlyphWireList list;
    GLTTGlyphWireTriangulator triangulator(&list);
    triangulator.triangle({1, 2}, {3, 4}, {5, 6});
    EXPECT_TRUE(samePoints(pointsOf(list), {{1, -2, 0}, {3, -4, 0}, {3, -4, 0}, {5, -6, 0}, {5, -6, 0}, {1, -2, 0}}));

    // A repeated triangle is appended again: nothing is filtered or merged.
    triangulator.triangle({1, 2}, {3, 4}, {5, 6});
    EXPECT_EQ(list.size(), 12u);
}

TEST(GLTTGlyphWireTriangulatorTest, BreaksAStripIntoWireTriangles) {
    GlyphWireList list;
    GLTTGlyphWireTriangulator triangulator(&list);
    triangulator.begin(GL_TRIANGLE_STRIP);
    triangulator.vertex({0, 0});
    triangulator.vertex({0, 1});
    triangulator.vertex({1, 0});
    // The fourth vertex completes a second triangle with the two before it, giving 2 triangles x 3
    // edges x 2 points = 12 points. The shared edge c1-c2 is written twice, once in each
    // direction.
    triangulator.vertex({1, 1});
    triangulator.end();
    // (c0, c1, c2) then (c2, c1, c3).
    EXPECT_TRUE(samePoints(pointsOf(list), {{0, 0, 0},
                                            {0, -1, 0},
                                            {0, -1, 0},
                                            {1, 0, 0},
                                            {1, 0, 0},
                                            {0, 0, 0},
                                            {1, 0, 0},
                                            {0, -1, 0},
                                            {0, -1, 0},
                                            {1, -1, 0},
                                            {1, -1, 0},
                                            {1, 0, 0}}));
}

TEST(GLTTGlyphWireTriangulatorTest, SetWireListRebindsAndClearWireListEmptiesTheBoundList) {
    GlyphWireList first;
    GlyphWireList second;
    GLTTGlyphWireTriangulator triangulator(&first);
    triangulator.triangle({1, 2}, {3, 4}, {5, 6});
    triangulator.setWireList(&second);
    triangulator.triangle({7, 8}, {9, 10}, {11, 12});
    EXPECT_EQ(first.size(), 6u);
    // Fatal on a wrong size, because second[0] is read next.
    ASSERT_EQ(second.size(), 6u);
    EXPECT_EQ(second[0].x, 7);

    const std::size_t capacity = second.capacity();
    triangulator.clearWireList();
    EXPECT_TRUE(second.empty());
    EXPECT_EQ(second.capacity(), capacity);
    // Clearing reaches only the list bound at that moment, so the six points written before the
    // rebinding stay.
    EXPECT_EQ(first.size(), 6u);
}

TEST(GLTTGlyphWireTriangulatorTest, WithoutAListTrianglesAreDropped) {
    GLTTGlyphWireTriangulator triangulator(nullptr);
    triangulator.triangle({1, 2}, {3, 4}, {5, 6});
    // Both calls must return without a list to write to or empty; reaching SUCCEED is the whole
    // check.
    triangulator.clearWireList();
    SUCCEED();
}

TEST(GLTTGlyphWireTriangulatorTest, QuietAboutTessellatorErrors) {
    GlyphWireList list;
    GLTTGlyphWireTriangulator triangulator(&list);
    EXPECT_FALSE(triangulator.isVerbose());
    ::testing::internal::CaptureStderr();
    triangulator.error(GLU_TESS_MISSING_BEGIN_POLYGON);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

}  // namespace
