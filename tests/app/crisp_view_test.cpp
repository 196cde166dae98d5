// Tests of the crisp view's scene and its software painter: a resting firm letter is its glyph as
// FreeType's own rasterizer draws it, and no resting letter shows a crack.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/letters.h"
#include "app/scene.h"
#include "glyphs/glyph_wire_font.h"
#include "glyphs/outline_face.h"
#include "hosts/crisp/scene_painter.h"
#include "platform/scene.h"

namespace {

constexpr int SCALE = 4;
constexpr int WIDTH = 640 * SCALE;
constexpr int HEIGHT = 480 * SCALE;
const KORVEvector PEN{200.25, 240.5, 0};

const char* const FONTS[] = {"/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
                             "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf"};

// One letter of `character` spawned at PEN in the given mode, not stepped: at rest.
class RestingLetter : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        resetAppState();
        appState.glyphFont = std::make_unique<GlyphWireFont>();
        ASSERT_TRUE(appState.glyphFont->load(GetParam(), appState.fontSize)) << GetParam();
    }
    void TearDown() override { resetAppState(); }

    void spawn(char character, bool firm) {
        appState.letters.clear();
        appState.firmMode = firm;
        appState.pen = PEN;
        spawnLetter(static_cast<unsigned char>(character), 0.0);
        ASSERT_EQ(appState.letters.size(), 1u);
        buildScene(&scene, 1);
        painter.paint(scene, WIDTH, HEIGHT, 1);
    }

    platform::Scene scene;
    hosts::ScenePainter painter;
    const hosts::InkPicture& picture = painter.picture();
};

// The glyph outline the font last triangulated, as a FreeType outline (26.6 pixels, y upward).
struct FreeTypeOutline {
    std::vector<FT_Vector> points;
    std::vector<char> tags;
    std::vector<short> contours;
    FT_Outline outline{};

    explicit FreeTypeOutline(const glyphs::OutlineGlyph& glyph) {
        for (const glyphs::OutlineControlPoint& point : glyph.points) {
            points.push_back(FT_Vector{static_cast<FT_Pos>(point.x), static_cast<FT_Pos>(point.y)});
            tags.push_back(point.kind == glyphs::OutlinePointKind::on
                               ? FT_CURVE_TAG_ON
                               : (point.kind == glyphs::OutlinePointKind::quadraticControl ? FT_CURVE_TAG_CONIC
                                                                                          : FT_CURVE_TAG_CUBIC));
        }
        for (std::size_t end : glyph.contourEnds) contours.push_back(static_cast<short>(end));
        outline.n_points = static_cast<short>(points.size());
        outline.n_contours = static_cast<short>(contours.size());
        outline.points = points.data();
        outline.tags = tags.data();
        outline.contours = contours.data();
        outline.flags = FT_OUTLINE_NONE;
    }
};

// The characters drawn: round, hollow, serifed and crossing shapes.
const std::string CHARACTERS = "OgS&e@Q8";

TEST_P(RestingLetter, AFirmLetterAtRestIsItsGlyphAsFreeTypeDrawsIt) {
    for (char character : CHARACTERS) {
        SCOPED_TRACE(std::string(1, character));
        spawn(character, true);
        ASSERT_EQ(scene.shapes.size(), 1u);
        ASSERT_EQ(scene.shapes[0].kind, platform::SceneShape::Kind::outline);

        // The same outline scaled by 4 about the glyph's origin, which lies at PEN * 4 in the
        // picture; rendered into a bitmap over the glyph's box, whose top row is picture row `top`.
        FreeTypeOutline glyph(*appState.glyphFont->selectedGlyph());
        const FT_Matrix byFour{SCALE << 16, 0, 0, SCALE << 16};
        FT_Outline_Transform(&glyph.outline, &byFour);
        FT_BBox box;
        FT_Outline_Get_CBox(&glyph.outline, &box);
        // The box in picture pixels, rounded outward: x = 4 pen.x + X, y = 4 pen.y - Y.
        const int left = static_cast<int>(std::floor(SCALE * PEN.x + box.xMin / 64.0)) - 1;
        const int right = static_cast<int>(std::ceil(SCALE * PEN.x + box.xMax / 64.0)) + 1;
        const int top = static_cast<int>(std::floor(SCALE * PEN.y - box.yMax / 64.0)) - 1;
        const int bottom = static_cast<int>(std::ceil(SCALE * PEN.y - box.yMin / 64.0)) + 1;
        const int columns = right - left;
        const int rows = bottom - top;
        // Bitmap row r covers Y from rows - 1 - r to rows - r, picture row top + r: so Y is moved
        // by rows + top - 4 pen.y, and X by 4 pen.x - left.
        FT_Outline_Translate(&glyph.outline, static_cast<FT_Pos>(std::lround((SCALE * PEN.x - left) * 64.0)),
                             static_cast<FT_Pos>(std::lround((rows + top - SCALE * PEN.y) * 64.0)));
        std::vector<unsigned char> coverage(static_cast<std::size_t>(columns * rows), 0);
        FT_Bitmap bitmap{};
        bitmap.rows = static_cast<unsigned>(rows);
        bitmap.width = static_cast<unsigned>(columns);
        bitmap.pitch = columns;
        bitmap.buffer = coverage.data();
        bitmap.num_grays = 256;
        bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
        FT_Raster_Params params{};
        params.target = &bitmap;
        params.flags = FT_RASTER_FLAG_AA;
        ASSERT_EQ(FT_Outline_Render(glyphs::outlineFontEngine(), &glyph.outline, &params), 0);

        double difference = 0;
        double ink = 0;
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < columns; ++c) {
                const double ours = picture.at(left + c, top + r) / 255.0;
                const double theirs = coverage[static_cast<std::size_t>(r * columns + c)] / 255.0;
                difference += std::fabs(ours - theirs);
                ink += theirs;
            }
        }
        ASSERT_GT(ink, 100.0) << "FreeType drew the glyph in the box";
        EXPECT_LE(difference / (columns * rows), 0.02);
    }
}

