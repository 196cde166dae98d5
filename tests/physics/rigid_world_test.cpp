// The rigid world on boxes and bars: resting on the floor, bouncing, sliding with friction,
// stacking, keeping momentum, catching fast throws, the walls, landing, sleeping and waking.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <vector>

#include "physics/korve_rigid_world.h"
#include "tests/physics/rigid_test_bodies.h"

namespace {

constexpr double DT = 0.01;


// A world and its bodies, oldest first.
struct Scene {
    KORVErigidWorld world;
    std::vector<std::unique_ptr<KORVErigidBody>> owned;
    std::vector<KORVErigidBody*> bodies;

    KORVErigidBody& add(std::unique_ptr<KORVErigidBody> body) {
        world.add(*body);
        bodies.push_back(body.get());
        owned.push_back(std::move(body));
        return *owned.back();
    }
    // A body that nothing moves: no mass, no turning.
    KORVErigidBody& addFixed(std::unique_ptr<KORVErigidBody> body) {
        body->inverseMass = 0;
        body->inverseInertia = 0;
        return add(std::move(body));
    }
    void run(double seconds) {
        const int steps = static_cast<int>(std::lround(seconds / DT));
        for (int i = 0; i < steps; ++i) world.step(DT, bodies);
    }
};

// The lowest and highest y of a body's pieces now.
double bottomOf(const KORVErigidBody& body) {
    double bottom = -1e300;
    for (const KORVEconvex& piece : body.shape.pieces) {
        for (int k = 0; k < piece.count; ++k) bottom = std::max(bottom, body.toScreen(piece.vertices[k]).y);
    }
    return bottom;
}
double topOf(const KORVErigidBody& body) {
    double top = 1e300;
    for (const KORVEconvex& piece : body.shape.pieces) {
        for (int k = 0; k < piece.count; ++k) top = std::min(top, body.toScreen(piece.vertices[k]).y);
    }
    return top;
}

TEST(RigidWorldTest, ABoxFallsOntoTheFloorAndRestsThereAsleep) {
    Scene scene;
    KORVErigidBody& box = scene.add(makeBox(300, 300, 30, 20));
    scene.run(0.5);
    EXPECT_FALSE(box.landed);
    EXPECT_EQ(scene.world.contactCount(), 0u);
    // It bounces at 184, 72 and 29 px/s, then lands for good at under the threshold.
    scene.run(5.5);
    EXPECT_TRUE(box.landed);
    EXPECT_FALSE(box.awake);
    EXPECT_NEAR(bottomOf(box), 480, 0.05);
    EXPECT_NEAR(box.position.x, 300, 1e-6);
    EXPECT_NEAR(box.rotation.s, 0, 1e-9);
    EXPECT_EQ(scene.world.contactCount(), 2u);
}

// Dropped from a height, a box hits the floor at about sqrt(2 g d) and leaves it at restitution
// times that; dropped from just above, it approaches slower than the threshold and stays.
TEST(RigidWorldTest, BouncesAboveTheThresholdOnly) {
    for (const double drop : {200.0, 1.0}) {
        Scene scene;
        KORVErigidBody& box = scene.add(makeBox(300, 470 - drop, 20, 20));
        double fastestDown = 0;
        double fastestUp = 0;
        for (int i = 0; i < 300; ++i) {
            scene.world.step(DT, scene.bodies);
            if (fastestUp == 0) fastestDown = std::max(fastestDown, box.velocity.y);
            fastestUp = std::max(fastestUp, -box.velocity.y);
        }
        SCOPED_TRACE(drop);
        if (drop > 100) {
            EXPECT_NEAR(fastestDown, std::sqrt(2 * 100 * drop), 2);
            EXPECT_NEAR(fastestUp / fastestDown, 0.4, 0.03);
        } else {
            EXPECT_LT(fastestUp, 1);
        }
    }
}

// Sliding at v on the floor, friction decelerates the box at mu g: it stops after v^2 / (2 mu g).
TEST(RigidWorldTest, FrictionStopsASlidingBox) {
    for (const double friction : {0.5, 0.25}) {
        Scene scene;
        scene.world.settings.friction = friction;
        KORVErigidBody& box = scene.add(makeBox(100, 470, 20, 20));
        scene.run(0.5);
        ASSERT_FALSE(box.awake);
        box.velocity = {100, 0};
        KORVErigidWorld::wake(box);
        scene.run(5);
        SCOPED_TRACE(friction);
        EXPECT_NEAR(box.position.x - 100, 100 * 100 / (2 * friction * 100), 1.5);
        EXPECT_NEAR(box.rotation.s, 0, 1e-4) << "tipped over";
    }
}

TEST(RigidWorldTest, AColumnOfTenBoxesStandsAndSleeps) {
    Scene scene;
    for (int i = 0; i < 10; ++i) scene.add(makeBox(320, 470 - 20.5 * i, 30, 20));
    double deepest = 0;
    int asleepAt = -1;
    for (int step = 0; step < 600; ++step) {
        scene.world.step(DT, scene.bodies);
        for (int i = 0; i + 1 < 10; ++i) deepest = std::max(deepest, bottomOf(*scene.bodies[i + 1]) - topOf(*scene.bodies[i]));
        deepest = std::max(deepest, bottomOf(*scene.bodies[0]) - 480);
        const bool asleep = std::none_of(scene.bodies.begin(), scene.bodies.end(), [](auto* b) { return b->awake; });
        if (asleep && asleepAt < 0) asleepAt = step;
    }
    EXPECT_GE(asleepAt, 0) << "never slept";
    EXPECT_LT(asleepAt, 400);
    EXPECT_LT(deepest, 0.25);
    for (const KORVErigidBody* b : scene.bodies) EXPECT_NEAR(b->position.x, 320, 0.5);
    // Ten boxes 20 px tall, resting the world's gap apart.
    EXPECT_NEAR(topOf(*scene.bodies[9]), 480 - 200 - 9 * KORVErigidWorld::REST_GAP, 1);
}

// Two boxes stacked on the floor: each touches the other, the upper one down and the lower one
// up, at about the gap they rest at; the floor is no touch of the lower one.
TEST(RigidWorldTest, TouchesGiveEachBodyTheNormalsTowardsTheOthersItMeets) {
    Scene scene;
    scene.add(makeBox(320, 470, 30, 20));
    scene.add(makeBox(320, 449.5, 30, 20));
    for (int step = 0; step < 100; ++step) scene.world.step(DT, scene.bodies);
    struct Case {
        int body;
        KORVEvec2 towardsOther;
    };
    for (const Case& c : {Case{0, {0, -1}}, Case{1, {0, 1}}}) {
        SCOPED_TRACE(c.body);
        const KORVEtouches touches = scene.world.touchesOf(*scene.bodies[static_cast<std::size_t>(c.body)]);
        ASSERT_NE(touches.begin(), touches.end());
        for (const KORVEtouch& touch : touches) {
            EXPECT_NEAR(touch.normal.x, c.towardsOther.x, 1e-9);
            EXPECT_NEAR(touch.normal.y, c.towardsOther.y, 1e-9);
            EXPECT_NEAR(touch.separation, KORVErigidWorld::REST_GAP, 0.1);
        }
    }
    KORVErigidBody stranger = *makeBox(100, 100, 10, 10);
    EXPECT_EQ(scene.world.touchesOf(stranger).begin(), scene.world.touchesOf(stranger).end()) << "not in the world";
}

// No floor, walls far away, no gravity: contacts only pass momentum between bodies, laid out
// apart (bodies made overlapping pass through each other) and thrown at one another.
TEST(RigidWorldTest, ContactsKeepLinearMomentum) {
    Scene scene;
    scene.world.settings.floor = false;
    scene.world.settings.gravity = {0, 0};
    scene.world.settings.leftWall = -1e6;
    scene.world.settings.rightWall = 1e6;
    for (int i = 0; i < 12; ++i) {
        KORVErigidBody& b = scene.add(makeBox(100 + 21 * (i % 4), 100 + 17 * (i / 4), 20, 16));
        // Towards the middle of the group, each a little off.
        b.velocity = KORVEvec2{3 * (131 - b.position.x) + 10 * std::sin(i * 1.7), 3 * (125 - b.position.y) + 10 * std::cos(i * 2.3)};
        b.angularVelocity = 0.5 * std::sin(i * 0.9);
    }
    const auto momentum = [&] {
        KORVEvec2 sum;
        for (const KORVErigidBody* b : scene.bodies) sum += b->shape.mass * b->velocity;
        return sum;
    };
    double scale = 0;
    for (const KORVErigidBody* b : scene.bodies) scale += b->shape.mass * length(b->velocity);
    std::size_t contacts = 0;
    for (int step = 0; step < 100; ++step) {
        const KORVEvec2 before = momentum();
        scene.world.step(DT, scene.bodies);
        contacts += scene.world.contactCount();
        const KORVEvec2 after = momentum();
        EXPECT_LT(length(after - before), 1e-9 * scale) << step;
    }
    EXPECT_GT(contacts, 50u);
}

// Thrown at up to 20,000 px/s (200 px a step) at a bar 1.5 px thin, or at a wall, a box stops at
// it instead of passing through.
TEST(RigidWorldTest, FastThrowsDoNotPassThroughThinBarsOrWalls) {
    for (const double speed : {2000.0, 8000.0, 20000.0}) {
        for (const bool fixedBar : {true, false}) {
            Scene scene;
            scene.world.settings.gravity = {0, 0};
            scene.world.settings.floor = false;
            scene.world.settings.rightWall = 1e6;
            KORVErigidBody& bar = fixedBar ? scene.addFixed(makeBox(400, 200, 1.5, 80)) : scene.add(makeBox(400, 200, 1.5, 80));
            KORVErigidBody& box = scene.add(makeBox(150, 200, 12, 12));
            box.velocity = {speed, 0};
            box.angularVelocity = 3;
            scene.run(0.3);
            SCOPED_TRACE(testing::Message() << speed << (fixedBar ? " fixed" : " free"));
            EXPECT_LT(box.position.x, bar.position.x);
        }
        Scene scene;
        KORVErigidBody& box = scene.add(makeBox(400, 300, 12, 12));
        box.velocity = {speed, -speed / 4};
        scene.run(0.5);
        EXPECT_LT(box.position.x, 640) << speed;
        EXPECT_LT(bottomOf(box), 480.5) << speed;
    }
}

// A body made inside another is pushed out of it without being driven into a third one beside
// it: the third is pushed along instead, and the two made overlapping part.
TEST(RigidWorldTest, BodiesMadeOverlappingPartWithoutPushingIntoANeighbour) {
    Scene scene;
    scene.world.settings.gravity = {0, 0};
    scene.world.settings.floor = false;
    KORVErigidBody& first = scene.add(makeBox(100, 100, 20, 20));
    // The neighbour rests the world's gap beyond where the newcomer's right side will be.
    KORVErigidBody& neighbour = scene.add(makeBox(132 + KORVErigidWorld::REST_GAP, 100, 20, 20));
    scene.run(DT);
    KORVErigidBody& newcomer = scene.add(makeBox(112, 100, 20, 20));  // 8 px inside the first
    const auto rightOf = [](const KORVErigidBody& body) {
        double right = -1e300;
        for (const KORVEconvex& piece : body.shape.pieces) {
            for (int k = 0; k < piece.count; ++k) right = std::max(right, body.toScreen(piece.vertices[k]).x);
        }
        return right;
    };
    const auto leftOf = [](const KORVErigidBody& body) {
        double left = 1e300;
        for (const KORVEconvex& piece : body.shape.pieces) {
            for (int k = 0; k < piece.count; ++k) left = std::min(left, body.toScreen(piece.vertices[k]).x);
        }
        return left;
    };
    double deepest = 0;
    for (int step = 0; step < 100; ++step) {
        scene.world.step(DT, scene.bodies);
        deepest = std::max(deepest, rightOf(newcomer) - leftOf(neighbour));
    }
    EXPECT_FALSE(scene.world.passesThrough(first, newcomer)) << "parted";
    EXPECT_LT(deepest, 0.1) << "pushed into its neighbour";
    EXPECT_GT(leftOf(neighbour), 132 - 10 + 1) << "the neighbour was pushed along";
}

TEST(RigidWorldTest, WallsHoldOnlyBodiesReachingInBetween) {
    Scene scene;
    KORVErigidBody& straddling = scene.add(makeBox(638, 470, 20, 20));
    KORVErigidBody& beyond = scene.add(makeBox(700, 470, 20, 20));
    scene.run(1);
    EXPECT_LE(straddling.position.x, 630 + 0.1);
    EXPECT_NEAR(beyond.position.x, 700, 1e-9);
    EXPECT_TRUE(straddling.landed);
}

TEST(RigidWorldTest, AnIslandSleepsAndWakesWhenTouchedOrWhenItsSupportLeaves) {
    Scene scene;
    KORVErigidBody& bottom = scene.add(makeBox(300, 470, 40, 20));
    KORVErigidBody& top = scene.add(makeBox(300, 449.5, 30, 20));
    scene.run(2);
    ASSERT_FALSE(bottom.awake);
    ASSERT_FALSE(top.awake);
    const KORVEvec2 rest = top.position;
    scene.run(1);
    EXPECT_EQ(top.position.x, rest.x);  // asleep: not moved at all
    EXPECT_EQ(top.position.y, rest.y);

    // A box dropped onto the top wakes both.
    KORVErigidBody& dropped = scene.add(makeBox(300, 380, 10, 10));
    bool woken = false;
    for (int i = 0; i < 200 && !woken; ++i) {
        scene.world.step(DT, scene.bodies);
        woken = bottom.awake && top.awake;
    }
    EXPECT_TRUE(woken);
    scene.run(3);
    ASSERT_FALSE(bottom.awake);
    ASSERT_FALSE(dropped.awake);

    // The bottom box leaves: the others wake and fall.
    scene.bodies.erase(scene.bodies.begin());
    scene.world.step(DT, scene.bodies);
    EXPECT_TRUE(top.awake);
    EXPECT_TRUE(dropped.awake);
    scene.run(2);
    EXPECT_NEAR(bottomOf(top), 480, 0.1);

    // Translating or waking wakes.
    scene.run(2);
    ASSERT_FALSE(top.awake);
    KORVErigidWorld::translate(top, {0, -50});
    EXPECT_TRUE(top.awake);
    EXPECT_NEAR(top.position.y, 470 - 50, 0.1);
}

}  // namespace

