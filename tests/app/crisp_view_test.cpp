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
#include "glyphs/outline_flattener.h"
#include "hosts/crisp/scene_painter.h"
#include "platform/scene.h"
#include "tests/support/scene_scale_host.h"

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

    // The letter alone in the scene, made while the host says scenes are drawn at `scale`.
    void place(char character, bool firm, double scale) {
        appState.letters.clear();
        appState.firmMode = firm;
        appState.pen = PEN;
        {
            const SceneScaleHost paintedAt(scale);
            spawnLetter(static_cast<unsigned char>(character), 0.0);
        }
        ASSERT_EQ(appState.letters.size(), 1u);
        buildScene(&scene, 1);
    }

    // The letter placed for pictures at SCALE, and painted at SCALE.
    void spawn(char character, bool firm) {
        place(character, firm, SCALE);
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

// The distance from (x, y) to the closed polygon points[start .. start + size).
double distanceToContour(const std::vector<platform::ScenePoint>& points, std::size_t start, std::size_t size,
                         double x, double y) {
    double nearest = HUGE_VAL;
    for (std::size_t k = 0; k < size; ++k) {
        const platform::ScenePoint& a = points[start + k];
        const platform::ScenePoint& b = points[start + (k + 1) % size];
        const double dx = b.x - a.x;
        const double dy = b.y - a.y;
        const double lengthSquared = dx * dx + dy * dy;
        double along = lengthSquared > 0 ? ((x - a.x) * dx + (y - a.y) * dy) / lengthSquared : 0.0;
        along = std::clamp(along, 0.0, 1.0);
        nearest = std::min(nearest, std::hypot(a.x + along * dx - x, a.y + along * dy - y));
    }
    return nearest;
}

// The farthest any point of contour c of `from` (its corners and points along its edges) lies from
// contour c of `to`; both have the same contours.
double farthestFrom(const std::vector<platform::ScenePoint>& from, const std::vector<std::uint32_t>& fromSizes,
                    const std::vector<platform::ScenePoint>& to, const std::vector<std::uint32_t>& toSizes) {
    constexpr int STEPS = 4;  // points per edge
    double farthest = 0;
    std::size_t fromStart = 0;
    std::size_t toStart = 0;
    for (std::size_t c = 0; c < fromSizes.size(); ++c) {
        for (std::uint32_t k = 0; k < fromSizes[c]; ++k) {
            const platform::ScenePoint& a = from[fromStart + k];
            const platform::ScenePoint& b = from[fromStart + (k + 1) % fromSizes[c]];
            for (int step = 0; step < STEPS; ++step) {
                const double t = static_cast<double>(step) / STEPS;
                farthest = std::max(farthest, distanceToContour(to, toStart, toSizes[c], a.x + t * (b.x - a.x),
                                                                a.y + t * (b.y - a.y)));
            }
        }
        fromStart += fromSizes[c];
        toStart += toSizes[c];
    }
    return farthest;
}

// A firm letter's outline follows its glyph's curves within a twentieth of a pixel of the finest
// picture the host says it may be drawn in, and takes no more points than that needs: fewer for
// a coarser picture. The curves are the glyph flattened as finely as the flattener goes.
TEST_P(RestingLetter, AFirmOutlineIsFlattenedForTheFinestPictureItMayBeDrawnIn) {
    for (char character : CHARACTERS) {
        std::size_t coarserPoints = 0;
        for (const double scale : {1.0, 3.0, 8.0}) {
            SCOPED_TRACE(std::string(1, character) + " at scale " + std::to_string(scale));
            place(character, true, scale);
            ASSERT_EQ(scene.shapes.size(), 1u);
            ASSERT_EQ(scene.shapes[0].kind, platform::SceneShape::Kind::outline);

            glyphs::FlatOutline flat;
            ASSERT_TRUE(glyphs::OutlineFlattener().flattenWithin(*appState.glyphFont->selectedGlyph(),
                                                                 glyphs::OutlineFlattener::finestTolerance, &flat));
            // In the world: x = pen.x + X, y = pen.y - Y.
            std::vector<platform::ScenePoint> curve;
            for (const glyphs::OutlinePoint& point : flat.points) curve.push_back({PEN.x + point.x, PEN.y - point.y});
            std::vector<std::uint32_t> curveSizes;
            std::size_t start = 0;
            for (const std::size_t end : flat.contourEnds) {
                curveSizes.push_back(static_cast<std::uint32_t>(end - start));
                start = end;
            }
            ASSERT_EQ(scene.contourSizes.size(), curveSizes.size());

            const double allowed = TRUE_OUTLINE_TOLERANCE / scale + glyphs::OutlineFlattener::finestTolerance + 1e-9;
            EXPECT_LE(farthestFrom(scene.points, scene.contourSizes, curve, curveSizes), allowed);
            EXPECT_LE(farthestFrom(curve, curveSizes, scene.points, scene.contourSizes), allowed);
            EXPECT_GT(scene.points.size(), coarserPoints);
            coarserPoints = scene.points.size();
        }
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
