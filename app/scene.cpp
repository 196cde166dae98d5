// Building the crisp view's scene from the letters, and binding a firm letter's true outline to
// its rest mesh.
#include "app/scene.h"

#include <cmath>
#include <limits>

#include "app/app_state.h"
#include "app/letter_threads.h"
#include "glyphs/glyph_wire_font.h"
#include "glyphs/outline_flattener.h"

namespace {

// The fewest points a thread of the scene's fill is given.
constexpr std::ptrdiff_t POINTS_PER_SCENE_THREAD = 10000;

struct Corners {
    double px, py, qx, qy, rx, ry;
};

// Barycentric coordinates of (x, y) in the triangle, from the signed areas of the sub-triangles:
// a = area(X, Q, R) / area(P, Q, R), b = area(P, X, R) / area(P, Q, R), c = 1 - a - b.
OutlineAnchor anchorIn(const Corners& t, std::uint32_t triangle, double x, double y) {
    const double area = (t.qx - t.px) * (t.ry - t.py) - (t.rx - t.px) * (t.qy - t.py);
    const double a = ((t.qx - x) * (t.ry - y) - (t.rx - x) * (t.qy - y)) / area;
    const double b = ((x - t.px) * (t.ry - t.py) - (t.rx - t.px) * (y - t.py)) / area;
    return OutlineAnchor{triangle, a, b, 1.0 - a - b};
}

// A rest triangle made ready for the search of the triangle nearest a point: its edges as
// origin and direction, each with the reciprocal of its squared length, and its turning sense.
struct SearchTriangle {
    std::uint32_t index;
    double ax[3], ay[3], dx[3], dy[3], inverseLengthSquared[3];
    double sense;  // +1 or -1: the sign of the cross products of a point inside
    double minX, minY, maxX, maxY;  // its box, whose distance bounds the triangle's from below
};

SearchTriangle searchTriangle(const Corners& t, std::uint32_t index) {
    SearchTriangle s{};
    s.index = index;
    const double xs[3] = {t.px, t.qx, t.rx};
    const double ys[3] = {t.py, t.qy, t.ry};
    for (int e = 0; e < 3; ++e) {
        s.ax[e] = xs[e];
        s.ay[e] = ys[e];
        s.dx[e] = xs[(e + 1) % 3] - xs[e];
        s.dy[e] = ys[(e + 1) % 3] - ys[e];
        const double lengthSquared = s.dx[e] * s.dx[e] + s.dy[e] * s.dy[e];
        s.inverseLengthSquared[e] = lengthSquared > 0 ? 1.0 / lengthSquared : 0.0;
    }
    s.sense = s.dx[0] * s.dy[2] - s.dy[0] * s.dx[2] < 0 ? 1.0 : -1.0;
    s.minX = std::min(t.px, std::min(t.qx, t.rx));
    s.maxX = std::max(t.px, std::max(t.qx, t.rx));
    s.minY = std::min(t.py, std::min(t.qy, t.ry));
    s.maxY = std::max(t.py, std::max(t.qy, t.ry));
    return s;
}

// How far (x, y) lies outside the triangle, squared: 0 inside or on it.
double squaredDistanceOutside(const SearchTriangle& t, double x, double y) {
    double cross[3];
    for (int e = 0; e < 3; ++e) cross[e] = t.sense * (t.dx[e] * (y - t.ay[e]) - t.dy[e] * (x - t.ax[e]));
    if (cross[0] >= 0 && cross[1] >= 0 && cross[2] >= 0) return 0.0;
    double nearest = std::numeric_limits<double>::infinity();
    for (int e = 0; e < 3; ++e) {
        double along = ((x - t.ax[e]) * t.dx[e] + (y - t.ay[e]) * t.dy[e]) * t.inverseLengthSquared[e];
        along = along < 0 ? 0 : (along > 1 ? 1 : along);
        const double ex = t.ax[e] + along * t.dx[e] - x;
        const double ey = t.ay[e] + along * t.dy[e] - y;
        nearest = std::min(nearest, ex * ex + ey * ey);
    }
    return nearest;
}

// Triangles whose area is below this (square world pixels) hold no point: their weights would
// not be finite.
constexpr double SMALLEST_ANCHOR_AREA = 1e-9;

}  // namespace

