// Tests of glyphToBody: the particles, springs and corner list that a character's triangles become.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "glyphs/glyph_wire_font.h"
#include "glyphs/glyph_wire_list.h"
#include "physics/korve_force.h"
#include "physics/korve_system.h"
#include "tests/support/test_font.h"

namespace {

constexpr double precision = 30.0;
constexpr double stiffness = 5.0;
constexpr double damping = 5.0;

// A letter's system as the application makes it: a global force on the corner list, first.
class GlyphToBodyTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(testFontPath().empty()) << "Liberation Sans (fonts-liberation2) is not installed";
        ASSERT_TRUE(font.load(testFontPath().c_str(), 48));
        // This force takes slot 0 of the system's forces, so a letter's own forces start at index
        // 1. The index sums in the tests below rely on that.
        system.addForce(new KORVEforceGlobal(&corners, KORVEvector(0, 50, 0), 0.1));
    }
    // Repeated calls in one test go to the same system and corner list, so the letters accumulate.
    bool build(char ch) { return font.glyphToBody(ch, &system, precision, stiffness, damping, &corners); }

    GlyphWireFont font;
    KORVEsystem system{0.5};
    KORVEparticleList corners;
    KORVEparticleStore elsewhere;
    // A particle that does not belong to the system under test. Put in the corner list beforehand,
    // it shows whether a call rewrote the list or left it alone. Its store must be declared first,
    // since members are initialised in order of declaration.
    KORVEparticle outsider = elsewhere.add(KORVEvector(1, 2, 0), 1.0);
};