// Whether (x, y) lies inside the contours by the nonzero rule.
bool insideOutline(const platform::Scene& scene, double x, double y) {
    int winding = 0;
    std::size_t start = 0;
    for (std::uint32_t size : scene.contourSizes) {
        for (std::uint32_t k = 0; k < size; ++k) {
            const platform::ScenePoint& a = scene.points[start + k];
            const platform::ScenePoint& b = scene.points[start + (k + 1) % size];
            if ((a.y <= y) != (b.y <= y)) {
                const double cross = (b.x - a.x) * (y - a.y) - (x - a.x) * (b.y - a.y);
                winding += b.y > a.y ? (cross > 0 ? 1 : 0) : (cross < 0 ? -1 : 0);
            }
        }
        start += size;
    }
    return winding != 0;
}

// Whether (x, y) lies in one of the triangles, edges included.
bool insideTriangles(const platform::Scene& scene, double x, double y) {
    for (std::size_t j = 0; j + 3 <= scene.points.size(); j += 3) {
        const platform::ScenePoint& p = scene.points[j];
        const platform::ScenePoint& q = scene.points[j + 1];
        const platform::ScenePoint& r = scene.points[j + 2];
        const double d1 = (q.x - p.x) * (y - p.y) - (x - p.x) * (q.y - p.y);
        const double d2 = (r.x - q.x) * (y - q.y) - (x - q.x) * (r.y - q.y);
        const double d3 = (p.x - r.x) * (y - r.y) - (x - r.x) * (p.y - r.y);
        if ((d1 >= 0 && d2 >= 0 && d3 >= 0) || (d1 <= 0 && d2 <= 0 && d3 <= 0)) return true;
    }
    return false;
}

// A pixel whose 25 sample points (a 5 by 5 grid from corner to corner) all lie in the shape is
// wholly in it, bar slivers narrower than a quarter of a pixel: it must be at least 90% ink. A crack between two triangles, or a seam where an
// outline point strays from its mesh, would show as a lighter pixel along the shared edges.
TEST_P(RestingLetter, NoPixelInsideARestingLetterIsLighterThanNinetyPercentInk) {
    std::string printable;
    for (char c = '!'; c <= '~'; ++c) printable += c;
    for (const bool firm : {false, true}) {
        for (char character : printable) {
            SCOPED_TRACE(std::string(firm ? "firm " : "classic ") + character);
            spawn(character, firm);
            const auto inside = [&](double x, double y) {
                return firm ? insideOutline(scene, x, y) : insideTriangles(scene, x, y);
            };
            double left = HUGE_VAL, right = -HUGE_VAL, top = HUGE_VAL, bottom = -HUGE_VAL;
            for (const platform::ScenePoint& point : scene.points) {
                left = std::min(left, point.x);
                right = std::max(right, point.x);
                top = std::min(top, point.y);
                bottom = std::max(bottom, point.y);
            }
            // Only a light pixel can fail, so only light ones are looked at closely.
            int light = 0;
            int inked = 0;
            for (int y = static_cast<int>(top * SCALE); y <= static_cast<int>(bottom * SCALE); ++y) {
                for (int x = static_cast<int>(left * SCALE); x <= static_cast<int>(right * SCALE); ++x) {
                    if (picture.at(x, y) >= 0.9 * 255) {
                        ++inked;
                        continue;
                    }
                    bool whole = true;
                    for (const double dy : {0.0, 0.25, 0.5, 0.75, 1.0}) {
                        for (const double dx : {0.0, 0.25, 0.5, 0.75, 1.0}) {
                            whole = whole && inside((x + dx) / SCALE, (y + dy) / SCALE);
                        }
                    }
                    if (whole) ++light;
                }
            }
            EXPECT_GT(inked, 0);
            EXPECT_EQ(light, 0) << "light pixels wholly inside the letter";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(TwoFonts, RestingLetter, ::testing::ValuesIn(FONTS));

}  // namespace
