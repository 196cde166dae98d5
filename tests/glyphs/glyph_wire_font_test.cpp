// Tests of GlyphWireFont on Liberation Sans: loading, sizes, the selection cache, triangulation and advance widths.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "glyphs/glyph_wire_font.h"
#include "glyphs/glyph_wire_list.h"
#include "glyphs/outline_face.h"
#include "glyphs/outline_glyph.h"
#include "tests/glyphs/wire_points.h"
#include "tests/support/test_font.h"

namespace {

// The limits start inside out so that the first point replaces all four. An empty list leaves them
// so, with the minimum above the maximum.
struct Bounds {
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
};

Bounds boundsOf(const GlyphWireList& list) {
    Bounds b;
    for (const KORVEvector& p : list) {
        b.minX = std::min(b.minX, p.x);
        b.minY = std::min(b.minY, p.y);
        b.maxX = std::max(b.maxX, p.x);
        b.maxY = std::max(b.maxY, p.y);
    }
    return b;
}

class GlyphWireFontTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(testFontPath().empty()) << "Liberation Sans (fonts-liberation2) is not installed";
        ASSERT_TRUE(font.load(testFontPath().c_str(), 48));
    }
    GlyphWireFont font;
};

// Three ways to have no font: never loaded (the empty name), a path that does not exist, and a
// file that is not a font. All must look the same to the caller.
TEST(GlyphWireFontStateTest, WithoutAFontEverythingFails) {
    // Named per process: builds tested side by side share the temporary folder.
    const std::string notAFont =
        ::testing::TempDir() + "glyph_wire_font_not_a_font_" + std::to_string(::getpid()) + ".txt";
    if (std::FILE* file = std::fopen(notAFont.c_str(), "w")) {
        std::fputs("plain text, not a font\n", file);
        std::fclose(file);
    }
    for (const std::string& name : {std::string(), std::string("/nonexistent/arial.ttf"), notAFont}) {
        GlyphWireFont font;
        if (!name.empty()) {
            EXPECT_FALSE(font.load(name.c_str(), 48)) << name;
        }
        EXPECT_FALSE(font.setSize(54)) << name;
        EXPECT_FALSE(font.selectGlyph('A', 30.0)) << name;
        EXPECT_FALSE(font.triangulate('A', 30.0)) << name;
        EXPECT_EQ(font.advance('A'), 0.0) << name;
        // The size stays 0 although 48 and then 54 were asked for: a size counts only with a font
        // behind it.
        EXPECT_EQ(font.currentSize(), 0) << name;
        EXPECT_TRUE(font.wireList().empty()) << name;
    }
    // The checks above are all EXPECT, which do not leave the test, so a failed one still reaches
    // this removal.
    std::remove(notAFont.c_str());
}

TEST(GlyphWireFontStateTest, NewWireListHasRoomForOneHundredPoints) {
    GlyphWireFont font;
    EXPECT_GE(font.wireList().capacity(), 100u);
}

// A failed load also drops the font held before it instead of falling back to it, and the same
// object can then load again.
TEST_F(GlyphWireFontTest, ALaterFailedLoadLeavesNoFont) {
    EXPECT_FALSE(font.load("/nonexistent/arial.ttf", 48));
    EXPECT_FALSE(font.triangulate('A', 30.0));
    EXPECT_EQ(font.advance('A'), 0.0);
    EXPECT_TRUE(font.load(testFontPath().c_str(), 48));
    EXPECT_TRUE(font.triangulate('A', 30.0));
}

struct SizeCase {
    int size;
    // Serves both as the expected return value of setSize and as the sign that the current size
    // moves.
    bool changed;
};

// Taking the fixture as a base gives each case a font newly loaded at 48, so the cases do not
// affect one another.
class SetSizeTest : public GlyphWireFontTest, public ::testing::WithParamInterface<SizeCase> {};

