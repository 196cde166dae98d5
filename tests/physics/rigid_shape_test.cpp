// The shapes of rigid frames: mass, centre and inertia of the corners, and triangles merged into
// convex pieces that cover them, on small meshes and on every glyph of the test font.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/letters.h"
#include "glyphs/glyph_wire_font.h"
#include "physics/korve_rigid_shape.h"
#include "tests/support/test_font.h"

namespace {

// Corner lists built from triangles given as x, y pairs, each corner of mass 1.
class Corners {
public:
    explicit Corners(const std::vector<std::array<double, 6>>& triangles) {
        for (const auto& t : triangles) {
            for (int k = 0; k < 3; ++k) list.push_back(store.add(KORVEvector(t[2 * k], t[2 * k + 1], 0), 1.0));
        }
    }
    Corners(const Corners&) = delete;
    KORVEparticleList list;

private:
    KORVEparticleStore store;
};

double pieceArea(const KORVEconvex& piece) {
    double doubled = 0;
    for (int i = 0; i < piece.count; ++i) doubled += cross(piece.vertices[i], piece.vertices[(i + 1) % piece.count]);
    return 0.5 * doubled;
}

double triangleArea(const std::array<KORVEvec2, 3>& t) { return 0.5 * std::fabs(cross(t[1] - t[0], t[2] - t[0])); }

// Every piece strictly convex in KORVEconvex's order, at most MAX_VERTICES, with unit outward
// normals, a centroid inside and a radius reaching its farthest vertex; the packed vertices the
// pieces' own, piece after piece.
void expectWellFormed(const KORVErigidShape& shape) {
    ASSERT_EQ(shape.packedCounts.size(), shape.pieces.size());
    std::size_t packed = 0;
    for (std::size_t p = 0; p < shape.pieces.size(); ++p) {
        const KORVEconvex& piece = shape.pieces[p];
        ASSERT_EQ(shape.packedCounts[p], piece.count) << "piece " << p;
        for (int i = 0; i < piece.count; ++i, ++packed) {
            ASSERT_LT(packed, shape.packedVertices.size());
            EXPECT_EQ(shape.packedVertices[packed].x, piece.vertices[i].x) << "piece " << p << " vertex " << i;
            EXPECT_EQ(shape.packedVertices[packed].y, piece.vertices[i].y) << "piece " << p << " vertex " << i;
        }
    }
    EXPECT_EQ(packed, shape.packedVertices.size());
    for (const KORVEconvex& piece : shape.pieces) {
        ASSERT_GE(piece.count, 3);
        ASSERT_LE(piece.count, KORVEconvex::MAX_VERTICES);
        for (int i = 0; i < piece.count; ++i) {
            const KORVEvec2 a = piece.vertices[i];
            const KORVEvec2 b = piece.vertices[(i + 1) % piece.count];
            const KORVEvec2 c = piece.vertices[(i + 2) % piece.count];
            EXPECT_GT(cross(b - a, c - b), 0) << "corner " << i + 1 << " not strictly convex";
            EXPECT_NEAR(length(piece.normals[i]), 1, 1e-12);
            EXPECT_NEAR(dot(piece.normals[i], b - a), 0, 1e-9);
            EXPECT_LT(dot(piece.normals[i], piece.centroid - a), 0) << "normal " << i << " points inward";
            EXPECT_LE(length(a - piece.centroid), piece.radius + 1e-12);
            EXPECT_LE(length(a), shape.radius + 1e-12);
        }
    }
}

struct MeshCase {
    const char* name;
    std::vector<std::array<double, 6>> triangles;
    std::size_t pieces;
    int vertices;  // of the first piece
};

class MergeTest : public testing::TestWithParam<MeshCase> {};

TEST_P(MergeTest, MergesIntoConvexPiecesThatKeepTheArea) {
    const Corners corners(GetParam().triangles);
    KORVEvec2 centre;
    const KORVErigidShape shape = makeRigidShape(corners.list, centre);
    expectWellFormed(shape);
    EXPECT_EQ(shape.pieces.size(), GetParam().pieces);
    ASSERT_FALSE(shape.pieces.empty());
    EXPECT_EQ(shape.pieces[0].count, GetParam().vertices);
    double pieces = 0;
    for (const KORVEconvex& piece : shape.pieces) pieces += pieceArea(piece);
    double triangles = 0;
    for (const auto& t : shape.triangles) triangles += triangleArea(t);
    EXPECT_NEAR(pieces, triangles, 1e-9 * triangles);
}

// A regular polygon of `corners` vertices as a fan of triangles about its centre.
std::vector<std::array<double, 6>> fan(int corners) {
    std::vector<std::array<double, 6>> triangles;
    for (int i = 0; i < corners; ++i) {
        const double a = 2 * M_PI * i / corners;
        const double b = 2 * M_PI * (i + 1) / corners;
        triangles.push_back({50, 50, 50 + 10 * std::cos(a), 50 + 10 * std::sin(a), 50 + 10 * std::cos(b),
                             50 + 10 * std::sin(b)});
    }
    return triangles;
}

INSTANTIATE_TEST_SUITE_P(
    Meshes, MergeTest,
    testing::Values(
        MeshCase{"square", {{0, 0, 10, 0, 10, 10}, {0, 0, 10, 10, 0, 10}}, 1, 4},
        MeshCase{"squareEitherWayRound", {{0, 0, 10, 10, 10, 0}, {0, 0, 10, 10, 0, 10}}, 1, 4},
        // Four triangles of a 2 by 1 strip: the corners in the middle of the long sides are straight.
        MeshCase{"stripDropsStraightCorners",
                 {{0, 0, 10, 0, 0, 10}, {10, 0, 10, 10, 0, 10}, {10, 0, 20, 0, 10, 10}, {20, 0, 20, 10, 10, 10}},
                 1,
                 4},
        // An L of three squares cannot be one convex piece.
        MeshCase{"ell",
                 {{0, 0, 10, 0, 10, 10},
                  {0, 0, 10, 10, 0, 10},
                  {0, 10, 10, 10, 10, 20},
                  {0, 10, 10, 20, 0, 20},
                  {10, 10, 20, 10, 20, 20},
                  {10, 10, 20, 20, 10, 20}},
                 2,
                 4},
        // A twelve-sided fan: two halves, each seven rim corners once the centre turns straight.
        MeshCase{"twelveGon", fan(12), 2, 7},
        // Triangles that only touch at a corner stay apart; the flat one makes no piece.
        MeshCase{"cornerOnlyAndFlat", {{0, 0, 10, 0, 0, 10}, {10, 0, 20, 0, 20, 10}, {0, 0, 5, 0, 10, 0}}, 2, 3}),
    [](const testing::TestParamInfo<MeshCase>& info) { return std::string(info.param.name); });

TEST(RigidShapeTest, MassCentreAndInertiaAreTheCorners) {
    const Corners corners({{0, 0, 10, 0, 10, 10}, {0, 0, 10, 10, 0, 10}});
    KORVEvec2 centre;
    const KORVErigidShape shape = makeRigidShape(corners.list, centre);
    EXPECT_EQ(shape.mass, 6);
    EXPECT_NEAR(centre.x, 5, 1e-12);
    EXPECT_NEAR(centre.y, 5, 1e-12);
    double inertia = 0;
    for (const KORVEparticle p : corners.list) {
        inertia += (p.position().x - centre.x) * (p.position().x - centre.x) +
                   (p.position().y - centre.y) * (p.position().y - centre.y);
    }
    EXPECT_NEAR(shape.inertia, inertia, 1e-9);
    ASSERT_EQ(shape.triangles.size(), 2u);
    EXPECT_EQ(shape.triangles[1][2].x, 0 - centre.x);  // corner-list order, relative to the centre
    EXPECT_EQ(shape.triangles[1][2].y, 10 - centre.y);
}

// Every glyph of the test font at the largest and smallest sizes: pieces well formed, covering
// the triangles' area, a handful per letter.
TEST(RigidShapeTest, GlyphsMergeIntoAFewConvexPieces) {
    for (int size : {12, 48}) {
        GlyphWireFont font;
        ASSERT_TRUE(font.load(testFontPath().c_str(), size));
        std::size_t pieces = 0;
        std::size_t letters = 0;
        for (char c : std::string("ahoCvRYfgnuBiPqxEbjKlmtSsyZNWDLMAHOzQkTcVGUpedIrwXJF")) {
            KORVEparticleList list;
            const auto body = makeLetterBody(&font, c, true, KORVEvector(0, 100, 0), &list);
            KORVEvec2 centre;
            const KORVErigidShape shape = makeRigidShape(list, centre);
            SCOPED_TRACE(std::string(1, c) + " at " + std::to_string(size));
            expectWellFormed(shape);
            double area = 0;
            for (const KORVEconvex& piece : shape.pieces) area += pieceArea(piece);
            double triangles = 0;
            for (const auto& t : shape.triangles) triangles += triangleArea(t);
            EXPECT_NEAR(area, triangles, 1e-6 * triangles);
            EXPECT_LT(shape.pieces.size(), shape.triangles.size()) << "no triangle merged";
            pieces += shape.pieces.size();
            ++letters;
        }
        const double perLetter = static_cast<double>(pieces) / static_cast<double>(letters);
        EXPECT_GT(perLetter, 3) << size;
        EXPECT_LT(perLetter, 20) << size;
        std::printf("%d pt: %.1f pieces a letter\n", size, perLetter);
    }
}

}  // namespace
