// Tests of the lazily kept scroll: offsets added at once where that is exact, and letters far left
// of the screen settled to the very doubles that translating them at every scroll gives.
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

// Typing, size changes and clicks far to the right scroll the text again and again; a copy of every
// letter's particles translated at each scroll, as eager scrolling would, must match bit for bit.
TEST_F(LazyScrollTest, SettledLettersAreWhereTranslatingAtEveryScrollPutsThem) {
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
    const char text[] = "Soft letters wobble, fall and sink; the line scrolls on. ";
    for (int i = 0; i < 800; ++i) {
        if (i % 300 == 299) appState.fontSize = appState.fontSize == 48 ? 12 : 48;  // the margin moves
        if (i % 170 == 100) appState.pen.x = 900;                                   // a click past the margin
        spawnAndMirror(text[i % (sizeof text - 1)]);
    }
    ASSERT_TRUE(appState.scroll.hasFarLetters()) << "the storm should leave letters far to the left";
    // A point on the screen cannot be on a far letter; one left of the screen may be.
    appState.scroll.settleFor(0);
    EXPECT_TRUE(appState.scroll.hasFarLetters());
    appState.scroll.settleFor(-100);
    EXPECT_FALSE(appState.scroll.hasFarLetters());
    ASSERT_EQ(appState.letters.size(), mirror.size());
    for (std::size_t i = 0; i < mirror.size(); ++i) {
        const std::vector<KORVEvector> settled = positionsOf(*appState.letters[i].system);
        ASSERT_EQ(settled.size(), mirror[i].size());
        for (std::size_t p = 0; p < settled.size(); ++p) {
            ASSERT_TRUE(sameBits(settled[p].x, mirror[i][p].x) && sameBits(settled[p].y, mirror[i][p].y) &&
                        sameBits(settled[p].z, mirror[i][p].z))
                << "letter " << i << " particle " << p << ": " << settled[p].x << " instead of " << mirror[i][p].x;
        }
    }
}

}  // namespace
