// Tests of firm letters one at a time, as the program spawns and steps them: a rigid frame that
// falls and turns as a rigid body does, with a skin that keeps the letter's shape in flight,
// wobbles at a floor impact and settles, over a whole life.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/letters.h"
#include "platform/screen.h"
#include "tests/app/app_fixture.h"
#include "tests/support/firm_scene.h"

namespace {

constexpr double GRAVITY = 100;

// The printable glyphs, '!' to '~' (the space has no triangles).
std::string printableGlyphs() {
    std::string glyphs;
    for (char c = '!'; c <= '~'; ++c) glyphs += c;
    return glyphs;
}

// Spawns the firm letter of `glyph` as a typed one at (100, 240), alone on the screen.
const Letter& spawn(char glyph, double spin) {
    clearLetters();
    appState.pen = KORVEvector(100, 240, 0);
    spawnLetter(glyph, spin);
    return appState.letters.back();
}

// Before the floor (the letters reach it after about 2.2 s) a firm letter is a rigid body in free
// fall, with or without its spin: its particles stay on its frame's pose of its rest shape within
// a millionth of its diagonal, it falls at free fall's speed, and it keeps turning.
TEST(FirmLetterTest, KeepsItsShapeFallsAndTurnsBeforeTheFloor) {
    FirmScene scene(48);
    ASSERT_TRUE(scene.ok()) << "Liberation Sans is not installed";
    for (double spin : {0.0, 12.0}) {
        for (char glyph : printableGlyphs()) {
            SCOPED_TRACE(std::string("glyph ") + glyph + ", spin " + std::to_string(spin));
            const Letter& letter = spawn(glyph, spin);
            double most = 0;
            for (int f = 1; f <= 150; ++f) {
                scene.frame();
                const double share = scene.deviation(0);
                most = share <= most ? most : share;  // not-a-number sticks
            }
            EXPECT_LE(most, 1e-6);
            EXPECT_NEAR(letter.play->frame.velocity.y, GRAVITY * 1.5, 1e-9) << "after 1.5 s";
            EXPECT_NEAR(measuredSpin(*letter.system), spin, 1e-6);
        }
    }
}

// Dropped from the pen onto the floor, a firm letter keeps its wobble: the impact bends it by 1%
// to 8% of its rest diagonal at the peak, and within a second of the last impact (a change of the
// frame's velocity beyond what gravity gives, as a letter that tumbles over meets the floor
// again) the skin has settled below 0.5%.
TEST(FirmLetterTest, AFloorImpactSetsTheSkinWobblingAndItSettlesWithinASecond) {
    FirmScene scene(48);
    ASSERT_TRUE(scene.ok());
    constexpr double IMPACT = 20;  // pixels per second of velocity change in a frame, besides gravity
    for (double spin : {0.0, 12.0}) {
        for (char glyph : printableGlyphs()) {
            SCOPED_TRACE(std::string("glyph ") + glyph + ", spin " + std::to_string(spin));
            const Letter& letter = spawn(glyph, spin);
            double peak = 0;
            int lastImpact = 0;
            int f = 1;
            for (; f <= 1000 && (lastImpact == 0 || f <= lastImpact + 100); ++f) {
                const KORVEvec2 before = letter.play->frame.velocity;
                scene.frame();
                const KORVEvec2 change = letter.play->frame.velocity - before - KORVEvec2{0, GRAVITY * 0.01};
                if (length(change) > IMPACT) lastImpact = f;
                peak = std::max(peak, scene.deviation(0));
            }
            EXPECT_GT(lastImpact, 0) << "the letter reached the floor";
            EXPECT_GE(peak, 0.01);
            EXPECT_LE(peak, 0.08);
            EXPECT_LT(scene.deviation(0), 0.005) << "peak " << peak << ", last impact at frame " << lastImpact;
        }
    }
}

// Over a whole life, from the spawn through the floor impacts to rest (or 30 s), a firm letter at
// 12, 48 or 144 points spun at 0, 12 or 30 per second never blows up, never strays from its
// shape by more than 8% of its rest diagonal, and comes to rest on the floor, no deeper than half
// a pixel below it (at an impact its skin may bend a pixel further for a moment), asleep within
// the 30 s; but for a 144-point letter spun at 30, which may still rock then (the decay of a
// resting letter's turn is slow for one so large). The table is split by size and spin, so that its parts run side by
// side; it is left to the optimised build.
struct LifeCase {
    int size;
    double spin;
    bool sleeps;  // within the 30 s
};

class FirmLetterLifeTest : public testing::TestWithParam<LifeCase> {};

TEST_P(FirmLetterLifeTest, StaysFiniteInShapeAndOnTheFloorAndFallsAsleep) {
#ifdef QUILLMOTE_SANITIZED
    GTEST_SKIP() << "run in the optimised build only";
#endif
    FirmScene scene(GetParam().size);
    ASSERT_TRUE(scene.ok());
    constexpr int LONGEST_LIFE = 3000;  // frames: 30 s
    for (char glyph : printableGlyphs()) {
        SCOPED_TRACE(std::string("glyph ") + glyph);
        const Letter& letter = spawn(glyph, GetParam().spin);
        double most = 0;
        int f = 1;
        for (; f <= LONGEST_LIFE && letter.play->frame.awake; ++f) {
            scene.frame();
            const double share = scene.deviation(0);
            most = share <= most ? most : share;  // not-a-number sticks
        }
        for (const KORVEparticle p : letter.system->particles) {
            ASSERT_TRUE(std::isfinite(p.position().x) && std::isfinite(p.position().y));
            ASSERT_TRUE(std::isfinite(p.velocity().x) && std::isfinite(p.velocity().y));
        }
        EXPECT_LE(most, 0.08);
        EXPECT_LE(scene.lowestPoint(), SCREEN_HEIGHT + 0.5);
        if (GetParam().sleeps) {
            EXPECT_FALSE(letter.play->frame.awake) << "still awake after " << f << " frames";
        }
    }
}

std::vector<LifeCase> lifeCases() {
    std::vector<LifeCase> cases;
    for (int size : {12, 48, 144}) {
        for (double spin : {0.0, 12.0, 30.0}) cases.push_back(LifeCase{size, spin, size < 144 || spin < 30});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(SizesAndSpins, FirmLetterLifeTest, testing::ValuesIn(lifeCases()),
                         [](const testing::TestParamInfo<LifeCase>& info) {
                             return "Size" + std::to_string(info.param.size) + "Spin" +
                                    std::to_string(static_cast<int>(info.param.spin));
                         });

}  // namespace
