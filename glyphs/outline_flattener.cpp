// Flattening of glyph outlines: the walk over each contour's control points and the arc subdivision.
#include "glyphs/outline_flattener.h"

#include <algorithm>
#include <cmath>

namespace glyphs {

namespace {

OutlinePoint toPixels(const OutlineControlPoint& point) {
    return {static_cast<double>(point.x) / 64.0, static_cast<double>(point.y) / 64.0};
}

OutlinePoint midpoint(const OutlinePoint& a, const OutlinePoint& b) { return {(a.x + b.x) / 2.0, (a.y + b.y) / 2.0}; }

// Collects the points of one contour into the outline, dropping near-duplicates as they come,
// and refusing any point past the outline's limit: from then on the writer is full.
class ContourWriter {
public:
    ContourWriter(FlatOutline* outline, std::size_t maxPoints)
        : outline(outline), first(outline->points.size()), maxPoints(maxPoints) {}

    void add(const OutlinePoint& point) {
        if (outline->points.size() > first && isDuplicate(outline->points.back(), point)) return;
        if (outline->points.size() >= maxPoints) {
            overflowed = true;
            return;
        }
        outline->points.push_back(point);
    }

    bool full() const { return overflowed; }

    // Drops the closing points that repeat the first, then keeps the contour only if it still
    // has at least 3 points.
    void finish() {
        auto& points = outline->points;
        while (points.size() > first + 1 && isDuplicate(points.back(), points[first])) points.pop_back();
        if (points.size() - first < 3) {
            points.resize(first);
            return;
        }
        outline->contourEnds.push_back(points.size());
    }

    void discard() { outline->points.resize(first); }

private:
    static bool isDuplicate(const OutlinePoint& a, const OutlinePoint& b) {
        const double dx = a.x - b.x;
        const double dy = a.y - b.y;
        return dx * dx + dy * dy <= OutlineFlattener::duplicateDistance * OutlineFlattener::duplicateDistance;
    }

