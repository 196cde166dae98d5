// Tests of KORVEsystem: ownership, the step and its substeps, translate, spin, the floor bounce
// and the off-screen test.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <type_traits>
#include <vector>

#include "physics/korve_system.h"
#include "tests/physics/physics_test_support.h"

namespace {

// With this step the bound of 2 is reached at a damping rate of 200 per second; bodies damped
// harder than that take substeps.
constexpr double DT = 0.01;  // seconds: the application's frame step
const double NOT_A_NUMBER = std::numeric_limits<double>::quiet_NaN();
// Positive y points down the screen, so this pulls towards the floor.
const KORVEvector GRAVITY(0, 100, 0);

// Counts how many of its kind are destroyed, to see who frees forces.
class CountedForce : public KORVEforce {
public:
    // The counter belongs to the test and must outlive the force, whose destructor writes to it.
    explicit CountedForce(int* destroyed) : destroyed(destroyed) {}
    ~CountedForce() override { ++*destroyed; }
    void apply() override {}
    // Identity, so two counted forces are never taken for the same force.
    bool isSame(const KORVEforce* other) const override { return other == this; }

private:
    int* destroyed;
};

TEST(SystemOwnershipTest, CannotBeCopied) {
    // Checked while compiling. A copy would hold the same force pointers, and both systems would
    // free them.
    static_assert(!std::is_copy_constructible_v<KORVEsystem>);
    static_assert(!std::is_copy_assignable_v<KORVEsystem>);
}

TEST(SystemOwnershipTest, FreesTheForcesItWasGivenButNotThoseAppendedDirectly) {
    // Declared before callersForce, so it is still there when that force counts its own
    // destruction at the end of the test.
    int destroyed = 0;
    CountedForce callersForce(&destroyed);
    {
        KORVEsystem system(0.4);
        system.addForce(new CountedForce(&destroyed));
        system.addForce(new CountedForce(&destroyed));
        // Going round addForce puts the force in the list without handing over ownership.
        system.forces.push_back(&callersForce);
        EXPECT_EQ(destroyed, 0);
    }
    // The block's end has destroyed the system and the two forces it was given. callersForce is
    // still alive here; had the system deleted it too, the count would be 3 and a stack object
    // would have been freed.
    EXPECT_EQ(destroyed, 2);
}

TEST(SystemOwnershipTest, ParticlesKeepTheirIndicesAsTheBodyGrows) {
    KORVEsystem system(0.4);
    hangTriangles(system, 1, 5, 5);
    const KORVEparticle first = system.particle(0);
    // A copy of the coordinates, so the comparison after the growth is with the old values and not
    // with the store itself.
    const KORVEvector where = first.position();
    // Enough triangles to make the store outgrow its first arrays, which is when a particle held
    // by address instead of by index would be lost.
    hangTriangles(system, 2000, 5, 5);
    EXPECT_EQ(system.particle(0), first);
    EXPECT_EQ(first.position().x, where.x);
    EXPECT_EQ(first.position().y, where.y);
    // The springs made first still refer to live particles.
    auto* spring = dynamic_cast<KORVEforceSpring*>(system.forces[0]);
    // ASSERT, because the next line dereferences the pointer.
    ASSERT_NE(spring, nullptr);
    EXPECT_EQ(spring->first, first);
}

// Making the particles reserved moves none of the store's arrays, and the particles made before
// keep their places.
TEST(SystemOwnershipTest, ReservedParticlesMoveNoArray) {
    KORVEsystem system(0.4);
    hangTriangles(system, 1, 5, 5);
    const KORVEparticle first = system.particle(0);
    const KORVEvector where = first.position();
    system.reserveParticles(300);
    // Taken after the reservation, since reserving may itself move the arrays. One array each of
    // position, velocity and acceleration is watched.
    const double* const x = system.store.x.data();
    const double* const vy = system.store.vy.data();
    const double* const az = system.store.az.data();
    hangTriangles(system, 100, 5, 5);
    EXPECT_EQ(system.store.x.data(), x);
    EXPECT_EQ(system.store.vy.data(), vy);
    EXPECT_EQ(system.store.az.data(), az);
    EXPECT_EQ(system.particle(0), first);
    expectVector(first.position(), where);
}

TEST(SystemTest, ParticleGivesNoneOutsideTheList) {
    KORVEsystem system(0.4);
    const KORVEparticle a = system.addParticle(KORVEvector(1, 2, 0), 1);
    const KORVEparticle b = system.addParticle(KORVEvector(3, 4, 0), 2);
    EXPECT_EQ(system.particle(0), a);
    EXPECT_EQ(system.particle(1), b);
    EXPECT_EQ(b.mass(), 2);
    // An index outside the list gives a particle that tests false, so callers can ask first and
    // check afterwards. This holds just past the end, far past it and below zero.
    EXPECT_FALSE(system.particle(2));
    EXPECT_FALSE(system.particle(1000));
    EXPECT_FALSE(system.particle(-1));
}

TEST(StepTest, WithoutForcesEachParticleDriftsByItsVelocity) {
    KORVEsystem system(0.4);
    const KORVEvector velocities[] = {{0, 0, 0}, {100, -50, 0}, {-3, 7, 2}};
    for (const KORVEvector& v : velocities) {
        // The particle returned refers to the system's store: assigning through velocity() changes
        // the stored values, which the loop after the step reads back through system.particles.
        system.addParticle(KORVEvector(10, 20, 30), 1).velocity() = v;
    }
    system.step(DT);
    for (std::size_t i = 0; i < 3; ++i) {
        const KORVEparticle p = system.particles[i];
        // With no force in the list the acceleration must be zero, so the velocity stays exactly
        // as it was set and the position moves by velocity * DT.
        expectVector(p.acceleration(), KORVEvector());
        expectVector(p.velocity(), velocities[i]);
        expectVector(p.position(), KORVEvector(10, 20, 30) + velocities[i] * DT);
    }
}

TEST(StepTest, GravityGivesOnePixelPerSecondInOneStep) {
    KORVEsystem system(0.4);
    // Still empty when the force is made. The force keeps the address of the list and sees the
    // corners filled in below, so the list has to outlive the steps.
    KORVEparticleList corners;
    system.addForce(new KORVEforceGlobal(&corners, GRAVITY, 0));
    hangTriangles(system, 1, 0, 0);  // springs without stiffness or damping: gravity alone
    corners = system.particles;
    std::vector<KORVEvector> before;
    for (const KORVEparticle p : system.particles) {
        before.push_back(p.position());
    }
    system.step(DT);
    for (std::size_t i = 0; i < system.particles.size(); ++i) {
        // 100 * 0.01 = 1 pixel per second. The position then moves with this new velocity, 1 *
        // 0.01 = 0.01 pixels; moving with the old one would leave the body where it was in its
        // first step.
        expectVector(system.particles[i].velocity(), KORVEvector(0, 1, 0));
        expectVector(system.particles[i].position(), before[i] + KORVEvector(0, 0.01, 0));
    }
}

TEST(StepTest, ForcesApplyInListOrderSoALateGlobalForceWipesTheSprings) {
    KORVEsystem system(0.4);
    const KORVEparticle a = system.addParticle(KORVEvector(0, 0, 0), 1);
    const KORVEparticle b = system.addParticle(KORVEvector(0, 10, 0), 1);
    system.addForce(new KORVEforceSpring(a, b, 8, 5, 0));
    // Second in the list on purpose. The global force sets the acceleration instead of adding to
    // it, so it has to come first wherever springs are to count. Added on top of the spring's push
    // of 10 along y, gravity would have left 110 at a and 90 at b.
    system.addForce(new KORVEforceGlobal(&system.particles, GRAVITY, 0));
    system.step(DT);
    expectVector(a.acceleration(), GRAVITY);
    expectVector(b.acceleration(), GRAVITY);
}

// A stretched spring, worked out by hand: the ends feel (0, 10, 0) and (0, -10, 0).
TEST(StepTest, LightBodyTakesExactlyOneSemiImplicitStep) {
    KORVEsystem system(0.4);
    const KORVEparticle a = system.addParticle(KORVEvector(0, 0, 0), 1);
    const KORVEparticle b = system.addParticle(KORVEvector(0, 10, 0), 1);
    // At right angles to the spring, so the damping term is zero and this sideways speed must come
    // through the step unchanged.
    a.velocity() = KORVEvector(2, 0, 0);
    system.addForce(new KORVEforceSpring(a, b, 8, 5, 5));
    // The numbers worked out below hold for one undivided step. The damping rate is 2 * 5 = 10 per
    // second at each end, far below the 200 that would split it.
    ASSERT_EQ(system.substepsFor(DT), 1);
    system.step(DT);
    // f = (8 - 10) * 5 - ((2, 0, 0) . (0, -10, 0) / 10) * 5 = -10, so the push is (0, 10, 0).
    expectVector(a.velocity(), KORVEvector(2, 10 * DT, 0));
    // The position uses the velocity after the push: 0.1 pixels per second for 0.01 seconds is
    // 0.001 pixels down.
    expectVector(a.position(), KORVEvector(2 * DT, 10 * DT * DT, 0));
    expectVector(b.velocity(), KORVEvector(0, -10 * DT, 0));
    expectVector(b.position(), KORVEvector(0, 10 - 10 * DT * DT, 0));
}

// A letter of one triangle: gravity, three springs and two angle springs, damping 5.
TEST(StepTest, LightLetterMovesBitForBitAsPlainStepsDo) {
    KORVEsystem stepped(0.4);
    KORVEsystem reference(0.4);
    // Both systems go through the same calls in the same order, so they start equal and differ
    // afterwards just in who steps them.
    for (KORVEsystem* system : {&stepped, &reference}) {
        system->addForce(new KORVEforceGlobal(&system->particles, GRAVITY, 0));
        hangTriangles(*system, 1, 5, 5);
        system->particles[2].position() += KORVEvector(3, -1, 0);  // start out of rest
        system->translate(KORVEvector(100, 240, 0));
        system->spin(4);
    }
    // A precondition of the comparison: with two or more substeps, step would divide DT and could
    // not follow a single plain step.
    ASSERT_EQ(stepped.substepsFor(DT), 1);
    for (int frame = 0; frame < 200; ++frame) {
        stepped.step(DT);
        plainStep(reference, DT);
    }
    for (std::size_t i = 0; i < stepped.particles.size(); ++i) {
        expectVector(stepped.particles[i].position(), reference.particles[i].position());
        expectVector(stepped.particles[i].velocity(), reference.particles[i].velocity());
    }
}

// 60 triangles on particle 0: 61 springs and 120 angle springs push it, for a damping rate of
// 61 * 2 * 5 + 120 * 5 = 1210 per second, so 0.01 seconds need ceil(6.05) = 7 substeps.
class HeavyBodyTest : public testing::Test {
protected:
    // Gravity goes in before the springs, because a global force applied after them would wipe
    // their accelerations. Two systems built here start out alike, which the comparison of
    // substeps relies on.
    static void build(KORVEsystem& system) {
        system.addForce(new KORVEforceGlobal(&system.particles, GRAVITY, 0));
        hangTriangles(system, 60, 5, 5);
        system.translate(KORVEvector(100, 240, 0));
        system.spin(3);
    }

