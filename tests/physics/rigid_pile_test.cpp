// Piles of rigid letter frames from the test font: letters rained in waves settle asleep with
// no letter more than a pixel inside another and none through the floor, and a letter thrown
// hard into the settled pile ends on top of it instead of inside, and the pile is left as clean.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "tests/support/rigid_pile.h"

namespace {

double lowestPoint(RigidPile& pile) {
    double lowest = -1e300;
    for (std::size_t i = 0; i < pile.letters(); ++i) {
        const KORVErigidBody& body = pile.letter(i);
        for (const KORVEconvex& piece : body.shape.pieces) {
            for (int k = 0; k < piece.count; ++k) lowest = std::max(lowest, body.toScreen(piece.vertices[k]).y);
        }
    }
    return lowest;
}

TEST(RigidPileTest, RainedLettersSettleAsleepWithoutOverlapOrSinking) {
#ifdef QUILLMOTE_SANITIZED
    GTEST_SKIP() << "run in the optimised build only";
#endif
    RigidPile pile(24);
    ASSERT_TRUE(pile.ok());
    constexpr std::size_t LETTERS = 300;
    std::size_t left = LETTERS;
    double deepest = 0;
    while (left > 0) {
        const std::size_t made = pile.drop(left);
        ASSERT_GT(made, 0u);
        left -= made;
        for (int f = 0; f < 300; ++f) {
            pile.frame();
            if (f % 25 == 0) deepest = std::max(deepest, pile.deepestOverlap());
        }
    }
    double lastMove = 0;
    for (int f = 0; f < 500; ++f) lastMove = pile.frame();
    EXPECT_EQ(pile.letters(), LETTERS);
    EXPECT_EQ(pile.asleep(), LETTERS);
    EXPECT_EQ(lastMove, 0);
    EXPECT_LT(deepest, 1);
    EXPECT_LT(pile.deepestOverlap(), 1);
    EXPECT_LT(lowestPoint(pile), 480.5);
    EXPECT_GT(pile.world.contactCount(), LETTERS);
}

TEST(RigidPileTest, ALetterThrownIntoTheSettledPileEndsOnTopOfIt) {
#ifdef QUILLMOTE_SANITIZED
    GTEST_SKIP() << "run in the optimised build only";
#endif
    for (const double speed : {2000.0, 20000.0}) {
        RigidPile pile(24);
        ASSERT_TRUE(pile.ok());
        pile.pileUp(150);
        for (int f = 0; f < 600; ++f) pile.frame();
        ASSERT_EQ(pile.asleep(), pile.letters());
        double top = 1e300;
        for (std::size_t i = 0; i < pile.letters(); ++i) top = std::min(top, pile.letter(i).position.y);
        // One more letter, thrown from the left above the pile, down into it.
        pile.drop(1);
        KORVErigidBody& thrown = pile.letter(pile.letters() - 1);
        KORVErigidWorld::translate(thrown, KORVEvec2{20, top - 40} - thrown.position);
        thrown.velocity = {speed, speed / 4};
        double deepest = 0;
        for (int f = 0; f < 400; ++f) {
            pile.frame();
            if (f % 2 == 0) deepest = std::max(deepest, pile.deepestOverlap());
        }
        SCOPED_TRACE(speed);
        // The hardest throws push the letters they hit into their neighbours for a few frames:
        // contacts are found when a step begins, and a letter at rest then looks ahead only by
        // the speculative margin.
        EXPECT_LT(deepest, speed > 10000 ? 2 : 1);
        EXPECT_LT(pile.deepestOverlap(), 1);
        // On top: no letter's centre lies above it within a letter's width.
        std::size_t above = 0;
        for (std::size_t i = 0; i + 1 < pile.letters(); ++i) {
            const KORVErigidBody& other = pile.letter(i);
            if (std::fabs(other.position.x - thrown.position.x) < 20 && other.position.y < thrown.position.y - 10) ++above;
        }
        EXPECT_EQ(above, 0u) << "buried at " << thrown.position.x << ", " << thrown.position.y;
        EXPECT_LT(lowestPoint(pile), 480.5);
    }
}

}  // namespace
