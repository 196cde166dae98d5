// Firm bodies built as a firm letter is (triangles as closed chains, a shape-matching force, the
// substep bound that counts stiffness) and a small world that runs them as the application runs
// firm letters: every body steps and meets the floor, then the walls, then the contact pass.
#pragma once

#include <cmath>
#include <memory>
#include <vector>

#include "physics/korve_contact_solver.h"
#include "physics/korve_force.h"
#include "physics/korve_outline.h"
#include "physics/korve_system.h"
#include "physics/korve_walls.h"
#include "tests/support/deepest_penetration.h"

namespace firm {

constexpr double DT = 0.01;  // seconds per frame
constexpr double SCREEN_WIDTH = 640;
constexpr double SCREEN_HEIGHT = 480;

// A block of `columns` by `rows` square cells of `cell` pixels, each cut into two triangles, with
// its top left corner at `at`: the global force first (gravity `gravity`), then one closed chain
// per triangle (springs of stiffness 5 and damping 5), then the shape force (2000 per second
// squared, 9 per second). Its particle list is its corner list. The chains' angle springs are
// given stiffness 0: they push without a counter-push on the pivot, and the tests of contacts
// want bodies whose own forces keep their momentum.
inline std::unique_ptr<KORVEsystem> block(const KORVEvector& at, int columns, int rows, double cell,
                                          const KORVEvector& gravity = KORVEvector(0, 100, 0)) {
    auto body = std::make_unique<KORVEsystem>(0.4);
    body->addForce(new KORVEforceGlobal(&body->particles, gravity, 0));
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const KORVEvector corner = at + KORVEvector(column * cell, row * cell, 0);
            const KORVEvector right = corner + KORVEvector(cell, 0, 0);
            const KORVEvector down = corner + KORVEvector(0, cell, 0);
            const KORVEvector across = corner + KORVEvector(cell, cell, 0);
            body->addChain({corner, right, down}, true, 5, 5, 0);
            body->addChain({right, across, down}, true, 5, 5, 0);
        }
    }
    for (KORVEforce* force : body->forces) {
        if (auto* angle = dynamic_cast<KORVEforceAngleSpring*>(force)) {
            angle->stiffness = 0;
        }
    }
    body->addForce(new KORVEforceShapeMatch(body->particles, 2000, 9));
    body->stepBound = KORVEstepBound::dampingAndStiffness;
    return body;
}

inline KORVEvector momentum(const KORVEsystem& body) {
    KORVEvector sum;
    for (const KORVEparticle* p : body.particles) {
        sum += p->velocity * p->mass;
    }
    return sum;
}

inline KORVEvector meanPosition(const KORVEsystem& body) {
    KORVEvector sum;
    for (const KORVEparticle* p : body.particles) {
        sum += p->position;
    }
    return sum * (1.0 / static_cast<double>(body.particles.size()));
}

inline KORVEvector meanVelocity(const KORVEsystem& body) {
    KORVEvector sum;
    for (const KORVEparticle* p : body.particles) {
        sum += p->velocity;
    }
    return sum * (1.0 / static_cast<double>(body.particles.size()));
}

struct World {
    std::vector<std::unique_ptr<KORVEsystem>> bodies;  // oldest first
    std::vector<KORVEoutline> outlines;                // outlines[i] belongs to bodies[i]
    KORVEcontactSolver contacts;
    KORVEwalls walls{0, SCREEN_WIDTH};
    bool floor = true;
    std::size_t lastContacts = 0;

    KORVEsystem& add(std::unique_ptr<KORVEsystem> body) {
        outlines.push_back(findOutline(body->particles));
        bodies.push_back(std::move(body));
        return *bodies.back();
    }

    void stepBodies() {
        for (auto& body : bodies) {
            body->step(DT);
            if (floor) {
                body->bounceFloor(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
            }
            walls.bounce(*body);
        }
    }

    void collide() {
        contacts.clearBodies();
        for (std::size_t i = 0; i < bodies.size(); ++i) {
            contacts.addBody(bodies[i]->particles, &outlines[i]);
        }
        lastContacts = contacts.resolve();
    }

    // The deepest a point of one body lies inside another body's triangle now, in pixels.
    double deepestPenetration() const {
        std::vector<const KORVEparticleList*> lists;
        std::vector<const KORVEoutline*> outlinesOf;
        for (std::size_t i = 0; i < bodies.size(); ++i) {
            lists.push_back(&bodies[i]->particles);
            outlinesOf.push_back(&outlines[i]);
        }
        return ::deepestPenetration(lists, outlinesOf);
    }

    void frame() {
        stepBodies();
        collide();
    }

    void run(int frames) {
        for (int i = 0; i < frames; ++i) {
            frame();
        }
    }
};

}  // namespace firm
