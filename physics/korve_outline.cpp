// Finding the outline edges of a body's triangles from its shared corners, and the points along them.
#include "physics/korve_outline.h"

#include <cmath>

namespace {

bool samePlace(const KORVEvector& a, const KORVEvector& b) { return a.x == b.x && a.y == b.y; }

}  // namespace

KORVEoutline findOutline(const KORVEparticleList& corners, double spacing) {
    const std::size_t triangles = corners.size() / 3;
    KORVEoutline outline;
    // Bit i of onOutline[t]: edge i of triangle t, from corner i to corner (i + 1) % 3.
    std::vector<unsigned> onOutline(triangles, 7);
    auto start = [&](std::size_t t, int edge) { return corners[3 * t + static_cast<std::size_t>(edge)]; };
    auto end = [&](std::size_t t, int edge) { return corners[3 * t + static_cast<std::size_t>((edge + 1) % 3)]; };
    for (std::size_t t = 0; t < triangles; ++t) {
        for (std::size_t u = t + 1; u < triangles; ++u) {
            for (int i = 0; i < 3; ++i) {
                for (int j = 0; j < 3; ++j) {
                    const KORVEvector& a = start(t, i)->position;
                    const KORVEvector& b = end(t, i)->position;
                    const bool shared = (samePlace(a, start(u, j)->position) && samePlace(b, end(u, j)->position)) ||
                                        (samePlace(a, end(u, j)->position) && samePlace(b, start(u, j)->position));
                    if (shared) {
                        onOutline[t] &= ~(1u << i);
                        onOutline[u] &= ~(1u << j);
                    }
                }
            }
        }
    }
    // The corners that lie on one spot, each spot's together in the order of its first corner;
    // a spot with one corner is that particle's point, others the group's.
    std::vector<bool> taken(corners.size(), false);
    std::vector<std::size_t> sizes;  // particles per spot, in order
    outline.grouped.reserve(corners.size());
    for (std::size_t i = 0; i < corners.size(); ++i) {
        if (taken[i]) {
            continue;
        }
        // The corner itself first: one that is not a number lies on no spot, its own included.
        const std::size_t before = outline.grouped.size();
        outline.grouped.push_back(corners[i]);
        for (std::size_t j = i + 1; j < corners.size(); ++j) {
            if (!taken[j] && samePlace(corners[j]->position, corners[i]->position)) {
                taken[j] = true;
                outline.grouped.push_back(corners[j]);
            }
        }
        sizes.push_back(outline.grouped.size() - before);
    }
    // Only now, with every spot filed, do the groups' places in `grouped` stay put.
    std::size_t next = 0;
    for (const std::size_t size : sizes) {
        KORVEparticle* const* group = outline.grouped.data() + next;
        if (size == 1) {
            outline.points.push_back(KORVEcontactPoint{group[0], nullptr, 1, 0});
        } else {
            outline.points.push_back(KORVEcontactPoint{group[0], nullptr, 1, 0, group, size});
        }
        next += size;
    }
    for (std::size_t t = 0; t < triangles; ++t) {
        for (int i = 0; i < 3; ++i) {
            if ((onOutline[t] & (1u << i)) == 0) {
                continue;
            }
            const KORVEvector d = end(t, i)->position - start(t, i)->position;
            const double pieces = std::ceil(std::sqrt(d.dot(d)) / spacing);
            // Written so that a length that is not a number adds no points.
            for (double k = 1; k < pieces; ++k) {
                const double s = k / pieces;
                outline.points.push_back(KORVEcontactPoint{start(t, i), end(t, i), 1 - s, s});
            }
        }
    }
    return outline;
}
