// Tests of KORVEvector arithmetic, the directed angle, and a new particle's state.
#include <gtest/gtest.h>

#include <cmath>

#include "physics/korve_particle.h"
#include "physics/korve_vector.h"

namespace {

constexpr double PI = 3.14159265358979323846;
// Expected angles past half a turn are built from this constant and not from 2 * PI: the
// difference is far more than the few rounding steps EXPECT_DOUBLE_EQ allows.
constexpr double FULL_TURN = 6.283185308;

// The vectors are of unit length, or a rounding step off it, in x and y; depth may be anything.
struct AngleCase {
    const char* name;
    KORVEvector from, to;
    double angle;
};

class AngleToTest : public testing::TestWithParam<AngleCase> {};

// Clockwise because y points down the screen. A quarter turn and a three-quarter turn both have
// cosine 0, so the cosine alone cannot tell PI / 2 from FULL_TURN - PI / 2; the side on which the
// second vector lies has to decide.
TEST_P(AngleToTest, GivesTheClockwiseAngleOnTheScreen) {
    const AngleCase& c = GetParam();
    EXPECT_DOUBLE_EQ(c.from.angleTo(c.to), c.angle);
}

// The last argument names each test after its case. GoogleTest needs these names to be unique and
// made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, AngleToTest,
    testing::Values(AngleCase{"QuarterTurnDownTheScreen", {1, 0, 0}, {0, 1, 0}, PI / 2},
                    // The full turn is the constant 6.283185308, which differs from 2 pi by about 8e-10.
                    AngleCase{"ThreeQuarterTurn", {0, 1, 0}, {1, 0, 0}, FULL_TURN - PI / 2},
                    AngleCase{"Opposite", {1, 0, 0}, {-1, 0, 0}, PI},
                    AngleCase{"Same", {0.6, 0.8, 0}, {0.6, 0.8, 0}, 0},
                    AngleCase{"DepthIgnored", {1, 0, 7}, {0, 1, -3}, PI / 2},
                    // Cosines a rounding step past 1 or -1 are clamped, not turned into not-a-number.
                    AngleCase{"CosineJustAboveOne", {1.0000000000000002, 0, 0}, {1, 0, 0}, 0},
                    AngleCase{"CosineJustBelowMinusOne", {-1.0000000000000002, 0, 0}, {1, 0, 0}, PI}),
    [](const testing::TestParamInfo<AngleCase>& info) { return std::string(info.param.name); });

// The clamp that keeps cosines between -1 and 1 must let not-a-number through; turning it into 1
// or -1 would make up an angle of 0 or PI.
TEST(AngleToTest, UndefinedDirectionStaysUndefined) {
    const KORVEvector undefined(std::nan(""), std::nan(""), 0);
    EXPECT_TRUE(std::isnan(undefined.angleTo(KORVEvector(1, 0, 0))));
}

struct NormalizeCase {
    const char* name;
    KORVEvector in, out;
};

class NormalizeTest : public testing::TestWithParam<NormalizeCase> {};

TEST_P(NormalizeTest, DividesByTheLength) {
    // A copy, since the parameter is constant and normalize works in place.
    KORVEvector v = GetParam().in;
    v.normalize();
    EXPECT_DOUBLE_EQ(v.x, GetParam().out.x);
    EXPECT_DOUBLE_EQ(v.y, GetParam().out.y);
    EXPECT_DOUBLE_EQ(v.z, GetParam().out.z);
}

// Depth is part of the length here, unlike in the angle: (1, 2, 2) has length sqrt(1 + 4 + 4) = 3.
// Dropping z would divide by sqrt(5).
INSTANTIATE_TEST_SUITE_P(Cases, NormalizeTest,
                         testing::Values(NormalizeCase{"Flat", {3, 4, 0}, {0.6, 0.8, 0}},
                                         NormalizeCase{"DepthCounts", {1, 2, 2}, {1.0 / 3, 2.0 / 3, 2.0 / 3}},
                                         NormalizeCase{"Negative", {0, -5, 0}, {0, -1, 0}}),
                         [](const testing::TestParamInfo<NormalizeCase>& info) {
                             return std::string(info.param.name);
                         });

// There is no special case for length zero: each component becomes 0 / 0. Code that normalizes a
// difference of two points has to deal with equal points itself.
TEST(NormalizeTest, ZeroVectorBecomesNotANumber) {
    KORVEvector zero;
    zero.normalize();
    EXPECT_TRUE(std::isnan(zero.x));
    EXPECT_TRUE(std::isnan(zero.y));
    EXPECT_TRUE(std::isnan(zero.z));
}

TEST(VectorArithmeticTest, ComponentWise) {
    const KORVEvector a(1, 2, 3);
    const KORVEvector b(10, 20, 30);
    // 1 * 10 + 2 * 20 + 3 * 30 = 140.
    EXPECT_DOUBLE_EQ(a.dot(b), 140);

    const KORVEvector difference = a - b;  // first minus second
    EXPECT_EQ(difference.x, -9);
    EXPECT_EQ(difference.y, -18);
    EXPECT_EQ(difference.z, -27);

    const KORVEvector sum = a + b;
    EXPECT_EQ(sum.x, 11);
    EXPECT_EQ(sum.z, 33);

    const KORVEvector scaled = a * 2;
    EXPECT_EQ(scaled.y, 4);
    EXPECT_EQ(a.y, 2);  // a new vector; the operand is untouched
}

TEST(VectorArithmeticTest, InPlaceOperationsChangeAndReturnTheVectorItself) {
    KORVEvector v(1, 2, 3);
    // Comparing addresses shows that the operator returns the vector itself and not a copy, so
    // calls can be chained. The values go from (1, 2, 3) to (2, 4, 6) and then to (3, 5, 7).
    EXPECT_EQ(&(v *= 2), &v);
    EXPECT_EQ(v.z, 6);
    EXPECT_EQ(&(v += KORVEvector(1, 1, 1)), &v);
    EXPECT_EQ(v.x, 3);
    EXPECT_EQ(v.y, 5);
    EXPECT_EQ(v.z, 7);
}

TEST(ParticleTest, StartsAtRestWhateverItsPositionAndMass) {
    for (const double mass : {1.0, 2.5, 1e-3}) {
        KORVEparticleStore store;
        const KORVEparticle p = store.add(KORVEvector(-3, 7, 2), mass);
        EXPECT_EQ(p.position().x, -3);
        EXPECT_EQ(p.position().y, 7);
        EXPECT_EQ(p.position().z, 2);
        EXPECT_EQ(p.mass(), mass);
        // value() gives plain vectors, so that velocity and acceleration fit in one list and share
        // the checks.
        for (const KORVEvector& zero : {p.velocity().value(), p.acceleration().value()}) {
            EXPECT_EQ(zero.x, 0);
            EXPECT_EQ(zero.y, 0);
            EXPECT_EQ(zero.z, 0);
        }
    }
}

}  // namespace
