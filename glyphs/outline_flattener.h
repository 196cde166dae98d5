// Cuts the quadratic and cubic arcs of a glyph outline into straight pieces, as closed polygons in pixels.
#pragma once

#include <cstddef>
#include <limits>
#include <vector>

#include "glyphs/outline_glyph.h"

namespace glyphs {

// A point of a flattened outline: pixels, x to the right, y upwards, relative to the glyph's
// origin on the baseline.
struct OutlinePoint {
    double x;
    double y;
};

// The closed polygons of one glyph. Contour c runs from contourEnds[c - 1] (or 0) up to, not
// including, contourEnds[c]; each has at least 3 points, the closing edge from its last point
// back to its first is implied, and no point lies within the duplicate distance of the point
// before it (nor the last of the first).
struct FlatOutline {
    std::vector<OutlinePoint> points;
    std::vector<std::size_t> contourEnds;
};

class OutlineFlattener {
public:
    // Precisions at or below this count as this, in pixels.
    static constexpr double finestPrecision = 0.01;
    // A point this close to the one before it, in pixels, is dropped.
    static constexpr double duplicateDistance = 1e-8;
    // Upper bound on the pieces of one arc, reached only by enormous sizes at tiny precisions;
    // it keeps the piece count representable and the memory bounded.
    static constexpr int maxPiecesPerArc = 1 << 16;

    explicit OutlineFlattener(double precision = 1.0) { setPrecision(precision); }

    // The precision in pixels: an arc becomes about one piece per precision of its extent.
    void setPrecision(double precision);
    double precision() const { return currentPrecision; }

    // The number of straight pieces for an arc whose control points span extent pixels on the
    // larger side of their box: the whole number nearest to extent / precision, halves rounded
    // up, at least 1. At precision 30, arcs under 45 pixels become their chord.
    static int pieceCount(double extent, double precision);

    // Replaces *outline with the glyph's contours, each arc cut into pieceCount pieces at the
    // parameters t = i / n. A contour left with fewer than 3 points encloses no area and is left
    // out, as is a contour whose control points do not form valid arcs. False, with *outline
    // emptied, as soon as the outline would hold more than maxPoints points: the work and the
    // memory stay within what maxPoints points take, however many arcs the glyph has.
    bool flatten(const OutlineGlyph& glyph, FlatOutline* outline,
                 std::size_t maxPoints = std::numeric_limits<std::size_t>::max()) const;

    // Tolerances at or below this count as this, in pixels.
    static constexpr double finestTolerance = 1e-4;

    // The fewest pieces that keep every chord of an arc within `tolerance` pixels of it, for an
    // arc whose second derivative in its parameter is at most maxSecondDerivative pixels: at
    // least 1, at most maxPiecesPerArc.
    static int deviationPieceCount(double maxSecondDerivative, double tolerance);

    // As flatten, but each arc cut into deviationPieceCount pieces, so that the polygons stay
    // within `tolerance` pixels of the curves (the precision is not used).
    bool flattenWithin(const OutlineGlyph& glyph, double tolerance, FlatOutline* outline,
                       std::size_t maxPoints = std::numeric_limits<std::size_t>::max()) const;

private:
    bool flattenBy(const OutlineGlyph& glyph, double tolerance, FlatOutline* outline, std::size_t maxPoints) const;

    double currentPrecision = 1.0;
};

}  // namespace glyphs
