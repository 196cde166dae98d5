// Separating axes and reference-face clipping between convex pieces, and pieces against
// half-planes.
#include "physics/korve_manifold.h"

#include <cstddef>

namespace {

// A piece's vertices and normals in one frame: A's own, where they are A's piece's as they
// stand, or B's placed in A's.
struct Placed {
    int count = 0;
    const KORVEvec2* vertices = nullptr;
    const KORVEvec2* normals = nullptr;
};

// The edge of `reference` along whose outward normal `other` lies farthest out, and how far: the
// least over other's vertices of their height above that edge, the most over edges. Positive, it
// separates the two; it never exceeds the true distance between them.
double maxSeparation(const Placed& reference, const Placed& other, int& edge) {
    double best = -1e300;
    edge = 0;
    for (int i = 0; i < reference.count; ++i) {
        const KORVEvec2 n = reference.normals[i];
        const KORVEvec2 v = reference.vertices[i];
        double least = 1e300;
        for (int j = 0; j < other.count; ++j) {
            const double s = dot(n, other.vertices[j] - v);
            if (s < least) least = s;
        }
        if (least > best) {
            best = least;
            edge = i;
        }
    }
    return best;
}

struct ClipPoint {
    KORVEvec2 point;
    std::uint32_t feature;  // 0 or 1: the incident vertex kept; 2 or 3: cut by side 0 or 1
};

// Keeps the part of segment (in[0], in[1]) where dot(normal, x) <= offset; false if less than two
// points stay. `side` names the cut made here.
bool clip(ClipPoint (&in)[2], KORVEvec2 normal, double offset, std::uint32_t side) {
    const double d0 = dot(normal, in[0].point) - offset;
    const double d1 = dot(normal, in[1].point) - offset;
    if (d0 > 0 && d1 > 0) return false;
    if (d0 > 0 || d1 > 0) {
        // The cut at t = d0 / (d0 - d1) along the segment replaces the point outside.
        const double t = d0 / (d0 - d1);
        const ClipPoint cut{in[0].point + t * (in[1].point - in[0].point), side};
        in[d0 > 0 ? 0 : 1] = cut;
    }
    return true;
}

}  // namespace

KORVEmanifold collidePieces(const KORVEconvex& a, const KORVEpose& poseA, const KORVEconvex& b, const KORVEpose& poseB,
                            double margin) {
    KORVEmanifold manifold;
    // Everything in A's own frame, where A's piece needs no placing.
    const Placed placedA{a.count, a.vertices, a.normals};
    // B's frame seen from A's: the rotation qA^-1 qB and B's centre rotated back by qA.
    const KORVErot qA = poseA.rotation;
    const KORVErot qB = poseB.rotation;
    const KORVErot relative{qA.c * qB.c + qA.s * qB.s, qA.c * qB.s - qA.s * qB.c};
    const KORVEvec2 offset = rotateBack(qA, poseB.position - poseA.position);
    KORVEvec2 verticesB[KORVEconvex::MAX_VERTICES];
    KORVEvec2 normalsB[KORVEconvex::MAX_VERTICES];
    for (int i = 0; i < b.count; ++i) {
        verticesB[i] = offset + rotate(relative, b.vertices[i]);
        normalsB[i] = rotate(relative, b.normals[i]);
    }
    const Placed placedB{b.count, verticesB, normalsB};
    int edgeA = 0;
    const double separationA = maxSeparation(placedA, placedB, edgeA);
    if (separationA > margin) return manifold;
    int edgeB = 0;
    const double separationB = maxSeparation(placedB, placedA, edgeB);
    if (separationB > margin) return manifold;

    // B's face is the reference only when clearly better, so that near ties keep A's from step
    // to step and the points keep their names.
    constexpr double PREFER_A = 0.01;  // pixels
    const bool flip = separationB > separationA + PREFER_A;
    const Placed& reference = flip ? placedB : placedA;
    const Placed& incident = flip ? placedA : placedB;
    const int r1 = flip ? edgeB : edgeA;
    const int r2 = (r1 + 1) % reference.count;
    const KORVEvec2 normal = reference.normals[r1];
    // The incident edge: the one whose normal is most against the reference normal.
    int i1 = 0;
    double least = 1e300;
    for (int i = 0; i < incident.count; ++i) {
        const double d = dot(normal, incident.normals[i]);
        if (d < least) {
            least = d;
            i1 = i;
        }
    }
    const int i2 = (i1 + 1) % incident.count;
    ClipPoint points[2] = {{incident.vertices[i1], 0}, {incident.vertices[i2], 1}};
    const KORVEvec2 v1 = reference.vertices[r1];
    const KORVEvec2 v2 = reference.vertices[r2];
    const KORVEvec2 edge = v2 - v1;
    const KORVEvec2 tangent = (1.0 / length(edge)) * edge;
    if (!clip(points, -tangent, -dot(tangent, v1), 2) || !clip(points, tangent, dot(tangent, v2), 3)) return manifold;

    const KORVEvec2 worldNormal = rotate(poseA.rotation, flip ? -normal : normal);
    for (const ClipPoint& p : points) {
        const double separation = dot(normal, p.point - v1);
        if (separation > margin) continue;
        // Midway between the incident point and its foot on the reference face.
        const KORVEvec2 local = p.point - (0.5 * separation) * normal;
        const KORVEvec2 world = poseA.position + rotate(poseA.rotation, local);
        KORVEmanifoldPoint& out = manifold.points[manifold.pointCount++];
        out.anchorA = world - poseA.position;
        out.anchorB = world - poseB.position;
        out.separation = separation;
        // Which piece gave the face, the face, the incident edge, and the clip feature.
        out.id = (flip ? 1u : 0u) | static_cast<std::uint32_t>(r1) << 1 | static_cast<std::uint32_t>(i1) << 4 |
                 p.feature << 7;
    }
    manifold.normal = worldNormal;
    return manifold;
}

KORVEmanifold collideHalfPlane(const KORVEconvex& a, const KORVEpose& poseA, KORVEvec2 normal, double offset,
                               double margin) {
    KORVEmanifold manifold;
    KORVEvec2 world[KORVEconvex::MAX_VERTICES] = {};
    double separation[KORVEconvex::MAX_VERTICES] = {};
    int deepest = 0;
    for (int i = 0; i < a.count; ++i) {
        world[i] = poseA.position + rotate(poseA.rotation, a.vertices[i]);
        separation[i] = offset - dot(normal, world[i]);
        if (separation[i] < separation[deepest]) deepest = i;
    }
    if (separation[deepest] > margin) return manifold;
    // The two deepest vertices of a convex polygon against a line are neighbours.
    const int before = (deepest + a.count - 1) % a.count;
    const int after = (deepest + 1) % a.count;
    const int second = separation[before] < separation[after] ? before : after;
    // In vertex order, so that the points keep their order from step to step.
    const int first = second == before ? before : deepest;
    const int last = second == before ? deepest : after;
    for (int i : {first, last}) {
        if (separation[i] > margin) continue;
        const KORVEvec2 point = world[i] + (0.5 * separation[i]) * normal;
        KORVEmanifoldPoint& out = manifold.points[manifold.pointCount++];
        out.anchorA = point - poseA.position;
        out.anchorB = point;
        out.separation = separation[i];
        out.id = static_cast<std::uint32_t>(i);
    }
    manifold.normal = normal;
    return manifold;
}
