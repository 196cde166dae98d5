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

double squaredDistanceToSegment(double x, double y, double ax, double ay, double bx, double by) {
    const double dx = bx - ax;
    const double dy = by - ay;
    const double lengthSquared = dx * dx + dy * dy;
    double t = lengthSquared > 0 ? ((x - ax) * dx + (y - ay) * dy) / lengthSquared : 0.0;
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    const double ex = ax + t * dx - x;
    const double ey = ay + t * dy - y;
    return ex * ex + ey * ey;
}

// How far (x, y) lies outside the triangle, squared: 0 inside or on it.
double squaredDistanceOutside(const Corners& t, double x, double y) {
    const OutlineAnchor inside = anchorIn(t, 0, x, y);
    if (inside.a >= 0 && inside.b >= 0 && inside.c >= 0) return 0.0;
    const double pq = squaredDistanceToSegment(x, y, t.px, t.py, t.qx, t.qy);
    const double qr = squaredDistanceToSegment(x, y, t.qx, t.qy, t.rx, t.ry);
    const double rp = squaredDistanceToSegment(x, y, t.rx, t.ry, t.px, t.py);
    return std::min(pq, std::min(qr, rp));
}

// Triangles whose area is below this (square world pixels) hold no point: their weights would
// not be finite.
constexpr double SMALLEST_ANCHOR_AREA = 1e-9;

}  // namespace

std::unique_ptr<BoundOutline> bindTrueOutline(const GlyphWireFont& font, const KORVEparticleList& corners) {
    const glyphs::OutlineGlyph* glyph = font.selectedGlyph();
    if (glyph == nullptr || corners.size() < 3) return nullptr;
    glyphs::FlatOutline flat;
    if (!glyphs::OutlineFlattener().flattenWithin(*glyph, TRUE_OUTLINE_TOLERANCE, &flat, MAX_TRUE_OUTLINE_POINTS) ||
        flat.points.empty()) {
        return nullptr;
    }
    std::vector<Corners> triangles;
    std::vector<std::uint32_t> usable;
    for (std::size_t k = 0; k + 3 <= corners.size(); k += 3) {
        const KORVEvector& p = corners[k]->position;
        const KORVEvector& q = corners[k + 1]->position;
        const KORVEvector& r = corners[k + 2]->position;
        triangles.push_back(Corners{p.x, p.y, q.x, q.y, r.x, r.y});
        const double area = (q.x - p.x) * (r.y - p.y) - (r.x - p.x) * (q.y - p.y);
        if (std::fabs(area) > SMALLEST_ANCHOR_AREA) usable.push_back(static_cast<std::uint32_t>(k / 3));
    }
    if (usable.empty()) return nullptr;

    auto outline = std::make_unique<BoundOutline>();
    outline->anchors.reserve(flat.points.size());
    for (const glyphs::OutlinePoint& point : flat.points) {
        // The glyph's y runs upward, the world's downward, as the triangles were made.
        const double x = point.x;
        const double y = -point.y;
        // The first triangle that holds the point, else the nearest (the first of equally near).
        std::uint32_t best = usable.front();
        double bestDistance = std::numeric_limits<double>::infinity();
        for (const std::uint32_t k : usable) {
            const double distance = squaredDistanceOutside(triangles[k], x, y);
            if (distance < bestDistance) {
                bestDistance = distance;
                best = k;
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
                const KORVEvector& position = corners[j]->position;
                out[j] = platform::ScenePoint{position.x, position.y};
            }
            return;
        }
        const BoundOutline& outline = *letter.trueOutline;
        for (std::uint32_t j = 0; j < shape.pointCount; ++j) {
            const OutlineAnchor& anchor = outline.anchors[j];
            const std::size_t first = 3 * static_cast<std::size_t>(anchor.triangle);
            const KORVEvector& p = corners[first]->position;
            const KORVEvector& q = corners[first + 1]->position;
            const KORVEvector& r = corners[first + 2]->position;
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
