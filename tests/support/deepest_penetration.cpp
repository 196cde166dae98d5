// Measuring the deepest penetration between bodies with the contact pass's grid.
#include "tests/support/deepest_penetration.h"

#include <cstdint>

#include "physics/korve_triangle_contact.h"
#include "physics/korve_triangle_grid.h"

// Builds one grid over the triangles of all the bodies, then asks it, point by point, which
// triangles of other bodies hold that point, and keeps the largest depth findPenetration reports.
// The grid is filled once and stays valid because the visitor hands each position back unchanged.
double deepestPenetration(const std::vector<const KORVEparticleList*>& bodies,
                          const std::vector<const KORVEoutline*>& outlines) {
    KORVEtriangleGrid grid;
    grid.build(bodies, std::vector<char>(bodies.size(), 1));
    double deepest = 0;
    // The shortest way out, whichever side: the point is not moved.
    auto measure = [&](const KORVEcontactPoint& point, std::uint32_t body) {
        grid.eachHolding(
            point.position(), body, [&](std::uint32_t, KORVEparticle* const* corners, const KORVEvector& at) {
                KORVEpenetration found;
                if (findPenetration(at, corners[0]->position, corners[1]->position, corners[2]->position, found) &&
                    found.depth > deepest) {
                    deepest = found.depth;
                }
                return at;
            });
    };
    for (std::uint32_t b = 0; b < bodies.size(); ++b) {
        // `outlines` may be shorter than `bodies` or hold null entries. Such a body is measured by
        // its particles instead, each wrapped as a contact point with weight 1 on itself.
        const KORVEoutline* outline = b < outlines.size() ? outlines[b] : nullptr;
        if (outline != nullptr) {
            for (const KORVEcontactPoint& point : outline->points) {
                measure(point, b);
            }
        } else {
            for (KORVEparticle* particle : *bodies[b]) {
                measure(KORVEcontactPoint{particle, nullptr, 1, 0}, b);
            }
        }
    }
    return deepest;
}
