// Tests of the soft skin of a firm body: it rides a frame that falls and turns without a
// wobble, answers a change of the frame's motion with a wobble that stays within its reach and
// dies away, bends towards a letter it touches no further than the gap, and hands moves of its
// particles made from outside to the frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "physics/korve_rigid_body.h"
#include "physics/korve_rigid_shape.h"
#include "physics/korve_rigid_world.h"
#include "physics/korve_skin.h"
#include "physics/korve_system.h"

namespace {

constexpr double DT = 0.01;
constexpr KORVEvec2 GRAVITY{0, 100};

// A bar 40 by 8 pixels of two triangles, three particles each, at (x, y).
struct Bar {
    KORVEsystem system{0.4};
    KORVEparticleList corners;
    KORVErigidBody frame;
    KORVEskin skin;

    Bar(double x, double y) {
        const KORVEvector points[6] = {{x, y, 0},      {x + 40, y, 0}, {x + 40, y + 8, 0},
                                       {x, y, 0}, {x + 40, y + 8, 0}, {x, y + 8, 0}};
        for (const KORVEvector& p : points) corners.push_back(system.addParticle(p, 1));
        KORVEvec2 centre;
        KORVErigidShape shape = makeRigidShape(corners, centre);
        frame = KORVErigidBody(std::move(shape), centre);
        skin = KORVEskin(corners, frame, 2000, 9);
    }

    // One step of the frame by hand: the velocity changed by `kick` besides gravity, then moved.
    void step(KORVEvec2 kick = {}, double turnKick = 0) {
        skin.beforeFrameStep(frame);
        frame.velocity = frame.velocity + DT * GRAVITY + kick;
        frame.angularVelocity += turnKick;
        frame.position = frame.position + DT * frame.velocity;
        frame.rotation = KORVErot::fromAngle(frame.rotation.angle() + DT * frame.angularVelocity);
        skin.follow(frame, GRAVITY, DT);
    }

    void frames(int count) {
        for (int f = 0; f < count; ++f) step();
    }
};

TEST(SkinTest, RidesAFallingTurningFrameWithoutAWobble) {
    Bar bar(100, 100);
    bar.frame.angularVelocity = 12;
    bar.frame.velocity = {30, -50};
    for (int f = 0; f < 200; ++f) {
        bar.step();
        ASSERT_LT(bar.skin.deviation(bar.frame), 1e-9) << "frame " << f;
    }
    // The particles move as the frame's points do.
    const KORVEparticle corner = bar.corners[1];
    const KORVEvec2 at{corner.position().x, corner.position().y};
    const KORVEvec2 expected = bar.frame.velocityAt(at);
    EXPECT_NEAR(corner.velocity().x, expected.x, 1e-9);
    EXPECT_NEAR(corner.velocity().y, expected.y, 1e-9);
}

// A stop from 300 px/s, as a floor impact gives, and a turn kicked from rest: the skin bends by
// at most its reach (a pixel here), then settles below a tenth of its peak within a second.
TEST(SkinTest, AnImpactBendsTheSkinWithinItsReachAndTheWobbleDiesAway) {
    struct Case {
        const char* name;
        KORVEvec2 kick;
        double turnKick;
    };
    for (const Case& c : {Case{"stop", {0, -300}, 0}, Case{"turn", {0, 0}, 20}}) {
        SCOPED_TRACE(c.name);
        Bar bar(100, 100);
        bar.frame.velocity = {0, 300};
        bar.step(c.kick, c.turnKick);
        double peak = 0;
        for (int f = 0; f < 20; ++f) {
            bar.step();
            peak = std::max(peak, bar.skin.deviation(bar.frame));
        }
        EXPECT_GT(peak, 0.3);
        EXPECT_LE(peak, 1.0 + 1e-12);
        bar.frames(80);
        EXPECT_LT(bar.skin.deviation(bar.frame), 0.1 * peak);
    }
}

// The bar stopped from 300 px/s while it touches a letter below it: towards that letter the skin
// bends no further than the gap between them, none when they overlap, and a touch at its side
// leaves the bend downwards free. A farther touch along the same normal, met first, does not
// loosen the nearer one's bound.
TEST(SkinTest, BendsTowardsATouchedLetterNoFurtherThanTheGap) {
    struct Case {
        KORVEvec2 normal;  // from the bar towards the letter it touches
        double separation;
        double most;  // pixels the skin may bend downwards
    };
    for (const Case& c : {Case{{0, 1}, 0.3, 0.3}, Case{{0, 1}, -0.1, 0}, Case{{1, 0}, 0, 1}}) {
        SCOPED_TRACE(c.separation);
        Bar bar(100, 100);
        std::vector<KORVEvec2> rest;
        for (const KORVEparticle p : bar.corners) rest.push_back(bar.frame.toLocal({p.position().x, p.position().y}));
        const KORVEtouch both[2] = {{c.normal, 0.8}, {c.normal, c.separation}};
        const KORVEtouches touches{both, both + 2};
        bar.frame.velocity = {0, 300};
        double down = 0;
        double side = 0;
        for (int f = 0; f < 20; ++f) {
            bar.skin.beforeFrameStep(bar.frame);
            bar.frame.velocity = {};  // held where it is by the letter below
            bar.skin.follow(bar.frame, GRAVITY, DT, touches);
            for (std::size_t k = 0; k < rest.size(); ++k) {
                const KORVEvec2 bend =
                    KORVEvec2{bar.corners[k].position().x, bar.corners[k].position().y} - bar.frame.toScreen(rest[k]);
                down = std::max(down, bend.y);
                side = std::max(side, bend.x);
            }
        }
        EXPECT_LE(down, c.most + 1e-12);
        EXPECT_GT(down, c.most - 0.2) << "the bend reaches the gap";
        EXPECT_LE(side, 1e-12) << "nor sideways into the letter";
    }
}

TEST(SkinTest, HandsAMoveOfItsParticlesFromOutsideToTheFrame) {
    Bar bar(100, 100);
    bar.step();
    const KORVEvec2 before = bar.frame.position;
    bar.system.translate(KORVEvector(-37.5, 0, 0));
    bar.step();
    EXPECT_DOUBLE_EQ(bar.frame.position.x, before.x - 37.5);
    EXPECT_LT(bar.skin.deviation(bar.frame), 1e-9);
}

TEST(SkinTest, AFrameAsleepLeavesTheSkinWhereItIs) {
    Bar bar(100, 100);
    bar.step({0, -100});
    const double x = bar.corners[0].position().x;
    const double y = bar.corners[0].position().y;
    bar.frame.awake = false;
    bar.frame.velocity = {};
    bar.skin.beforeFrameStep(bar.frame);
    bar.skin.follow(bar.frame, GRAVITY, DT);
    EXPECT_EQ(bar.corners[0].position().x, x);
    EXPECT_EQ(bar.corners[0].position().y, y);
}

}  // namespace
