// Tests of KORVEsystem::addChain: the particles, springs and angle springs it makes, and their
// order.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "physics/korve_system.h"
#include "tests/physics/physics_test_support.h"

namespace {

constexpr double PI = 3.14159265358979323846;
constexpr double FULL_TURN = 6.283185308;
constexpr double STIFFNESS = 5;
constexpr double DAMPING = 5;

// A force as the tests see it: its kind, the indices of its particles in the system's list
// (first, second or pivot, last) and its rest length or rest angle.
struct ForceView {
    char kind;  // 's' spring, 'a' angle spring
    std::size_t first, middle, last;
    double rest;
};

std::string describe(const ForceView& f) {
    return std::string(1, f.kind) + "(" + std::to_string(f.first) + "," + std::to_string(f.middle) +
           (f.kind == 'a' ? "," + std::to_string(f.last) : "") + ")";
}

// The springs and angle springs of `system`, from force index `from` on.
std::vector<ForceView> viewForces(const KORVEsystem& system, std::size_t from = 0) {
    std::vector<ForceView> views;
    for (std::size_t i = from; i < system.forces.size(); ++i) {
        if (auto* s = dynamic_cast<const KORVEforceSpring*>(system.forces[i])) {
            EXPECT_EQ(s->stiffness, STIFFNESS);
            EXPECT_EQ(s->damping, DAMPING);
            views.push_back({'s', indexOf(system, s->first), indexOf(system, s->second), 0, s->restLength});
        } else if (auto* a = dynamic_cast<const KORVEforceAngleSpring*>(system.forces[i])) {
            EXPECT_EQ(a->stiffness, STIFFNESS);
            EXPECT_EQ(a->damping, DAMPING);
            views.push_back(
                {'a', indexOf(system, a->first), indexOf(system, a->pivot), indexOf(system, a->last), a->restAngle});
        } else {
            ADD_FAILURE() << "force " << i << " is neither spring nor angle spring";
        }
    }
    return views;
}

void expectForces(const std::vector<ForceView>& actual, const std::vector<ForceView>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("force " + std::to_string(i) + " " + describe(expected[i]));
        EXPECT_EQ(describe(actual[i]), describe(expected[i]));
        EXPECT_NEAR(actual[i].rest, expected[i].rest, 1e-12);
    }
}

struct ChainCase {
    const char* name;
    std::vector<KORVEvector> points;
    bool closed;
    std::vector<ForceView> forces;
};

class AddChainTest : public testing::TestWithParam<ChainCase> {};

TEST_P(AddChainTest, MakesParticlesThenSpringsThenAngleSpringsInOrder) {
    const ChainCase& c = GetParam();
    KORVEsystem system(0.4);
    system.addChain(c.points, c.closed, STIFFNESS, DAMPING, DAMPING);
    ASSERT_EQ(system.particles.size(), c.points.size());
    for (std::size_t i = 0; i < c.points.size(); ++i) {
        expectVector(system.particles[i].position(), c.points[i]);
        expectVector(system.particles[i].velocity(), KORVEvector());
        EXPECT_EQ(system.particles[i].mass(), 1.0);
    }
    expectForces(viewForces(system), c.forces);
}

const double DIAGONAL = std::sqrt(200.0);

INSTANTIATE_TEST_SUITE_P(Cases, AddChainTest,
                         testing::Values(
                             // The angle at Q measures 6.283185308 - pi/4 and is reduced to pi/4; the closing angle
                             // at R measures the same and is kept as it is.
                             ChainCase{"Triangle",
                                       {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}},
                                       true,
                                       {{'s', 0, 1, 0, 10},
                                        {'s', 1, 2, 0, DIAGONAL},
                                        {'s', 2, 0, 0, 10},
                                        {'a', 0, 1, 2, PI / 4},
                                        {'a', 1, 2, 0, FULL_TURN - PI / 4}}},
                             ChainCase{"MirroredTriangle",
                                       {{0, 0, 0}, {10, 0, 0}, {0, -10, 0}},
                                       true,
                                       {{'s', 0, 1, 0, 10},
                                        {'s', 1, 2, 0, DIAGONAL},
                                        {'s', 2, 0, 0, 10},
                                        {'a', 0, 1, 2, PI / 4},
                                        {'a', 1, 2, 0, PI / 4}}},
                             ChainCase{"OpenTriangle",
                                       {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}},
                                       false,
                                       {{'s', 0, 1, 0, 10}, {'s', 1, 2, 0, DIAGONAL}, {'a', 0, 1, 2, PI / 4}}},
                             // Pivot between the other two: pi, which is not above 3.141592654, stays. The closing
                             // angle has its pivot at an end: 0, so no angle spring.
                             ChainCase{
                                 "CollinearPivotBetween",
                                 {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}},
                                 true,
                                 {{'s', 0, 1, 0, 10}, {'s', 1, 2, 0, 10}, {'s', 2, 0, 0, 20}, {'a', 0, 1, 2, PI}}},
                             ChainCase{"CollinearPivotAtEnd",
                                       {{0, 0, 0}, {20, 0, 0}, {10, 0, 0}},
                                       false,
                                       {{'s', 0, 1, 0, 20}, {'s', 1, 2, 0, 10}}},
                             // A corner on top of another: the edge of length 0 has no angle, so no angle spring.
                             ChainCase{"CoincidingCorners",
                                       {{0, 0, 0}, {0, 0, 0}, {10, 0, 0}},
                                       true,
                                       {{'s', 0, 1, 0, 0}, {'s', 1, 2, 0, 10}, {'s', 2, 0, 0, 10}}},
                             // Four points: angle springs at 1 and 2 as j runs, then the closing one at 3.
                             ChainCase{"Square",
                                       {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}},
                                       true,
                                       {{'s', 0, 1, 0, 10},
                                        {'s', 1, 2, 0, 10},
                                        {'s', 2, 3, 0, 10},
                                        {'s', 3, 0, 0, 10},
                                        {'a', 0, 1, 2, PI / 2},
                                        {'a', 1, 2, 3, PI / 2},
                                        {'a', 2, 3, 0, FULL_TURN - PI / 2}}},
                             ChainCase{"NoPoints", {}, true, {}}),
                         [](const testing::TestParamInfo<ChainCase>& info) { return std::string(info.param.name); });

