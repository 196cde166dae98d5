// One glyph of a font at one size: its hinted advance width and a copy of its outline, in 26.6 pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace glyphs {

// What a control point of a glyph outline is: a point on the curve, the middle control point
// of a quadratic arc, or one of the two middle control points of a cubic arc.
enum class OutlinePointKind : std::uint8_t { on, quadraticControl, cubicControl };

// A control point in 26.6 fixed point pixels (1/64 pixel), x to the right, y upwards, relative
// to the glyph's origin (the pen position on the baseline).
struct OutlineControlPoint {
    std::int64_t x;
    std::int64_t y;
    OutlinePointKind kind;
};

// The most points one glyph's outline may have, as control points or once flattened: a glyph
// beyond it is left without triangles, so that a hostile font costs each letter little time and
// memory. The largest glyph of the system's fonts at 96 points has far fewer.
constexpr std::size_t MAX_GLYPH_POINTS = 1024;

// Why a glyph that has an outline gives no triangles: too many points (see MAX_GLYPH_POINTS), or
// a tessellation that could make too many triangles (see MAX_GLYPH_TRIANGLES).
enum class GlyphRefusal : std::uint8_t { none, tooManyPoints, tooManyTriangles };

// A glyph as loaded at one size. contourEnds[c] is the index in points of the last point of
// contour c, so contour c runs from contourEnds[c - 1] + 1 (or 0) to contourEnds[c]; the
// indices grow strictly.
struct OutlineGlyph {
    std::int64_t advance = 0;  // horizontal advance width, 26.6 pixels, after hinting
    bool hasOutline = false;   // false for a glyph that loaded in a form other than an outline
    bool tooLarge = false;     // an outline of more than MAX_GLYPH_POINTS control points, not kept
    std::vector<OutlineControlPoint> points;
    std::vector<std::size_t> contourEnds;
};

}  // namespace glyphs
