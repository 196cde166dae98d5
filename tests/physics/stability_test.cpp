// Tests of the damping-rate bound and the substep count it gives.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "physics/korve_stability.h"

namespace {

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
        KORVEparticle p(KORVEvector(), 1);
        KORVEstabilityBound bound;
        bound.dampsParticle(&p, c.rate);
        EXPECT_EQ(bound.substeps(c.dt), c.substeps) << "rate " << c.rate << " dt " << c.dt;
    }
}

TEST(StabilityBoundTest, SumsPerParticleAndTakesTheLargestSum) {
    KORVEparticle a(KORVEvector(), 1);
    KORVEparticle b(KORVEvector(), 1);
    KORVEstabilityBound bound;
    bound.dampsParticle(&a, 10);
    bound.dampsParticle(&b, 25);
    bound.dampsParticle(&a, 10);
    EXPECT_EQ(bound.largestRate(), 25);
    bound.dampsParticle(&a, 10);
    EXPECT_EQ(bound.largestRate(), 30);
}

TEST(StabilityBoundTest, RatesThatRemoveNoSpeedAreIgnored) {
    KORVEparticle a(KORVEvector(), 1);
    KORVEstabilityBound bound;
    bound.dampsParticle(&a, 10);
    bound.dampsParticle(&a, -50);
    bound.dampsParticle(&a, std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(bound.largestRate(), 10);
}

TEST(StabilityBoundTest, EveryTargetRatesAreReadWhenAskedAndAddToTheLargestSum) {
    KORVEparticle a(KORVEvector(), 1);
    KORVEstabilityBound bound;
    bound.dampsParticle(&a, 10);
    double drag = 0;
    bound.dampsEveryTarget(&drag);
    EXPECT_EQ(bound.largestRate(), 10);
    drag = 500;
    EXPECT_EQ(bound.largestRate(), 510);
    EXPECT_EQ(bound.substeps(0.01), 3);
    drag = -500;  // a negative drag adds speed; shorter steps do not help
    EXPECT_EQ(bound.largestRate(), 10);
}

// The firm rule: the smallest n with (dt / n)^2 S + 2 (dt / n) L <= 4. Without stiffness it
// gives what damping alone gives.
TEST(StabilityBoundTest, SubstepsCountingStiffnessKeepTheStepWithinItsStableRange) {
    const double INFINITE = std::numeric_limits<double>::infinity();
    struct Case {
        double stiffness, rate, dt;
        int substeps;
    };
    const Case cases[] = {
        {0, 0, 0.01, 1},
        {0, 200, 0.01, 1},
        {0, 200.5, 0.01, 2},
        {0, 1210, 0.01, 7},
        {39990, 0, 0.01, 1},
        {40010, 0, 0.01, 2},
        {2000, 189, 0.01, 1},
        {2000, 191, 0.01, 2},
        // 60 triangles on particle 0 with undamped angle springs and a shape force of 2000 and
        // 9: 0.2815 / n^2 + 12.38 / n is 4.16 for n = 3 and 3.11 for n = 4.
        {2815, 619, 0.01, 4},
        {1.1e6, 0, 0.01, 6},
        {2000, 9, 0, 1},
        {2000, 9, -0.01, 1},
        {2000, 9, std::numeric_limits<double>::quiet_NaN(), 1},
        {INFINITE, 9, 0.01, KORVEstabilityBound::MOST_SUBSTEPS},
        {2000, INFINITE, 0.01, KORVEstabilityBound::MOST_SUBSTEPS},
    };
    for (const Case& c : cases) {
        KORVEparticle p(KORVEvector(), 1);
        KORVEstabilityBound bound;
        bound.dampsParticle(&p, c.rate);
        bound.stiffensParticle(&p, c.stiffness);
        EXPECT_EQ(bound.substepsCountingStiffness(c.dt), c.substeps)
            << "stiffness " << c.stiffness << " rate " << c.rate << " dt " << c.dt;
    }
}

TEST(StabilityBoundTest, StiffnessSumsPerParticleIgnoresNoPullAndLeavesTheDampingRuleAlone) {
    KORVEparticle a(KORVEvector(), 1);
    KORVEparticle b(KORVEvector(), 1);
    KORVEstabilityBound bound;
    bound.stiffensParticle(&a, 20000);
    bound.stiffensParticle(&b, 30000);
    bound.stiffensParticle(&a, 20000);
    bound.stiffensParticle(&a, -1e9);
    bound.stiffensParticle(&a, std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(bound.largestStiffness(), 40000);
    EXPECT_EQ(bound.largestRate(), 0);
    EXPECT_EQ(bound.substeps(0.01), 1);
    bound.stiffensParticle(&b, 20000);
    EXPECT_EQ(bound.substepsCountingStiffness(0.01), 2);
}

// As the grab spring reports its load: read when asked, counted only while positive.
TEST(StabilityBoundTest, EveryTargetStiffnessesAreReadWhenAskedAndAddToTheLargestSum) {
    KORVEparticle a(KORVEvector(), 1);
    KORVEstabilityBound bound;
    bound.stiffensParticle(&a, 2000);
    double grab = 0;
    bound.stiffensEveryTarget(&grab);
    EXPECT_EQ(bound.largestStiffness(), 2000);
    EXPECT_EQ(bound.substepsCountingStiffness(0.01), 1);
    grab = 158000;
    EXPECT_EQ(bound.largestStiffness(), 160000);
    EXPECT_EQ(bound.substepsCountingStiffness(0.01), 2);
    grab = -5;
    EXPECT_EQ(bound.largestStiffness(), 2000);
}

}  // namespace