std::unique_ptr<BoundOutline> bindTrueOutline(const GlyphWireFont& font, const KORVEparticleList& corners,
                                              double scale) {
    const glyphs::OutlineGlyph* glyph = font.selectedGlyph();
    if (glyph == nullptr || corners.size() < 3) return nullptr;
    glyphs::FlatOutline flat;
    const double tolerance = TRUE_OUTLINE_TOLERANCE / std::max(scale, 1.0);
    if (!glyphs::OutlineFlattener().flattenWithin(*glyph, tolerance, &flat, MAX_TRUE_OUTLINE_POINTS) ||
        flat.points.empty()) {
        return nullptr;
    }
    std::vector<Corners> triangles;
    std::vector<SearchTriangle> usable;
    for (std::size_t k = 0; k + 3 <= corners.size(); k += 3) {
        const KORVEvector p = corners[k].position();
        const KORVEvector q = corners[k + 1].position();
        const KORVEvector r = corners[k + 2].position();
        triangles.push_back(Corners{p.x, p.y, q.x, q.y, r.x, r.y});
        const double area = (q.x - p.x) * (r.y - p.y) - (r.x - p.x) * (q.y - p.y);
        if (std::fabs(area) > SMALLEST_ANCHOR_AREA) {
            usable.push_back(searchTriangle(triangles.back(), static_cast<std::uint32_t>(k / 3)));
        }
    }
    if (usable.empty()) return nullptr;

    auto outline = std::make_unique<BoundOutline>();
    outline->anchors.reserve(flat.points.size());
    for (const glyphs::OutlinePoint& point : flat.points) {
        // The glyph's y runs upward, the world's downward, as the triangles were made.
        const double x = point.x;
        const double y = -point.y;
        // The first triangle that holds the point, else the nearest (the first of equally near).
        std::uint32_t best = usable.front().index;
        double bestDistance = std::numeric_limits<double>::infinity();
        for (const SearchTriangle& triangle : usable) {
            const double boxX = std::max(0.0, std::max(triangle.minX - x, x - triangle.maxX));
            const double boxY = std::max(0.0, std::max(triangle.minY - y, y - triangle.maxY));
            if (boxX * boxX + boxY * boxY >= bestDistance) continue;
            const double distance = squaredDistanceOutside(triangle, x, y);
            if (distance < bestDistance) {
                bestDistance = distance;
                best = triangle.index;
                if (distance == 0.0) break;
            }
        }
        outline->anchors.push_back(anchorIn(triangles[best], best, x, y));
    }
    std::size_t start = 0;
    for (const std::size_t end : flat.contourEnds) {
        outline->contourSizes.push_back(static_cast<std::uint32_t>(end - start));
        start = end;
    }
    return outline;
}

void buildScene(platform::Scene* scene, int threads) {
    // Where each letter's points and contours start, summed on this thread; then every letter
    // fills its own slots on any thread.
    const std::size_t count = appState.letters.size();
    scene->shapes.resize(count);
    std::size_t points = 0;
    std::size_t contours = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const Letter& letter = appState.letters[i];
        platform::SceneShape& shape = scene->shapes[i];
        shape.outlined = appState.outlineMode;
        shape.pointStart = static_cast<std::uint32_t>(points);
        shape.contourStart = static_cast<std::uint32_t>(contours);
        if (letter.trueOutline != nullptr) {
            shape.kind = platform::SceneShape::Kind::outline;
            shape.pointCount = static_cast<std::uint32_t>(letter.trueOutline->anchors.size());
            shape.contourCount = static_cast<std::uint32_t>(letter.trueOutline->contourSizes.size());
        } else {
            shape.kind = platform::SceneShape::Kind::triangles;
            shape.pointCount = static_cast<std::uint32_t>(letter.cornerList->size() / 3 * 3);
            shape.contourCount = 0;
        }
        points += shape.pointCount;
        contours += shape.contourCount;
    }
    scene->points.resize(points);
    scene->contourSizes.resize(contours);

    auto fill = [scene](std::ptrdiff_t k, std::ptrdiff_t) {
        const auto i = static_cast<std::size_t>(k);
        const Letter& letter = appState.letters[i];
        const platform::SceneShape& shape = scene->shapes[i];
        platform::ScenePoint* out = scene->points.data() + shape.pointStart;
        const KORVEparticleList& corners = *letter.cornerList;
        if (shape.kind == platform::SceneShape::Kind::triangles) {
            for (std::uint32_t j = 0; j < shape.pointCount; ++j) {
                const KORVEvectorRef position = corners[j].position();
                out[j] = platform::ScenePoint{position.x, position.y};
            }
            return;
        }
        const BoundOutline& outline = *letter.trueOutline;
        for (std::uint32_t j = 0; j < shape.pointCount; ++j) {
            const OutlineAnchor& anchor = outline.anchors[j];
            const std::size_t first = 3 * static_cast<std::size_t>(anchor.triangle);
            const KORVEvectorRef p = corners[first].position();
            const KORVEvectorRef q = corners[first + 1].position();
            const KORVEvectorRef r = corners[first + 2].position();
            out[j] = platform::ScenePoint{anchor.a * p.x + anchor.b * q.x + anchor.c * r.x,
                                          anchor.a * p.y + anchor.b * q.y + anchor.c * r.y};
        }
        std::copy(outline.contourSizes.begin(), outline.contourSizes.end(),
                  scene->contourSizes.begin() + shape.contourStart);
    };
    const auto letters = static_cast<std::ptrdiff_t>(count);
    const auto perThread = std::max<std::ptrdiff_t>(
        1, static_cast<std::ptrdiff_t>(POINTS_PER_SCENE_THREAD * count / std::max<std::size_t>(points, 1)));
    forEachLetter(letters, threadsFor(letters, perThread, threads), fill);
}

void showFrameScene(int threads) {
    if (!platform::sceneWanted()) return;
    // Kept from frame to frame, so that a steady frame allocates nothing.
    static platform::Scene scene;
    buildScene(&scene, threads);
    platform::showScene(scene);
}
