// Tests of the shape-matching force: it pulls a deformed body back and damps its deformation
// without pushing or turning the body as a whole.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "physics/korve_force.h"
#include "physics/korve_system.h"
#include "tests/physics/physics_test_support.h"

namespace {

constexpr double PI = 3.14159265358979323846;
constexpr double STIFFNESS = 2000;  // per second squared
constexpr double DAMPING = 9;       // per second

double cross(const KORVEvector& a, const KORVEvector& b) { return a.x * b.y - a.y * b.x; }

double length(const KORVEvector& v) { return std::sqrt(v.dot(v)); }

KORVEvector turned(const KORVEvector& v, double angle) {
    return KORVEvector(std::cos(angle) * v.x - std::sin(angle) * v.y, std::sin(angle) * v.x + std::cos(angle) * v.y, 0);
}

// Particles owned by the test, with their list as a force takes it.
struct Body {
    std::vector<KORVEparticle> storage;
    KORVEparticleList list;

    explicit Body(const std::vector<KORVEvector>& positions) {
        storage.reserve(positions.size());
        for (const KORVEvector& at : positions) {
            storage.emplace_back(at, 1.0);
            list.push_back(&storage.back());
        }
    }

    KORVEvector mean() const {
        KORVEvector sum;
        for (const KORVEparticle& p : storage) {
            sum += p.position;
        }
        return sum * (1.0 / static_cast<double>(storage.size()));
    }

    void clearAccelerations() {
        for (KORVEparticle& p : storage) {
            p.acceleration = KORVEvector();
        }
    }
};

std::vector<KORVEvector> randomShape(std::mt19937& random, int count, double spread) {
    std::uniform_real_distribution<double> coordinate(-spread, spread);
    std::vector<KORVEvector> shape;
    for (int i = 0; i < count; ++i) {
        shape.emplace_back(coordinate(random), coordinate(random), 0);
    }
    return shape;
}

// A body of 40 particles, deformed by up to a third of its size, turned, moved and given random
// velocities: whatever the state, the accelerations sum to zero and have no torque about the
// mean, for the pull and the damping each on its own and together.
TEST(ShapeMatchTest, GivesNoNetForceAndNoTorqueOnARandomBody) {
    struct Case {
        const char* name;
        double stiffness, damping;
    };
    const Case cases[] = {{"Pull", STIFFNESS, 0}, {"Damping", 0, DAMPING}, {"Both", STIFFNESS, DAMPING}};
    std::mt19937 random(20240611);
    std::uniform_real_distribution<double> unit(-1, 1);
    for (int trial = 0; trial < 20; ++trial) {
        Body body(randomShape(random, 40, 30));
        KORVEforceShapeMatch pullAndDamping(body.list, 1, 1);
        const double angle = PI * unit(random);
        const KORVEvector offset(300 * unit(random), 300 * unit(random), 0);
        for (KORVEparticle& p : body.storage) {
            const KORVEvector dent(10 * unit(random), 10 * unit(random), 0);
            p.position = turned(p.position, angle) + offset + dent;
            p.velocity = KORVEvector(200 * unit(random), 200 * unit(random), 0);
        }
        const KORVEvector mean = body.mean();
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " trial " + std::to_string(trial));
            pullAndDamping.stiffness = c.stiffness;
            pullAndDamping.damping = c.damping;
            body.clearAccelerations();
            pullAndDamping.apply();
            KORVEvector force;
            double torque = 0;
            double scale = 0;  // the sizes of what was summed, for the rounding allowed
            double torqueScale = 0;
            for (const KORVEparticle& p : body.storage) {
                force += p.acceleration;
                torque += cross(p.position - mean, p.acceleration);
                scale += length(p.acceleration);
                torqueScale += length(p.position - mean) * length(p.acceleration);
                EXPECT_EQ(p.acceleration.z, 0);
            }
            ASSERT_GT(scale, 0);
            EXPECT_LT(length(force), 1e-12 * scale);
            EXPECT_LT(std::fabs(torque), 1e-12 * torqueScale);
        }
    }
}

// The rest shape turned by any angle, moved anywhere and moving rigidly (translating and
// turning) is where the force wants it: nothing is added.
TEST(ShapeMatchTest, RestShapeInRigidMotionFeelsNothing) {
    const double angles[] = {0, 0.3, PI / 2, 3, PI, -PI / 2, -2.5, 2 * PI - 1e-9};
    std::mt19937 random(7);
    const std::vector<KORVEvector> rest = randomShape(random, 25, 40);
    for (double angle : angles) {
        SCOPED_TRACE("angle " + std::to_string(angle));
        Body body(rest);
        KORVEforceShapeMatch force(body.list, STIFFNESS, DAMPING);
        const KORVEvector restMean = body.mean();
        const KORVEvector offset(320, -150, 0);
        const KORVEvector velocity(40, -70, 0);
        const double spin = 12;
        for (KORVEparticle& p : body.storage) {
            p.position = turned(p.position - restMean, angle) + restMean + offset;
        }
        const KORVEvector mean = body.mean();
        for (KORVEparticle& p : body.storage) {
            const KORVEvector d = p.position - mean;
            p.velocity = velocity + KORVEvector(-d.y, d.x, 0) * spin;
        }
        body.clearAccelerations();
        force.apply();
        for (const KORVEparticle& p : body.storage) {
            EXPECT_LT(length(p.acceleration), 1e-9);
        }
    }
}

