// Tests of the contacts of firm bodies: finding a point inside a triangle, pushing it out with
// restitution and friction, the side walls, the grab spring, and whole bodies meeting.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "physics/korve_contact_solver.h"
#include "physics/korve_grab.h"
#include "physics/korve_outline.h"
#include "physics/korve_triangle_contact.h"
#include "physics/korve_walls.h"
#include "tests/physics/firm_world.h"
#include "tests/support/deepest_penetration.h"

namespace {

const double NOT_A_NUMBER = std::numeric_limits<double>::quiet_NaN();

double length(const KORVEvector& v) { return std::sqrt(v.x * v.x + v.y * v.y); }

// The triangle (0, 0), (10, 0), (0, 10) both ways round: the shortest way out is through the
// nearest edge, with the outward normal of that edge and the foot's place along it.
TEST(FindPenetrationTest, GivesTheNearestEdgeItsNormalAndTheFoot) {
    struct Case {
        const char* name;
        KORVEvector point;
        bool inside;
        double depth;
        KORVEvector normal;
    };
    const Case cases[] = {
        {"NearTheTop", {5, 1, 0}, true, 1, {0, -1, 0}},
        {"NearTheLeft", {0.5, 4, 0}, true, 0.5, {-1, 0, 0}},
        {"NearTheSlope", {4, 5, 0}, true, std::sqrt(0.5), {std::sqrt(0.5), std::sqrt(0.5), 0}},
        {"Outside", {6, 6, 0}, false, 0, {}},
        {"OnAnEdge", {5, 0, 0}, false, 0, {}},
        {"AtACorner", {0, 0, 0}, false, 0, {}},
        {"NotANumber", {NOT_A_NUMBER, 1, 0}, false, 0, {}},
    };
    const KORVEvector a(0, 0, 0), b(10, 0, 0), c(0, 10, 0);
    for (const Case& test : cases) {
        for (bool reversed : {false, true}) {
            SCOPED_TRACE(std::string(test.name) + (reversed ? " reversed" : ""));
            KORVEpenetration found;
            const bool inside =
                reversed ? findPenetration(test.point, a, c, b, found) : findPenetration(test.point, a, b, c, found);
            ASSERT_EQ(inside, test.inside);
            if (!inside) {
                continue;
            }
            EXPECT_NEAR(found.depth, test.depth, 1e-12);
            EXPECT_NEAR(found.normal.x, test.normal.x, 1e-12);
            EXPECT_NEAR(found.normal.y, test.normal.y, 1e-12);
            // The point moved by the depth along the normal lies on the edge's line.
            const KORVEvector out = test.point + found.normal * found.depth;
            KORVEpenetration again;
            EXPECT_FALSE(findPenetration(out + found.normal * 1e-9, a, b, c, again));
        }
    }
}

// The same triangle with a side to leave toward: the point (5, 1) leaves by the nearest edge whose
// outward normal has a positive part along the direction, however deep that is; with no
// direction, a zero one or one that is not a number, by the nearest edge.
TEST(FindPenetrationTest, LeavesTowardTheSideItIsSent) {
    struct Case {
        const char* name;
        KORVEvector away;
        double depth;
        KORVEvector normal;
    };
    const Case cases[] = {
        {"Up", {0, -1, 0}, 1, {0, -1, 0}},
        {"Down", {0, 1, 0}, 4 * std::sqrt(0.5), {std::sqrt(0.5), std::sqrt(0.5), 0}},
        {"Left", {-1, 0, 0}, 5, {-1, 0, 0}},
        {"DownAndLeft", {-1, 3, 0}, 4 * std::sqrt(0.5), {std::sqrt(0.5), std::sqrt(0.5), 0}},
        {"Zero", {0, 0, 0}, 1, {0, -1, 0}},
        {"NotANumber", {NOT_A_NUMBER, 1, 0}, 1, {0, -1, 0}},
    };
    const KORVEvector a(0, 0, 0), b(10, 0, 0), c(0, 10, 0), point(5, 1, 0);
    for (const Case& test : cases) {
        for (bool reversed : {false, true}) {
            SCOPED_TRACE(std::string(test.name) + (reversed ? " reversed" : ""));
            KORVEpenetration found;
            ASSERT_TRUE(reversed ? findPenetration(point, a, c, b, found, &test.away)
                                 : findPenetration(point, a, b, c, found, &test.away));
            EXPECT_NEAR(found.depth, test.depth, 1e-12);
            EXPECT_NEAR(found.normal.x, test.normal.x, 1e-12);
            EXPECT_NEAR(found.normal.y, test.normal.y, 1e-12);
        }
    }
}

TEST(FindPenetrationTest, ATriangleOfNoAreaHoldsNothing) {
    KORVEpenetration found;
    EXPECT_FALSE(findPenetration({5, 0, 0}, {0, 0, 0}, {10, 0, 0}, {20, 0, 0}, found));
    EXPECT_FALSE(findPenetration({1, 1, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, found));
    EXPECT_FALSE(findPenetration({1, 1, 0}, {0, 0, 0}, {10, 0, 0}, {NOT_A_NUMBER, 10, 0}, found));
}

// A particle inside the triangle (0, 0), (10, 0), (0, 10) near its top edge, moving into it, as
// a lone particle or as a point between two particles: the momentum of all of them is what it
// was, the point and the foot meet on the edge, and the normal part of their relative velocity
// comes back at 0.4 of what it was; the tangential part is stopped when slow, reduced by
// friction times the normal impulse when fast.
TEST(SeparateTest, KeepsMomentumReversesTheApproachAndLimitsFrictionByCoulomb) {
    enum class Made { particle, segment, corner };
    struct Case {
        const char* name;
        Made made;             // a particle, half way between two, or the corner of three on one spot
        KORVEvector velocity;  // of the point's particles
        double particleMass;
        double tangentAfter;  // relative tangential speed after, pixels per second
    };
    // K = sum w^2/m over the point's particles and the corners; with the foot half way along the
    // edge, the corners give 0.5. Normal impulse 1.4 * 10 / K, friction at most 0.5 of it, which
    // takes 0.5 * 1.4 * 10 off the sliding whatever K is.
    const Case cases[] = {
        {"SlowSlide", Made::particle, {1, 10, 0}, 1, 0},
        {"FastSlide", Made::particle, {50, 10, 0}, 1, 50 - 0.5 * 1.4 * 10},
        {"HeavyParticle", Made::particle, {50, 10, 0}, 4, 50 - 0.5 * 1.4 * 10},
        {"PointOnASegment", Made::segment, {50, 10, 0}, 1, 50 - 0.5 * 1.4 * 10},
        {"CornerOfThreeTriangles", Made::corner, {50, 10, 0}, 1, 50 - 0.5 * 1.4 * 10},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        KORVEparticle a({0, 0, 0}, 1), b({10, 0, 0}, 1), c({0, 10, 0}, 1);
        KORVEparticle* corners[3] = {&a, &b, &c};
        // The point's particles, all at (5, 1).
        KORVEparticle p({5, 1, 0}, test.particleMass), q({5, 1, 0}, test.particleMass), r({5, 1, 0}, test.particleMass);
        KORVEparticle* const group[3] = {&p, &q, &r};
        const std::size_t parts = test.made == Made::particle ? 1 : (test.made == Made::segment ? 2 : 3);
        KORVEcontactPoint point{&p, nullptr, 1, 0};
        if (test.made == Made::segment) {
            point = KORVEcontactPoint{&p, &q, 0.5, 0.5};
        } else if (test.made == Made::corner) {
            point = KORVEcontactPoint{&p, nullptr, 1, 0, group, 3};
        }
        std::vector<KORVEparticle*> all = {&a, &b, &c};
        for (std::size_t k = 0; k < parts; ++k) {
            group[k]->velocity = test.velocity;
            all.push_back(group[k]);
        }
        auto momentum = [&] {
            KORVEvector sum;
            for (const KORVEparticle* each : all) {
                sum += each->velocity * each->mass;
            }
            return sum;
        };
        auto pointVelocity = [&] {
            KORVEvector sum;
            for (std::size_t k = 0; k < parts; ++k) {
                sum += group[k]->velocity;
            }
            return sum * (1.0 / static_cast<double>(parts));
        };
        const KORVEvector before = momentum();
        KORVEpenetration found;
        ASSERT_TRUE(findPenetration(point.position(), a.position, b.position, c.position, found));
        separate(point, corners, found, KORVEcontactMaterial());
        const KORVEvector after = momentum();
        EXPECT_NEAR(after.x, before.x, 1e-12);
        EXPECT_NEAR(after.y, before.y, 1e-12);
        // The point is on the moved edge's line y = (a.y + b.y) / 2 at the foot, and its
        // particles stay together.
        const double edgeY = (a.position.y + b.position.y) / 2;
        EXPECT_NEAR(point.position().y, edgeY, 1e-12);
        for (std::size_t k = 1; k < parts; ++k) {
            EXPECT_EQ(group[k]->position.y, p.position.y);
            EXPECT_EQ(group[k]->velocity.x, p.velocity.x);
        }
        const KORVEvector foot = a.velocity * 0.5 + b.velocity * 0.5;
        EXPECT_NEAR(pointVelocity().y - foot.y, -0.4 * 10, 1e-12);
        EXPECT_NEAR(pointVelocity().x - foot.x, test.tangentAfter, 1e-12);
        EXPECT_EQ(c.velocity.x, 0);
        EXPECT_EQ(c.velocity.y, 0);
    }
}

TEST(SeparateTest, APointLeavingIsOnlyMovedOut) {
    KORVEparticle a({0, 0, 0}, 1), b({10, 0, 0}, 1), c({0, 10, 0}, 1), p({5, 1, 0}, 1);
    KORVEparticle* corners[3] = {&a, &b, &c};
    p.velocity = KORVEvector(3, -20, 0);
    KORVEpenetration found;
    ASSERT_TRUE(findPenetration(p.position, a.position, b.position, c.position, found));
    separate(KORVEcontactPoint{&p, nullptr, 1, 0}, corners, found, KORVEcontactMaterial());
    EXPECT_EQ(p.velocity.x, 3);
    EXPECT_EQ(p.velocity.y, -20);
    EXPECT_LT(p.position.y, 1);
}

// Particles at, beyond and inside both walls, moving in and out: beyond is put back on the line,
// outward motion is reversed at the restitution, inward motion and the vertical are kept.
TEST(WallsTest, PutsParticlesBackAndReversesOutwardSpeedAtTheRestitution) {
    struct Case {
        const char* name;
        KORVEvector position, velocity;
        KORVEvector positionAfter, velocityAfter;
    };
    const Case cases[] = {
        {"BeyondTheLeftMovingOut", {-3, 50, 0}, {-100, 7, 0}, {0, 50, 0}, {40, 7, 0}},
        {"OnTheLeftMovingOut", {0, 50, 0}, {-10, 0, 0}, {0, 50, 0}, {4, 0, 0}},
        {"BeyondTheLeftMovingIn", {-3, 50, 0}, {20, 0, 0}, {0, 50, 0}, {20, 0, 0}},
        {"Inside", {320, 50, 0}, {-100, 0, 0}, {320, 50, 0}, {-100, 0, 0}},
        {"BeyondTheRightMovingOut", {650, 50, 0}, {200, -3, 0}, {640, 50, 0}, {-80, -3, 0}},
        {"OnTheRightMovingIn", {640, 50, 0}, {-5, 0, 0}, {640, 50, 0}, {-5, 0, 0}},
        {"NotANumber", {NOT_A_NUMBER, 50, 0}, {-5, 0, 0}, {NOT_A_NUMBER, 50, 0}, {-5, 0, 0}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        KORVEsystem system(0.4);
        KORVEparticle* p = system.addParticle(test.position, 1);
        p->velocity = test.velocity;
        KORVEwalls{0, 640}.bounce(system);
        if (std::isnan(test.positionAfter.x)) {
            EXPECT_TRUE(std::isnan(p->position.x));
        } else {
            EXPECT_EQ(p->position.x, test.positionAfter.x);
        }
        EXPECT_EQ(p->position.y, test.positionAfter.y);
        EXPECT_DOUBLE_EQ(p->velocity.x, test.velocityAfter.x);
        EXPECT_EQ(p->velocity.y, test.velocityAfter.y);
    }
}

// A body thrown at a wall without gravity: every particle that reaches the wall comes back at
// 0.4 of its speed; none is left beyond the wall, and the body comes away.
TEST(WallsTest, ABodyThrownAtTheWallComesBack) {
    firm::World world;
    world.floor = false;
    KORVEsystem& body = world.add(firm::block({40, 200, 0}, 2, 2, 10, {0, 0, 0}));
    for (KORVEparticle* p : body.particles) {
        p->velocity = KORVEvector(-200, 0, 0);
    }
    double leftmost = 1e9;
    for (int frame = 0; frame < 100; ++frame) {
        world.frame();
        for (const KORVEparticle* p : body.particles) {
            leftmost = std::min(leftmost, p->position.x);
        }
    }
    EXPECT_GE(leftmost, 0);
    EXPECT_GT(firm::meanVelocity(body).x, 0);
}

// Two bodies thrown at each other in empty space: the contact pass moves momentum from one to the
// other and keeps their sum within 1e-9 at every pass.
TEST(ContactSolverTest, TwoBodiesThrownAtEachOtherExchangeMomentum) {
    firm::World world;
    world.floor = false;
    KORVEsystem& left = world.add(firm::block({200, 200, 0}, 2, 2, 10, {0, 0, 0}));
    KORVEsystem& right = world.add(firm::block({260, 205, 0}, 2, 2, 10, {0, 0, 0}));
    for (KORVEparticle* p : left.particles) {
        p->velocity = KORVEvector(120, 0, 0);
    }
    for (KORVEparticle* p : right.particles) {
        p->velocity = KORVEvector(-60, 0, 0);
    }
    std::size_t contacts = 0;
    for (int frame = 0; frame < 150; ++frame) {
        world.stepBodies();
        const KORVEvector before = firm::momentum(left) + firm::momentum(right);
        world.collide();
        const KORVEvector after = firm::momentum(left) + firm::momentum(right);
        contacts += world.lastContacts;
        ASSERT_NEAR(after.x, before.x, 1e-9) << "frame " << frame;
        ASSERT_NEAR(after.y, before.y, 1e-9) << "frame " << frame;
    }
    EXPECT_GT(contacts, 0u);
    // They have met and turned: the left one no longer moves right faster than the right one.
    EXPECT_LE(firm::meanVelocity(left).x, firm::meanVelocity(right).x);
}

// A body dropped onto a wide slab resting on the floor lands on it and stays on top: its lowest
// point never passes a pixel below the slab's top, and nothing is left more than a pixel inside
// after any pass.
TEST(ContactSolverTest, ABodyDroppedOntoARestingBodyStaysOnTop) {
    firm::World world;
    KORVEsystem& slab = world.add(firm::block({250, 460, 0}, 12, 2, 10));
    world.run(50);
    KORVEsystem& dropped = world.add(firm::block({300, 400, 0}, 2, 2, 10));
    double deepest = 0;
    for (int frame = 0; frame < 300; ++frame) {
        world.frame();
        deepest = std::max(deepest, world.deepestPenetration());
    }
    double slabTop = 1e9;
    for (const KORVEparticle* p : slab.particles) {
        slabTop = std::min(slabTop, p->position.y);
    }
    EXPECT_LT(firm::meanPosition(dropped).y, slabTop);
    EXPECT_LT(deepest, 1);
}

// Two thin bars laid across each other, the upright one a little above the other's middle, in
// empty space: pushed out each toward its own side, they come apart, the upright one above the
// lying one. (Pushed out by the nearest edge, the upright bar's points end up on both sides of
// the lying one, and the bars stay crossed.)
TEST(ContactSolverTest, TwoBarsLaidAcrossEachOtherComeApart) {
    firm::World world;
    world.floor = false;
    const KORVEvector noGravity(0, 0, 0);
    KORVEsystem& lying = world.add(firm::block({200, 200, 0}, 8, 1, 3, noGravity));
    KORVEsystem& upright = world.add(firm::block({210.5, 185.5, 0}, 1, 8, 3, noGravity));
    world.run(200);
    double lyingTop = 1e9;
    for (const KORVEparticle* p : lying.particles) {
        lyingTop = std::min(lyingTop, p->position.y);
    }
    double uprightBottom = -1e9;
    for (const KORVEparticle* p : upright.particles) {
        uprightBottom = std::max(uprightBottom, p->position.y);
    }
    EXPECT_LE(uprightBottom, lyingTop + 0.5);
    EXPECT_LT(world.deepestPenetration(), 0.5);
}

// The grid gives a point the triangles of every other body in its cell, those of bodies older
// than its own and those of newer ones (measured by what it gives: see deepestPenetration).
// Three one-triangle bodies over the point (50, 50): the oldest holds it 1 px deep, the middle
// one has it as a corner, the newest holds it 5 px deep (and the oldest one's corners at most
// 4 px deep). Only the middle body's corners reach 5 px.
TEST(TriangleGridTest, APointMeetsTheTrianglesOfOlderAndNewerBodiesInItsCell) {
    std::vector<KORVEparticle> particles;
    particles.reserve(9);
    auto triangle = [&](KORVEvector a, KORVEvector b, KORVEvector c) {
        KORVEparticleList corners;
        for (const KORVEvector& at : {a, b, c}) {
            particles.emplace_back(at, 1.0);
            corners.push_back(&particles.back());
        }
        return corners;
    };
    const KORVEparticleList oldest = triangle({49, 49, 0}, {60, 49, 0}, {49, 60, 0});
    const KORVEparticleList middle = triangle({50, 50, 0}, {50.1, 50, 0}, {50, 50.1, 0});
    const KORVEparticleList newest = triangle({45, 45, 0}, {65, 45, 0}, {45, 65, 0});
    EXPECT_DOUBLE_EQ(deepestPenetration({&oldest, &middle, &newest}), 5);
}

// However many triangles share the point's cell and wherever in the cell's list the one that
// holds the point deepest lies, the grid gives the point that triangle: the point (50, 50) is the corner of the first
// body, and the others are equilateral triangles centred on it, turned 7 degrees apart, which
// hold it as deep as half their size: 4 px for those of size 8, 5 px for the one of size 10. A
// corner of one lies at most 1 px inside another.
TEST(TriangleGridTest, APointMeetsTheTriangleThatHoldsItWhereverItLiesInItsCell) {
    const double pi = std::acos(-1.0);
    for (int others = 1; others <= 9; ++others) {
        for (int deep = 0; deep < others; ++deep) {
            std::vector<KORVEparticle> particles;
            particles.reserve(3 * (static_cast<std::size_t>(others) + 1));
            std::vector<KORVEparticleList> bodies;
            auto add = [&](std::initializer_list<KORVEvector> corners) {
                KORVEparticleList body;
                for (const KORVEvector& at : corners) {
                    particles.emplace_back(at, 1.0);
                    body.push_back(&particles.back());
                }
                bodies.push_back(body);
            };
            add({{50, 50, 0}, {50.1, 50, 0}, {50, 50.1, 0}});
            for (int i = 0; i < others; ++i) {
                const double size = i == deep ? 10 : 8;
                const double turn = 7 * i * pi / 180;
                auto corner = [&](int k) {
                    const double angle = turn + 2 * pi * k / 3;
                    return KORVEvector(50 + size * std::cos(angle), 50 + size * std::sin(angle), 0);
                };
                add({corner(0), corner(1), corner(2)});
            }
            std::vector<const KORVEparticleList*> lists;
            for (const KORVEparticleList& body : bodies) {
                lists.push_back(&body);
            }
            EXPECT_NEAR(deepestPenetration(lists), 5, 0.15) << others << " others, the deepest at " << deep;
        }
    }
}

// The same bodies in the same order give the same numbers, bit for bit.
TEST(ContactSolverTest, IsTheSameOnEveryRun) {
    auto run = [] {
        firm::World world;
        world.add(firm::block({250, 460, 0}, 12, 2, 10));
        world.add(firm::block({300, 400, 0}, 2, 2, 10));
        world.add(firm::block({303, 350, 0}, 2, 2, 10));
        world.run(200);
        std::vector<double> numbers;
        for (const auto& body : world.bodies) {
            for (const KORVEparticle* p : body->particles) {
                numbers.insert(numbers.end(), {p->position.x, p->position.y, p->velocity.x, p->velocity.y});
            }
        }
        return numbers;
    };
    EXPECT_EQ(run(), run());
}

TEST(OutlineTest, SharedEdgesGetNoPointsAndCornersOnOneSpotAreOnePoint) {
    // Two triangles sharing the edge (10, 0)-(0, 10) of a square of side 10; spacing 3 cuts each
    // of the four outer edges into 4 pieces (3 points each) and leaves the diagonal alone. The
    // corners make four points: (0, 0), the two at (10, 0), the two at (0, 10), and (10, 10).
    std::vector<KORVEparticle> storage = {{{0, 0, 0}, 1},  {{10, 0, 0}, 1},  {{0, 10, 0}, 1},
                                          {{10, 0, 0}, 1}, {{10, 10, 0}, 1}, {{0, 10, 0}, 1}};
    KORVEparticleList corners;
    for (KORVEparticle& p : storage) {
        corners.push_back(&p);
    }
    const KORVEoutline outline = findOutline(corners, 3);
    ASSERT_EQ(outline.points.size(), 4u + 4u * 3u);
    const std::vector<std::vector<KORVEparticle*>> spots = {
        {corners[0]}, {corners[1], corners[3]}, {corners[2], corners[5]}, {corners[4]}};
    for (std::size_t i = 0; i < spots.size(); ++i) {
        const KORVEcontactPoint& point = outline.points[i];
        std::vector<KORVEparticle*> made;
        point.eachParticle([&](KORVEparticle* p, double) { made.push_back(p); });
        EXPECT_EQ(made, spots[i]) << "spot " << i;
        EXPECT_EQ(point.second, nullptr);
    }
    for (std::size_t i = 4; i < outline.points.size(); ++i) {
        const KORVEvector at = outline.points[i].position();
        EXPECT_NE(at.x + at.y, 10) << "a point on the shared diagonal";
    }
}

// Corners that are not numbers lie on no spot, not even with each other: each is a point of its
// own, and every particle is still in exactly one point.
TEST(OutlineTest, ACornerThatIsNotANumberIsAPointOfItsOwn) {
    std::vector<KORVEparticle> storage = {{{NOT_A_NUMBER, 0, 0}, 1}, {{10, 0, 0}, 1}, {{0, 10, 0}, 1},
                                          {{NOT_A_NUMBER, 0, 0}, 1}, {{10, 0, 0}, 1}, {{10, 10, 0}, 1}};
    KORVEparticleList corners;
    for (KORVEparticle& p : storage) {
        corners.push_back(&p);
    }
    const KORVEoutline outline = findOutline(corners, 3);
    const std::vector<std::vector<KORVEparticle*>> spots = {
        {corners[0]}, {corners[1], corners[4]}, {corners[2]}, {corners[3]}, {corners[5]}};
    ASSERT_GE(outline.points.size(), spots.size());
    for (std::size_t i = 0; i < spots.size(); ++i) {
        std::vector<KORVEparticle*> made;
        outline.points[i].eachParticle([&](KORVEparticle* p, double) { made.push_back(p); });
        EXPECT_EQ(made, spots[i]) << "spot " << i;
    }
}

// The triangle under a point, the later triangle winning where two overlap, and its weights.
TEST(GrabTest, FindsTheLastTriangleUnderThePointWithItsWeights) {
    std::vector<KORVEparticle> storage = {{{0, 0, 0}, 1}, {{10, 0, 0}, 1}, {{0, 10, 0}, 1},
                                          {{0, 0, 0}, 1}, {{10, 0, 0}, 1}, {{10, 10, 0}, 1}};
    KORVEparticleList corners;
    for (KORVEparticle& p : storage) {
        corners.push_back(&p);
    }
    KORVEgrip grip;
    ASSERT_TRUE(findGrip(corners, {6, 2, 0}, grip));
    EXPECT_EQ(grip.first, 3u);
    EXPECT_NEAR(grip.weights[0], 0.4, 1e-12);
    EXPECT_NEAR(grip.weights[1], 0.4, 1e-12);
    EXPECT_NEAR(grip.weights[2], 0.2, 1e-12);
    ASSERT_TRUE(findGrip(corners, {1, 8, 0}, grip));
    EXPECT_EQ(grip.first, 0u);
    EXPECT_FALSE(findGrip(corners, {20, 20, 0}, grip));
}

// A body of 360 particles, twice the largest letter's, held by a corner of its top triangle and
// pulled 100 pixels up: it is lifted and hangs still a few pixels below the target; while held,
// the step takes more substeps, and after release as many as before.
TEST(GrabTest, LiftsAHeavyBodyAndCountsInTheSubsteps) {
    firm::World world;
    KORVEsystem& body = world.add(firm::block({200, 400, 0}, 10, 6, 8));
    auto* grab = new KORVEforceGrab(&body.particles);
    body.addForce(grab);
    const int substepsBefore = body.substepsFor(firm::DT);
    KORVEgrip grip;
    ASSERT_TRUE(findGrip(body.particles, {241, 401, 0}, grip));
    const KORVEvector target(241, 300, 0);
    grab->hold(grip, target);
    const int substepsHeld = body.substepsFor(firm::DT);
    EXPECT_GT(substepsHeld, substepsBefore);
    world.run(300);
    EXPECT_LT(length(grab->heldPoint() - target), 15);
    EXPECT_LT(length(firm::meanVelocity(body)), 5);
    for (const KORVEparticle* p : body.particles) {
        ASSERT_TRUE(std::isfinite(p->position.x) && std::isfinite(p->position.y));
    }
    grab->release();
    EXPECT_EQ(body.substepsFor(firm::DT), substepsBefore);
    EXPECT_FALSE(grab->isHolding());
}

// Following a moving target for a second and let go, the body keeps about the target's velocity
// (a critically damped follower of 5 per second is within a few percent by then): a throw.
TEST(GrabTest, ReleasedAfterADragTheBodyKeepsTheVelocityOfTheDrag) {
    firm::World world;
    world.floor = false;
    KORVEsystem& body = world.add(firm::block({200, 200, 0}, 2, 2, 10, {0, 0, 0}));
    auto* grab = new KORVEforceGrab(&body.particles);
    body.addForce(grab);
    KORVEgrip grip;
    ASSERT_TRUE(findGrip(body.particles, {205, 202, 0}, grip));
    grab->hold(grip, {205, 202, 0});
    const KORVEvector velocity(300, -100, 0);
    KORVEvector target(205, 202, 0);
    for (int frame = 0; frame < 100; ++frame) {
        target = target + velocity * firm::DT;
        grab->moveTarget(target, velocity);
        world.frame();
    }
    grab->release();
    world.run(10);
    const KORVEvector mean = firm::meanVelocity(body);
    EXPECT_NEAR(mean.x, velocity.x, 20);
    EXPECT_NEAR(mean.y, velocity.y, 20);
}

}  // namespace
