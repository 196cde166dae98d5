// Tests that a body stepped on arrays from its plan of plain force records moves bit for bit as
// the same body with the plain step switched off, whose forces apply themselves one by one, and
// that the plan does not apply whenever the arrays could not give the same numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "physics/korve_force.h"
#include "physics/korve_system.h"
#include "tests/physics/physics_test_support.h"

namespace {

constexpr double DT = 0.01;

std::uint64_t bitsOf(double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

void expectSameBits(const KORVEvector& actual, const KORVEvector& expected, const std::string& what) {
    EXPECT_EQ(bitsOf(actual.x), bitsOf(expected.x)) << what << " x";
    EXPECT_EQ(bitsOf(actual.y), bitsOf(expected.y)) << what << " y";
    EXPECT_EQ(bitsOf(actual.z), bitsOf(expected.z)) << what << " z";
}

// Every particle of `actual` where the same particle of `expected` is, as fast, with the same
// acceleration, bit for bit.
void expectSameParticles(const KORVEsystem& actual, const KORVEsystem& expected) {
    ASSERT_EQ(actual.particles.size(), expected.particles.size());
    for (std::size_t i = 0; i < actual.particles.size(); ++i) {
        const std::string what = "particle " + std::to_string(i);
        expectSameBits(actual.particles[i].position(), expected.particles[i].position(), what + " position");
        expectSameBits(actual.particles[i].velocity(), expected.particles[i].velocity(), what + " velocity");
        expectSameBits(actual.particles[i].acceleration(), expected.particles[i].acceleration(),
                       what + " acceleration");
    }
}

// A body as a letter is built, with its corner list as the global force's targets.
struct Letter {
    KORVEsystem system{0.4};
    KORVEparticleList corners;
};

struct BodyCase {
    const char* name;
    // Builds the body; the same builder makes both bodies of a comparison.
    std::function<void(Letter&)> build;
    bool onArrays;  // whether the plan applies
};

void classicLetter(Letter& letter, int triangles, double spin) {
    letter.system.addForce(new KORVEforceGlobal(&letter.corners, KORVEvector(0, 100, 0), 0));
    hangTriangles(letter.system, triangles, 5, 5);
    letter.corners = letter.system.particles;
    letter.system.translate(KORVEvector(123.25, 240, 0));
    letter.system.spin(spin);
}

const BodyCase BODY_CASES[] = {
    {"ClassicLetter", [](Letter& l) { classicLetter(l, 23, 7.5); }, true},
    {"ClassicLetterSpinningBackwards", [](Letter& l) { classicLetter(l, 40, -12); }, true},
    {"UndampedSprings",
     [](Letter& l) {
         l.system.addForce(new KORVEforceGlobal(&l.system.particles, KORVEvector(3, 100, 0), 0));
         hangTriangles(l.system, 12, 5, 0, 0);
         l.system.spin(3);
     },
     true},
    {"DragAndNoGlobalFirst",
     [](Letter& l) {
         hangTriangles(l.system, 12, 5, 5);
         l.system.addForce(new KORVEforceGlobal(&l.system.particles, KORVEvector(0, 100, 0), 2));
         l.system.spin(5);
     },
     true},
    {"NoGlobalForce",
     [](Letter& l) {
         hangTriangles(l.system, 8, 5, 5);
         l.system.spin(9);
     },
     true},
    {"CoincidingCorners",
     [](Letter& l) {
         l.system.addForce(new KORVEforceGlobal(&l.system.particles, KORVEvector(0, 100, 0), 0));
         l.system.addChain({KORVEvector(0, 0, 0), KORVEvector(10, 0, 0), KORVEvector(0, -10, 0)}, true, 5, 5, 5);
         l.system.addChain({KORVEvector(-10, 10, 0), KORVEvector(-10, 0, 0), KORVEvector(0, 0, 0)}, true, 5, 5, 5);
         l.system.addChain({KORVEvector(0, 0, 0), KORVEvector(0, 0, 0), KORVEvector(0, 0, 0)}, true, 5, 5, 5);
     },
     true},
    {"ChainsThatBreakTheTriangleRuns",
     [](Letter& l) {
         l.system.addForce(new KORVEforceGlobal(&l.system.particles, KORVEvector(0, 100, 0), 0));
         hangTriangles(l.system, 3, 5, 5);
         hangTriangles(l.system, 2, 7, 5);  // other constants
         l.system.addChain(
             {KORVEvector(0, 30, 0), KORVEvector(9, 31, 0), KORVEvector(17, 38, 0), KORVEvector(20, 50, 0)}, false, 5,
             5, 5);  // an open chain of four
         hangTriangles(l.system, 4, 5, 5, 0);
         l.system.spin(6);
     },
     true},
    {"ParticleOfAnotherMass",
     [](Letter& l) {
         hangTriangles(l.system, 4, 5, 5);
         l.system.addParticle(KORVEvector(3, 4, 0), 2);
         l.system.addForce(new KORVEforceSpring(l.system.particle(0), l.system.particle(12), 4, 5, 5));
     },
     false},
    {"ParticleOffThePlane",
     [](Letter& l) {
         hangTriangles(l.system, 4, 5, 5);
         l.system.particle(5).position().z = 1;
     },
     false},
    {"GlobalForceOnSomeParticles",
     [](Letter& l) {
         hangTriangles(l.system, 4, 5, 5);
         for (std::size_t i = 0; i < 3; ++i) l.corners.push_back(l.system.particles[i]);
         l.system.addForce(new KORVEforceGlobal(&l.corners, KORVEvector(0, 100, 0), 0));
     },
     false},
    {"GlobalForceOnEveryParticleInAnotherOrder",
     [](Letter& l) {
         hangTriangles(l.system, 4, 5, 5);
         for (std::size_t i = l.system.particles.size(); i-- > 0;) l.corners.push_back(l.system.particles[i]);
         l.system.addForce(new KORVEforceGlobal(&l.corners, KORVEvector(0, 100, 0), 0));
     },
     false},
    {"GravityOffThePlane",
     [](Letter& l) {
         l.system.addForce(new KORVEforceGlobal(&l.system.particles, KORVEvector(0, 100, 1), 0));
         hangTriangles(l.system, 4, 5, 5);
     },
     false},
};

class PlainStepTest : public testing::TestWithParam<BodyCase> {};

// 300 frames, floor bounce included: the body stepped with the plain step on and the one stepped
// with it off, force by force, end with the same bits in every position, velocity and acceleration.
TEST_P(PlainStepTest, MovesAsTheForcesAppliedOneByOne) {
    const BodyCase& body = GetParam();
    Letter fast;
    Letter plain;
    body.build(fast);
    body.build(plain);
    plain.system.plainStep = false;
    for (int frame = 0; frame < 300; ++frame) {
        ASSERT_EQ(fast.system.planApplies(), body.onArrays);
        fast.system.step(DT);
        plain.system.step(DT);
        fast.system.bounceFloor(0, 0, 640, 480);
        plain.system.bounceFloor(0, 0, 640, 480);
    }
    expectSameParticles(fast.system, plain.system);
}

INSTANTIATE_TEST_SUITE_P(Bodies, PlainStepTest, testing::ValuesIn(BODY_CASES),
                         [](const testing::TestParamInfo<BodyCase>& info) { return std::string(info.param.name); });

// Fetching ahead only guides the cache: stepped with other systems named as the next ones, even
// systems whose hints went stale as their lists were edited, or with itself, a body moves as it
// does without them.
TEST(PlainStepAheadTest, SystemsSteppedNextChangeNoNumber) {
    Letter ahead;
    Letter fetching;
    Letter alone;
    for (Letter* letter : {&ahead, &fetching, &alone}) {
        classicLetter(*letter, 15, 6);
    }
    for (int frame = 0; frame < 60; ++frame) {
        if (frame == 20) {
            // More particles than the plan and the hints of `ahead` know of, its corner list elsewhere.
            hangTriangles(ahead.system, 30, 5, 5);
            ahead.corners = ahead.system.particles;
        }
        if (frame == 40) {
            ahead.corners.clear();
        }
        fetching.system.step(
            DT, KORVEstepAhead{{&ahead.system, frame % 2 == 0 ? &fetching.system : nullptr, &ahead.system}});
        ahead.system.step(DT);
        alone.system.step(DT);
        ASSERT_TRUE(fetching.system.planApplies());
    }
    expectSameParticles(fetching.system, alone.system);
}

// What changes between steps is seen at the next one: a particle moved and pushed by hand, a
// force appended to the list, a drag changed, a particle taken off the plane and put back.
TEST(PlainStepEditsTest, ChangesBetweenStepsAreSeen) {
    Letter fast;
    Letter plain;
    for (Letter* letter : {&fast, &plain}) {
        classicLetter(*letter, 10, 4);
    }
    plain.system.plainStep = false;
    auto both = [&](const std::function<void(Letter&)>& edit) {
        edit(fast);
        edit(plain);
        for (int frame = 0; frame < 20; ++frame) {
            fast.system.step(DT);
            plain.system.step(DT);
        }
    };
    both([](Letter&) {});
    both([](Letter& l) {
        l.system.particle(4).position().x += 3;
        l.system.particle(7).velocity() = KORVEvector(-50, 20, 0);
    });
    both([](Letter& l) {
        l.system.addForce(new KORVEforceSpring(l.system.particle(4), l.system.particle(9), 2, 5, 1));
    });
    both([](Letter& l) { dynamic_cast<KORVEforceGlobal*>(l.system.forces[0])->drag = 30; });
    // An entry of the corner list swapped for another particle: the global force no longer acts
    // on every particle, so the plan does not apply, until the entry is put back.
    both([](Letter& l) { l.corners.set(3, l.system.particle(5)); });
    EXPECT_FALSE(fast.system.planApplies());
    both([](Letter& l) { l.corners.set(3, l.system.particle(3)); });
    EXPECT_TRUE(fast.system.planApplies());
    both([](Letter& l) { l.system.particle(2).position().z = 0.5; });
    EXPECT_FALSE(fast.system.planApplies());
    both([](Letter& l) {
        for (const KORVEparticle p : l.system.particles) {
            p.position().z = 0;
            p.velocity().z = 0;
        }
    });
    EXPECT_TRUE(fast.system.planApplies());
    for (std::size_t i = 0; i < fast.system.particles.size(); ++i) {
        expectSameBits(fast.system.particles[i].position(), plain.system.particles[i].position(), "position");
        expectSameBits(fast.system.particles[i].velocity(), plain.system.particles[i].velocity(), "velocity");
    }
}

}  // namespace