// A square stretched by 10 percent about its mean while it keeps growing at 3 per second: the
// best fit is the rest square unturned, and every corner is pulled back by 0.1 k of its rest
// offset and damped by 3 d of it (a growth has no rigid part).
TEST(ShapeMatchTest, StretchedSquareIsPulledBackAlongItsOffsets) {
    const std::vector<KORVEvector> square = {{0, 0, 0}, {20, 0, 0}, {20, 20, 0}, {0, 20, 0}};
    Body body(square);
    KORVEforceShapeMatch force(body.list, STIFFNESS, DAMPING);
    const KORVEvector centre(10, 10, 0);
    for (KORVEparticle& p : body.storage) {
        const KORVEvector offset = p.position - centre;
        p.position = centre + offset * 1.1;
        p.velocity = offset * 3;
    }
    force.apply();
    for (std::size_t i = 0; i < square.size(); ++i) {
        const KORVEvector offset = square[i] - centre;
        const KORVEvector expected = offset * (-0.1 * STIFFNESS - 3 * DAMPING);
        EXPECT_NEAR(body.storage[i].acceleration.x, expected.x, 1e-9);
        EXPECT_NEAR(body.storage[i].acceleration.y, expected.y, 1e-9);
    }
}

// Added to what other forces put there, as springs add.
TEST(ShapeMatchTest, AddsToTheAccelerationsAlreadyThere) {
    Body body({{0, 0, 0}, {10, 0, 0}, {0, 10, 0}});
    KORVEforceShapeMatch force(body.list, STIFFNESS, DAMPING);
    body.storage[1].position.x = 12;
    for (KORVEparticle& p : body.storage) {
        p.acceleration = KORVEvector(0, 100, 0);
    }
    force.apply();
    KORVEvector sum;
    for (const KORVEparticle& p : body.storage) {
        sum += p.acceleration;
    }
    EXPECT_NEAR(sum.x, 0, 1e-9);
    EXPECT_NEAR(sum.y, 300, 1e-9);
    EXPECT_LT(body.storage[1].acceleration.x, 0);  // the stretched corner is pulled back
}

