// The crisp view's scene: each letter as its triangles, or a firm letter as its glyph's true
// outline carried along by its mesh.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "physics/korve_particle.h"
#include "platform/scene.h"

class GlyphWireFont;

// A point of a firm letter's outline, fixed in one rest triangle of its mesh: where the
// triangle's corners P, Q, R (corner list entries 3 * triangle to 3 * triangle + 2) are now, the
// point is a P + b Q + c R, with a + b + c = 1. The weights are its barycentric coordinates in the
// rest triangle, all at least 0 for a point inside it; a point outside every rest triangle takes
// those of the nearest, one or two of them negative.
struct OutlineAnchor {
    std::uint32_t triangle;
    double a;
    double b;
    double c;
};

// A firm letter's outline: contours of contourSizes[k] anchors each, in order.
struct BoundOutline {
    std::vector<OutlineAnchor> anchors;
    std::vector<std::uint32_t> contourSizes;
};

// How closely the outline follows the glyph's curves, in pixels of the picture it is drawn in: a
// twentieth of one. At `scale` picture pixels per world pixel that is TRUE_OUTLINE_TOLERANCE / scale
// world pixels; a picture at a smaller scale is only followed more closely than it needs.
constexpr double TRUE_OUTLINE_TOLERANCE = 0.05;
// The most points a true outline may have; a glyph that needs more is drawn as its triangles.
constexpr std::size_t MAX_TRUE_OUTLINE_POINTS = 1 << 16;

// The outline of the glyph `font` last triangulated, flattened for pictures of up to `scale`
// picture pixels per world pixel (at least 1), bound to the rest triangles in `corners` (the
// letter's corner list as makeLetterBody leaves it, the glyph's origin at (0, 0), y downward).
// Null when there is no glyph, no triangle, or too many points.
std::unique_ptr<BoundOutline> bindTrueOutline(const GlyphWireFont& font, const KORVEparticleList& corners,
                                              double scale);

// Fills `scene` with the letters on the screen, oldest first, in the mode the program draws in
// (outlineMode): a firm letter with a true outline as that outline, every other letter as its
// triangles. Letters are dealt to at most `threads` threads; the scene is the same for any count.
void buildScene(platform::Scene* scene, int threads);

// After the frame: when the host draws scenes, builds this frame's and hands it over.
void showFrameScene(int threads);
