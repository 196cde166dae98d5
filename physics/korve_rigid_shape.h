// The shape of a rigid frame: a letter's rest triangles, merged into convex pieces for the
// contacts, with the mass, centre and moment of inertia of its particles at rest.
#pragma once

#include <array>
#include <vector>

#include "physics/korve_particle.h"
#include "physics/korve_vec2.h"

// A convex polygon in its body's own coordinates (pixels from the body's centre of mass, before
// the body's rotation). Vertices run so that each edge's outward normal is the edge direction
// turned a quarter turn back: normals[i] = unit(-perp(vertices[i + 1] - vertices[i])) for screen
// coordinates with y down. No three consecutive vertices are collinear, and its area is not 0.
struct KORVEconvex {
    static constexpr int MAX_VERTICES = 8;
    int count = 0;
    KORVEvec2 vertices[MAX_VERTICES];
    KORVEvec2 normals[MAX_VERTICES];  // normals[i] is the outward unit normal of edge i -> i + 1
    KORVEvec2 centroid;               // of its area
    double radius = 0;                // pixels from the centroid to the farthest vertex
};

struct KORVErigidShape {
    // The convex pieces that the contacts meet; together they cover the triangles below.
    std::vector<KORVEconvex> pieces;
    // The pieces' vertices again, piece after piece, with each piece's count: packed, so that a
    // step placing every body's pieces reads a body's in a few cache lines.
    std::vector<KORVEvec2> packedVertices;
    std::vector<int> packedCounts;
    // The rest triangles, one per three corners of the corner list, in the body's own
    // coordinates and in corner-list order (triangles of no area included).
    std::vector<std::array<KORVEvec2, 3>> triangles;
    double mass = 0;     // the sum of the particles' masses
    double inertia = 0;  // sum of m |q|^2 over the particles, q each one's offset from the centre
    double radius = 0;   // pixels from the centre to the farthest vertex of any piece; 0 for none
};

// The shape of the body whose corner list, three particles per triangle, lies at rest now: the
// centre (returned in `centre`, screen pixels) is the particles' centre of mass, and the pieces
// merge triangles that share an edge (the same two corner positions, either way round, as the
// glyph triangulation gives them) while the merged polygon stays convex and has at most
// KORVEconvex::MAX_VERTICES vertices. Triangles of no area make no piece. The same corners give
// the same shape, piece for piece.
KORVErigidShape makeRigidShape(const KORVEparticleList& corners, KORVEvec2& centre);
