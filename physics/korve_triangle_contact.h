// One contact between bodies: a particle found inside a triangle of another body, and the push
// and impulse that take it out again. All in the plane (z is neither read nor changed).
#pragma once

#include <cstddef>

#include "physics/korve_particle.h"
#include "physics/korve_vector.h"

// How two bodies meet: the share of the approaching normal speed that comes back, and the
// Coulomb friction coefficient that limits the tangential impulse by the normal one.
struct KORVEcontactMaterial {
    double restitution = 0.4;
    double friction = 0.5;
};

// Where a point lies inside a triangle, relative to the triangle's nearest edge.
struct KORVEpenetration {
    double depth = 0;    // pixels from the point to the nearest edge's line, > 0
    KORVEvector normal;  // unit vector out of the triangle through that edge
    int edge = 0;        // the edge runs from corner `edge` to corner (edge + 1) % 3
    double along = 0;    // where the point's foot on the edge lies: 0 at its first corner, 1 at its last
};

// True when `point` lies strictly inside the triangle a, b, c (either winding); `found` then says
// how deep and through which edge the shortest way out runs. For a point inside a convex shape
// the nearest boundary point is the foot of the perpendicular on the nearest edge's line, and
// that foot lies on the edge itself. A triangle of no area, or a corner or the point not a
// number, contains nothing.
//
// With `away` (a direction, any length but zero), the way out is the shortest through an edge
// whose outward normal has a positive part along `away`: the point leaves toward that side only.
// The outward normals, weighted by their edges' lengths, sum to zero, so some edge always
// qualifies for a direction that is a number and not zero; otherwise every edge does.
bool findPenetration(const KORVEvector& point, const KORVEvector& a, const KORVEvector& b, const KORVEvector& c,
                     KORVEpenetration& found, const KORVEvector* away = nullptr);

// A point of a body that meets triangles: a particle (second null, weights 1 and 0), a point on
// the segment between two particles, at (1 - s) x_first + s x_second with weights 1 - s and s, or
// the corner where `count` particles from `group` lie on one spot (the corners of the triangles
// that meet there), their mean, each weighing 1 / count; first is then group[0] and second null.
struct KORVEcontactPoint {
    KORVEparticle* first = nullptr;
    KORVEparticle* second = nullptr;
    double firstWeight = 1;
    double secondWeight = 0;
    KORVEparticle* const* group = nullptr;
    std::size_t count = 0;

    KORVEvector position() const {
        if (group != nullptr) {
            KORVEvector sum;
            for (std::size_t k = 0; k < count; ++k) {
                sum += group[k]->position;
            }
            return sum * (1.0 / static_cast<double>(count));
        }
        return second == nullptr ? first->position : first->position * firstWeight + second->position * secondWeight;
    }

    // Calls visit(particle, weight) for each of the point's particles, in order.
    template <typename Visit>
    void eachParticle(Visit&& visit) const {
        if (group != nullptr) {
            const double weight = 1.0 / static_cast<double>(count);
            for (std::size_t k = 0; k < count; ++k) {
                visit(group[k], weight);
            }
            return;
        }
        visit(first, firstWeight);
        if (second != nullptr) {
            visit(second, secondWeight);
        }
    }
};

// Takes `point` out of the triangle `corners` that it penetrates as `penetration` says. Every
// change is shared out by barycentric weights and inverse masses: w_i over the point's own
// particles, and w = 1 - along and along over the two corners of the edge it leaves by (the third
// corner is not touched). With K = sum w_i^2 / m_i over all of them, how fast the point and the
// foot part per unit of impulse between them:
// - Position: a positional impulse depth / K along the edge's normal, w_i / m_i times it on the
//   point's particles and minus that on the corners, brings the point onto the edge's line and
//   leaves the mass-weighted mean of all of them where it was.
// - Velocity, only while the point and the foot approach along the normal: an impulse J, w_i J
//   on the point's particles and -w J on the corners, so momentum is unchanged. With v the
//   point's velocity less the foot's, the normal part of v becomes -restitution times what it
//   was (normal impulse (1 + e) |v_n| / K), and the tangential part is reduced by at most
//   friction times that normal impulse (Coulomb), never past zero.
void separate(const KORVEcontactPoint& point, KORVEparticle* const corners[3], const KORVEpenetration& penetration,
              const KORVEcontactMaterial& material);
