// Tests that the triangles of real glyphs tile the filled area of their flattened outlines, all turned the same way.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "glyphs/glyph_wire_font.h"
#include "glyphs/glyph_wire_list.h"
#include "glyphs/outline_face.h"
#include "glyphs/outline_flattener.h"
#include "glyphs/outline_font.h"
#include "tests/support/test_font.h"

namespace {

// The area of a flattened outline that the non-zero winding rule fills, integrated over thin
// horizontal bands: in each band's middle line the edges crossing it are sorted by x, and the
// spans where the winding number is not 0 add up. This is independent of the tessellator. It
// is not simply the sum of the contours' signed areas: at a coarse precision the chord of an
// outer arc can cut across a hole (the top of e does, at 48 points and precision 30), and the
// sliver of hole outside the outer contour is filled, winding +1, where the signed sum would
// count it negative.
double nonZeroFilledArea(const glyphs::FlatOutline& outline) {
    struct Edge {
        glyphs::OutlinePoint from, to;
    };
    std::vector<Edge> edges;
    double minY = 1e300, maxY = -1e300;
    std::size_t first = 0;
    for (std::size_t end : outline.contourEnds) {
        for (std::size_t i = first; i < end; ++i) {
            const glyphs::OutlinePoint& p = outline.points[i];
            edges.push_back({p, outline.points[i + 1 < end ? i + 1 : first]});
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
        }
        first = end;
    }
    const double band = 1.0 / 128.0;
    double area = 0.0;
    std::vector<std::pair<double, int>> crossings;  // x and the winding step there
    for (double y = std::floor(minY) + band / 2; y < maxY; y += band) {
        crossings.clear();
        for (const Edge& e : edges) {
            const bool up = e.from.y <= y && y < e.to.y;
            const bool down = e.to.y <= y && y < e.from.y;
            if (!up && !down) continue;
            const double x = e.from.x + (y - e.from.y) / (e.to.y - e.from.y) * (e.to.x - e.from.x);
            crossings.emplace_back(x, up ? 1 : -1);
        }
        std::sort(crossings.begin(), crossings.end());
        int winding = 0;
        for (std::size_t i = 0; i + 1 < crossings.size(); ++i) {
            winding += crossings[i].second;
            if (winding != 0) area += (crossings[i + 1].first - crossings[i].first) * band;
        }
    }
    return area;
}

// The sum of the contours' signed areas (shoelace, y upwards): with TrueType's clockwise outer
// contours and counter-clockwise holes, minus the area with the holes taken out.
double signedContourArea(const glyphs::FlatOutline& outline) {
    double sum = 0.0;
    std::size_t first = 0;
    for (std::size_t end : outline.contourEnds) {
        for (std::size_t i = first; i < end; ++i) {
            const glyphs::OutlinePoint& p = outline.points[i];
            const glyphs::OutlinePoint& q = outline.points[i + 1 < end ? i + 1 : first];
            sum += p.x * q.y - q.x * p.y;
        }
        first = end;
    }
    return sum / 2.0;
}

// The shoelace area of the triangle at point k of a wire list (corners k, k + 1, k + 3), in the
// list's downward-y coordinates.
double wireTriangleArea(const GlyphWireList& wire, std::size_t k) {
    const KORVEvector& p = wire[k];
    const KORVEvector& q = wire[k + 1];
    const KORVEvector& r = wire[k + 3];
    return ((q.x - p.x) * (r.y - p.y) - (r.x - p.x) * (q.y - p.y)) / 2.0;
}

class GlyphTilingTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(testFontPath().empty()) << "Liberation Sans (fonts-liberation2) is not installed";
        ASSERT_TRUE(font.load(testFontPath().c_str(), 48));
        ASSERT_TRUE(face.open(testFontPath().c_str()));
        ASSERT_TRUE(outlineFont.build(48));
    }
    GlyphWireFont font;
    glyphs::OutlineFace face;
    glyphs::OutlineFont outlineFont{&face};
};

class GlyphTilingByLetterTest : public GlyphTilingTest, public ::testing::WithParamInterface<char> {};

TEST_P(GlyphTilingByLetterTest, TrianglesCoverTheOutlineAndTurnTheSameWay) {
    const char ch = GetParam();
    ASSERT_TRUE(font.triangulate(ch, 30.0));
    const GlyphWireList& wire = font.wireList();
    ASSERT_FALSE(wire.empty());
    ASSERT_EQ(wire.size() % 6, 0u);

    double trianglesArea = 0.0;
    for (std::size_t k = 0; k < wire.size(); k += 6) {
        const double area = wireTriangleArea(wire, k);
        // Counter-clockwise with y up is clockwise with y down: never positive. GLU may add a
        // few degenerate triangles of area 0.
        EXPECT_LE(area, 0.0) << "triangle " << k / 6;
        trianglesArea -= area;
    }

    const glyphs::OutlineGlyph* glyph = outlineFont.glyph(ch);
    ASSERT_NE(glyph, nullptr);
    glyphs::OutlineFlattener flattener(30.0);
    glyphs::FlatOutline outline;
    flattener.flatten(*glyph, &outline);
    const double outlineArea = nonZeroFilledArea(outline);
    ASSERT_GT(outlineArea, 100.0);
    EXPECT_NEAR(trianglesArea, outlineArea, 0.005 * outlineArea);
}

// Where no chord crosses a hole the filled area is the outer contours less the holes; the top
// chord of e cuts across its eye, and the filled area is larger by twice the sliver outside.
TEST_F(GlyphTilingTest, FilledAreaIsTheSignedAreaUnlessAChordCutsAHole) {
    glyphs::OutlineFlattener flattener(30.0);
    glyphs::FlatOutline outline;
    flattener.flatten(*outlineFont.glyph('O'), &outline);
    EXPECT_NEAR(nonZeroFilledArea(outline), -signedContourArea(outline), 0.001 * nonZeroFilledArea(outline));
    flattener.flatten(*outlineFont.glyph('e'), &outline);
    EXPECT_GT(nonZeroFilledArea(outline), -signedContourArea(outline) + 1.0);
}

INSTANTIATE_TEST_SUITE_P(LettersWithHolesAndCurves, GlyphTilingByLetterTest,
                         ::testing::Values('A', 'O', 'B', 'e', 'g', '@'), [](const auto& info) {
                             return info.param == '@' ? std::string("At") : std::string(1, info.param);
                         });

}  // namespace