    static double fastestSpeed(const KORVEsystem& system) {
        double fastest = 0;
        for (const KORVEparticle p : system.particles) {
            const double speed = std::sqrt(p.velocity().dot(p.velocity()));
            if (!(speed <= fastest)) {
                fastest = speed;  // not-a-number sticks
            }
        }
        return fastest;
    }
};

// 2000 frames of 0.01 seconds are the twenty seconds. The speed is read after the bounce, so it is
// the one the next frame starts with.
TEST_F(HeavyBodyTest, StaysCalmOverTwentySecondsOnTheFloor) {
    KORVEsystem system(0.4);
    build(system);
    EXPECT_EQ(system.substepsFor(DT), 7);
    for (int frame = 0; frame < 2000; ++frame) {
        system.step(DT);
        system.bounceFloor(0, 0, 640, 480);
        const double fastest = fastestSpeed(system);
        // The assertions stop the run at the first bad frame, so the message names the frame where
        // the body went wrong.
        ASSERT_TRUE(std::isfinite(fastest)) << "frame " << frame;
        ASSERT_LT(fastest, 5000) << "frame " << frame;
    }
}

// The counterpart of the test above: the same body with the same bounces but undivided steps. It
// shows that the calm comes from the substeps and not from a body that would be stable anyway.
TEST_F(HeavyBodyTest, PlainStepsOfTheSameBodyBlowUp) {
    KORVEsystem system(0.4);
    build(system);
    double fastest = 0;
    // Leaves the loop at the first speed of 5000 or more, or one that is not finite; there is
    // nothing more to learn after that.
    for (int frame = 0; frame < 2000 && std::isfinite(fastest) && fastest < 5000; ++frame) {
        plainStep(system, DT);
        system.bounceFloor(0, 0, 640, 480);
        fastest = fastestSpeed(system);
    }
    // Written as a negated comparison so that it also holds for not-a-number, for which fastest >=
    // 5000 would be false.
    EXPECT_FALSE(fastest < 5000);
}

TEST_F(HeavyBodyTest, OneStepIsItsSubstepsTakenAsPlainSteps) {
    KORVEsystem stepped(0.4);
    KORVEsystem reference(0.4);
    build(stepped);
    build(reference);
    stepped.step(DT);
    // Seven is the count substepsFor gives for this body. Forces have to be applied anew in each
    // substep; seven moves under the forces of the first one would end elsewhere.
    for (int i = 0; i < 7; ++i) {
        plainStep(reference, DT / 7);
    }
    for (std::size_t i = 0; i < stepped.particles.size(); ++i) {
        expectVector(stepped.particles[i].position(), reference.particles[i].position());
        expectVector(stepped.particles[i].velocity(), reference.particles[i].velocity());
    }
}

TEST(SubstepTest, CountsEveryWayAForceJoinsTheSystem) {
    KORVEsystem system(0.4);
    const KORVEparticle a = system.addParticle(KORVEvector(0, 0, 0), 1);
    const KORVEparticle b = system.addParticle(KORVEvector(0, 10, 0), 1);
    // Without forces there is no damping, and the count is 1, not 0: the particles still have to
    // drift.
    EXPECT_EQ(system.substepsFor(DT), 1);
    system.addForce(new KORVEforceSpring(a, b, 10, 5, 250));  // 500 per second at each end
    // 500 * 0.01 = 5, and 5 / 2 = 2.5 rounds up to 3.
    EXPECT_EQ(system.substepsFor(DT), 3);
    KORVEforceSpring appended(a, b, 10, 5, 250);
    // Appended directly, this force stays the test's own. The count has to look through the list
    // itself, as addForce never sees it.
    system.forces.push_back(&appended);
    // The second spring doubles the rate at each end to 1000 per second: 10 / 2 = 5.
    EXPECT_EQ(system.substepsFor(DT), 5);
}

// The global force is added before its corner list is filled, and its drag is read at each
// step: a drag of 500 per second multiplies the velocity by 1 - 5 = -4 in one plain step.
TEST(SubstepTest, DragOfTheGlobalForceCounts) {
    KORVEsystem system(0.4);
    KORVEparticleList corners;
    // The system owns the force once it is added. The test keeps the pointer to change the drag
    // later, which works while the system lives.
    auto* global = new KORVEforceGlobal(&corners, KORVEvector(), 0);
    system.addForce(global);
    hangTriangles(system, 1, 0, 0);
    corners = system.particles;
    // No drag yet, and the springs hung above have no damping.
    EXPECT_EQ(system.substepsFor(DT), 1);
    global->drag = 500;
    EXPECT_EQ(system.substepsFor(DT), 3);
    for (const KORVEparticle p : system.particles) {
        p.velocity() = KORVEvector(100, 0, 0);
    }
    for (int frame = 0; frame < 100; ++frame) {
        // With three substeps the factor per substep is 1 - 5 / 3 = -2 / 3, so the velocity
        // changes sign but shrinks. After 100 frames, 300 substeps, nothing measurable is left of
        // the 100 pixels per second.
        system.step(DT);
    }
    for (const KORVEparticle p : system.particles) {
        EXPECT_LT(std::fabs(p.velocity().x), 1e-6);
    }
}

TEST(SubstepTest, SpringWithCoincidingEndsLeavesTheBodyFinite) {
    KORVEsystem system(0.4);
    system.addForce(new KORVEforceGlobal(&system.particles, GRAVITY, 0));
    // The second triangle's corner R lies on particle 0: its spring to particle 0 has length 0.
    system.addChain({KORVEvector(0, 0, 0), KORVEvector(10, 0, 0), KORVEvector(0, -10, 0)}, true, 5, 5, 5);
    // Between coinciding ends there is no direction: normalizing a zero vector gives not-a-number.
    // If the spring pushed with that, the first step would put it into the velocity and position
    // of both ends.
    system.addChain({KORVEvector(-10, 10, 0), KORVEvector(-10, 0, 0), KORVEvector(0, 0, 0)}, true, 5, 5, 5);
    for (int frame = 0; frame < 100; ++frame) {
        system.step(DT);
    }
    for (const KORVEparticle p : system.particles) {
        EXPECT_TRUE(std::isfinite(p.position().x) && std::isfinite(p.position().y));
    }
    // A particle with a not-a-number coordinate counts as outside, so this also says that at least
    // one particle is still within 1000 pixels.
    EXPECT_FALSE(system.isOutside(-1000, -1000, 1000, 1000));
}

TEST(TranslateTest, MovesPositionsAndLeavesVelocities) {
    KORVEsystem system(0.4);
    const KORVEparticle p = system.addParticle(KORVEvector(1, 2, 3), 1);
    p.velocity() = KORVEvector(4, 5, 6);
    system.translate(KORVEvector(100, 240, 0));
    expectVector(p.position(), KORVEvector(101, 242, 3));
    expectVector(p.velocity(), KORVEvector(4, 5, 6));
}

TEST(SpinTest, PositiveRateTurnsClockwiseOnTheScreenAboutTheMean) {
    KORVEsystem system(0.4);
    const KORVEparticle left = system.addParticle(KORVEvector(0, 0, 0), 1);
    // A centre weighted by mass would lie at 50 / 6, about 8.3, and the right end would get a
    // speed of about 3.3 instead of 10.
    const KORVEparticle right = system.addParticle(KORVEvector(10, 0, 0), 5);  // mass plays no part
    // Spin adds to the velocity that is there: (1, 1, 0) plus (0, -10, 0) gives the (1, -9, 0)
    // expected below.
    left.velocity() = KORVEvector(1, 1, 0);
    system.spin(2);
    // About (5, 0): the right end moves down the screen, the left end up, each by 5 * 2.
    expectVector(right.velocity(), KORVEvector(0, 10, 0));
    expectVector(left.velocity(), KORVEvector(1, -9, 0));
}

TEST(SpinTest, CasesThatAddNoVelocity) {
    struct Case {
        const char* name;
        std::vector<KORVEvector> positions;
        double rate;
    };
    // A single particle is its own mean, so its distance from the centre is zero at any rate. The
    // empty body has no particle to check; its case is that spin returns although there is nothing
    // to average.
    const Case cases[] = {
        {"Empty", {}, 3},
        {"SingleParticle", {{7, 9, 0}}, 3},
        {"RateZero", {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}}, 0},
    };
    for (const Case& c : cases) {
        KORVEsystem system(0.4);
        for (const KORVEvector& at : c.positions) {
            system.addParticle(at, 1).velocity() = KORVEvector(1, 2, 3);
        }
        system.spin(c.rate);
        for (const KORVEparticle p : system.particles) {
            SCOPED_TRACE(c.name);
            expectVector(p.velocity(), KORVEvector(1, 2, 3));
        }
    }
}

