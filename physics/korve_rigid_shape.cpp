// Making a rigid frame's shape from a letter's rest triangles: mass, centre and moment of inertia
// of the particles, and the triangles merged greedily across shared edges into convex pieces.
#include "physics/korve_rigid_shape.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <map>
#include <tuple>
#include <vector>

namespace {

// Corners turning by less than this sine (relative to the two edges' lengths) count as straight:
// the middle one is dropped, which moves the outline by at most this share of an edge.
constexpr double STRAIGHT_SINE = 1e-9;

// The turn at b going from a through b to c: positive for a convex corner of a polygon whose
// vertices run as KORVEconvex keeps them, 0 when straight.
double turn(KORVEvec2 a, KORVEvec2 b, KORVEvec2 c) { return cross(b - a, c - b); }

bool straight(KORVEvec2 a, KORVEvec2 b, KORVEvec2 c) {
    return std::fabs(turn(a, b, c)) <= STRAIGHT_SINE * length(b - a) * length(c - b);
}

bool same(KORVEvec2 a, KORVEvec2 b) { return a.x == b.x && a.y == b.y; }

// An edge's two ends in a fixed order, so that the two triangles sharing it find the same key.
using EdgeKey = std::tuple<double, double, double, double>;
EdgeKey edgeKey(KORVEvec2 a, KORVEvec2 b) {
    if (std::tie(b.x, b.y) < std::tie(a.x, a.y)) std::swap(a, b);
    return {a.x, a.y, b.x, b.y};
}

// Inserts `apex` between polygon[at] and polygon[at + 1] (the shared edge), when the result stays
// strictly convex with at most MAX_VERTICES corners; straight corners at the edge's ends are
// dropped. Returns whether it merged.
bool mergeTriangle(std::vector<KORVEvec2>& polygon, std::size_t at, KORVEvec2 apex) {
    std::vector<KORVEvec2> merged(polygon.begin(), polygon.begin() + static_cast<std::ptrdiff_t>(at) + 1);
    merged.push_back(apex);
    merged.insert(merged.end(), polygon.begin() + static_cast<std::ptrdiff_t>(at) + 1, polygon.end());
    // Only the corners at the edge's ends can have become straight or concave; drop straight ones
    // until none is left, then require every corner convex.
    bool dropped = true;
    while (dropped && merged.size() > 3) {
        dropped = false;
        for (std::size_t i = 0; i < merged.size(); ++i) {
            const std::size_t n = merged.size();
            if (straight(merged[(i + n - 1) % n], merged[i], merged[(i + 1) % n])) {
                merged.erase(merged.begin() + static_cast<std::ptrdiff_t>(i));
                dropped = true;
                break;
            }
        }
    }
    if (merged.size() > static_cast<std::size_t>(KORVEconvex::MAX_VERTICES)) return false;
    const std::size_t n = merged.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (turn(merged[(i + n - 1) % n], merged[i], merged[(i + 1) % n]) <= 0) return false;
    }
    polygon = merged;
    return true;
}

// The piece of a convex polygon: normals, the area's centroid (the triangle fan's area-weighted
// centroids) and the radius about it.
KORVEconvex makePiece(const std::vector<KORVEvec2>& polygon) {
    KORVEconvex piece;
    piece.count = static_cast<int>(polygon.size());
    const KORVEvec2 origin = polygon[0];
    double area = 0;
    KORVEvec2 moment;
    for (int i = 0; i < piece.count; ++i) {
        const KORVEvec2 a = polygon[static_cast<std::size_t>(i)];
        const KORVEvec2 b = polygon[static_cast<std::size_t>((i + 1) % piece.count)];
        piece.vertices[i] = a;
        const KORVEvec2 edge = b - a;
        piece.normals[i] = (1.0 / length(edge)) * (-perp(edge));
        // Triangle (origin, a, b): twice its signed area, and its centroid times that.
        const double doubled = cross(a - origin, b - origin);
        area += doubled;
        moment += (doubled / 3.0) * (a + b - 2.0 * origin);
    }
    piece.centroid = origin + (1.0 / area) * moment;
    for (int i = 0; i < piece.count; ++i) piece.radius = std::max(piece.radius, length(piece.vertices[i] - piece.centroid));
    return piece;
}

}  // namespace

KORVErigidShape makeRigidShape(const KORVEparticleList& corners, KORVEvec2& centre) {
    KORVErigidShape shape;
    KORVEvec2 weighted;
    for (const KORVEparticle p : corners) {
        shape.mass += p.mass();
        weighted += p.mass() * KORVEvec2{p.position().x, p.position().y};
    }
    centre = shape.mass > 0 ? (1.0 / shape.mass) * weighted : KORVEvec2{};
    for (const KORVEparticle p : corners) {
        const KORVEvec2 q = KORVEvec2{p.position().x, p.position().y} - centre;
        shape.inertia += p.mass() * dot(q, q);
    }

    const std::size_t count = corners.size() / 3;
    shape.triangles.resize(count);
    std::vector<bool> solid(count, false);  // has area: takes part in a piece
    std::map<EdgeKey, std::vector<std::size_t>> sharing;
    for (std::size_t t = 0; t < count; ++t) {
        auto& triangle = shape.triangles[t];
        for (std::size_t k = 0; k < 3; ++k) {
            const KORVEvector p = corners[3 * t + k].position();
            triangle[k] = KORVEvec2{p.x, p.y} - centre;
        }
        if (straight(triangle[0], triangle[1], triangle[2])) continue;
        solid[t] = true;
        for (std::size_t k = 0; k < 3; ++k) sharing[edgeKey(triangle[k], triangle[(k + 1) % 3])].push_back(t);
    }

    // Greedy growth in corner-list order: each piece starts at the first triangle not yet taken
    // and takes, edge by edge from its first, any untaken neighbour that keeps it convex.
    std::vector<bool> taken(count, false);
    for (std::size_t start = 0; start < count; ++start) {
        if (!solid[start] || taken[start]) continue;
        taken[start] = true;
        const auto& first = shape.triangles[start];
        std::vector<KORVEvec2> polygon(first.begin(), first.end());
        if (turn(polygon[0], polygon[1], polygon[2]) < 0) std::swap(polygon[1], polygon[2]);
        bool grew = true;
        while (grew) {
            grew = false;
            for (std::size_t at = 0; at < polygon.size() && !grew; ++at) {
                const KORVEvec2 a = polygon[at];
                const KORVEvec2 b = polygon[(at + 1) % polygon.size()];
                const auto found = sharing.find(edgeKey(a, b));
                if (found == sharing.end()) continue;
                for (std::size_t t : found->second) {
                    if (taken[t]) continue;
                    const auto& triangle = shape.triangles[t];
                    KORVEvec2 apex = triangle[0];
                    for (const KORVEvec2& v : triangle) {
                        if (!same(v, a) && !same(v, b)) apex = v;
                    }
                    if (mergeTriangle(polygon, at, apex)) {
                        taken[t] = true;
                        grew = true;
                        break;
                    }
                }
            }
        }
        shape.pieces.push_back(makePiece(polygon));
    }
    for (const KORVEconvex& piece : shape.pieces) {
        for (int i = 0; i < piece.count; ++i) shape.radius = std::max(shape.radius, length(piece.vertices[i]));
        shape.packedVertices.insert(shape.packedVertices.end(), piece.vertices, piece.vertices + piece.count);
        shape.packedCounts.push_back(piece.count);
    }
    return shape;
}
