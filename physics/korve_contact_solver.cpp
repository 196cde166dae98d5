// The contact pass: triangles filed in a grid, each body's points met with other bodies' triangles
// in order.
#include "physics/korve_contact_solver.h"

#include <algorithm>

void KORVEcontactSolver::clearBodies() {
    bodies.clear();
    outlines.clear();
    boxes.clear();
    // With no bodies left, each one added before the next pass counts as freshly boxed, so that
    // pass uses the boxes from addBody.
    freshFrom = 0;
}

namespace {

// A body without corners keeps the empty box, which findTouching then leaves out, so the body
// takes no part in the pass.
KORVEbox boxOf(const KORVEparticleList& corners) {
    KORVEbox box;
    for (const KORVEparticle* p : corners) {
        box.include(p->position);
    }
    return box;
}

}  // namespace

void KORVEcontactSolver::addBody(const KORVEparticleList& corners, const KORVEoutline* outline) {
    bodies.push_back(&corners);
    outlines.push_back(outline);
    // Boxed now, while a caller that has just moved the particles (the walls) has them at hand.
    boxes.push_back(boxOf(corners));
}

// The sum of two opposite sides is twice the centre, so this is twice the step between centres:
// from a box spanning x 0 to 10 toward one spanning 4 to 20 it gives 24 - 10 = 14. The boxes stay
// as they are for the whole pass, so a point keeps its way out in later sweeps although the
// particles move.
KORVEvector KORVEcontactSolver::wayOut(std::uint32_t own, std::uint32_t other) const {
    const KORVEbox& from = boxes[other];
    const KORVEbox& to = boxes[own];
    return KORVEvector((to.left + to.right) - (from.left + from.right), (to.top + to.bottom) - (from.top + from.bottom),
                       0);
}

std::size_t KORVEcontactSolver::meetTriangles(const KORVEcontactPoint& point, std::uint32_t body) {
    std::size_t inside = 0;
    // The point leaves toward its own body's side (wayOut).
    auto meet = [&](std::uint32_t otherBody, KORVEparticle* const* three, const KORVEvector& at) {
        const KORVEvector away = wayOut(body, otherBody);
        KORVEpenetration found;
        if (!findPenetration(at, three[0]->position, three[1]->position, three[2]->position, found, &away)) {
            return at;
        }
        ++inside;
        separate(point, three, found, material);
        // Appended as they are met, one point's triangles lie side by side, which lets sweep mark
        // them off with a single end index.
        metTriangles.push_back({otherBody, {three[0], three[1], three[2]}});
        return point.position();
    };
    grid.eachHolding(point.position(), body, meet);
    return inside;
}

void KORVEcontactSolver::meetAgain(const KORVEcontactPoint& point, std::uint32_t body, const MetTriangle* begin,
                                   const MetTriangle* end) {
    for (const MetTriangle* triangle = begin; triangle != end; ++triangle) {
        KORVEparticle* const* three = triangle->corners;
        const KORVEvector away = wayOut(body, triangle->body);
        KORVEpenetration found;
        // The position is read afresh for each triangle, so a push out of one counts when the next
        // is tested.
        if (findPenetration(point.position(), three[0]->position, three[1]->position, three[2]->position, found,
                            &away)) {
            separate(point, three, found, material);
        }
    }
}

void KORVEcontactSolver::findTouching() {
    const std::uint32_t count = static_cast<std::uint32_t>(bodies.size());
    touching.assign(count, 0);
    byLeft.clear();
    for (std::uint32_t b = 0; b < count; ++b) {
        // With three bodies already through a pass and a fourth added since, freshFrom is 3:
        // bodies 0 to 2 are boxed again, body 3 keeps its box.
        if (b < freshFrom) {
            boxes[b] = boxOf(*bodies[b]);
        }
        if (!boxes[b].isEmpty()) {
            byLeft.push_back(b);
        }
    }
    // A pass moves the particles: the next one boxes them again.
    freshFrom = count;
    // A strict order (left side, then index), the same on every run.
    std::sort(byLeft.begin(), byLeft.end(), [&](std::uint32_t a, std::uint32_t b) {
        return boxes[a].left < boxes[b].left || (boxes[a].left == boxes[b].left && a < b);
    });
    for (std::size_t i = 0; i < byLeft.size(); ++i) {
        const KORVEbox& box = boxes[byLeft[i]];
        // Lefts only grow along byLeft, so the first box that starts beyond this right side ends
        // the search: for a right side of 10, lefts 4 and 10 are tried and 11 stops it.
        for (std::size_t j = i + 1; j < byLeft.size() && boxes[byLeft[j]].left <= box.right; ++j) {
            if (box.overlaps(boxes[byLeft[j]])) {
                touching[byLeft[i]] = 1;
                touching[byLeft[j]] = 1;
            }
        }
    }
}

void KORVEcontactSolver::sweep() {
    // This must come first: the grid takes the marks it sets, and wayOut reads the boxes it
    // refreshes.
    findTouching();
    grid.build(bodies, touching);
    met.clear();
    metTriangles.clear();
    contacts = 0;
    auto meet = [&](const KORVEcontactPoint& point, std::uint32_t b) {
        const std::size_t inside = meetTriangles(point, b);
        if (inside > 0) {
            contacts += inside;
            // If the first point met 2 triangles and the next 3, their ends are 2 and 5, giving
            // the ranges 0 to 2 and 2 to 5.
            met.push_back({point, b, static_cast<std::uint32_t>(metTriangles.size())});
        }
    };
    for (std::uint32_t b = 0; b < bodies.size(); ++b) {
        if (!touching[b]) {
            continue;
        }
        if (outlines[b] != nullptr) {
            for (const KORVEcontactPoint& point : outlines[b]->points) {
                meet(point, b);
            }
        } else {
            for (KORVEparticle* particle : *bodies[b]) {
                meet(KORVEcontactPoint{particle, nullptr, 1, 0}, b);
            }
        }
    }
}

std::size_t KORVEcontactSolver::resolve() {
    sweep();
    // Counting starts at 1 because sweep was the first; with `sweeps` at 1 or less nothing more is
    // done.
    for (int i = 1; i < sweeps; ++i) {
        std::uint32_t begin = 0;
        for (const Met& each : met) {
            meetAgain(each.point, each.body, metTriangles.data() + begin, metTriangles.data() + each.trianglesEnd);
            begin = each.trianglesEnd;
        }
    }
    return contacts;
}
