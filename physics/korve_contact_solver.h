// The contact pass between bodies: every point of one body found inside a triangle of another is
// pushed out, its approach stopped with restitution and friction, in a fixed order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "physics/korve_box.h"
#include "physics/korve_outline.h"
#include "physics/korve_particle.h"
#include "physics/korve_triangle_contact.h"
#include "physics/korve_triangle_grid.h"

// A body takes part through its corner list: three particles per triangle, as a letter's body is
// built. A pass takes the bodies' boxes (made when they were added, or made again when an earlier
// pass has moved them since) and, sorting them by their left side and sweeping once along x,
// marks those that overlap another's: only they can meet anything. It files their triangles in a
// uniform grid and then sweeps Gauss-Seidel fashion over the bodies oldest first (their order in
// the list), for each its points in the order of its outline (its corners by their first
// particle's index, then the points along its outline edges; without an outline, its particles by
// their index) and for each point the triangles of other bodies in its cell that held it where
// they were filed (see KORVEtriangleGrid::eachHolding), by body, then by triangle. Further sweeps,
// `sweeps` in all, go over the points that met a triangle in the first one, in the same order,
// each against the triangles it met there, where they are then: walking a point's whole cell again
// cost as much as the first sweep's points that met nothing. Every change is applied at once, so
// later contacts see it.
//
// A point leaves another body's triangle toward its own body's side (see findPenetration's
// `away`: from the centre of the other body's box toward its own), not simply by the nearest
// edge. Glyph strokes are a few pixels wide: pushed out by the nearest edge, the points of a
// stroke that lies across another end up on both sides of it, and the two strokes stay crossed
// for good, so that a pile slowly sinks into itself. Sent to one side, they come apart. The order
// depends only on the list and the positions, never on threads or addresses, so the same bodies
// give the same numbers.
//
// Buffers are kept from pass to pass: once they have grown to a frame's bodies and triangles, a
// pass allocates nothing.
class KORVEcontactSolver {
public:
    KORVEcontactMaterial material;
    // Sweeps per pass: a second sweep settles most of what the first one's later contacts pushed
    // back into earlier ones, which keeps a pile's contacts within a pixel.
    int sweeps = 2;

    // Forgets the bodies of the last pass.
    void clearBodies();
    // Adds a body after those already added: oldest first. Its `outline` (see findOutline) gives
    // the points that meet other bodies' triangles; without one, only its particles do. Both must
    // stay valid, and the particles in place, until the next clearBodies. The body is boxed now:
    // the first pass after takes its box from here, later ones box it again.
    void addBody(const KORVEparticleList& corners, const KORVEoutline* outline = nullptr);
    std::size_t bodyCount() const { return bodies.size(); }

    // One pass over the bodies added; the number of contacts its first sweep resolved (a point
    // found inside another body's triangle and pushed out).
    std::size_t resolve();

private:
    // A triangle of another body that a point of the first sweep was found inside.
    struct MetTriangle {
        std::uint32_t body;
        KORVEparticle* corners[3];
    };
    // The way a point of body `own` leaves a triangle of body `other`: from the centre of the
    // other body's box toward the centre of its own.
    KORVEvector wayOut(std::uint32_t own, std::uint32_t other) const;
    // Marks in `touching` the bodies whose box overlaps another body's box.
    void findTouching();
    // The first sweep over every point; it notes the points that met a triangle.
    void sweep();
    // One point of body `body` against the triangles of other bodies in its cell; the number of
    // triangles it was found inside.
    std::size_t meetTriangles(const KORVEcontactPoint& point, std::uint32_t body);
    // A later sweep: a point of body `body` against the triangles it met in the first one, from
    // begin up to end, where they are now.
    void meetAgain(const KORVEcontactPoint& point, std::uint32_t body, const MetTriangle* begin,
                   const MetTriangle* end);

    std::vector<const KORVEparticleList*> bodies;
    std::vector<const KORVEoutline*> outlines;
    std::vector<KORVEbox> boxes;  // boxes[i] belongs to bodies[i]
    // The bodies from this one on were boxed when added, with no pass since; the others' boxes
    // are where the particles were before the last pass.
    std::size_t freshFrom = 0;
    std::vector<std::uint32_t> byLeft;  // body indices by the left side of their boxes
    std::vector<char> touching;         // set for a body whose box overlaps another's
    KORVEtriangleGrid grid;
    struct Met {
        KORVEcontactPoint point;
        std::uint32_t body;
        std::uint32_t trianglesEnd;  // its triangles end here in `metTriangles`; the last point's ended before
    };
    std::vector<Met> met;                   // the points of the first sweep that met a triangle, in its order
    std::vector<MetTriangle> metTriangles;  // their triangles, point by point, each point's in the order met
    std::size_t contacts = 0;
};
