// Tests of letter spawning, the pen's advance, scrolling at the right margin and the point buffer.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <limits>

#include "app/app_state.h"
#include "app/letters.h"
#include "glyphs/glyph_wire_font.h"
#include "physics/korve_force.h"
#include "physics/korve_system.h"
#include "platform/screen.h"
#include "tests/app/app_fixture.h"

namespace {

using LettersTest = LoadedFontTest;

// The fractional cases tell apart rules that agree on most values: -0.5 must give -1, where adding
// a half and taking the floor would give 0, and 2.5 must give 3, where rounding half to even would
// give 2. NaN of either sign gives 0.
TEST(ScreenCoordinateTest, RoundsHalfAwayFromZeroAndClampsIntoRange) {
    constexpr LONG lowest = std::numeric_limits<LONG>::min();
    constexpr LONG highest = std::numeric_limits<LONG>::max();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    struct Case {
        double value;
        LONG expected;
    };
    // C++ leaves converting a NaN or an out-of-range double to an integer undefined, so the limits
    // have to be applied before the cast. The values near the limits check both sides of that:
    // 2147483646.4 still rounds to an ordinary coordinate, 2147483646.6 rounds onto the highest
    // one, and 2147483647.4 already lies above it.
    const Case cases[] = {
        {2.5, 3},
        {-2.5, -3},
        {0.49, 0},
        {-0.5, -1},
        {0.0, 0},
        {-0.0, 0},
        {1.5, 2},
        {-1.49, -1},
        {639.6, SCREEN_WIDTH},
        {-0.49, 0},
        {nan, 0},
        {-nan, 0},
        {1e12, highest},
        {-1e12, lowest},
        {infinity, highest},
        {-infinity, lowest},
        {2147483646.6, highest},
        {2147483647.4, highest},
        {2147483646.4, 2147483646},
        {-2147483647.6, lowest},
        {-2147483648.4, lowest},
        {-2147483647.4, -2147483647},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(toScreenCoordinate(c.value), c.expected) << "value " << c.value;
    }
}

// Room for at least what is asked, zeroed, and never less than before (how much more it takes
// is the growth policy, free to change; the frame allocation test covers what matters of it).
TEST(PointBufferTest, GrowsOnlyWhenMoreRoomIsNeeded) {
    // The state is global and this test has no fixture, so it resets the state at both ends to
    // keep its buffer from reaching other tests.
    resetAppState();
    growTrianglePoints(0);
    EXPECT_FALSE(appState.trianglePoints) << "no room needed, none allocated";
    EXPECT_EQ(appState.pointCapacity, 0);

    growTrianglePoints(6);
    ASSERT_TRUE(appState.trianglePoints);
    EXPECT_GE(appState.pointCapacity, 6);
    // Held only to compare addresses: an unchanged address after a smaller request shows that the
    // buffer was not allocated anew.
    const POINT* six = appState.trianglePoints.get();
    const std::int32_t room = appState.pointCapacity;

    growTrianglePoints(3);
    EXPECT_EQ(appState.trianglePoints.get(), six) << "the buffer never shrinks";
    EXPECT_EQ(appState.pointCapacity, room);

    // Three more than the present room forces a growth whatever the policy; 100 may or may not
    // need another one. Reading up to the capacity, not just up to what was asked, checks that the
    // spare room is zeroed too.
    for (const std::int32_t asked : {room + 3, 100}) {
        growTrianglePoints(asked);
        EXPECT_GE(appState.pointCapacity, asked);
        for (std::int32_t i = 0; i < appState.pointCapacity; ++i) {
            EXPECT_EQ(appState.trianglePoints[i].x, 0);
            EXPECT_EQ(appState.trianglePoints[i].y, 0);
        }
    }
    resetAppState();
}

TEST(PointBufferTest, RefreshWritesRoundedPointsFromStartAndNeverPastTheBuffer) {
    resetAppState();
    growTrianglePoints(6);
    KORVEparticleStore store;
    const KORVEparticleList corners = {store.add(KORVEvector(1.5, -2.5, 7), 1),
                                       store.add(KORVEvector(10.49, 20.5, 0), 1),
                                       store.add(KORVEvector(-0.5, 479.5, 0), 1)};

    // The second argument is the index of the first point to write, so points 0 to 2 keep their
    // zeros. Coordinates go through the half-away-from-zero rounding: 1.5 and -2.5 become 2 and
    // -3, 20.5 becomes 21, -0.5 becomes -1 and 479.5 becomes 480. The z of 7 leaves no trace.
    refreshLetterPoints(corners, 3);
    const POINT expected[] = {{0, 0}, {0, 0}, {0, 0}, {2, -3}, {10, 21}, {-1, SCREEN_HEIGHT}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(appState.trianglePoints[i].x, expected[i].x) << "point " << i;
        EXPECT_EQ(appState.trianglePoints[i].y, expected[i].y) << "point " << i;
    }

    // Only the one point that fits is written (the sanitizer build catches an overrun).
    refreshLetterPoints(corners, 5);
    EXPECT_EQ(appState.trianglePoints[5].x, 2);
    EXPECT_EQ(appState.trianglePoints[5].y, -3);
    resetAppState();
}

TEST_F(LettersTest, SpawnBuildsTheGlyphAtThePen) {
    appState.pen = KORVEvector(100, 200, 0);
    // The reference shape, the glyph's corners with the pen at the origin, against which the
    // spawned particles are compared after adding the pen.
    const std::vector<KORVEvector> glyph = glyphCornersAtOrigin('A');
    ASSERT_FALSE(glyph.empty());
    const double width = appState.glyphFont->advance('A');
    // Any value other than 12 would do: the check below then proves that the spawn itself set the
    // typing spin to 12, and not from the spin of 0 passed in.
    appState.typingSpin = 3.0;

    spawnLetter('A', 0.0);

    ASSERT_EQ(appState.letters.size(), 1u);
    const KORVEsystem& letter = *appState.letters[0].system;
    EXPECT_EQ(letter.restitution, 0.4);
    EXPECT_EQ(*appState.letters[0].cornerList, letter.particles) << "every particle, three per triangle";
    ASSERT_FALSE(letter.forces.empty());
    // The cast gives null for any other kind of force, so the assertion after it guards the reads
    // of targets, gravity and drag.
    const auto* global = dynamic_cast<const KORVEforceGlobal*>(letter.forces[0]);
    ASSERT_NE(global, nullptr) << "the global force comes first";
    // Compares addresses, not contents: the force works on the letter's own corner list, so that
    // list must stay alive and in place as long as the force is used.
    EXPECT_EQ(global->targets, appState.letters[0].cornerList.get());
    EXPECT_EQ(global->gravity.y, 100.0);
    EXPECT_EQ(global->drag, 0.0);

    const std::vector<KORVEvector> placed = positionsOf(letter);
    ASSERT_EQ(placed.size(), glyph.size());
    for (std::size_t i = 0; i < glyph.size(); ++i) {
        EXPECT_EQ(placed[i].x, glyph[i].x + 100) << i;
        EXPECT_EQ(placed[i].y, glyph[i].y + 200) << i;
    }
    // With a spin of 0 the particles must start at rest, so a spawn adds no velocity of its own.
    for (const KORVEparticle particle : letter.particles) {
        EXPECT_EQ(particle.velocity().x, 0.0);
        EXPECT_EQ(particle.velocity().y, 0.0);
    }

    EXPECT_EQ(appState.typingSpin, 12.0);
    EXPECT_EQ(appState.pen.x, 100 + width);
    EXPECT_EQ(appState.pen.y, 200);
    // The width is stored as well as added to the pen, because a later scroll takes its distances
    // from this list.
    EXPECT_EQ(appState.advanceWidths, std::deque<double>{width});
    EXPECT_EQ(appState.pointCount, static_cast<std::int32_t>(glyph.size()));
    EXPECT_GE(appState.pointCapacity, appState.pointCount);
}

// A firm letter holds the classic letter's particles, placed the same way, and no force: its
// frame sits at their centre of mass with their mass and moment of inertia, unturned and
// turning at the spin it was given, and its skin puts the particles where they are.
TEST_F(LettersTest, AFirmLetterIsTheClassicParticlesOnAFrameAtTheirCentreOfMass) {
    spawnLetter('A', 5.0);
    appState.firmMode = true;
    // Puts the pen back where the first letter started, since the two letters' particles are
    // compared for exact equality. The firm mode is read at each spawn, so switching it on leaves
    // the first letter classic.
    appState.pen = KORVEvector(0, 240, 0);
    spawnLetter('A', 5.0);
    ASSERT_EQ(firmness(), (std::vector<bool>{false, true}));
    const KORVEsystem& classic = *appState.letters[0].system;
    const Letter& firm = appState.letters[1];
    EXPECT_TRUE(firm.system->forces.empty());
    ASSERT_EQ(firm.system->particles.size(), classic.particles.size());
    KORVEvec2 mean;
    // The expected mass is the particle count, so each particle weighs 1 and the moment of inertia
    // is the plain sum of squared distances from the mean.
    double inertia = 0;
    for (std::size_t i = 0; i < classic.particles.size(); ++i) {
        EXPECT_EQ(firm.system->particles[i].position().x, classic.particles[i].position().x) << i;
        EXPECT_EQ(firm.system->particles[i].position().y, classic.particles[i].position().y) << i;
        mean += KORVEvec2{classic.particles[i].position().x, classic.particles[i].position().y};
    }
    const double count = static_cast<double>(classic.particles.size());
    mean = (1 / count) * mean;
    for (const KORVEparticle p : classic.particles) {
        const KORVEvec2 q = KORVEvec2{p.position().x, p.position().y} - mean;
        inertia += dot(q, q);
    }
    const KORVErigidBody& frame = firm.play->frame;
    EXPECT_NEAR(frame.position.x, mean.x, 1e-9);
    EXPECT_NEAR(frame.position.y, mean.y, 1e-9);
    EXPECT_EQ(frame.shape.mass, count);
    // The tolerance scales with the value, because a sum of many squared distances is large and
    // its rounding error grows with it.
    EXPECT_NEAR(frame.shape.inertia, inertia, 1e-9 * inertia);
    EXPECT_EQ(frame.rotation.angle(), 0.0);
    EXPECT_EQ(frame.angularVelocity, 5.0);
    EXPECT_FALSE(frame.landed);
    EXPECT_LT(firm.play->skin.deviation(frame), 1e-9);
}

// The spin is measured from the particles' motion rather than read from a stored field, and both
// signs are tried so that a reversed direction would show.
TEST_F(LettersTest, SpawnSetsTheLetterSpinning) {
    for (double spin : {3.5, -7.25}) {
        spawnLetter('O', spin);
        EXPECT_NEAR(measuredSpin(*appState.letters.back().system), spin, 1e-9);
    }
}

// 0x100 + 'W' is 0x157, whose low byte 0x57 is 'W' again. The second letter stands further right,
// so particle counts and widths are compared, not positions.
TEST_F(LettersTest, OnlyTheLowByteOfTheCodeCounts) {
    spawnLetter(0x100 + 'W', 0.0);
    spawnLetter('W', 0.0);
    ASSERT_EQ(appState.letters.size(), 2u);
    EXPECT_EQ(appState.letters[0].system->particles.size(), appState.letters[1].system->particles.size());
    EXPECT_EQ(appState.advanceWidths[0], appState.advanceWidths[1]);
}

TEST_F(LettersTest, ALatin1CharacterIsALetterLikeAnyOther) {
    appState.pen = KORVEvector(50, 240, 0);
    // The code is passed as the integer 233, while the width is looked up with the char '\xe9',
    // which is negative where char is signed. Both must reach the same glyph.
    spawnLetter(0xE9, 0.0);
    ASSERT_EQ(appState.letters.size(), 1u);
    EXPECT_FALSE(appState.letters[0].system->particles.empty()) << "an e acute has triangles";
    EXPECT_EQ(appState.letters[0].cornerList->size() % 3, 0u);
    EXPECT_GT(appState.pen.x, 50 + 10);
    EXPECT_EQ(appState.advanceWidths, std::deque<double>{appState.glyphFont->advance('\xe9')});
}

// Even an empty letter takes a place in the letter list and stores a width, here 0, so each spawn
// adds exactly one width. The typing spin becomes 12 here too, although 5 was passed.
TEST_F(LettersTest, CharacterWithoutGlyphMakesAnEmptyLetterAndKeepsThePen) {
    appState.pen = KORVEvector(50, 240, 0);
    spawnLetter(0x80, 5.0);
    ASSERT_EQ(appState.letters.size(), 1u);
    EXPECT_TRUE(appState.letters[0].system->particles.empty());
    EXPECT_TRUE(appState.letters[0].cornerList->empty());
    EXPECT_EQ(appState.pen.x, 50);
    EXPECT_EQ(appState.advanceWidths, std::deque<double>{0.0});
    EXPECT_EQ(appState.typingSpin, 12.0);
    EXPECT_EQ(appState.pointCount, 0);
    EXPECT_FALSE(appState.trianglePoints) << "no room was needed";
}

// Unlike a character without a glyph, a space has a width, so the pen moves although there is
// nothing to draw.
TEST_F(LettersTest, SpaceMovesThePenWithoutParticles) {
    const double width = appState.glyphFont->advance(' ');
    ASSERT_GT(width, 0);
    spawnLetter(' ', 0.0);
    EXPECT_TRUE(appState.letters[0].system->particles.empty());
    EXPECT_EQ(appState.pen.x, width);
    EXPECT_EQ(appState.advanceWidths, std::deque<double>{width});
}

// The spawn has to cope with a null font: it still adds a letter, with no particles, and the pen
// stays at 0.
TEST_F(LettersTest, WithoutAFontEveryLetterIsEmpty) {
    appState.glyphFont.reset();
    spawnLetter('A', 1.0);
    ASSERT_EQ(appState.letters.size(), 1u);
    EXPECT_TRUE(appState.letters[0].system->particles.empty());
    EXPECT_EQ(appState.pen.x, 0);
}

// The count is checked after spawns, which recount the letters present; clearing alone leaves it
// as it was. The letters go from a, b, c to a, c, d and then to a, c, e, so index 1 means 'c' from
// the second check on.
TEST_F(LettersTest, PointCountCoversEveryLetterOnScreen) {
    spawnLetter('a', 0);
    spawnLetter('b', 0);
    spawnLetter('c', 0);
    const auto size = [](std::size_t i) { return static_cast<std::int32_t>(appState.letters[i].cornerList->size()); };
    EXPECT_EQ(appState.pointCount, size(0) + size(1) + size(2));
    removeLetter(1);
    spawnLetter('d', 0);
    EXPECT_EQ(appState.pointCount, size(0) + size(1) + size(2));
    EXPECT_GE(appState.pointCapacity, appState.pointCount);
    removeLetter(appState.letters.size() - 1);
    removeLetter(7);  // past the end: nothing
    spawnLetter('e', 0);
    EXPECT_EQ(appState.pointCount, size(0) + size(1) + size(2));
    clearLetters();
    spawnLetter('f', 0);
    EXPECT_EQ(appState.pointCount, size(0)) << "letters cleared count no more";
}

// What the frame reads without reaching every letter's parts: each letter's corner count, the
// corner total and the count of firm letters stay those of the letters on the screen through every
// way letters come and go.
TEST_F(LettersTest, CornerCountsAndTheFirmCountFollowTheLetters) {
    // Recounts everything from the letters themselves and compares that with the kept numbers, so
    // a removal that forgets to subtract shows up at the next call.
    const auto expectCounted = [](const char* when) {
        std::size_t corners = 0;
        std::size_t firm = 0;
        for (const Letter& letter : appState.letters) {
            EXPECT_EQ(letter.cornerCount, letter.cornerList->size()) << when;
            corners += letter.cornerList->size();
            firm += letter.isFirm() ? 1 : 0;
        }
        EXPECT_EQ(appState.cornerTotal, corners) << when;
        EXPECT_EQ(appState.firmLetters, firm) << when;
    };
    for (const char* word : {"abc", "defg", "hij"}) {
        for (const char* c = word; *c != '\0'; ++c) {
            // Makes a, d, g and j firm, four of the ten letters, so the removals below take out
            // both kinds.
            appState.firmMode = (*c - 'a') % 3 == 0;
            spawnLetter(*c, 0);
        }
    }
    expectCounted("spawned");
    // Takes out 'd' and then 'a', both firm, leaving b, c, e, f, g, h, i, j with two firm letters.
    removeLetter(3);
    removeLetter(0);
    expectCounted("removed one by one");
    // One flag per letter, nonzero for those to go. Every second one leaves, b, e, g and i, so c,
    // f, h and j stay and only 'j' is firm.
    std::vector<unsigned char> leaving(appState.letters.size(), 0);
    for (std::size_t i = 0; i < leaving.size(); i += 2) leaving[i] = 1;
    removeLetters(leaving);
    expectCounted("removed in one pass");
    clearLetters();
    expectCounted("cleared");
}

// The margin is the screen width less a quarter of the font size in whole numbers: 48, 50 and 51
// all give 640 - 12 = 628, 52 gives 627, and 3 gives 640 because 3 / 4 is 0.
TEST(RightMarginTest, FollowsTheFontSizeWithTruncatedDivision) {
    resetAppState();
    const std::pair<std::int32_t, std::int32_t> cases[] = {{48, 628}, {50, 628}, {51, 628},        {52, 627},
                                                           {96, 616}, {6, 639},  {3, SCREEN_WIDTH}};
    for (const auto& [size, margin] : cases) {
        appState.fontSize = size;
        EXPECT_EQ(rightMargin(), margin) << "size " << size;
    }
    resetAppState();
}

// The pen is placed so that the new letter ends it at `penAfterLetter`, with one stored width of
// 30 from earlier letters.
TEST_F(LettersTest, ScrollsOnlyWhenThePenPassesTheMargin) {
    struct Case {
        std::int32_t fontSize;
        double penAfterLetter;
        double expectedPen;
    };
    // 628.015625 is 1/64 past the margin, a step that doubles hold exactly, so the pen can be
    // compared for equality. Taking off the stored 30 gives 598.015625.
    const Case cases[] = {
        {48, 628.0, 628.0},            // at the margin: no scroll
        {48, 628.015625, 598.015625},  // just past it
        {96, 616.0, 616.0},
        {96, 620.0, 590.0},  // the margin follows the size at the next spawn
    };
    // Read once for all cases: setting the font size in the state moves the margin but leaves the
    // loaded font, and so this width, as it is.
    const double width = appState.glyphFont->advance('i');
    for (const Case& c : cases) {
        clearLetters();
        appState.fontSize = c.fontSize;
        appState.advanceWidths = {30.0};
        appState.pen = KORVEvector(c.penAfterLetter - width, 240, 0);
        spawnLetter('i', 0.0);
        EXPECT_EQ(appState.pen.x, c.expectedPen) << "size " << c.fontSize << ", pen " << c.penAfterLetter;
        const bool scrolled = c.expectedPen != c.penAfterLetter;
        // A scroll uses up the stored 30 and leaves just the new letter's width; without one, both
        // remain, oldest first.
        const std::deque<double> widthsLeft = scrolled ? std::deque<double>{width} : std::deque<double>{30.0, width};
        EXPECT_EQ(appState.advanceWidths, widthsLeft);
    }
}

TEST_F(LettersTest, ScrollMovesEveryLetterByTheOldestWidthsUntilThePenFits) {
    spawnLetter('l', 0.0);
    const KORVEvector oldBefore = appState.letters[0].system->particles[0].position();
    const std::vector<KORVEvector> glyph = glyphCornersAtOrigin('W');
    const double width = appState.glyphFont->advance('W');
    // Replaces the width stored for 'l' with known ones, oldest first. The pen ends at 660, so 30
    // and 20 are taken and 25 is kept: every letter moves by 50.
    appState.advanceWidths = {30.0, 20.0, 25.0};
    const double penBefore = 660.0 - width;
    appState.pen = KORVEvector(penBefore, 240, 0);

    spawnLetter('W', 0.0);

    EXPECT_EQ(appState.pen.x, 610.0) << "660 - 30 is still past 628, 630 - 20 is not";
    EXPECT_EQ(appState.advanceWidths, (std::deque<double>{25.0, width}));
    EXPECT_NEAR(appState.letters[0].system->particles[0].position().x, oldBefore.x - 50, 1e-9);
    EXPECT_EQ(appState.letters[0].system->particles[0].position().y, oldBefore.y);
    // The new letter is scrolled along with the older ones: it is built at the old pen and then
    // moved left by the same 50.
    const std::vector<KORVEvector> placed = positionsOf(*appState.letters[1].system);
    ASSERT_EQ(placed.size(), glyph.size());
    for (std::size_t i = 0; i < glyph.size(); ++i) {
        EXPECT_NEAR(placed[i].x, glyph[i].x + penBefore - 50, 1e-9) << i;
    }
}

// Widths belong to the line of text, not to the letters still present: removing two of three
// letters leaves all three widths for later scrolls.
TEST_F(LettersTest, RemovedLettersStillLendTheirWidthsToTheScroll) {
    spawnLetter('m', 0.0);
    spawnLetter('i', 0.0);
    spawnLetter('x', 0.0);
    const double removedWidth = appState.advanceWidths[0];
    removeLetter(0);                            // as the frame removes a letter that left the screen
    removeLetter(appState.letters.size() - 1);  // as Backspace does
    ASSERT_EQ(appState.letters.size(), 1u);
    ASSERT_EQ(appState.advanceWidths.size(), 3u);

    const double survivorBefore = appState.letters[0].system->particles[0].position().x;
    // The pen ends at 640 plus the width of 'o', so a scroll is certain. For it to stop after one
    // width, as expected here, 'm' must be at least 12 wider than 'o'; keep that in mind when
    // changing the characters.
    appState.pen.x = SCREEN_WIDTH;
    spawnLetter('o', 0.0);
    EXPECT_NEAR(appState.letters[0].system->particles[0].position().x, survivorBefore - removedWidth, 1e-9);
    // One width was used by the scroll and one was added for 'o', so there are three again.
    EXPECT_EQ(appState.advanceWidths.size(), 3u);
}

TEST_F(LettersTest, ClearLettersForgetsLettersAndWidthsButNotThePenOrThePoints) {
    spawnLetter('a', 0.0);
    spawnLetter('b', 0.0);
    const double penX = appState.pen.x;
    const std::int32_t points = appState.pointCount;
    const POINT* buffer = appState.trianglePoints.get();

    clearLetters();

    EXPECT_TRUE(appState.letters.empty());
    EXPECT_TRUE(appState.advanceWidths.empty());
    EXPECT_EQ(appState.pen.x, penX);
    // The point count and the buffer still describe the cleared letters until the next spawn
    // recounts them.
    EXPECT_EQ(appState.pointCount, points);
    EXPECT_EQ(appState.trianglePoints.get(), buffer);
}

// The scroll has two ways to end: the pen fits, or the widths run out. The new letter's own width
// must not be in the list yet while scrolling, or it would be used up too and the letter would
// move.
TEST_F(LettersTest, PastTheMarginWithNoStoredWidthTheScrollEnds) {
    // No widths at all: the letter stays where the pen put it.
    appState.pen = KORVEvector(700, 240, 0);
    const double width = appState.glyphFont->advance('x');
    spawnLetter('x', 0.0);
    EXPECT_EQ(appState.pen.x, 700 + width);
    EXPECT_EQ(appState.advanceWidths, std::deque<double>{width});
    EXPECT_NEAR(positionsOf(*appState.letters[0].system)[0].x, glyphCornersAtOrigin('x')[0].x + 700, 1e-9);

    // One width, not enough: used, then the scroll ends with the pen still past the margin.
    clearLetters();
    appState.advanceWidths = {10.0};
    // The pen ends at 700, and the single width of 10 brings it to 690, still past 628. With
    // nothing left to take the scroll stops there, and only the new letter's width remains stored.
    appState.pen = KORVEvector(700 - width, 240, 0);
    spawnLetter('x', 0.0);
    EXPECT_EQ(appState.pen.x, 690);
    EXPECT_EQ(appState.advanceWidths, std::deque<double>{width});
}

}  // namespace