// setSize returns false both for a size below one and for the size already set, so false does not
// always mean a bad argument.
TEST_P(SetSizeTest, ChangesOnlyToANewSizeOfAtLeastOne) {
    const SizeCase& c = GetParam();
    const double widthAt48 = font.advance('A');
    EXPECT_EQ(font.setSize(c.size), c.changed);
    EXPECT_EQ(font.currentSize(), c.changed ? c.size : 48);
    if (!c.changed) {
        // A refused size must leave the metrics alone too, not just the reported size.
        EXPECT_EQ(font.advance('A'), widthAt48);
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, SetSizeTest,
                         ::testing::Values(SizeCase{48, false}, SizeCase{0, false}, SizeCase{-6, false},
                                           SizeCase{54, true}, SizeCase{1, true}, SizeCase{6, true}));

TEST_F(GlyphWireFontTest, SizesArePointsAtNinetySixDotsPerInch) {
    // Liberation Sans has Arial's widths: 'A' is 1366 and a space 569 of 2048 units to the em,
    // and an em is size * 4 / 3 pixels; hinting rounds the advances to whole pixels.
    EXPECT_EQ(font.advance('A'), 43.0);  // 42.7 pixels before hinting
    EXPECT_EQ(font.advance(' '), 18.0);  // 17.8
    // The em is now 128 pixels. Rounding happens anew at this size: doubling the rounded 43 would
    // give 86, but 85.4 rounds to 85.
    ASSERT_TRUE(font.setSize(96));
    EXPECT_EQ(font.advance('A'), 85.0);  // 85.4
    EXPECT_EQ(font.advance(' '), 36.0);  // 35.6
}

TEST_F(GlyphWireFontTest, WireIsInPixelsWithYDownFromTheOrigin) {
    ASSERT_TRUE(font.triangulate('A', 30.0));
    // With y pointing down, the top of a letter is its minimum y and the baseline its maximum.
    const Bounds a = boundsOf(font.wireList());
    // The letter stands on the baseline, so it lies above y = 0, and within its advance width.
    EXPECT_EQ(a.maxY, 0.0);
    EXPECT_NEAR(a.minY, -44.0, 1.0);  // cap height about 0.69 em of 64 pixels
    EXPECT_GE(a.minX, 0.0);
    EXPECT_LE(a.maxX, font.advance('A'));
    for (const KORVEvector& p : font.wireList()) EXPECT_EQ(p.z, 0.0);

    // The opposite sign: parts below the baseline have positive y.
    ASSERT_TRUE(font.triangulate('g', 30.0));
    EXPECT_GT(boundsOf(font.wireList()).maxY, 10.0) << "the descender of g hangs below the baseline";
}

TEST_F(GlyphWireFontTest, WireHoldsOnlyTheLastGlyphTriangulated) {
    ASSERT_TRUE(font.triangulate('A', 30.0));
    // The points are copied out because the font refills its one wire list with every glyph.
    const std::vector<KORVEvector> a = pointsOf(font.wireList());
    EXPECT_FALSE(a.empty());
    EXPECT_EQ(a.size() % 6, 0u);
    // Another glyph in between makes the second 'A' replace something. Points left over from 'B',
    // or added to them, would show in the comparison.
    ASSERT_TRUE(font.triangulate('B', 30.0));
    ASSERT_TRUE(font.triangulate('A', 30.0));
    EXPECT_TRUE(samePoints(pointsOf(font.wireList()), a));
}

TEST_F(GlyphWireFontTest, SpaceHasAGlyphWithoutTriangles) {
    // Fills the list first, so that finding it empty afterwards proves the space cleared it.
    ASSERT_TRUE(font.triangulate('A', 30.0));
    // True with an empty list means a glyph without an outline, while a code without a glyph
    // returns false and keeps the old list.
    EXPECT_TRUE(font.triangulate(' ', 30.0));
    EXPECT_TRUE(font.wireList().empty());
    EXPECT_GT(font.advance(' '), 0.0);
}

// Codes 128 to 255 are Latin-1: each has the font's glyph of U+0080 to U+00FF when the font has
// one, and no glyph at all (not the missing-glyph box) when it lacks it, as Liberation Sans lacks
// the control characters U+0080 to U+009F.
TEST_F(GlyphWireFontTest, CodesFrom128To255AreLatin1) {
    // A second face, opened directly on the file, supplies the expected glyphs and advances
    // independently of the font under test.
    glyphs::OutlineFace face;
    ASSERT_TRUE(face.open(testFontPath().c_str()));
    // The face must be at the font's size, or the advances compared below would differ.
    ASSERT_TRUE(face.setPointSize(48));
    ASSERT_EQ(face.glyphIndex(0x80), 0u);
    ASSERT_NE(face.glyphIndex(0xE9), 0u);
    int withGlyph = 0;
    for (int code = 128; code <= 255; ++code) {
        // Where char is signed these codes turn negative, 233 becoming -23, and the font has to
        // read them as 128 to 255 again.
        const char ch = static_cast<char>(code);
        const unsigned index = face.glyphIndex(static_cast<unsigned long>(code));
        // Declared inside the loop so that no advance carries over from an earlier code.
        glyphs::OutlineGlyph expected;
        // The index is tested first because index 0 can be loaded as well: it is the missing-glyph
        // shape, which these codes must not get.
        ASSERT_EQ(index != 0 && face.loadGlyph(index, &expected), index != 0) << code;
        EXPECT_EQ(font.selectGlyph(ch, 30.0), index != 0) << code;
        EXPECT_EQ(font.triangulate(ch, 30.0), index != 0) << code;
        // Glyph advances are in 64ths of a pixel, so 2752 is 43 pixels.
        EXPECT_EQ(font.advance(ch), static_cast<double>(expected.advance) / 64.0) << code;
        if (index != 0) ++withGlyph;
    }
    // Codes 160 to 255 are 96 characters, and the 32 below them have no glyph.
    EXPECT_EQ(withGlyph, 96) << "Liberation Sans has every character from U+00A0 to U+00FF";
}

TEST_F(GlyphWireFontTest, AnEAcuteIsAnEWithItsAccentAbove) {
    ASSERT_TRUE(font.triangulate('e', 30.0));
    // The bounds are taken at once, since the next triangulation overwrites the list.
    const Bounds e = boundsOf(font.wireList());
    ASSERT_TRUE(font.triangulate('\xe9', 30.0));
    const Bounds eAcute = boundsOf(font.wireList());
    EXPECT_GT(font.wireList().size(), 0u);
    EXPECT_LT(eAcute.minY, e.minY - 5.0) << "the accent reaches higher than the e";
    EXPECT_NEAR(eAcute.maxY, e.maxY, 1.0) << "both stand on the baseline";
    EXPECT_EQ(font.advance('\xe9'), font.advance('e'));
}

TEST_F(GlyphWireFontTest, ALatin1CodeTheFontLacksHasNoGlyph) {
    ASSERT_TRUE(font.triangulate('A', 30.0));
    const std::vector<KORVEvector> a = pointsOf(font.wireList());
    for (const char ch : {'\x80', '\x9f'}) {
        // The cast prints the code as a number; streamed as a char it would put a raw byte in the
        // message.
        EXPECT_FALSE(font.selectGlyph(ch, 30.0)) << int{static_cast<unsigned char>(ch)};
        EXPECT_FALSE(font.triangulate(ch, 30.0)) << int{static_cast<unsigned char>(ch)};
        EXPECT_EQ(font.advance(ch), 0.0) << int{static_cast<unsigned char>(ch)};
    }
    EXPECT_TRUE(samePoints(pointsOf(font.wireList()), a)) << "failed calls keep the wire list";
}

// Codes below 128 are treated differently from those above: when the font's map lacks one, it gets
// glyph 0 with its shape and advance instead of a failure.
TEST_F(GlyphWireFontTest, ACodeTheMapLacksGetsTheMissingGlyphShape) {
    glyphs::OutlineFace face;
    ASSERT_TRUE(face.open(testFontPath().c_str()));
    // These three checks confirm what the test rests on: codes 1 and 127 are absent from the
    // font's map, and the map does work for a letter.
    ASSERT_EQ(face.glyphIndex(1), 0u);
    ASSERT_EQ(face.glyphIndex(127), 0u);
    ASSERT_NE(face.glyphIndex('A'), 0u);

    ASSERT_TRUE(font.triangulate('\x01', 30.0));
    const std::vector<KORVEvector> missing = pointsOf(font.wireList());
    EXPECT_FALSE(missing.empty()) << "glyph 0 of Liberation Sans is a box with triangles";
    ASSERT_TRUE(font.triangulate('\x7f', 30.0));
    EXPECT_TRUE(samePoints(pointsOf(font.wireList()), missing));
    EXPECT_EQ(font.advance('\x01'), font.advance('\x7f'));

    ASSERT_TRUE(face.setPointSize(48));
    glyphs::OutlineGlyph glyphZero;
    ASSERT_TRUE(face.loadGlyph(0, &glyphZero));
    EXPECT_EQ(font.advance('\x01'), static_cast<double>(glyphZero.advance) / 64.0);
    EXPECT_GT(font.advance('\x01'), 0.0);
}

TEST_F(GlyphWireFontTest, SelectionIsCachedAndForgottenWhenTheSizeChanges) {
    ASSERT_TRUE(font.selectGlyph('A', 30.0));
    const glyphs::OutlineGlyph* at48 = font.selectedGlyph();
    ASSERT_NE(at48, nullptr);
    // The number is kept, not read through the pointer later, because the glyph is freed when the
    // size changes.
    const std::int64_t advanceAt48 = at48->advance;
    EXPECT_TRUE(font.selectGlyph('A', 30.0));
    // The same address shows that the repeated selection gave back the glyph it already held.
    EXPECT_EQ(font.selectedGlyph(), at48);

    // A failed selection keeps the cache.
    EXPECT_FALSE(font.selectGlyph('\x80', 30.0));
    EXPECT_EQ(font.selectedGlyph(), at48);

    // The old size's glyphs are freed: the selection must go with them.
    ASSERT_TRUE(font.setSize(96));
    EXPECT_EQ(font.selectedGlyph(), nullptr);
    ASSERT_TRUE(font.selectGlyph('A', 30.0));
    ASSERT_NE(font.selectedGlyph(), nullptr);
    EXPECT_GT(font.selectedGlyph()->advance, advanceAt48);

    // Back at 48 the glyph comes from a newly built table, and triangulating uses it.
    ASSERT_TRUE(font.setSize(48));
    ASSERT_TRUE(font.triangulate('A', 30.0));
    // The pointer from the first selection is no use for comparison here, so the advance stands in
    // for the glyph's identity.
    EXPECT_EQ(font.selectedGlyph()->advance, advanceAt48);
    EXPECT_NEAR(boundsOf(font.wireList()).minY, -44.0, 1.0);
}

TEST_F(GlyphWireFontTest, TriangulationFollowsTheSize) {
    ASSERT_TRUE(font.triangulate('A', 30.0));
    const Bounds at48 = boundsOf(font.wireList());
    ASSERT_TRUE(font.setSize(96));
    ASSERT_TRUE(font.triangulate('A', 30.0));
    const Bounds at96 = boundsOf(font.wireList());
    // The tolerance is needed because outlines are fitted to the pixel grid at each size, so
    // doubling the size does not exactly double the bounds.
    EXPECT_NEAR(at96.minY, 2.0 * at48.minY, 2.0);
    EXPECT_NEAR(at96.maxX - at96.minX, 2.0 * (at48.maxX - at48.minX), 2.0);
}

TEST_F(GlyphWireFontTest, PrecisionChangesTheSelectionAndTheCurves) {
    ASSERT_TRUE(font.triangulate('O', 30.0));
    const std::size_t coarse = font.wireList().size();
    // Precision works as a step length, so a smaller number gives a finer curve.
    ASSERT_TRUE(font.triangulate('O', 2.0));
    EXPECT_GT(font.wireList().size(), coarse) << "finer pieces make more triangles";
    // Returning to the first precision must bring the coarse shape back, so the glyph being the
    // same is not enough to reuse the finer result.
    ASSERT_TRUE(font.triangulate('O', 30.0));
    EXPECT_EQ(font.wireList().size(), coarse);
}

TEST_F(GlyphWireFontTest, FailedTriangulateKeepsTheWireList) {
    ASSERT_TRUE(font.triangulate('B', 30.0));
    const std::vector<KORVEvector> b = pointsOf(font.wireList());
    EXPECT_FALSE(font.triangulate('\x80', 30.0));
    EXPECT_TRUE(samePoints(pointsOf(font.wireList()), b));
}

TEST_F(GlyphWireFontTest, WireListKeepsItsMemoryBetweenGlyphs) {
    // The big glyph comes first so that the small one after it needs no growth. Equal capacity
    // then means the list was emptied without giving its memory back.
    ASSERT_TRUE(font.triangulate('@', 30.0));
    const std::size_t capacity = font.wireList().capacity();
    EXPECT_GE(capacity, font.wireList().size());
    ASSERT_TRUE(font.triangulate('.', 30.0));
    EXPECT_EQ(font.wireList().capacity(), capacity);
}

}  // namespace