    FlatOutline* outline;
    std::size_t first;
    std::size_t maxPoints;
    bool overflowed = false;
};

struct Box {
    double minX, minY, maxX, maxY;
    explicit Box(const OutlinePoint& p) : minX(p.x), minY(p.y), maxX(p.x), maxY(p.y) {}
    void add(const OutlinePoint& p) {
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    }
    double largerSide() const { return std::max(maxX - minX, maxY - minY); }
};

// Adds the points at t = 1/n, 2/n, ..., 1 of the quadratic arc p0 p1 p2 (p0 is already there):
// B(t) = u² p0 + 2ut p1 + t² p2 with u = 1 - t.
// The arcs are cut by one of two rules: `precision` pieces by extent (tolerance 0), or, with a
// tolerance above 0, as few pieces as keep every chord within the tolerance of its arc.
struct PieceRule {
    double precision;
    double tolerance;
};

double length(double x, double y) { return std::sqrt(x * x + y * y); }

void addQuadratic(const OutlinePoint& p0, const OutlinePoint& p1, const OutlinePoint& p2, const PieceRule& rule,
                  ContourWriter* writer) {
    int n = 0;
    if (rule.tolerance > 0) {
        n = OutlineFlattener::deviationPieceCount(
            2.0 * length(p0.x - 2.0 * p1.x + p2.x, p0.y - 2.0 * p1.y + p2.y), rule.tolerance);
    } else {
        Box box(p0);
        box.add(p1);
        box.add(p2);
        n = OutlineFlattener::pieceCount(box.largerSide(), rule.precision);
    }
    for (int i = 1; i <= n && !writer->full(); ++i) {
        const double t = static_cast<double>(i) / n;
        const double u = 1.0 - t;
        const double a = u * u, b = 2.0 * u * t, c = t * t;
        writer->add({a * p0.x + b * p1.x + c * p2.x, a * p0.y + b * p1.y + c * p2.y});
    }
}

// The same for the cubic arc p0 p1 p2 p3: B(t) = u³ p0 + 3u²t p1 + 3ut² p2 + t³ p3.
void addCubic(const OutlinePoint& p0, const OutlinePoint& p1, const OutlinePoint& p2, const OutlinePoint& p3,
              const PieceRule& rule, ContourWriter* writer) {
    int n = 0;
    if (rule.tolerance > 0) {
        // B''(t) = 6 ((1 - t) d1 + t d2) with d1, d2 the second differences of the controls, so
        // |B''| is at most 6 max(|d1|, |d2|).
        const double d1 = length(p0.x - 2.0 * p1.x + p2.x, p0.y - 2.0 * p1.y + p2.y);
        const double d2 = length(p1.x - 2.0 * p2.x + p3.x, p1.y - 2.0 * p2.y + p3.y);
        n = OutlineFlattener::deviationPieceCount(6.0 * std::max(d1, d2), rule.tolerance);
    } else {
        Box box(p0);
        box.add(p1);
        box.add(p2);
        box.add(p3);
        n = OutlineFlattener::pieceCount(box.largerSide(), rule.precision);
    }
    for (int i = 1; i <= n && !writer->full(); ++i) {
        const double t = static_cast<double>(i) / n;
        const double u = 1.0 - t;
        const double a = u * u * u, b = 3.0 * u * u * t, c = 3.0 * u * t * t, d = t * t * t;
        writer->add({a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y});
    }
}

// Flattens the contour of the control points first..last (inclusive) into the writer; false
// when the points do not form valid arcs.
bool flattenContour(const std::vector<OutlineControlPoint>& points, std::size_t first, std::size_t last,
                    const PieceRule& rule, ContourWriter* writer) {
    const std::size_t count = last - first + 1;
    auto at = [&](std::size_t step) -> const OutlineControlPoint& { return points[first + step % count]; };

    // The walk starts on a point of the curve: the first point, else the last one, else (both
    // being quadratic controls) the implied point halfway between them.
    OutlinePoint start;
    std::size_t step;  // index, counted from first, of the first control point after the start
    std::size_t stop;  // the walk ends when step reaches stop, back at the start
    if (at(0).kind == OutlinePointKind::on) {
        start = toPixels(at(0));
        step = 1;
        stop = count;
    } else if (at(count - 1).kind == OutlinePointKind::on) {
        start = toPixels(at(count - 1));
        step = 0;
        stop = count - 1;
    } else if (at(0).kind == OutlinePointKind::quadraticControl &&
               at(count - 1).kind == OutlinePointKind::quadraticControl) {
        start = midpoint(toPixels(at(0)), toPixels(at(count - 1)));
        step = 0;
        stop = count;
    } else {
        return false;
    }

    // The point after the walk's control points is the start again.
    auto kindAt = [&](std::size_t s) { return s >= stop ? OutlinePointKind::on : at(s).kind; };
    auto pointAt = [&](std::size_t s) { return s >= stop ? start : toPixels(at(s)); };

    writer->add(start);
    OutlinePoint current = start;
    while (step < stop && !writer->full()) {
        switch (kindAt(step)) {
        case OutlinePointKind::on:
            current = pointAt(step);
            writer->add(current);
            step += 1;
            break;
        case OutlinePointKind::quadraticControl: {
            const OutlinePoint control = pointAt(step);
            const OutlinePointKind nextKind = kindAt(step + 1);
            if (nextKind == OutlinePointKind::cubicControl) return false;
            // Two quadratic controls in a row imply an on-curve point halfway between them.
            const OutlinePoint end =
                nextKind == OutlinePointKind::on ? pointAt(step + 1) : midpoint(control, pointAt(step + 1));
            addQuadratic(current, control, end, rule, writer);
            current = end;
            step += nextKind == OutlinePointKind::on ? 2 : 1;
            break;
        }
        case OutlinePointKind::cubicControl: {
            if (kindAt(step + 1) != OutlinePointKind::cubicControl || kindAt(step + 2) != OutlinePointKind::on) {
                return false;
            }
            const OutlinePoint end = pointAt(step + 2);
            addCubic(current, pointAt(step), pointAt(step + 1), end, rule, writer);
            current = end;
            step += 3;
            break;
        }
        }
    }
    return true;
}

}  // namespace

void OutlineFlattener::setPrecision(double precision) {
    // Written so that a NaN precision also counts as the finest.
    currentPrecision = precision > finestPrecision ? precision : finestPrecision;
}

int OutlineFlattener::pieceCount(double extent, double precision) {
    const double step = precision > finestPrecision ? precision : finestPrecision;
    const double nearest = std::floor(extent / step + 0.5);
    if (!(nearest >= 1.0)) return 1;
    if (nearest >= maxPiecesPerArc) return maxPiecesPerArc;
    return static_cast<int>(nearest);
}

int OutlineFlattener::deviationPieceCount(double maxSecondDerivative, double tolerance) {
    // A chord over a parameter interval of length h strays from a curve B by at most
    // h^2 max|B''| / 8, so n = 1 / h pieces keep within the tolerance once
    // n >= sqrt(max|B''| / (8 tolerance)).
    const double step = tolerance > finestTolerance ? tolerance : finestTolerance;
    const double pieces = std::ceil(std::sqrt(maxSecondDerivative / (8.0 * step)));
    if (!(pieces >= 1.0)) return 1;
    if (pieces >= maxPiecesPerArc) return maxPiecesPerArc;
    return static_cast<int>(pieces);
}

bool OutlineFlattener::flatten(const OutlineGlyph& glyph, FlatOutline* outline, std::size_t maxPoints) const {
    return flattenBy(glyph, 0.0, outline, maxPoints);
}

bool OutlineFlattener::flattenWithin(const OutlineGlyph& glyph, double tolerance, FlatOutline* outline,
                                     std::size_t maxPoints) const {
    return flattenBy(glyph, tolerance > finestTolerance ? tolerance : finestTolerance, outline, maxPoints);
}

bool OutlineFlattener::flattenBy(const OutlineGlyph& glyph, double tolerance, FlatOutline* outline,
                                 std::size_t maxPoints) const {
    const PieceRule rule{currentPrecision, tolerance};
    outline->points.clear();
    outline->contourEnds.clear();
    std::size_t first = 0;
    for (const std::size_t end : glyph.contourEnds) {
        if (end < first || end >= glyph.points.size()) break;  // malformed: the ends must grow
        ContourWriter writer(outline, maxPoints);
        const bool valid = flattenContour(glyph.points, first, end, rule, &writer);
        if (writer.full()) {
            outline->points.clear();
            outline->contourEnds.clear();
            return false;
        }
        if (valid) {
            writer.finish();
        } else {
            writer.discard();
        }
        first = end + 1;
    }
    return true;
}

}  // namespace glyphs