// Exact comparison, with no tolerance: particles must sit at the very coordinates of the wire
// points.
bool samePosition(const KORVEvector& a, const KORVEvector& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// A triangle takes six wire points, with its corners at offsets 0, 1 and 3. Triangle 2, for
// example, has wire points 12, 13 and 15, particles 6 to 8 and forces 11 to 15.
TEST_F(GlyphToBodyTest, ALetterBecomesThreeParticlesAndFiveForcesPerTriangle) {
    ASSERT_TRUE(build('A'));
    const GlyphWireList& wire = font.wireList();
    const std::size_t triangles = wire.size() / 6;
    // With a single triangle, closing on particle 0 would look the same as closing on the
    // triangle's own first corner.
    ASSERT_GT(triangles, 1u);
    ASSERT_EQ(system.particles.size(), 3 * triangles);
    EXPECT_EQ(corners, system.particles);
    ASSERT_EQ(system.forces.size(), 1 + 5 * triangles);
    EXPECT_NE(dynamic_cast<KORVEforceGlobal*>(system.forces[0]), nullptr);

    const KORVEparticle origin = system.particles[0];
    for (std::size_t t = 0; t < triangles; ++t) {
        const KORVEparticle p = system.particles[3 * t];
        const KORVEparticle q = system.particles[3 * t + 1];
        const KORVEparticle r = system.particles[3 * t + 2];
        EXPECT_TRUE(samePosition(p.position(), wire[6 * t]));
        EXPECT_TRUE(samePosition(q.position(), wire[6 * t + 1]));
        EXPECT_TRUE(samePosition(r.position(), wire[6 * t + 3]));
        EXPECT_EQ(p.mass(), 1.0);

        auto* pq = dynamic_cast<KORVEforceSpring*>(system.forces[1 + 5 * t]);
        auto* qr = dynamic_cast<KORVEforceSpring*>(system.forces[2 + 5 * t]);
        auto* closing = dynamic_cast<KORVEforceSpring*>(system.forces[3 + 5 * t]);
        auto* atSecond = dynamic_cast<KORVEforceAngleSpring*>(system.forces[4 + 5 * t]);
        auto* atThird = dynamic_cast<KORVEforceAngleSpring*>(system.forces[5 + 5 * t]);
        // The casts give null for a force of another type, so this must stop the test before the
        // pointers are used.
        ASSERT_TRUE(pq && qr && closing && atSecond && atThird) << "force order of triangle " << t;
        EXPECT_EQ(pq->first, p);
        EXPECT_EQ(pq->second, q);
        EXPECT_EQ(qr->first, q);
        EXPECT_EQ(qr->second, r);
        // Every triangle's chain closes on particle 0, and its angle springs land on triangle 0.
        EXPECT_EQ(closing->first, r);
        EXPECT_EQ(closing->second, origin);
        // The pivots do not depend on t: for triangle 2 its own second corner would be particle 7,
        // yet the pivot is particle 1.
        EXPECT_EQ(atSecond->pivot, system.particles[1]);
        EXPECT_EQ(atThird->pivot, system.particles[2]);
        EXPECT_EQ(pq->stiffness, stiffness);
        EXPECT_EQ(atThird->damping, damping);
    }
}

// A space succeeds without triangles, so the list is still rewritten from the system's particles,
// of which there are none, and the outsider goes. The one force left is the global one from SetUp.
TEST_F(GlyphToBodyTest, EmptyWireEmptiesTheCornerListAndAddsNothing) {
    corners.push_back(outsider);
    ASSERT_TRUE(build(' '));
    EXPECT_TRUE(corners.empty());
    EXPECT_TRUE(system.particles.empty());
    EXPECT_EQ(system.forces.size(), 1u);
}

// Unlike a space, a code without a glyph must fail before the corner list is touched, so the
// outsider stays.
TEST_F(GlyphToBodyTest, FailedTriangulationChangesNothing) {
    corners.push_back(outsider);
    for (char ch : {'\x80', '\x9f'}) {
        EXPECT_FALSE(build(ch));
        EXPECT_EQ(corners, KORVEparticleList{outsider});
        EXPECT_TRUE(system.particles.empty());
        EXPECT_EQ(system.forces.size(), 1u);
    }
    // A font that was never loaded fails in the same way, even for an ordinary letter.
    GlyphWireFont noFont;
    EXPECT_FALSE(noFont.glyphToBody('A', &system, precision, stiffness, damping, &corners));
    EXPECT_EQ(corners, KORVEparticleList{outsider});
}

TEST_F(GlyphToBodyTest, MissingSystemOrCornerListIsRefused) {
    EXPECT_FALSE(font.glyphToBody('A', nullptr, precision, stiffness, damping, &corners));
    EXPECT_FALSE(font.glyphToBody('A', &system, precision, stiffness, damping, nullptr));
    EXPECT_TRUE(system.particles.empty());
}

TEST_F(GlyphToBodyTest, CornerListHoldsEveryParticleOldAndNew) {
    ASSERT_TRUE(build('l'));
    // A copy, because the second letter makes the system's own list grow.
    const KORVEparticleList old = system.particles;
    ASSERT_FALSE(old.empty());
    ASSERT_TRUE(build('o'));
    const std::size_t added = font.wireList().size() / 6;
    ASSERT_EQ(system.particles.size(), old.size() + 3 * added);
    EXPECT_EQ(corners, system.particles);
    EXPECT_TRUE(std::equal(old.begin(), old.end(), corners.begin())) << "old particles come first";
    // The new triangles hang from the system's particle 0, the first letter's first corner.
    auto* closing = dynamic_cast<KORVEforceSpring*>(system.forces[1 + 5 * (old.size() / 3) + 2]);
    // The index skips the global force, five forces for each old triangle and the first two
    // springs of the new one: after a first letter of 2 triangles it is 1 + 10 + 2 = 13.
    ASSERT_NE(closing, nullptr);
    EXPECT_EQ(closing->first, system.particles[old.size() + 2]);
    EXPECT_EQ(closing->second, system.particles[0]);
}

TEST_F(GlyphToBodyTest, SameLetterTwiceBuildsTheSameBody) {
    ASSERT_TRUE(build('e'));
    // A fresh system, since a second build into the first would close its springs on the earlier
    // letter's particle 0.
    KORVEsystem second(0.5);
    KORVEparticleList secondCorners;
    ASSERT_TRUE(font.glyphToBody('e', &second, precision, stiffness, damping, &secondCorners));
    ASSERT_EQ(secondCorners.size(), corners.size());
    for (std::size_t i = 0; i < corners.size(); ++i) {
        EXPECT_TRUE(samePosition(corners[i].position(), secondCorners[i].position())) << i;
    }
}

}  // namespace
