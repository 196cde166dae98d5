// The narrow phase of the rigid world: where two convex pieces, or a piece and a half-plane (the
// floor, a wall), touch or may touch within a step, as a manifold of up to two points.
#pragma once

#include <cstdint>

#include "physics/korve_rigid_shape.h"
#include "physics/korve_vec2.h"

// Where a body is: its centre of mass on the screen and its rotation.
struct KORVEpose {
    KORVEvec2 position;
    KORVErot rotation;
};

struct KORVEmanifoldPoint {
    // From each body's centre to the point, midway between the two surfaces (screen axes, pixels).
    KORVEvec2 anchorA;
    KORVEvec2 anchorB;
    // Pixels along the normal from A's surface to B's: negative when they overlap.
    double separation = 0;
    // Names the features that made the point (edges and vertices, and which piece gave the
    // reference face), so that the same point is found again next step.
    std::uint32_t id = 0;
    // The impulses of the last step (mass pixels per second), for warm starting.
    double normalImpulse = 0;
    double tangentImpulse = 0;
};

struct KORVEmanifold {
    KORVEvec2 normal;  // unit, screen axes, from A into B
    int pointCount = 0;
    KORVEmanifoldPoint points[2];
    // The rolling resistance's angular impulse of the last step (mass pixels squared per second),
    // for warm starting.
    double rollingImpulse = 0;
};

// Separating axes over both pieces' edge normals, then the incident edge clipped against the
// reference face's sides: the points whose separation is at most `margin` pixels.
KORVEmanifold collidePieces(const KORVEconvex& a, const KORVEpose& poseA, const KORVEconvex& b, const KORVEpose& poseB,
                            double margin);

// A piece against the static half-plane of points x with dot(normal, x) >= offset: normal is unit
// and points from the body into the half-plane. Its deepest vertex and the deeper of that vertex's
// neighbours, those within `margin` pixels. anchorB is the point itself (the half-plane has no centre).
KORVEmanifold collideHalfPlane(const KORVEconvex& a, const KORVEpose& poseA, KORVEvec2 normal, double offset,
                               double margin);
