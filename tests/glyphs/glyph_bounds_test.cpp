// Tests of the bounds on one glyph: outlines of too many points and tessellations of too many
// triangles are refused, each refused character noted once per font, and fonts go on working.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "glyphs/glyph_wire_font.h"
#include "glyphs/glyph_wire_list.h"
#include "glyphs/outline_face.h"
#include "glyphs/outline_font.h"
#include "glyphs/outline_glyph.h"
#include "glyphs/outline_triangulator.h"
#include "physics/korve_system.h"

namespace {

using glyphs::GlyphRefusal;
using glyphs::MAX_GLYPH_POINTS;
using glyphs::MAX_GLYPH_TRIANGLES;

class CountingTriangulator : public glyphs::OutlineTriangulator {
public:
    void triangle(const glyphs::OutlinePoint&, const glyphs::OutlinePoint&, const glyphs::OutlinePoint&) override {
        ++count;
    }
    std::size_t count = 0;
};

// A glyph of `copies` squares of side 10 px, `spacing` px apart along x (0: all on one another).
glyphs::OutlineGlyph squares(int copies, int spacing) {
    glyphs::OutlineGlyph glyph;
    glyph.hasOutline = true;
    for (int i = 0; i < copies; ++i) {
        const std::int64_t left = static_cast<std::int64_t>(i) * spacing * 64;
        for (const auto& [x, y] : {std::pair{0, 0}, {640, 0}, {640, 640}, {0, 640}}) {
            glyph.points.push_back({left + x, y, glyphs::OutlinePointKind::on});
        }
        glyph.contourEnds.push_back(glyph.points.size() - 1);
    }
    return glyph;
}

TEST(GlyphBoundsTest, OutlinesAreRefusedByTheirPointsAndTheTrianglesTheyCouldMake) {
    struct Case {
        const char* what;
        glyphs::OutlineGlyph glyph;
        GlyphRefusal why;
    };
    const int squaresAtTheLimit = static_cast<int>(MAX_GLYPH_POINTS / 4);
    const Case cases[] = {
        {"squares apart, all the points allowed", squares(squaresAtTheLimit, 20), GlyphRefusal::none},
        {"one point more", squares(squaresAtTheLimit + 1, 20), GlyphRefusal::tooManyPoints},
        {"100 squares on one another", squares(100, 0), GlyphRefusal::tooManyTriangles},
        {"squares overlapping their neighbours", squares(squaresAtTheLimit, 5), GlyphRefusal::tooManyTriangles},
    };
    CountingTriangulator triangulator;
    triangulator.setPrecision(30.0);
    for (const Case& c : cases) {
        const bool taken = triangulator.init(&c.glyph);
        EXPECT_EQ(taken, c.why == GlyphRefusal::none) << c.what;
        EXPECT_EQ(triangulator.refusal(), c.why) << c.what;
        EXPECT_LE(triangulator.outline().points.size(), MAX_GLYPH_POINTS) << c.what;
        if (!taken) {
            EXPECT_TRUE(triangulator.outline().points.empty()) << c.what << ": a refused outline is not held";
            continue;
        }
        triangulator.count = 0;
        EXPECT_TRUE(triangulator.triangulate()) << c.what;
        EXPECT_EQ(triangulator.count, 2 * static_cast<std::size_t>(squaresAtTheLimit)) << c.what;
    }
}

std::string corpusFont(const char* name) { return std::string(QUILLMOTE_FONT_CORPUS_DIR) + "/" + name; }

// The hostile fonts of the fuzz corpus (scripts/make-hostile-fonts), at the program's first size
// and its largest: every glyph is refused, as an empty letter, with its advance kept; each
// character is noted once for the font, however often it is typed, and again after a reload.
TEST(GlyphBoundsTest, HostileFontsGiveEmptyLettersAndOneNoteACharacter) {
    struct Case {
        const char* file;
        GlyphRefusal why;
    };
    const Case cases[] = {
        {"hostile-crossing.ttf", GlyphRefusal::tooManyTriangles},        // 50 crossing contours a glyph
        {"hostile-long-contour.ttf", GlyphRefusal::tooManyPoints},       // one of 30,000 points
        {"hostile-repeated-contours.ttf", GlyphRefusal::tooManyPoints},  // 3,000 identical ones
        {"hostile-curved.ttf", GlyphRefusal::tooManyPoints},             // arcs cut into thousands of points
    };
    const std::string typed = "AAbZ~!";
    for (const Case& c : cases) {
        GlyphWireFont font;
        ASSERT_TRUE(font.load(corpusFont(c.file).c_str(), 48)) << c.file;
        for (int pass = 0; pass < 3; ++pass) {
            if (pass == 1) font.setSize(96);
            if (pass == 2) {
                ASSERT_TRUE(font.load(corpusFont(c.file).c_str(), 96)) << c.file;
            }
            for (const char ch : typed) {
                KORVEsystem body(0.4);
                KORVEparticleList corners;
                EXPECT_FALSE(font.glyphToBody(ch, &body, 30.0, 5.0, 5.0, &corners)) << c.file << " " << ch;
                EXPECT_TRUE(corners.empty() && body.particles.empty()) << c.file << " " << ch;
                EXPECT_LE(font.wireList().size() / 6, MAX_GLYPH_TRIANGLES) << c.file;
                EXPECT_GT(font.advance(ch), 0.0) << c.file << ": the pen still moves";
            }
            const std::vector<RefusedGlyph> refused = font.takeRefusedGlyphs();
            std::string noted;
            for (const RefusedGlyph& glyph : refused) {
                noted += static_cast<char>(glyph.code);
                EXPECT_EQ(glyph.why, c.why) << c.file << " " << glyph.code;
            }
            EXPECT_EQ(noted, pass == 1 ? "" : "AbZ~!") << c.file << ", pass " << pass;
        }
        // A space has no outline to refuse.
        EXPECT_TRUE(font.triangulate(' ', 30.0));
        EXPECT_TRUE(font.takeRefusedGlyphs().empty());
    }
}

// A comb of 250 teeth, 1,002 points on one contour, is within the bounds: at the program's first
// size and its largest, a letter of about a thousand triangles.
TEST(GlyphBoundsTest, AGlyphNearTheBoundsIsALetter) {
    GlyphWireFont font;
    ASSERT_TRUE(font.load(corpusFont("bounds-comb.ttf").c_str(), 48));
    for (const int size : {48, 96}) {
        font.setSize(size);
        KORVEsystem body(0.4);
        KORVEparticleList corners;
        EXPECT_TRUE(font.glyphToBody('A', &body, 30.0, 5.0, 5.0, &corners)) << size;
        EXPECT_GE(corners.size() / 3, 900u) << size;
        EXPECT_LE(corners.size() / 3, MAX_GLYPH_TRIANGLES) << size;
    }
    EXPECT_TRUE(font.takeRefusedGlyphs().empty());
}

TEST(GlyphBoundsTest, RefusalsSayWhichBoundTheyPass) {
    EXPECT_EQ(refusalText(GlyphRefusal::tooManyPoints), "has more than 1024 points");
    EXPECT_EQ(refusalText(GlyphRefusal::tooManyTriangles), "could make more than 4096 triangles");
    EXPECT_EQ(refusalText(GlyphRefusal::none), "");
}

// Every glyph of every TrueType font installed under /usr/share/fonts passes at the largest size
// of the size keys, with room to spare: the bounds refuse only what no real font has.
TEST(GlyphBoundsTest, SystemFontsPassAtTheLargestSize) {
    std::error_code error;
    std::vector<std::string> files;
    for (auto it = std::filesystem::recursive_directory_iterator("/usr/share/fonts", error);
         it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        std::string extension = it->path().extension().string();
        std::transform(extension.begin(), extension.end(), extension.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (extension == ".ttf") files.push_back(it->path().string());
    }
    CountingTriangulator triangulator;
    triangulator.setPrecision(30.0);
    for (const std::string& file : files) {
        glyphs::OutlineFace face;
        if (!face.open(file.c_str())) continue;
        glyphs::OutlineFont font(&face);
        if (!font.build(96)) continue;
        for (int code = 0; code < glyphs::OutlineFont::glyphCount; ++code) {
            const glyphs::OutlineGlyph* glyph = font.glyph(code);
            if (glyph == nullptr) continue;
            triangulator.init(glyph);
            EXPECT_EQ(triangulator.refusal(), GlyphRefusal::none) << file << ", code " << code;
            EXPECT_LE(4 * glyph->points.size(), MAX_GLYPH_POINTS) << file << ", code " << code;
        }
    }
}

}  // namespace