// Two triangles built the way a letter is: one closed three-point chain each.
TEST(AddChainBodyTest, SecondTriangleHangsFromParticleZeroAndAddsAngleSpringsToTheFirst) {
    KORVEsystem system(0.4);
    system.addChain({{0, 0, 0}, {10, 0, 0}, {0, 10, 0}}, true, STIFFNESS, DAMPING, DAMPING);
    system.addChain({{20, 0, 0}, {30, 0, 0}, {20, 10, 0}}, true, STIFFNESS, DAMPING, DAMPING);
    ASSERT_EQ(system.particles.size(), 6u);
    expectForces(viewForces(system, 5), {{'s', 3, 4, 0, 10},
                                         {'s', 4, 5, 0, DIAGONAL},
                                         {'s', 5, 0, 0, std::sqrt(500.0)},
                                         {'a', 0, 1, 2, PI / 4},
                                         {'a', 1, 2, 0, FULL_TURN - PI / 4}});
}

// The indices count from the whole list: with two particles already there, the new chain's
// closing spring runs to the old particle 0 and its angle springs sit on particles 0, 1, 2.
TEST(AddChainBodyTest, OnASystemThatHoldsParticlesIndicesCountFromTheWholeList) {
    KORVEsystem system(0.4);
    system.addParticle(KORVEvector(0, 0, 0), 1);
    system.addParticle(KORVEvector(10, 0, 0), 1);
    system.addChain({{0, 10, 0}, {50, 50, 0}, {60, 50, 0}}, true, STIFFNESS, DAMPING, DAMPING);
    ASSERT_EQ(system.particles.size(), 5u);
    expectForces(viewForces(system), {{'s', 2, 3, 0, std::sqrt(2500.0 + 1600.0)},
                                      {'s', 3, 4, 0, 10},
                                      {'s', 4, 0, 0, std::sqrt(3600.0 + 2500.0)},
                                      {'a', 0, 1, 2, PI / 4},
                                      {'a', 1, 2, 0, FULL_TURN - PI / 4}});
}

TEST(AddChainBodyTest, AngleSpringsTakeTheirOwnDamping) {
    KORVEsystem system(0.4);
    system.addChain({{0, 0, 0}, {10, 0, 0}, {0, 10, 0}}, true, STIFFNESS, DAMPING, 0);
    int springs = 0;
    int angleSprings = 0;
    for (const KORVEforce* force : system.forces) {
        if (auto* s = dynamic_cast<const KORVEforceSpring*>(force)) {
            ++springs;
            EXPECT_EQ(s->damping, DAMPING);
        } else if (auto* a = dynamic_cast<const KORVEforceAngleSpring*>(force)) {
            ++angleSprings;
            EXPECT_EQ(a->stiffness, STIFFNESS);
            EXPECT_EQ(a->damping, 0);
        }
    }
    EXPECT_EQ(springs, 3);
    EXPECT_EQ(angleSprings, 2);
}

TEST(AddChainBodyTest, RestValuesComeFromThePositionsAtTheCall) {
    KORVEsystem system(0.4);
    system.addChain({{0, 0, 0}, {10, 0, 0}, {0, -10, 0}}, true, STIFFNESS, DAMPING, DAMPING);
    system.particles[1].position() = KORVEvector(40, 0, 0);
    system.addChain({{0, 0, 0}, {10, 0, 0}, {0, -10, 0}}, true, STIFFNESS, DAMPING, DAMPING);
    const std::vector<ForceView> second = viewForces(system, 5);
    ASSERT_EQ(second.size(), 5u);
    EXPECT_NEAR(second[3].rest, std::atan2(10.0, 40.0), 1e-12);  // at the moved particle 1
}

}  // namespace
