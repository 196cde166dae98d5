// Helpers shared by the physics tests: vector comparison, a reference single step and a body of
// triangles hanging from particle 0, the way a letter is built.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>

#include "physics/korve_system.h"

// Compares every component exactly (0 and -0 count as equal).
inline void expectVector(const KORVEvector& actual, const KORVEvector& expected) {
    EXPECT_EQ(actual.x, expected.x);
    EXPECT_EQ(actual.y, expected.y);
    EXPECT_EQ(actual.z, expected.z);
}

// One step exactly as written out by hand, with no substeps: clear, apply in order, integrate
// velocity then position.
inline void plainStep(KORVEsystem& system, double dt) {
    for (const KORVEparticle p : system.particles) {
        p.acceleration() = KORVEvector();
    }
    for (KORVEforce* f : system.forces) {
        f->apply();
    }
    for (const KORVEparticle p : system.particles) {
        p.velocity() = p.velocity() + p.acceleration() * dt;
        p.position() = p.position() + p.velocity() * dt;
    }
}

// Adds `count` triangles of 10 pixels, in rows of ten, each as one closed three-point chain, so
// that all of them hang from particle 0 and triangle 0 carries `count` copies of both angle
// springs. The corners run the way the glyph triangulation gives them (P, Q to its right, R
// above P on the screen).
inline void hangTriangles(KORVEsystem& system, int count, double stiffness, double damping, double angleDamping) {
    for (int t = 0; t < count; ++t) {
        const double x = 12.0 * (t % 10);
        const double y = 12.0 * (t / 10);
        system.addChain({KORVEvector(x, y, 0), KORVEvector(x + 10, y, 0), KORVEvector(x, y - 10, 0)}, true, stiffness,
                        damping, angleDamping);
    }
}

// The same with the angle springs damped like the springs, as in a classic letter.
inline void hangTriangles(KORVEsystem& system, int count, double stiffness, double damping) {
    hangTriangles(system, count, stiffness, damping, damping);
}

inline std::size_t indexOf(const KORVEsystem& system, KORVEparticle particle) {
    for (std::size_t i = 0; i < system.particles.size(); ++i) {
        if (system.particles[i] == particle) {
            return i;
        }
    }
    return system.particles.size();
}
