// A pile of firm letters as the program makes one: letters dropped in rows onto the floor come to
// rest on one another, quietly, without sinking into one another, while the pile sinks away; and
// they move the same whether they are stepped on their plans or force by force.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

#include "tests/support/firm_pile.h"

namespace {

KORVEvector meanPosition(const KORVEsystem& letter) {
    KORVEvector sum;
    for (const KORVEparticle* p : letter.particles) sum += p->position;
    return sum * (1.0 / static_cast<double>(letter.particles.size()));
}

// The value below which `share` of `values` lie.
double quantile(std::vector<double> values, double share) {
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(share * static_cast<double>(values.size() - 1))];
}

// The share of the ink on the screen that lies under two letters or more: each letter's
// triangles filled on a grid of points a quarter of a pixel apart, a point counted once per
// letter whose triangles hold it.
double sharedInk(const FirmPile& pile) {
    constexpr int SAMPLES = 4;  // per pixel, along each axis
    constexpr int WIDTH = 640 * SAMPLES;
    constexpr int HEIGHT = 480 * SAMPLES;
    std::vector<unsigned char> letters(static_cast<std::size_t>(WIDTH) * HEIGHT, 0);
    std::vector<int> last(letters.size(), -1);  // the last letter that counted each point
    for (std::size_t i = 0; i < pile.letters(); ++i) {
        const KORVEparticleList& corners = pile.letter(i).particles;
        for (std::size_t t = 0; t + 2 < corners.size(); t += 3) {
            const KORVEvector& a = corners[t]->position;
            const KORVEvector& b = corners[t + 1]->position;
            const KORVEvector& c = corners[t + 2]->position;
            const int left = std::max(0, static_cast<int>(std::min({a.x, b.x, c.x}) * SAMPLES));
            const int right = std::min(WIDTH - 1, static_cast<int>(std::max({a.x, b.x, c.x}) * SAMPLES));
            const int top = std::max(0, static_cast<int>(std::min({a.y, b.y, c.y}) * SAMPLES));
            const int bottom = std::min(HEIGHT - 1, static_cast<int>(std::max({a.y, b.y, c.y}) * SAMPLES));
            for (int y = top; y <= bottom; ++y) {
                for (int x = left; x <= right; ++x) {
                    const double px = (x + 0.5) / SAMPLES;
                    const double py = (y + 0.5) / SAMPLES;
                    const double e0 = (b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x);
                    const double e1 = (c.x - b.x) * (py - b.y) - (c.y - b.y) * (px - b.x);
                    const double e2 = (a.x - c.x) * (py - c.y) - (a.y - c.y) * (px - c.x);
                    const std::size_t k = static_cast<std::size_t>(y) * WIDTH + static_cast<std::size_t>(x);
                    if (((e0 > 0 && e1 > 0 && e2 > 0) || (e0 < 0 && e1 < 0 && e2 < 0)) &&
                        last[k] != static_cast<int>(i)) {
                        last[k] = static_cast<int>(i);
                        letters[k] = static_cast<unsigned char>(std::min(2, letters[k] + 1));
                    }
                }
            }
        }
    }
    const auto inked = std::count_if(letters.begin(), letters.end(), [](unsigned char n) { return n > 0; });
    const auto shared = std::count(letters.begin(), letters.end(), 2);
    return inked > 0 ? static_cast<double>(shared) / static_cast<double>(inked) : 0.0;
}

// 200 letters at 24 points, dropped onto the floor and left for 6 s to settle (a letter here and
// there still slides into a gap during the first 5), laid out a fraction of a pixel apart in each
// case, for a pile is chaotic: its every detail follows from the last bits of where the letters
// began. Then, over 100 frames: 99% of the letters' moves from one frame to the next (of their
// mean positions) stay within half a pixel, the whole pile sinking by a few hundredths (a
// letter sliding into a gap may move a pixel); after the pass the deepest point inside another
// letter's triangle lies within a pixel in most frames and within two in every one; and little
// of the ink lies under two letters. (Letters that stay crossed once they met, stroke across
// stroke, leave a third of the ink shared after a while.)
class FirmPileTest : public testing::TestWithParam<double> {};

TEST_P(FirmPileTest, TwoHundredLettersRestQuietlyOnOneAnother) {
#ifdef QUILLMOTE_SANITIZED
    GTEST_SKIP() << "run in the optimised build only";
#endif
    FirmPile pile(24);
    ASSERT_TRUE(pile.ok()) << "Liberation Sans is not installed";
    pile.nudge = GetParam();
    pile.pileUp(200);
    for (int f = 0; f < 300; ++f) pile.frame();
    std::vector<double> moves;
    std::vector<double> deepest;
    std::size_t contacts = 0;
    for (int f = 0; f < 100; ++f) {
        std::vector<KORVEvector> before;
        for (std::size_t i = 0; i < pile.letters(); ++i) before.push_back(meanPosition(pile.letter(i)));
        pile.step();
        contacts += pile.collide();
        deepest.push_back(pile.deepestPenetration());
        for (std::size_t i = 0; i < pile.letters(); ++i) {
            const KORVEvector moved = meanPosition(pile.letter(i)) - before[i];
            moves.push_back(std::hypot(moved.x, moved.y));
        }
        pile.removeGone();
    }
    EXPECT_GT(pile.letters(), 150u);
    EXPECT_GT(contacts, 0u);
    EXPECT_LE(quantile(moves, 0.99), 0.5);
    EXPECT_LE(quantile(deepest, 0.5), 1.0);
    EXPECT_LE(quantile(deepest, 1.0), 2.0);
    EXPECT_LE(sharedInk(pile), 0.1);
}

INSTANTIATE_TEST_SUITE_P(LaidOutApart, FirmPileTest, testing::Values(0.0, 0.37, 0.74));

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Firm letters as the program builds them, dropped, met in the contact pass, bounced on the
// walls and the floor for 200 frames: stepped on their plans, they end with the same bits in
// every position and velocity as the same letters whose forces apply themselves one by one.
TEST(FirmPileStepTest, LettersSteppedOnTheirPlansMoveAsTheirForcesOneByOne) {
    FirmPile fast(24);
    FirmPile plain(24);
    ASSERT_TRUE(fast.ok()) << "Liberation Sans is not installed";
    plain.plainStep = false;
    ASSERT_EQ(fast.drop(40), 40u);
    ASSERT_EQ(plain.drop(40), 40u);
    for (std::size_t i = 0; i < fast.letters(); ++i) ASSERT_TRUE(fast.letter(i).planApplies()) << "letter " << i;
    std::size_t contacts = 0;
    for (int f = 0; f < 200; ++f) {
        contacts += fast.frame();
        plain.frame();
    }
    EXPECT_GT(contacts, 0u);
    ASSERT_EQ(fast.letters(), plain.letters());
    for (std::size_t i = 0; i < fast.letters(); ++i) {
        const KORVEparticleList& expected = plain.letter(i).particles;
        const KORVEparticleList& actual = fast.letter(i).particles;
        ASSERT_EQ(actual.size(), expected.size());
        for (std::size_t k = 0; k < actual.size(); ++k) {
            const KORVEparticle& a = *actual[k];
            const KORVEparticle& e = *expected[k];
            ASSERT_TRUE(sameBits(a.position.x, e.position.x) && sameBits(a.position.y, e.position.y) &&
                        sameBits(a.position.z, e.position.z) && sameBits(a.velocity.x, e.velocity.x) &&
                        sameBits(a.velocity.y, e.velocity.y) && sameBits(a.velocity.z, e.velocity.z))
                << "letter " << i << ", particle " << k;
        }
    }
}

}  // namespace
