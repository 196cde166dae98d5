// Tests of the global force, the spring and the angle spring, each applied once on its own, and of
// what each reports of its damping and stiffness.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "physics/korve_force.h"
#include "tests/physics/physics_test_support.h"

namespace {

constexpr double PI = 3.14159265358979323846;
const double NOT_A_NUMBER = std::numeric_limits<double>::quiet_NaN();

// A particle at rest at (x, y) made in `store`.
KORVEparticle at(KORVEparticleStore& store, double x, double y, double mass = 1.0) {
    return store.add(KORVEvector(x, y, 0), mass);
}

TEST(GlobalForceTest, OverwritesEveryTargetWithGravityLessDrag) {
    struct Case {
        double drag;
        KORVEvector velocity;
        double mass;
        KORVEvector acceleration;
    };
    const Case cases[] = {
        {0, {10, -4, 0}, 1, {0, 100, 0}},
        {2, {10, 0, 0}, 1, {-20, 100, 0}},
        {2, {10, 0, 0}, 2, {-20, 100, 0}},  // the mass plays no part
    };
    for (const Case& c : cases) {
        KORVEparticleStore store;
        const KORVEparticle p = at(store, 5, 5, c.mass);
        p.velocity() = c.velocity;
        p.acceleration() = KORVEvector(123, -456, 789);  // whatever an earlier force left
        KORVEparticleList targets{p};
        KORVEforceGlobal(&targets, KORVEvector(0, 100, 0), c.drag).apply();
        expectVector(p.acceleration(), c.acceleration);
    }
}

TEST(GlobalForceTest, ReadsItsTargetListAfreshAtEveryApply) {
    KORVEparticleList targets;
    KORVEforceGlobal gravity(&targets, KORVEvector(0, 100, 0), 0);
    gravity.apply();  // empty: nothing to do

    KORVEparticleStore store;
    const KORVEparticle p = at(store, 0, 0);
    targets.push_back(p);
    gravity.apply();
    expectVector(p.acceleration(), KORVEvector(0, 100, 0));
}

// A global force with no target list, or an empty one, acts on nothing: in a system, the step
// leaves its particle's acceleration as it cleared it, stepped force by force or on the plan.
TEST(GlobalForceTest, WithoutTargetsActsOnNothing) {
    for (const bool plainStep : {false, true}) {
        for (const bool emptyList : {false, true}) {
            KORVEparticleList empty;
            KORVEsystem system(0.4);
            system.plainStep = plainStep;
            system.addForce(new KORVEforceGlobal(emptyList ? &empty : nullptr, KORVEvector(0, 100, 0), 2));
            const KORVEparticle p = system.addParticle(KORVEvector(5, 5, 0), 1);
            p.velocity() = KORVEvector(3, 0, 0);
            system.step(0.01);
            expectVector(p.acceleration(), KORVEvector(0, 0, 0));
            expectVector(p.velocity(), KORVEvector(3, 0, 0));
        }
    }
}

struct SpringCase {
    const char* name;
    KORVEvector firstPosition, secondPosition, firstVelocity, secondVelocity;
    double restLength, stiffness, damping, secondMass;
    KORVEvector firstGets, secondGets;
};

class SpringTest : public testing::TestWithParam<SpringCase> {};

TEST_P(SpringTest, AddsItsPushToBothEnds) {
    const SpringCase& c = GetParam();
    KORVEparticleStore store;
    const KORVEparticle first = store.add(c.firstPosition, 1.0);
    const KORVEparticle second = store.add(c.secondPosition, c.secondMass);
    first.velocity() = c.firstVelocity;
    second.velocity() = c.secondVelocity;
    // Springs add to what is already there.
    first.acceleration() = KORVEvector(1, 2, 3);
    second.acceleration() = KORVEvector(1, 2, 3);
    KORVEforceSpring(first, second, c.restLength, c.stiffness, c.damping).apply();
    expectVector(first.acceleration(), KORVEvector(1, 2, 3) + c.firstGets);
    expectVector(second.acceleration(), KORVEvector(1, 2, 3) + c.secondGets);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SpringTest,
    testing::Values(
        // Stretched from 8 to 10: the ends are pulled together.
        SpringCase{"Stretched", {0, 0, 0}, {0, 10, 0}, {}, {}, 8, 5, 0, 1, {0, 10, 0}, {0, -10, 0}},
        SpringCase{"HeavySecondEnd", {0, 0, 0}, {0, 10, 0}, {}, {}, 8, 5, 0, 2, {0, 10, 0}, {0, -5, 0}},
        SpringCase{"Compressed", {0, 0, 0}, {0, 10, 0}, {}, {}, 12, 5, 0, 1, {0, -10, 0}, {0, 10, 0}},
        SpringCase{
            "AtRestMovingTogether", {0, 0, 0}, {0, 10, 0}, {3, 4, 0}, {3, 4, 0}, 10, 5, 2, 1, {0, 0, 0}, {0, 0, 0}},
        // The second end moves away at 3: damping 2 gives a pull of 6 against the separation.
        SpringCase{"DampsSeparation", {0, 0, 0}, {0, 10, 0}, {0, 0, 0}, {0, 3, 0}, 10, 5, 2, 1, {0, 6, 0}, {0, -6, 0}},
        // With damping exactly 0 the velocities are never read.
        SpringCase{"UndampedIgnoresVelocity",
                   {0, 0, 0},
                   {0, 10, 0},
                   {NOT_A_NUMBER, NOT_A_NUMBER, NOT_A_NUMBER},
                   {},
                   8,
                   5,
                   0,
                   1,
                   {0, 10, 0},
                   {0, -10, 0}},
        // Coinciding ends have no direction to push along: no force, rather than 0 / 0.
        SpringCase{"CoincidingEnds", {4, 4, 0}, {4, 4, 0}, {1, 0, 0}, {0, 1, 0}, 10, 5, 5, 1, {0, 0, 0}, {0, 0, 0}}),
    [](const testing::TestParamInfo<SpringCase>& info) { return std::string(info.param.name); });

struct AngleSpringCase {
    const char* name;
    KORVEvector firstPosition, lastPosition;
    KORVEvector firstVelocity, pivotVelocity, lastVelocity;
    double restAngle, stiffness, damping, firstMass;
    KORVEvector firstGets, lastGets;
};

class AngleSpringTest : public testing::TestWithParam<AngleSpringCase> {};

// The pivot sits at the origin in every case.
TEST_P(AngleSpringTest, PushesBothEndsButNeverThePivot) {
    const AngleSpringCase& c = GetParam();
    KORVEparticleStore store;
    const KORVEparticle first = store.add(c.firstPosition, c.firstMass);
    const KORVEparticle pivot = store.add(KORVEvector(0, 0, 0), 1.0);
    const KORVEparticle last = store.add(c.lastPosition, 1.0);
    first.velocity() = c.firstVelocity;
    pivot.velocity() = c.pivotVelocity;
    last.velocity() = c.lastVelocity;
    KORVEforceAngleSpring(first, pivot, last, c.restAngle, c.stiffness, c.damping).apply();
    expectVector(first.acceleration(), c.firstGets);
    expectVector(pivot.acceleration(), KORVEvector(0, 0, 0));
    expectVector(last.acceleration(), c.lastGets);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AngleSpringTest,
    testing::Values(
        AngleSpringCase{"AtRestAngle", {1, 0, 0}, {0, 1, 0}, {}, {}, {}, PI / 2, 1, 1, 1, {}, {}},
        // A quarter turn beyond a rest angle of 0: each end is pushed by pi/2 to close it.
        AngleSpringCase{
            "QuarterTurnOpen", {1, 0, 0}, {0, 1, 0}, {}, {}, {}, 0, 1, 0, 1, {0, PI / 2, 0}, {PI / 2, 0, 0}},
        // The push does not depend on the lengths of the edges.
        AngleSpringCase{"LongEdges", {50, 0, 0}, {0, 7, 0}, {}, {}, {}, 0, 1, 0, 1, {0, PI / 2, 0}, {PI / 2, 0, 0}},
        AngleSpringCase{"HeavyFirstEnd", {1, 0, 0}, {0, 1, 0}, {}, {}, {}, 0, 1, 0, 2, {0, PI / 4, 0}, {PI / 2, 0, 0}},
        // Damping works on each end's own velocity; the pivot's velocity is not subtracted.
        AngleSpringCase{"DampsOwnVelocities",
                        {1, 0, 0},
                        {0, 1, 0},
                        {0, 2, 0},
                        {9, 9, 0},
                        {1, 0, 0},
                        PI / 2,
                        1,
                        3,
                        1,
                        {0, -6, 0},
                        {-3, 0, 0}},
        AngleSpringCase{"UndampedIgnoresVelocity",
                        {1, 0, 0},
                        {0, 1, 0},
                        {NOT_A_NUMBER, NOT_A_NUMBER, 0},
                        {},
                        {NOT_A_NUMBER, NOT_A_NUMBER, 0},
                        0,
                        1,
                        0,
                        1,
                        {0, PI / 2, 0},
                        {PI / 2, 0, 0}},
        // An edge of length 0 has no direction: no force, rather than not-a-number.
        AngleSpringCase{"FirstOnPivot", {0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {}, {1, 1, 0}, 1, 5, 5, 1, {}, {}},
        AngleSpringCase{"LastOnPivot", {1, 0, 0}, {0, 0, 0}, {1, 1, 0}, {}, {1, 1, 0}, 1, 5, 5, 1, {}, {}}),
    [](const testing::TestParamInfo<AngleSpringCase>& info) { return std::string(info.param.name); });

TEST(IsSameTest, TrueOnlyForTheVeryObject) {
    KORVEparticleStore store;
    const KORVEparticle a = at(store, 0, 0);
    const KORVEparticle b = at(store, 1, 0);
    const KORVEparticle c = at(store, 0, 1);
    KORVEparticleList targets;
    KORVEforceGlobal global(&targets, KORVEvector(0, 100, 0), 0);
    KORVEforceSpring spring(a, b, 1, 5, 5);
    KORVEforceSpring twin(a, b, 1, 5, 5);
    KORVEforceAngleSpring angle(a, b, c, 1, 5, 5);
    const KORVEforce* all[] = {&global, &spring, &twin, &angle};
    for (const KORVEforce* asked : all) {
        for (const KORVEforce* other : all) {
            EXPECT_EQ(asked->isSame(other), asked == other);
        }
        EXPECT_FALSE(asked->isSame(nullptr));
    }
}

// Records what a force reports about its damping.
class RecordingSink : public KORVEdampingSink {
public:
    using Entries = std::vector<std::pair<KORVEparticle, double>>;
    Entries damped;
    std::vector<const double*> everyTarget;

    void dampsParticle(KORVEparticle particle, double rate) override { damped.emplace_back(particle, rate); }
    void dampsEveryTarget(const double* rate) override { everyTarget.push_back(rate); }
};

// The particles the reporting forces act on, of masses 1, 1, 4 and 2.
struct ReportParticles {
    KORVEparticleStore store;
    KORVEparticle a = at(store, 2, 0, 1);
    KORVEparticle pivot = at(store, 0, 0, 1);
    KORVEparticle b = at(store, 1, 0, 4);
    KORVEparticle c = at(store, 0, 4, 2);
    KORVEparticleList targets{a};
};

struct ReportCase {
    const char* name;
    std::function<std::unique_ptr<KORVEforce>(ReportParticles&)> make;
    // The particles named ('a', 'p' for the pivot, 'b', 'c') and their rates, in order.
    std::vector<std::pair<char, double>> expected;
};

class ReportTest : public testing::TestWithParam<ReportCase> {};

TEST_P(ReportTest, NamesEachParticleItActsOnWithItsRate) {
    const ReportCase& c = GetParam();
    ReportParticles particles;
    const std::unique_ptr<KORVEforce> force = c.make(particles);
    RecordingSink sink;
    force->reportDamping(sink);
    const RecordingSink::Entries& entries = sink.damped;
    EXPECT_TRUE(sink.everyTarget.empty());
    ASSERT_EQ(entries.size(), c.expected.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const char name = c.expected[i].first;
        const KORVEparticle expected = name == 'a'   ? particles.a
                                       : name == 'p' ? particles.pivot
                                       : name == 'b' ? particles.b
                                                     : particles.c;
        EXPECT_TRUE(entries[i].first == expected) << "entry " << i;
        EXPECT_EQ(entries[i].second, c.expected[i].second) << "entry " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Forces, ReportTest,
                         testing::Values(
                             // Each end's acceleration depends on both ends' velocities, with weight damping / mass.
                             ReportCase{"SpringDampsBothEndsTwiceItsDampingOverTheirMass",
                                        [](ReportParticles& p) {
                                            return std::make_unique<KORVEforceSpring>(p.a, p.b, 1, 5, 3);
                                        },
                                        {{'a', 6}, {'b', 1.5}}},
                             ReportCase{"AngleSpringDampsTheEndsItPushesNotThePivot",
                                        [](ReportParticles& p) {
                                            return std::make_unique<KORVEforceAngleSpring>(p.a, p.pivot, p.c, 1, 5, 3);
                                        },
                                        {{'a', 3}, {'c', 1.5}}}),
                         [](const testing::TestParamInfo<ReportCase>& info) { return std::string(info.param.name); });

TEST(ReportDampingTest, GlobalForceDampsEveryTargetAtItsLiveDrag) {
    KORVEparticleList targets;
    KORVEforceGlobal global(&targets, KORVEvector(0, 100, 0), 2);
    RecordingSink sink;
    global.reportDamping(sink);
    EXPECT_TRUE(sink.damped.empty());
    ASSERT_EQ(sink.everyTarget.size(), 1u);
    global.drag = 7;
    EXPECT_EQ(*sink.everyTarget[0], 7);
}

}  // namespace
