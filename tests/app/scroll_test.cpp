// Tests of the lazily kept scroll: offsets added at once where that is exact, and letters off the
// screen settled to the very doubles that translating them at every scroll gives.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <deque>
#include <limits>
#include <random>
#include <vector>

#include "app/app_state.h"
#include "app/letters.h"
#include "app/scroll.h"
#include "physics/korve_system.h"
#include "platform/screen.h"
#include "tests/app/app_fixture.h"

namespace {

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

double addOneByOne(double x, const std::vector<double>& offsets) {
    for (double offset : offsets) x += offset;
    return x;
}

// Offsets of -k/64 and their running sums in 1/64 px, as the scroll notes them.
std::vector<long long> unitsOf(const std::vector<double>& offsets) {
    std::vector<long long> units{0};
    for (double offset : offsets) units.push_back(units.back() + static_cast<long long>(-offset * 64));
    return units;
}

TEST(ScrollOffsetsTest, AddingInRunsGivesTheBitsOfAddingOneByOne) {
    std::mt19937_64 random(7);
    const double infinity = std::numeric_limits<double>::infinity();
    // Starting points on both sides of zero, across binades, signed zeros, tiny and huge values.
    std::vector<double> starts{0.0,
                               -0.0,
                               1e-300,
                               -4.9e-324,
                               0.1,
                               -0.1,
                               12.345678901234,
                               639.99999999,
                               -1.0 / 3,
                               1023.9999999999,
                               1e15,
                               -3e14,
                               7e13,
                               infinity,
                               -infinity,
                               std::numeric_limits<double>::quiet_NaN()};
    std::uniform_real_distribution<double> anywhere(-5000, 5000);
    for (int i = 0; i < 200; ++i) starts.push_back(anywhere(random));
    // Widths as fonts give them (whole 1/64 px), zero widths, and a few wide ones.
    std::uniform_int_distribution<int> width(0, 40 * 64);
    for (int run = 0; run < 20; ++run) {
        std::vector<double> offsets;
        const int count = 1 + run * 97;
        for (int k = 0; k < count; ++k) {
            const int units = k % 13 == 0 ? 0 : width(random) * (k % 101 == 0 ? 1000 : 1);
            offsets.push_back(-(units / 64.0));
        }
        const std::vector<long long> units = unitsOf(offsets);
        // Without guesses, and with the guesses each call leaves for the next (good or bad).
        std::vector<std::size_t> runEnds;
        for (double start : starts) {
            const double expected = addOneByOne(start, offsets);
            const double got = addOffsetsInOrder(start, offsets.data(), units.data(), offsets.size());
            const double guessed = addOffsetsInOrder(start, offsets.data(), units.data(), offsets.size(), &runEnds);
            EXPECT_TRUE(sameBits(got, expected) || (std::isnan(got) && std::isnan(expected)))
                << "start " << start << ", " << count << " offsets: " << got << " instead of " << expected;
            EXPECT_TRUE(sameBits(guessed, expected) || (std::isnan(guessed) && std::isnan(expected)))
                << "start " << start << " with guesses, " << count << " offsets";
        }
    }
}

using LazyScrollTest = LoadedFontTest;

bool sameBits(const KORVEvector& a, const KORVEvector& b) {
    return sameBits(a.x, b.x) && sameBits(a.y, b.y) && sameBits(a.z, b.z);
}

// Typing, size changes and clicks past the margin, right of the screen and far right of it scroll
// the text again and again; a copy of every letter's particles translated at each scroll, as
// eager scrolling would, must match bit for bit: at once for every letter that could be near the
// screen, and for all of them once settled.
TEST_F(LazyScrollTest, LettersAreWhereTranslatingAtEveryScrollPutsThem) {
    // Every letter is followed, also those scrolled where they can never appear.
    appState.unseen.enabled = false;
    std::vector<std::vector<KORVEvector>> mirror;  // mirror[i]: the particles of letters[i]
    auto spawnAndMirror = [&](char character) {
        const std::deque<double> widthsBefore = appState.advanceWidths;
        spawnLetter(character, appState.typingSpin);
        // The widths that scrolled are those that left the front of the list.
        const std::size_t kept = appState.advanceWidths.size() - 1;
        const std::size_t scrolled = widthsBefore.size() - kept;
        for (std::size_t s = 0; s < scrolled; ++s) {
            const KORVEvector shift(-widthsBefore[s], 0, 0);
            for (std::vector<KORVEvector>& letter : mirror) {
                for (KORVEvector& at : letter) at += shift;
            }
        }
        mirror.push_back(positionsOf(*appState.letters.back().system));
    };
    // A letter whose copy is wholly left of -64 or right of 704 may still be owed offsets.
    auto mayBeOwed = [](const std::vector<KORVEvector>& letter) {
        bool left = true, right = true;
        for (const KORVEvector& at : letter) {
            left = left && at.x < -64;
            right = right && at.x > SCREEN_WIDTH + 64;
        }
        return left || right;
    };
    auto expectMirrored = [&](bool all, int when) {
        ASSERT_EQ(appState.letters.size(), mirror.size());
        for (std::size_t i = 0; i < mirror.size(); ++i) {
            if (!all && mayBeOwed(mirror[i])) continue;
            const std::vector<KORVEvector> placed = positionsOf(*appState.letters[i].system);
            ASSERT_EQ(placed.size(), mirror[i].size());
            for (std::size_t p = 0; p < placed.size(); ++p) {
                ASSERT_TRUE(sameBits(placed[p], mirror[i][p]))
                    << "after letter " << when << ", letter " << i << " particle " << p << ": " << placed[p].x
                    << " instead of " << mirror[i][p].x;
            }
        }
    };
    // Where the pen jumps to, as a click would put it: every `period` letters, at letter `phase`.
    struct Jump {
        int period;
        int phase;
        double x;
    };
    const Jump jumps[] = {
        {170, 100, 900},    // just past the margin
        {250, 50, 2000},    // right of the screen: the letters there scroll into it
        {400, 399, 65000},  // far right: the letters there stay off the screen
    };
    const char text[] = "Soft letters wobble, fall and sink; the line scrolls on. ";
    bool farRightSeen = false;
    for (int i = 0; i < 820; ++i) {
        if (i % 300 == 299) appState.fontSize = appState.fontSize == 48 ? 12 : 48;  // the margin moves
        for (const Jump& jump : jumps) {
            if (i % jump.period == jump.phase) appState.pen.x = jump.x;
        }
        spawnAndMirror(text[i % (sizeof text - 1)]);
        farRightSeen = farRightSeen || appState.scroll.hasFarRightLetters();
        if (i % 10 == 0) expectMirrored(false, i);
    }
    EXPECT_TRUE(farRightSeen);
    ASSERT_TRUE(appState.scroll.hasFarLetters()) << "the storm should leave letters far to the left";
    ASSERT_TRUE(appState.scroll.hasFarRightLetters()) << "and far to the right";
    expectMirrored(false, 820);
    // A point on the screen cannot be on a far letter; one left or right of the screen may be.
    appState.scroll.settleFor(0);
    appState.scroll.settleFor(SCREEN_WIDTH);
    EXPECT_TRUE(appState.scroll.hasFarLetters());
    appState.scroll.settleFor(SCREEN_WIDTH + 100);
    EXPECT_FALSE(appState.scroll.hasFarLetters());
    expectMirrored(true, 820);

    // And once more for a point left of the screen.
    clearLetters();
    mirror.clear();
    appState.pen.x = 0;
    for (int i = 0; i < 100; ++i) spawnAndMirror(text[i % (sizeof text - 1)]);
    ASSERT_TRUE(appState.scroll.hasFarLetters());
    ASSERT_FALSE(appState.scroll.hasFarRightLetters());
    appState.scroll.settleFor(SCREEN_WIDTH + 100);
    EXPECT_TRUE(appState.scroll.hasFarLetters());
    appState.scroll.settleFor(-100);
    EXPECT_FALSE(appState.scroll.hasFarLetters());
    expectMirrored(true, 100);
}

}  // namespace
