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

// A body takes part through its corner list: three particles per triangle. A pass boxes the
// bodies (at addBody, or again when an earlier pass has moved them), marks by one sweep along x
// those whose box overlaps another's, files their triangles in a grid, and then sweeps
// Gauss-Seidel fashion: bodies oldest first; each body's points in the order of its outline (its
// particles by index without one); each point against the triangles of other bodies in its cell
// that held it where they were filed, by body, then by triangle. Each later sweep, up to
// `sweeps`, takes the points that met a triangle in the first one against the triangles they met
// there, where those are now. Every change is applied at once, so later contacts see it; the
// order depends only on the list and the positions, so the same bodies give the same numbers.
//
// A point leaves another body's triangle toward its own body's side (findPenetration's `away`:
// from the centre of the other body's box toward its own), not by the nearest edge: pushed out
// by the nearest edge, the points of a stroke that lies across another end up on both sides of
// it and the strokes stay crossed for good.
//
// Buffers are kept from pass to pass: once grown to a frame's bodies and triangles, a pass
// allocates nothing.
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
