// Tests of the damping-rate bound and the substep count it gives.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "physics/korve_stability.h"

namespace {

// The expected count is the smallest n with rate * dt / n at most 2: 1210 * 0.01 = 12.1 needs
// ceil(6.05) = 7, and 200 * 0.01 is exactly 2 and still passes with 1. A step of zero, below zero
// or not-a-number gives 1, and an infinite rate stops at MOST_SUBSTEPS.
TEST(StabilityBoundTest, SubstepsKeepTheRateTimesTheSubstepAtMostTwo) {
    struct Case {
        double rate, dt;
        int substeps;
    };
    const Case cases[] = {
        {0, 0.01, 1},
        {30, 0.01, 1},
        {200, 0.01, 1},
        {200.5, 0.01, 2},
        {1210, 0.01, 7},
        {1400, 0.01, 7},
        {1400.5, 0.01, 8},
        {1210, 0, 1},
        {1210, -0.01, 1},
        {1210, std::numeric_limits<double>::quiet_NaN(), 1},
        {std::numeric_limits<double>::infinity(), 0.01, KORVEstabilityBound::MOST_SUBSTEPS},
    };
    for (const Case& c : cases) {
        KORVEparticleStore store;
        const KORVEparticle p = store.add(KORVEvector(), 1);
        KORVEstabilityBound bound;
        bound.dampsParticle(p, c.rate);
        EXPECT_EQ(bound.substeps(c.dt), c.substeps) << "rate " << c.rate << " dt " << c.dt;
    }
}

// Summed by particle whether the particles are of the bound's home store (kept by index) or not.
TEST(StabilityBoundTest, SumsPerParticleAndTakesTheLargestSum) {
    for (const bool home : {true, false}) {
        KORVEparticleStore store;
        const KORVEparticle a = store.add(KORVEvector(), 1);
        const KORVEparticle b = store.add(KORVEvector(), 1);
        KORVEstabilityBound bound(home ? &store : nullptr);
        bound.dampsParticle(a, 10);
        bound.dampsParticle(b, 25);
        bound.dampsParticle(a, 10);
        // By now a has 10 + 10 = 20 and b has 25, so the answer is b's sum, not the last rate
        // given nor the total of 45.
        EXPECT_EQ(bound.largestRate(), 25) << "home " << home;
        bound.dampsParticle(a, 10);
        // Asking does not close the sums: the next 10 takes a from 20 to 30, past b.
        EXPECT_EQ(bound.largestRate(), 30) << "home " << home;
    }
}

// Particle 0 of the home store and particle 0 of another are two particles.
TEST(StabilityBoundTest, ParticlesOfOtherStoresAreNotTakenForTheHomeStoresOwn) {
    KORVEparticleStore home;
    KORVEparticleStore other;
    const KORVEparticle own = home.add(KORVEvector(), 1);
    const KORVEparticle foreign = other.add(KORVEvector(), 1);
    // Both particles have index 0 in their own stores. Matching by index alone would add the two
    // rates up to 20.
    KORVEstabilityBound bound(&home);
    bound.dampsParticle(own, 10);
    bound.dampsParticle(foreign, 10);
    EXPECT_EQ(bound.largestRate(), 10);
}

TEST(StabilityBoundTest, RatesThatRemoveNoSpeedAreIgnored) {
    KORVEparticleStore store;
    const KORVEparticle a = store.add(KORVEvector(), 1);
    KORVEstabilityBound bound;
    bound.dampsParticle(a, 10);
    // Added in, -50 would pull the sum down to -40 and hide the damping of 10; not-a-number would
    // spoil the sum for good.
    bound.dampsParticle(a, -50);
    bound.dampsParticle(a, std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(bound.largestRate(), 10);
}

TEST(StabilityBoundTest, EveryTargetRatesAreReadWhenAskedAndAddToTheLargestSum) {
    KORVEparticleStore store;
    const KORVEparticle a = store.add(KORVEvector(), 1);
    KORVEstabilityBound bound;
    bound.dampsParticle(a, 10);
    double drag = 0;
    // The bound keeps the address and reads the drag at each question, so the variable must stay
    // alive for as long as the bound is asked.
    bound.dampsEveryTarget(&drag);
    EXPECT_EQ(bound.largestRate(), 10);
    drag = 500;
    EXPECT_EQ(bound.largestRate(), 510);
    // 510 * 0.01 = 5.1, and 5.1 / 2 = 2.55 rounds up to 3.
    EXPECT_EQ(bound.substeps(0.01), 3);
    drag = -500;  // a negative drag adds speed; shorter steps do not help
    EXPECT_EQ(bound.largestRate(), 10);
}

}  // namespace