// Bodies with no shape to fit: nothing, one particle, or every particle on one spot now or at
// rest. None of them gets a force that is not a number.
TEST(ShapeMatchTest, DegenerateBodiesStayFinite) {
    struct Case {
        const char* name;
        std::vector<KORVEvector> rest, now;
        std::vector<KORVEvector> expected;  // accelerations, with every velocity 0
    };
    const Case cases[] = {
        {"Empty", {}, {}, {}},
        {"SingleParticle", {{5, 5, 0}}, {{50, 7, 0}}, {{0, 0, 0}}},
        {"CollapsedAtRest",
         {{1, 1, 0}, {1, 1, 0}},
         {{0, 0, 0}, {4, 0, 0}},
         {{2 * STIFFNESS, 0, 0}, {-2 * STIFFNESS, 0, 0}}},
        // Collapsed now: no angle can be fitted, so the rest offsets (-5, 0) and (5, 0) unturned.
        {"CollapsedNow",
         {{0, 0, 0}, {10, 0, 0}},
         {{3, 3, 0}, {3, 3, 0}},
         {{-5 * STIFFNESS, 0, 0}, {5 * STIFFNESS, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Body body(c.rest);
        KORVEforceShapeMatch force(body.list, STIFFNESS, DAMPING);
        for (std::size_t i = 0; i < c.now.size(); ++i) {
            body.storage[i].position = c.now[i];
        }
        force.apply();
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            expectVector(body.storage[i].acceleration, c.expected[i]);
        }
    }
}

// Mean position and velocity, spin and spread (sum of squared distances from the mean) of the
// particles of a system.
struct Motion {
    KORVEvector mean, meanVelocity;
    double angularMomentum = 0;  // about the mean, pixels^2 per second
    double spread = 0;           // pixels^2

    explicit Motion(const KORVEsystem& system) {
        const double share = 1.0 / static_cast<double>(system.particles.size());
        for (const KORVEparticle* p : system.particles) {
            mean += p->position * share;
            meanVelocity += p->velocity * share;
        }
        for (const KORVEparticle* p : system.particles) {
            angularMomentum += cross(p->position - mean, p->velocity - meanVelocity);
            spread += (p->position - mean).dot(p->position - mean);
        }
    }

    double spin() const { return angularMomentum / spread; }
};

// In a system with nothing else, a dented body that moves and spins at 12 per second keeps its
// momentum and its angular momentum (semi-implicit Euler keeps both exactly when the forces have
// no net force or torque), and settles into its rest shape, turned as the body has turned and
// widened as a rigidly spinning body held by the pull must be: by k / (k - w^2).
TEST(ShapeMatchTest, SettlesADentedSpinningBodyAndKeepsItsMomentumAndSpin) {
    KORVEsystem system(0.4);
    std::mt19937 random(11);
    const std::vector<KORVEvector> rest = randomShape(random, 30, 25);
    for (const KORVEvector& at : rest) {
        system.addParticle(at, 1);
    }
    system.addForce(new KORVEforceShapeMatch(system.particles, STIFFNESS, DAMPING));
    system.stepBound = KORVEstepBound::dampingAndStiffness;
    std::uniform_real_distribution<double> dent(-4, 4);
    for (KORVEparticle* p : system.particles) {
        p->position += KORVEvector(dent(random), dent(random), 0);
        p->velocity = KORVEvector(30, -20, 0);
    }
    system.spin(12);
    const Motion before(system);
    for (int frame = 0; frame < 200; ++frame) {
        system.step(0.01);
    }
    const Motion after(system);
    EXPECT_NEAR(after.meanVelocity.x, before.meanVelocity.x, 1e-9);
    EXPECT_NEAR(after.meanVelocity.y, before.meanVelocity.y, 1e-9);
    EXPECT_NEAR(after.angularMomentum, before.angularMomentum, 1e-9 * std::fabs(before.angularMomentum));

    const KORVEvector restMean = Body(rest).mean();
    double dotSum = 0;
    double crossSum = 0;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        dotSum += (rest[i] - restMean).dot(system.particles[i]->position - after.mean);
        crossSum += cross(rest[i] - restMean, system.particles[i]->position - after.mean);
    }
    const double angle = std::atan2(crossSum, dotSum);
    const double widening = STIFFNESS / (STIFFNESS - after.spin() * after.spin());
    // The step's own lag leaves about 0.07 pixels; unwidened the goals miss by up to 1.7.
    const double tolerance = 0.1;  // pixels
    for (std::size_t i = 0; i < rest.size(); ++i) {
        const KORVEvector goal = after.mean + turned(rest[i] - restMean, angle) * widening;
        EXPECT_LT(length(system.particles[i]->position - goal), tolerance) << "particle " << i;
    }
}

// The loads for the substep bound: the damping and the stiffness at every particle.
TEST(ShapeMatchTest, ReportsItsDampingAndStiffnessAtEveryParticle) {
    struct Recorder : KORVEdampingSink, KORVEstiffnessSink {
        std::vector<std::pair<const KORVEparticle*, double>> damped, stiffened;
        void dampsParticle(const KORVEparticle* p, double rate) override { damped.emplace_back(p, rate); }
        void dampsEveryTarget(const double*) override { ADD_FAILURE() << "no every-target rate"; }
        void stiffensParticle(const KORVEparticle* p, double rate) override { stiffened.emplace_back(p, rate); }
        void stiffensEveryTarget(const double*) override { ADD_FAILURE() << "no every-target stiffness"; }
    };
    Body body({{0, 0, 0}, {10, 0, 0}, {0, 10, 0}});
    KORVEforceShapeMatch force(body.list, STIFFNESS, DAMPING);
    Recorder recorder;
    force.reportDamping(recorder);
    force.reportStiffness(recorder);
    ASSERT_EQ(recorder.damped.size(), 3u);
    ASSERT_EQ(recorder.stiffened.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(recorder.damped[i].first, body.list[i]);
        EXPECT_EQ(recorder.damped[i].second, DAMPING);
        EXPECT_EQ(recorder.stiffened[i].first, body.list[i]);
        EXPECT_EQ(recorder.stiffened[i].second, STIFFNESS);
    }
}

TEST(ShapeMatchTest, IsSameOnlyForTheVeryObject) {
    Body body({{0, 0, 0}, {10, 0, 0}});
    KORVEforceShapeMatch force(body.list, STIFFNESS, DAMPING);
    KORVEforceShapeMatch twin(body.list, STIFFNESS, DAMPING);
    KORVEforceSpring spring(body.list[0], body.list[1], 10, 5, 5);
    EXPECT_TRUE(force.isSame(&force));
    EXPECT_FALSE(force.isSame(&twin));
    EXPECT_FALSE(force.isSame(&spring));
    EXPECT_FALSE(force.isSame(nullptr));
}

}  // namespace
