// Tests of the particle store, its particle views and the particle list: views read and write the
// arrays and survive their growth, masses are kept only once one is not 1, the store knows when a
// z may have left +0, and a list knows whether it holds its store's particles in order.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "physics/korve_particle.h"
#include "physics/korve_system.h"
#include "tests/physics/physics_test_support.h"

namespace {

// Both views are made before the store grows and used after it, so a view that held on to an
// address in an array would fail the last checks.
TEST(ParticleStoreTest, ViewsReadAndWriteTheirEntryAndOutliveGrowth) {
    KORVEparticleStore store;
    const KORVEparticle first = store.add(KORVEvector(1, 2, 0), 1);
    const KORVEparticle second = store.add(KORVEvector(3, 4, 0), 1);
    // The views are const, yet writes go through them: const fixes which particle a view names,
    // not that particle's values.
    second.velocity() = KORVEvector(5, 6, 0);
    second.acceleration().y = 7;
    EXPECT_EQ(store.vx[1], 5);
    EXPECT_EQ(store.vy[1], 6);
    EXPECT_EQ(store.ay[1], 7);
    // Particle 0 keeps its zero velocity, which shows that the write through the second view
    // reached entry 1 alone.
    EXPECT_EQ(store.vx[0], 0);
    // Growth moves the arrays; the views find their entries by index.
    for (int i = 0; i < 5000; ++i) store.add(KORVEvector(i, -i, 0), 1);
    expectVector(first.position(), KORVEvector(1, 2, 0));
    expectVector(second.velocity(), KORVEvector(5, 6, 0));
    // A write through a view older than the growth has to land in the array now in use: 1 + 10
    // gives the 11 read below.
    first.position() += KORVEvector(10, 0, 0);
    EXPECT_EQ(store.x[0], 11);
}

// The answer of unitMasses() follows the masses as they stand, so it can turn false and true again
// any number of times.
TEST(ParticleStoreTest, MassesAreKeptOnlyOnceOneIsNotOne) {
    KORVEparticleStore store;
    const KORVEparticle a = store.add(KORVEvector(), 1);
    EXPECT_TRUE(store.unitMasses());
    const KORVEparticle b = store.add(KORVEvector(), 2);
    EXPECT_FALSE(store.unitMasses());
    const KORVEparticle c = store.add(KORVEvector(), 1);  // added after the masses are kept
    // The first particle was added while every mass was 1, so its mass must still read 1 once a 2
    // has come in after it.
    EXPECT_EQ(a.mass(), 1);
    EXPECT_EQ(b.mass(), 2);
    EXPECT_EQ(c.mass(), 1);
    b.setMass(1);
    EXPECT_TRUE(store.unitMasses());
    // Not-a-number is neither below nor above 1, so only a test for being unequal to 1 catches it.
    c.setMass(std::numeric_limits<double>::quiet_NaN());
    EXPECT_FALSE(store.unitMasses()) << "not-a-number is not 1";
    c.setMass(1);
    EXPECT_TRUE(store.unitMasses());
}

// One edit of a store of ten particles lying at (i, 2i, 0), and whether the store should still
// call itself in the plane afterwards.
struct PlaneCase {
    const char* name;
    std::function<void(KORVEparticleStore&)> edit;
    bool inPlane;
};

class InPlaneTest : public testing::TestWithParam<PlaneCase> {};

// Every way of writing a z is seen, also after the store found itself in the plane once.
TEST_P(InPlaneTest, FollowsEveryWriteOfAZ) {
    KORVEparticleStore store;
    for (int i = 0; i < 10; ++i) store.add(KORVEvector(i, 2 * i, 0), 1);
    // Asking here matters: it gives the store a chance to remember a yes, which the edit must then
    // overturn.
    ASSERT_TRUE(store.inPlane());
    GetParam().edit(store);
    EXPECT_EQ(store.inPlane(), GetParam().inPlane);
}

// Positions and velocities count, accelerations don't. A z of -0.0 counts as off the plane
// although it equals 0, so comparing with 0 isn't enough.
const PlaneCase PLANE_CASES[] = {
    {"PlanarWrites",
     [](KORVEparticleStore& s) {
         // These write whole vectors, z included, but the z written or added is +0, so the store
         // stays in the plane.
         KORVEparticle(&s, 3).position() = KORVEvector(1, 1, 0);
         KORVEparticle(&s, 4).velocity() += KORVEvector(1, 1, 0);
     },
     true},
    {"PositionZ", [](KORVEparticleStore& s) { KORVEparticle(&s, 3).position().z = 1; }, false},
    {"VelocityZ", [](KORVEparticleStore& s) { KORVEparticle(&s, 9).velocity().z += 0.5; }, false},
    {"NegativeZero", [](KORVEparticleStore& s) { KORVEparticle(&s, 0).velocity().z = -0.0; }, false},
    {"WholeVector", [](KORVEparticleStore& s) { KORVEparticle(&s, 5).position() = KORVEvector(0, 0, 2); }, false},
    {"AddedOffThePlane", [](KORVEparticleStore& s) { s.add(KORVEvector(1, 2, 3), 1); }, false},
    {"WrittenDirectly",
     [](KORVEparticleStore& s) {
         // A write straight into the array passes no view, so zWritten() has to follow it to tell
         // the store.
         s.z[2] = 4;
         s.zWritten();
     },
     false},
    {"OffAndBackAgain",
     [](KORVEparticleStore& s) {
         KORVEparticle(&s, 3).position().z = 1;
         // Asked between the two writes, so that the store has to go from a no back to a yes. A
         // failure here leaves only the lambda, and the test goes on.
         ASSERT_FALSE(s.inPlane());
         KORVEparticle(&s, 3).position().z = 0;
     },
     true},
    {"AccelerationZAlone", [](KORVEparticleStore& s) { KORVEparticle(&s, 1).acceleration().z = 6; }, true},
};

INSTANTIATE_TEST_SUITE_P(Writes, InPlaneTest, testing::ValuesIn(PLANE_CASES),
                         [](const testing::TestParamInfo<PlaneCase>& info) { return std::string(info.param.name); });

// A z acceleration left by a write is +0 after a step on the plan, as a step force by force
// leaves it.
TEST(ParticleStoreTest, AStepOnThePlanLeavesEveryZAccelerationZero) {
    for (const bool plainStep : {true, false}) {
        KORVEsystem system(0.4);
        system.plainStep = plainStep;
        // The force is given the address of the particle list, which is still empty here and is
        // filled by the triangles added next.
        system.addForce(new KORVEforceGlobal(&system.particles, KORVEvector(0, 100, 0), 0));
        hangTriangles(system, 3, 5, 5);
        // This holds in both rounds, so planApplies() doesn't depend on plainStep, and the flag
        // alone decides how the step is made.
        ASSERT_TRUE(system.planApplies());
        // A z acceleration doesn't take the body off the plane, so the plan still applies and the
        // step itself has to get rid of the 6.
        system.particle(4).acceleration().z = 6;
        system.step(0.01);
        for (std::size_t i = 0; i < system.particles.size(); ++i) {
            // Two checks are needed: -0 would pass the comparison with 0, and a positive remainder
            // would pass the sign test.
            EXPECT_EQ(std::signbit(system.store.az[i]), false) << i;
            EXPECT_EQ(system.store.az[i], 0) << i;
        }
    }
}

// Indices a list holds, and whether it says it holds them in order.
void expectEntries(const KORVEparticleList& list, const std::vector<std::uint32_t>& indices, bool inOrder) {
    // Sizes are settled first, because the loop reads the list at every expected index.
    ASSERT_EQ(list.size(), indices.size());
    for (std::size_t i = 0; i < indices.size(); ++i) EXPECT_EQ(list[i].index, indices[i]) << "entry " << i;
    EXPECT_EQ(list.inOrder(), inOrder);
}

struct ListCase {
    const char* name;
    std::function<void(KORVEparticleList&, KORVEparticleStore*)> edit;
    std::vector<std::uint32_t> indices;
    bool inOrder;
};

class ParticleListTest : public testing::TestWithParam<ListCase> {};

// In order means that entry k is particle k, counted from 0. The list needn't reach the store's
// end: 0, 1, 2 out of eight particles is in order, and so is an empty list.
TEST_P(ParticleListTest, IsInOrderExactlyWhileEveryEntryIsItsIndex) {
    KORVEparticleStore store;
    // Eight particles give the indices 0 to 7, and the cases below must stay within them.
    for (int i = 0; i < 8; ++i) store.add(KORVEvector(i, 0, 0), 1);
    KORVEparticleList list;
    GetParam().edit(list, &store);
    expectEntries(list, GetParam().indices, GetParam().inOrder);
    // An empty list has no particle to tell its store by, so the store is compared only when there
    // are entries.
    if (!list.empty()) {
        EXPECT_EQ(list.store(), &store);
    }
}

const ListCase LIST_CASES[] = {
    {"Empty", [](KORVEparticleList&, KORVEparticleStore*) {}, {}, true},
    {"PushedInOrder",
     [](KORVEparticleList& l, KORVEparticleStore* s) {
         for (std::uint32_t i = 0; i < 3; ++i) l.push_back(KORVEparticle(s, i));
     },
     {0, 1, 2},
     true},
    {"StartingPastZero",
     [](KORVEparticleList& l, KORVEparticleStore* s) { l.push_back(KORVEparticle(s, 2)); },
     {2},
     false},
    {"OneOutOfPlaceThenInOrder",
     [](KORVEparticleList& l, KORVEparticleStore* s) {
         l.push_back(KORVEparticle(s, 0));
         l.push_back(KORVEparticle(s, 5));
         // Entry 2 is particle 2 and so in its place, but entry 1 is still particle 5, so a good
         // push must not hide the earlier disorder.
         l.push_back(KORVEparticle(s, 2));
     },
     {0, 5, 2},
     false},
    {"SetAwayAndBack",
     [](KORVEparticleList& l, KORVEparticleStore* s) {
         l.appendRun(s, 0, 4);
         l.set(1, KORVEparticle(s, 7));
         // Putting particle 1 back mends the only wrong entry, so the list must notice order
         // returning as well as going.
         l.set(1, KORVEparticle(s, 1));
     },
     {0, 1, 2, 3},
     true},
    {"SetAway",
     [](KORVEparticleList& l, KORVEparticleStore* s) {
         l.appendRun(s, 0, 4);
         // Particle 0 now stands in the list twice; set() accepts the duplicate, and entry 3 is
         // out of place.
         l.set(3, KORVEparticle(s, 0));
     },
     {0, 1, 2, 0},
     false},
    {"RunsFollowingOn",
     [](KORVEparticleList& l, KORVEparticleStore* s) {
         l.appendRun(s, 0, 2);
         // The arguments are the first index and the count: 2, 3 adds particles 2, 3 and 4,
         // starting just where the list ends.
         l.appendRun(s, 2, 3);
     },
     {0, 1, 2, 3, 4},
     true},
    {"RunElsewhere",
     [](KORVEparticleList& l, KORVEparticleStore* s) {
         l.appendRun(s, 0, 2);
         // This run rises by ones within itself, but it puts particle 5 at entry 2, where particle
         // 2 would belong.
         l.appendRun(s, 5, 2);
     },
     {0, 1, 5, 6},
     false},
    {"ClearedAfterDisorder",
     [](KORVEparticleList& l, KORVEparticleStore* s) {
         l.push_back(KORVEparticle(s, 4));
         // Clearing must forget the disorder along with the entries, or the run from 0 would still
         // be reported out of order.
         l.clear();
         l.appendRun(s, 0, 2);
     },
     {0, 1},
     true},
};

INSTANTIATE_TEST_SUITE_P(Edits, ParticleListTest, testing::ValuesIn(LIST_CASES),
                         [](const testing::TestParamInfo<ListCase>& info) { return std::string(info.param.name); });

TEST(ParticleListStoreTest, HoldsTheParticlesOfOneStoreOnly) {
    KORVEparticleStore one;
    KORVEparticleStore other;
    const KORVEparticle mine = one.add(KORVEvector(), 1);
    // Both particles have index 0 in their own stores, so only the store tells them apart.
    const KORVEparticle foreign = other.add(KORVEvector(), 1);
    KORVEparticleList list{mine};
    EXPECT_THROW(list.push_back(foreign), std::invalid_argument);
    // Refused even though it would replace the only entry: the list stays with its store until it
    // is cleared.
    EXPECT_THROW(list.set(0, foreign), std::invalid_argument);
    // Both refusals must leave the list as it was, with nothing added or replaced before the
    // throw.
    EXPECT_EQ(list, KORVEparticleList{mine});
    list.clear();
    list.push_back(foreign);
    EXPECT_EQ(list.store(), &other);
}

}  // namespace
