// The narrow phase: manifolds between convex pieces and against half-planes, their normals,
// separations, anchors and the names that keep points matched from step to step.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>

#include "physics/korve_manifold.h"

namespace {

// A box of half sizes hx, hy about its centre, in KORVEconvex's vertex order.
KORVEconvex box(double hx, double hy) {
    KORVEconvex piece;
    piece.count = 4;
    const KORVEvec2 corners[4] = {{-hx, -hy}, {hx, -hy}, {hx, hy}, {-hx, hy}};
    for (int i = 0; i < 4; ++i) {
        piece.vertices[i] = corners[i];
        const KORVEvec2 edge = corners[(i + 1) % 4] - corners[i];
        piece.normals[i] = (1.0 / length(edge)) * (-perp(edge));
    }
    piece.radius = length(corners[0]);
    return piece;
}

KORVEpose at(double x, double y, double angle = 0) { return {{x, y}, KORVErot::fromAngle(angle)}; }

struct PairCase {
    const char* name;
    KORVEpose b;  // A is the box of half sizes 10, 5 at (0, 0), unturned
    double margin;
    int points;
    KORVEvec2 normal;
    double separation;  // the least of the points'
};

class PiecesTest : public testing::TestWithParam<PairCase> {};

TEST_P(PiecesTest, FindsThePointsWithinTheMargin) {
    const PairCase& c = GetParam();
    const KORVEconvex a = box(10, 5);
    const KORVEconvex b = box(5, 5);
    const KORVEpose poseA = at(0, 0);
    const KORVEmanifold m = collidePieces(a, poseA, b, c.b, c.margin);
    ASSERT_EQ(m.pointCount, c.points);
    if (c.points == 0) return;
    EXPECT_NEAR(m.normal.x, c.normal.x, 1e-12);
    EXPECT_NEAR(m.normal.y, c.normal.y, 1e-12);
    double least = 1e300;
    for (int i = 0; i < m.pointCount; ++i) {
        const KORVEmanifoldPoint& p = m.points[i];
        least = std::min(least, p.separation);
        // Both anchors name the same screen point, which lies midway between the surfaces.
        const KORVEvec2 fromA = poseA.position + p.anchorA;
        const KORVEvec2 fromB = c.b.position + p.anchorB;
        EXPECT_NEAR(fromA.x, fromB.x, 1e-12);
        EXPECT_NEAR(fromA.y, fromB.y, 1e-12);
        EXPECT_LE(p.separation, c.margin);
        if (i == 1) {
            EXPECT_NE(p.id, m.points[0].id);
        }
    }
    EXPECT_NEAR(least, c.separation, 1e-9);
    // Swapped, the same points with the normal reversed.
    const KORVEmanifold swapped = collidePieces(b, c.b, a, poseA, c.margin);
    ASSERT_EQ(swapped.pointCount, c.points);
    EXPECT_NEAR(swapped.normal.x, -c.normal.x, 1e-12);
    EXPECT_NEAR(swapped.normal.y, -c.normal.y, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, PiecesTest,
    testing::Values(
        // B on A's lower face (y down), sunk 0.5 px: two points along (0, 1).
        PairCase{"restingBelow", at(2, 9.5), 1, 2, {0, 1}, -0.5},
        PairCase{"besideOverlapping", at(14.75, 0), 1, 2, {1, 0}, -0.25},
        // 2 px apart: none within 1 px, both within 3 px (speculative).
        PairCase{"apartBeyondTheMargin", at(0, 12), 1, 0, {0, 0}, 0},
        PairCase{"apartWithinTheMargin", at(0, 12), 3, 2, {0, 1}, 2},
        // B turned 45 degrees, its corner 0.5 px into A's lower face: one point.
        PairCase{"cornerIntoFace", at(0, 5 + 5 * std::sqrt(2.0) - 0.5, M_PI / 4), 1, 1, {0, 1}, -0.5},
        // Overhanging A's right end: the incident edge is clipped to A's face.
        PairCase{"overhanging", at(13, 9.8), 1, 2, {0, 1}, -0.2}),
    [](const testing::TestParamInfo<PairCase>& info) { return std::string(info.param.name); });

TEST(ManifoldTest, PointsKeepTheirNamesWhileTheBodiesCreep) {
    const KORVEconvex a = box(10, 5);
    const KORVEconvex b = box(5, 5);
    const KORVEmanifold first = collidePieces(a, at(0, 0), b, at(2, 9.5), 1);
    const KORVEmanifold crept = collidePieces(a, at(0, 0, 0.001), b, at(2.3, 9.6, -0.002), 1);
    ASSERT_EQ(first.pointCount, 2);
    ASSERT_EQ(crept.pointCount, 2);
    for (int i = 0; i < 2; ++i) EXPECT_EQ(first.points[i].id, crept.points[i].id);
}

TEST(ManifoldTest, OverhangingPointsLieOnTheReferenceFace) {
    // B's lower-left corner region overlaps A's right end: the clipped point sits at x = 10.
    const KORVEmanifold m = collidePieces(box(10, 5), at(0, 0), box(5, 5), at(13, 9.8), 1);
    ASSERT_EQ(m.pointCount, 2);
    double right = -1e300;
    for (int i = 0; i < 2; ++i) right = std::max(right, m.points[i].anchorA.x);
    EXPECT_NEAR(right, 10, 1e-12);
}

struct PlaneCase {
    const char* name;
    KORVEpose pose;  // of the box of half sizes 10, 5; the floor is y >= 100
    int points;
    double separation;
};

class HalfPlaneTest : public testing::TestWithParam<PlaneCase> {};

TEST_P(HalfPlaneTest, FindsTheDeepestVerticesWithinTheMargin) {
    const PlaneCase& c = GetParam();
    const KORVEmanifold m = collideHalfPlane(box(10, 5), c.pose, {0, 1}, 100, 1);
    ASSERT_EQ(m.pointCount, c.points);
    double least = 1e300;
    for (int i = 0; i < m.pointCount; ++i) {
        least = std::min(least, m.points[i].separation);
        const KORVEvec2 point = c.pose.position + m.points[i].anchorA;
        // Midway between the vertex and the floor: the vertex lies at 100 - separation.
        EXPECT_NEAR(point.y, 100 - 0.5 * m.points[i].separation, 1e-9);
        EXPECT_EQ(point.x, m.points[i].anchorB.x);
    }
    if (c.points > 0) {
        EXPECT_NEAR(least, c.separation, 1e-9);
    }
}

INSTANTIATE_TEST_SUITE_P(Floor, HalfPlaneTest,
                         testing::Values(PlaneCase{"flatSunk", at(0, 95.3), 2, -0.3},
                                         PlaneCase{"flatAbove", at(0, 94.5), 2, 0.5},
                                         PlaneCase{"flatTooHigh", at(0, 93), 0, 0},
                                         PlaneCase{"tiltedOnACorner",
                                                   at(0, 100 - 5 * std::cos(0.3) - 10 * std::sin(0.3) + 0.2, 0.3), 1,
                                                   -0.2}),
                         [](const testing::TestParamInfo<PlaneCase>& info) { return std::string(info.param.name); });

}  // namespace
