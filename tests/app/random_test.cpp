// Tests of the random generator's fixed sequence and of the spin it gives clicked letters.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "app/random.h"

namespace {

TEST(RandomTest, SequenceFromProgramStart) {
    resetRandom();
    const std::vector<std::int32_t> expected = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358};
    std::vector<std::int32_t> got;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        got.push_back(drawRandom());
    }
    EXPECT_EQ(got, expected);
}

TEST(RandomTest, ResetStartsTheSequenceAgain) {
    resetRandom();
    const std::int32_t first = drawRandom();
    drawRandom();
    resetRandom();
    EXPECT_EQ(drawRandom(), first);
}

TEST(RandomTest, DrawsStayInRange) {
    resetRandom();
    std::int32_t lowest = RANDOM_MAX;
    std::int32_t highest = 0;
    for (int i = 0; i < 100000; ++i) {
        const std::int32_t r = drawRandom();
        lowest = std::min(lowest, r);
        highest = std::max(highest, r);
    }
    EXPECT_GE(lowest, 0);
    EXPECT_LE(highest, RANDOM_MAX);
    EXPECT_LT(lowest, 10);
    EXPECT_GT(highest, RANDOM_MAX - 10);
}

// The ends, the middle, and a draw whose spin the algebraically equal -12 + 24 r / 32767 would
// give one unit in the last place higher: clicked words' letters must spin as they always have.
TEST(RandomTest, ClickSpinSpansMinusTwelveToTwelveInItsEstablishedRounding) {
    struct Case {
        std::int32_t r;
        double spin;
    };
    const Case cases[] = {
        {0, -12.0},
        {RANDOM_MAX, 12.0},
        {730, -0x1.6ee3ddc7bb8f8p+3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(clickSpin(c.r), c.spin) << "r = " << c.r;
    }
    EXPECT_NEAR(clickSpin(16383), 0.0, 1e-3);
}

}  // namespace
