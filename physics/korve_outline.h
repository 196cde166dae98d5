// A body's outline as the contact pass uses it: the points that meet other bodies' triangles,
// every corner and points spaced along the outline edges, so that two thin strokes that cross
// are caught although neither has a corner inside the other.
#pragma once

#include <vector>

#include "physics/korve_particle.h"
#include "physics/korve_triangle_contact.h"

struct KORVEoutline {
    // Every corner of the body, one point per spot where corners lie (the spots in the order of
    // their first corner in the list; where several triangles meet, their corners make one
    // point, their mean, so that a corner is tested and pushed once, with the mass of all of
    // them); then, edge by edge along the outline (triangles in order, edges 0, 1, 2), the points
    // that cut each outline edge into equal pieces no longer than the spacing it was made with.
    // An edge is on the outline unless another triangle of the body has an edge between the very
    // same two positions, either way round: inside the body there is nothing to meet.
    std::vector<KORVEcontactPoint> points;
    // The particles of the points that are groups, each group's together; the points point into
    // it, so an outline is moved, never copied.
    std::vector<KORVEparticle*> grouped;

    KORVEoutline() = default;
    KORVEoutline(KORVEoutline&&) = default;
    KORVEoutline& operator=(KORVEoutline&&) = default;
    KORVEoutline(const KORVEoutline&) = delete;
    KORVEoutline& operator=(const KORVEoutline&) = delete;
};

// Pixels: points along the outline at most this far apart; a stroke narrower than that can still
// slip between them.
constexpr double OUTLINE_SPACING = 3;

// The outline of a body as built, whose shared corners lie exactly on one another (the glyph
// triangulation gives them the same coordinates, and moving a body moves them alike). Lengths
// are taken now. Compares every edge with every other: O(T^2) for T triangles, done once per
// body.
KORVEoutline findOutline(const KORVEparticleList& corners, double spacing = OUTLINE_SPACING);