// The 0.4 given to the system is the share of speed kept, so 100 downward becomes -40. Both
// conditions are needed: at or below the line, and moving down. Without the second, a particle
// already on its way up would be turned back into the floor.
TEST(BounceFloorTest, ReversesDownwardSpeedAtOrBelowTheBottom) {
    struct Case {
        const char* name;
        KORVEvector position;
        double speedDown, speedAfter;
    };
    const Case cases[] = {
        {"OnTheLine", {100, 480, 0}, 100, -40},    {"BelowTheLine", {100, 600, 0}, 100, -40},
        {"OffTheSides", {-50, 480, 0}, 100, -40},  // the sides are not walls, nor do they matter
        {"MovingUp", {100, 480, 0}, -100, -100},   {"StandingStill", {100, 480, 0}, 0, 0},
        {"AboveTheLine", {100, 479, 0}, 100, 100}, {"NotANumber", {100, NOT_A_NUMBER, 0}, 100, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KORVEsystem system(0.4);
        const KORVEparticle p = system.addParticle(c.position, 1);
        // The 7 and the 3 are there to show that a bounce leaves sideways and depth speed alone.
        p.velocity() = KORVEvector(7, c.speedDown, 3);
        system.bounceFloor(0, 0, 640, 480);
        expectVector(p.velocity(), KORVEvector(7, c.speedAfter, 3));
        // The bounce changes speed but does not lift the particle back to the line.
        EXPECT_EQ(p.position().x, c.position.x);
        // Not-a-number is unequal to itself, so the equality alone would fail for that case.
        EXPECT_TRUE(p.position().y == c.position.y || std::isnan(c.position.y));
    }
}

// Each frame gives the resting particle 1 pixel per second downward, moves it, and only then
// reverses the speed: the speed after the bounce settles at v = -0.4 (v + 1), so it sinks at
// v + 1 = 1 / 1.4 pixels per second.
TEST(BounceFloorTest, ParticleOnTheFloorSinksAtOneOverOnePointFourPixelsPerSecond) {
    KORVEsystem system(0.4);
    system.addForce(new KORVEforceGlobal(&system.particles, GRAVITY, 0));
    const KORVEparticle p = system.addParticle(KORVEvector(320, 480, 0), 1);
    // 100 frames of DT make one second. The bounce comes after the step, the order the figures
    // above are worked out for.
    auto runSeconds = [&](int seconds) {
        for (int frame = 0; frame < seconds * 100; ++frame) {
            system.step(DT);
            system.bounceFloor(0, 0, 640, 480);
        }
    };
    // The distance from the settled speed shrinks by a factor of 0.4 per frame, so ten seconds are
    // far more than it needs; the measurement then starts from a steady sinking.
    runSeconds(10);
    const double settledAt = p.position().y;
    runSeconds(20);
    // v = -0.4 / 1.4, about -0.286, after each bounce; gravity makes that 1 / 1.4, about 0.714,
    // before the move. Over 20 seconds this is about 14.3 pixels.
    EXPECT_NEAR((p.position().y - settledAt) / 20, 1 / 1.4, 1e-9);
    EXPECT_GT(p.position().y, 480);
    // A body resting on the floor therefore does leave the screen in the end, though it is bounced
    // in every frame.
    EXPECT_TRUE(system.isOutside(0, 0, 640, 480));
}

// Left and top belong to the screen, right and bottom do not: 0 is on it, 639.999 is on it and 640
// is off. A coordinate that is not-a-number counts as off, so a broken body does not stay on the
// screen for ever.
TEST(IsOutsideTest, SingleParticleAgainstTheScreen) {
    struct Case {
        const char* name;
        KORVEvector position;
        bool outside;
    };
    const Case cases[] = {
        {"TopLeftCorner", {0, 0, 0}, false},           {"JustInsideBottomRight", {639.999, 479.999, 0}, false},
        {"DepthIgnored", {10, 10, -1e9}, false},       {"RightEdge", {640, 100, 0}, true},
        {"BottomEdge", {100, 480, 0}, true},           {"LeftOfScreen", {-0.001, 100, 0}, true},
        {"AboveScreen", {100, -0.001, 0}, true},       {"XNotANumber", {NOT_A_NUMBER, 100, 0}, true},
        {"YNotANumber", {100, NOT_A_NUMBER, 0}, true},
    };
    for (const Case& c : cases) {
        KORVEsystem system(0.4);
        system.addParticle(c.position, 1);
        EXPECT_EQ(system.isOutside(0, 0, 640, 480), c.outside) << c.name;
    }
}

TEST(IsOutsideTest, OneParticleOnScreenKeepsTheBodyAndAnEmptyBodyIsOutside) {
    KORVEsystem system(0.4);
    // No particle on the screen means outside, and that is true of a body with none at all.
    EXPECT_TRUE(system.isOutside(0, 0, 640, 480));
    system.addParticle(KORVEvector(-5, 100, 0), 1);
    system.addParticle(KORVEvector(700, 100, 0), 1);
    // One particle is left of the screen and one right of it. A box around the two would cross the
    // screen, but what counts is whether some particle is on it.
    EXPECT_TRUE(system.isOutside(0, 0, 640, 480));
    system.addParticle(KORVEvector(320, 240, 0), 1);
    EXPECT_FALSE(system.isOutside(0, 0, 640, 480));
}

}  // namespace