namespace {

// A box held by its top-left corner swings and hangs with its centre straight below the
// pointer, the held point on it; the hold keeps it awake.
TEST(RigidGrabTest, AHeldBodyHangsBelowTheHeldPoint) {
    Scene scene;
    KORVErigidBody& box = scene.add(makeBox(300, 300, 30, 20));
    const KORVEvec2 corner{285, 290};
    scene.world.grab(box, corner);
    EXPECT_EQ(scene.world.held(), &box);
    scene.run(8);
    EXPECT_TRUE(box.awake);
    const KORVEvec2 heldPoint = box.toScreen({-15, -10});
    EXPECT_LT(length(heldPoint - corner), 0.1);
    EXPECT_NEAR(box.position.x, corner.x, 0.1);
    EXPECT_GT(box.position.y, corner.y + 17);
    EXPECT_LT(std::fabs(box.angularVelocity), 0.05);
}

// Dragged across the screen, the body follows; flicked 300 px in one frame, it catches up within
// a few frames without being flung far past the pointer, and keeps its speed when let go.
TEST(RigidGrabTest, TheBodyFollowsDragsAndFlicksAndKeepsItsSpeedWhenLetGo) {
    Scene scene;
    KORVErigidBody& box = scene.add(makeBox(200, 400, 20, 20));
    scene.world.grab(box, box.position);
    KORVEvec2 target = box.position;
    for (int i = 0; i < 100; ++i) {
        target += KORVEvec2{1, -1};
        scene.world.moveGrab(target, {100, -100});
        scene.world.step(DT, scene.bodies);
    }
    EXPECT_LT(length(box.position - target), 1);
    EXPECT_NEAR(box.velocity.x, 100, 2);

    target += KORVEvec2{300, 0};
    scene.world.moveGrab(target, {30000, 0});
    scene.world.step(DT, scene.bodies);
    double farthest = 0;
    for (int i = 0; i < 50; ++i) {
        scene.world.moveGrab(target, {0, 0});
        scene.world.step(DT, scene.bodies);
        farthest = std::max(farthest, box.position.x - target.x);
    }
    EXPECT_LT(length(box.position - target), 1);
    EXPECT_LT(farthest, 60);

    for (int i = 0; i < 3; ++i) {
        target += KORVEvec2{-20, 0};
        scene.world.moveGrab(target, {-2000, 0});
        scene.world.step(DT, scene.bodies);
    }
    scene.world.release();
    EXPECT_EQ(scene.world.held(), nullptr);
    const double speed = box.velocity.x;
    EXPECT_LT(speed, -1000);
    scene.world.step(DT, scene.bodies);
    EXPECT_NEAR(box.velocity.x, speed, 1e-9);
}

// A grab wakes a sleeping body; a held body that leaves the list is let go.
TEST(RigidGrabTest, GrabWakesAndALeavingBodyIsLetGo) {
    Scene scene;
    KORVErigidBody& box = scene.add(makeBox(200, 470, 20, 20));
    scene.run(1);
    ASSERT_FALSE(box.awake);
    scene.world.grab(box, box.position);
    EXPECT_TRUE(box.awake);
    scene.world.moveGrab(box.position + KORVEvec2{0, -50}, {0, 0});
    scene.run(1);
    EXPECT_NEAR(box.position.y, 420, 1);
    scene.bodies.clear();
    scene.world.step(DT, scene.bodies);
    EXPECT_EQ(scene.world.held(), nullptr);
}

}  // namespace
