// Tests of the frame update and the key and mouse commands, calling the callbacks directly.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/callbacks.h"
#include "app/keys.h"
#include "app/letters.h"
#include "app/play.h"
#include "app/random.h"
#include "app/word_list.h"
#include "glyphs/glyph_wire_font.h"
#include "physics/korve_system.h"
#include "tests/app/app_fixture.h"

namespace {

// The callbacks do not read the framework object, except init, shutdown and draw.
void key(std::uint32_t code) { onKey(nullptr, code); }
void frame() { onFrame(nullptr); }
void click(double x, double y) { onMouse(nullptr, LeftDown, x, y); }

// The comparison is exact on purpose: it tells a letter that was not touched from one that moved
// by the smallest amount. z is not compared.
bool samePositions(const std::vector<KORVEvector>& a, const std::vector<KORVEvector>& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].x != b[i].x || a[i].y != b[i].y) {
            return false;
        }
    }
    return true;
}

// Replaces the whole list. An empty argument still leaves a WordList object in place, which is a
// different case from having no list at all. wordIndex is not changed.
void useWords(const std::vector<std::string>& list) {
    if (appState.words == nullptr) {
        appState.words = std::make_unique<WordList>();
    }
    clearWordList(*appState.words);
    for (const std::string& word : list) {
        appState.words->append(word);
    }
}

// After the first frame, so that keys are taken.
class KeyTest : public LoadedFontTest {
protected:
    // The base class must run first, since it resets the state and loads the font. The frame then
    // decays the typing spin, so 12 is put back for tests that count from it.
    void SetUp() override {
        LoadedFontTest::SetUp();
        frame();
        appState.typingSpin = 12.0;
    }
};

using MouseTest = LoadedFontTest;
using FrameTest = LoadedFontTest;

TEST_F(LoadedFontTest, KeysBeforeTheFirstFrameAreIgnored) {
    // The list mixes command keys with two characters that would spawn letters, so the checks
    // below cover both kinds: no setting changes and no letter appears.
    for (std::uint32_t code : {KEY_CTRL_A, KEY_CTRL_C, KEY_CTRL_F, KEY_ENTER, KEY_CTRL_S, KEY_CTRL_V, KEY_CTRL_W,
                               KEY_CTRL_Z, std::int32_t{'a'}, std::int32_t{' '}}) {
        key(code);
    }
    EXPECT_TRUE(appState.letters.empty());
    EXPECT_EQ(appState.typingSpin, 12.0);
    EXPECT_EQ(appState.fontSize, 48);
    EXPECT_FALSE(appState.stepRequested);
    EXPECT_FALSE(appState.outlineMode);
    EXPECT_TRUE(appState.running);

    frame();
    EXPECT_TRUE(appState.framesStarted);
    key('a');
    EXPECT_EQ(appState.letters.size(), 1u) << "the gate opens with the first frame";
}

TEST_F(KeyTest, CtrlCShrinksTheFontBySixDownToSix) {
    // From 48 the size falls by 6 a press and reaches 6 on the seventh; the last two presses show
    // that it stays there.
    const std::vector<int> sizes = {42, 36, 30, 24, 18, 12, 6, 6, 6};
    for (int expected : sizes) {
        key(KEY_CTRL_C);
        EXPECT_EQ(appState.fontSize, expected);
        // The font itself must follow at once, not at the next spawn.
        EXPECT_EQ(appState.glyphFont->currentSize(), expected);
    }
}

TEST_F(KeyTest, CtrlVGrowsTheFontBySix) {
    for (int expected : {54, 60, 66}) {
        key(KEY_CTRL_V);
        EXPECT_EQ(appState.fontSize, expected);
        EXPECT_EQ(appState.glyphFont->currentSize(), expected);
    }
}

TEST_F(KeyTest, SizeKeysChangeTheSizeEvenWithoutAFont) {
    appState.glyphFont.reset();
    appState.glyphFont = nullptr;
    key(KEY_CTRL_V);
    // The size is kept in appState as well as in the font, so it can change with no font: 48 + 6 =
    // 54, and two presses down give 42.
    EXPECT_EQ(appState.fontSize, 54);
    key(KEY_CTRL_C);
    key(KEY_CTRL_C);
    EXPECT_EQ(appState.fontSize, 42);
}

TEST_F(KeyTest, LaterLettersAreCutAtTheNewSize) {
    key('M');
    key(KEY_CTRL_V);
    key(KEY_CTRL_V);
    key('M');
    // The same character is typed at 48 and then at 60, so only the size can make the second
    // advance wider.
    EXPECT_GT(appState.advanceWidths[1], appState.advanceWidths[0]);
}

TEST_F(KeyTest, SpinKeysAdjustTheNextTypedLetterOnly) {
    for (int i = 0; i < 5; ++i) {
        key(KEY_CTRL_A);
    }
    // Each press takes 1 off: 12 - 5 = 7. No frame runs in between, so no decay mixes in.
    EXPECT_EQ(appState.typingSpin, 7.0);
    key('o');
    EXPECT_NEAR(measuredSpin(*appState.letters.back().system), 7.0, 1e-9);
    EXPECT_EQ(appState.typingSpin, 12.0) << "every spawn resets the spin";

    // Counting starts from the 12 that the spawn restored, not from 7, so two presses give 14.
    key(KEY_CTRL_S);
    key(KEY_CTRL_S);
    EXPECT_EQ(appState.typingSpin, 14.0);
}

TEST_F(KeyTest, ANegativeSpinIsZeroAfterTheNextFrame) {
    // Thirteen presses take 12 down to -1. The key itself sets no lower limit; the next frame
    // does, giving 0 and not a decayed negative value.
    for (int i = 0; i < 13; ++i) {
        key(KEY_CTRL_A);
    }
    EXPECT_EQ(appState.typingSpin, -1.0);
    frame();
    EXPECT_EQ(appState.typingSpin, 0.0);
}

TEST_F(KeyTest, StepRequestWhilePausedAdvancesOnlyTheNewestLetter) {
    key('a');
    key('b');
    key(KEY_CTRL_Z);
    ASSERT_FALSE(appState.running);
    frame();
    // These are copies of the positions, taken after a paused frame, so the later comparisons show
    // movement caused by the step request alone.
    const std::vector<KORVEvector> oldest = positionsOf(*appState.letters[0].system);
    const std::vector<KORVEvector> newest = positionsOf(*appState.letters[1].system);

    key(KEY_CTRL_F);
    EXPECT_TRUE(appState.stepRequested);
    frame();
    EXPECT_FALSE(appState.stepRequested);
    EXPECT_TRUE(samePositions(positionsOf(*appState.letters[0].system), oldest));
    EXPECT_FALSE(samePositions(positionsOf(*appState.letters[1].system), newest)) << "the newest took a step";

    const std::vector<KORVEvector> afterStep = positionsOf(*appState.letters[1].system);
    // A second paused frame with no new request must leave the newest letter where it is, which
    // shows that the first frame used the request up.
    frame();
    EXPECT_TRUE(samePositions(positionsOf(*appState.letters[1].system), afterStep)) << "one step only";
}

TEST_F(KeyTest, StepRequestWithNoLetterWaitsForOne) {
    key(KEY_CTRL_Z);
    key(KEY_CTRL_F);
    // With no letter to move, the frames must not use up the request; it stays set until a letter
    // exists, and the frame after that takes the step.
    frame();
    frame();
    EXPECT_TRUE(appState.stepRequested);
    key('a');
    const std::vector<KORVEvector> before = positionsOf(*appState.letters[0].system);
    frame();
    EXPECT_FALSE(appState.stepRequested);
    EXPECT_FALSE(samePositions(positionsOf(*appState.letters[0].system), before));
}

TEST_F(KeyTest, BackspaceRemovesTheNewestLetterOnly) {
    key(KEY_BACKSPACE);
    EXPECT_TRUE(appState.letters.empty()) << "nothing to remove";

    key('a');
    key('b');
    key('c');
    frame();
    // The address of its system identifies a letter, so the checks below can tell a letter that
    // was kept from one that was rebuilt alike.
    const KORVEsystem* first = appState.letters[0].system.get();
    const KORVEsystem* second = appState.letters[1].system.get();
    const KORVEvector penBefore = appState.pen;
    const std::int32_t pointsBefore = appState.pointCount;

    key(KEY_BACKSPACE);

    ASSERT_EQ(appState.letters.size(), 2u);
    EXPECT_EQ(appState.letters[0].system.get(), first);
    EXPECT_EQ(appState.letters[1].system.get(), second);
    EXPECT_EQ(appState.pen.x, penBefore.x) << "the pen does not move back";
    // Three widths for two letters: Backspace takes away the letter but not its advance, in
    // keeping with the pen that stays put.
    EXPECT_EQ(appState.advanceWidths.size(), 3u);
    // Backspace leaves the point count alone too; the points are filled again by the next frame.
    EXPECT_EQ(appState.pointCount, pointsBefore);

    key('d');
    // The first corner is compared with the same glyph's corner at the origin, shifted by the pen
    // position from before Backspace.
    EXPECT_NEAR(positionsOf(*appState.letters[2].system)[0].x, glyphCornersAtOrigin('d')[0].x + penBefore.x, 1e-9)
        << "the next letter goes where it would have gone anyway";
}

TEST_F(KeyTest, EnterClearsTheScreenAndReturnsThePenToTheLeftEdge) {
    click(200, 333);
    key('a');
    // The settings are moved off their starting values before Enter, so that a setting Enter keeps
    // can be told from one it resets.
    key(KEY_CTRL_V);
    key(KEY_CTRL_W);
    key(KEY_CTRL_Z);
    appState.typingSpin = 4.0;
    const std::int32_t clicks = appState.wordIndex;

    key(KEY_ENTER);

    EXPECT_TRUE(appState.letters.empty());
    EXPECT_TRUE(appState.advanceWidths.empty());
    EXPECT_EQ(appState.pen.x, 0);
    EXPECT_EQ(appState.pen.y, 333);
    // Enter empties the letters and widths and sets pen.x to 0. The line height from the click,
    // the size (48 + 6), the spin, the pause, the outline mode and the word count all stay.
    EXPECT_EQ(appState.fontSize, 54);
    EXPECT_EQ(appState.typingSpin, 4.0);
    EXPECT_FALSE(appState.running);
    EXPECT_TRUE(appState.outlineMode);
    EXPECT_EQ(appState.wordIndex, clicks);

    key('b');
    EXPECT_NEAR(positionsOf(*appState.letters[0].system)[0].x, glyphCornersAtOrigin('b')[0].x, 1e-9)
        << "typing starts again at x = 0";
}

TEST_F(KeyTest, SwitchKeysToggle) {
    key(KEY_CTRL_W);
    EXPECT_TRUE(appState.outlineMode);
    key(KEY_CTRL_W);
    EXPECT_FALSE(appState.outlineMode);
    key(KEY_CTRL_Z);
    EXPECT_FALSE(appState.running);
    key(KEY_CTRL_Z);
    EXPECT_TRUE(appState.running);
}

// The mode goes with each letter from its spawn to its removal, whichever way it leaves.
TEST_F(KeyTest, CtrlPSwitchesTheModeOfLaterLettersAndSpawnsNothing) {
    key('a');
    key(KEY_CTRL_P);
    EXPECT_TRUE(appState.firmMode);
    EXPECT_EQ(appState.letters.size(), 1u) << "Ctrl+P spawns no letter";
    key('b');
    key('c');
    key(KEY_CTRL_P);
    EXPECT_FALSE(appState.firmMode);
    key('d');
    // 'a' came before the first Ctrl+P, 'b' and 'c' between the two, and 'd' after the second;
    // only the middle pair is firm.
    EXPECT_EQ(firmness(), (std::vector<bool>{false, true, true, false}));
    key(KEY_BACKSPACE);
    // Backspace has taken 'd', so index 1 is 'b'. What is left is 'a', not firm, and 'c', firm:
    // the flags must move along with their letters.
    removeLetter(1);
    EXPECT_EQ(firmness(), (std::vector<bool>{false, true}));
    appState.letters[0].system->translate(KORVEvector(-1000, 0, 0));
    frame();
    EXPECT_EQ(firmness(), std::vector<bool>{true}) << "the letter that left the screen is gone";
    key(KEY_ENTER);
    EXPECT_TRUE(firmness().empty());
    EXPECT_FALSE(appState.firmMode) << "Enter keeps the mode";
}

TEST_F(KeyTest, OnlyTheLowByteSelectsTheCommand) {
    // Adding 0x100 leaves the low byte as it was, and 0xFFFFFF00 below sets all the higher bits;
    // both must act like the bare key.
    key(0x100 + KEY_CTRL_V);
    EXPECT_EQ(appState.fontSize, 54);
    key(0xFFFFFF00u + KEY_CTRL_W);
    EXPECT_TRUE(appState.outlineMode);
}

TEST_F(KeyTest, EveryOtherCodeSpawnsOneLetter) {
    // Besides printable characters, the list has control codes that are no command and codes above
    // ASCII. No frame runs in the loop, so a letter without a body is still counted.
    const std::uint32_t codes[] = {'a', 'Z', '0', '!', ' ', 0,  2,  5,   7,    9,   10,
                                   11,  12,  14,  18,  20,  21, 24, 25, 27, 127, 0xE9, 0xFF};
    std::size_t spawned = 0;
    for (std::uint32_t code : codes) {
        key(code);
        ++spawned;
        EXPECT_EQ(appState.letters.size(), spawned) << "code " << code;
    }
}

TEST_F(KeyTest, AKeyArrivingDuringASpawnIsDropped) {
    // The flag is set by hand to stand for a spawn under way. The key must neither clear it nor be
    // kept for later: after the flag is lowered, one more key gives one letter, not two.
    appState.spawnBusy = true;
    key('a');
    EXPECT_TRUE(appState.letters.empty());
    EXPECT_TRUE(appState.spawnBusy);
    appState.spawnBusy = false;
    key('a');
    EXPECT_EQ(appState.letters.size(), 1u);
    EXPECT_FALSE(appState.spawnBusy);
}

TEST_F(MouseTest, LeftClickSpawnsTheNextWordAtThePointerWithRandomSpins) {
    useWords({"Hi", "yo"});
    ASSERT_FALSE(appState.framesStarted) << "a click is taken before the first frame";
    const std::vector<KORVEvector> glyphH = glyphCornersAtOrigin('H');
    const double widths = appState.glyphFont->advance('H') + appState.glyphFont->advance('i');

    click(100, 300);

    ASSERT_EQ(appState.letters.size(), 2u);
    // Each letter takes one random draw, in order, and the sequence runs on from click to click:
    // 41 and 18467 here, then 6334 and 26500 for the second word.
    EXPECT_NEAR(measuredSpin(*appState.letters[0].system), clickSpin(41), 1e-9);
    EXPECT_NEAR(measuredSpin(*appState.letters[1].system), clickSpin(18467), 1e-9);
    EXPECT_NEAR(positionsOf(*appState.letters[0].system)[0].x, glyphH[0].x + 100, 1e-9);
    EXPECT_NEAR(positionsOf(*appState.letters[0].system)[0].y, glyphH[0].y + 300, 1e-9);
    EXPECT_EQ(appState.pen.x, 100 + widths) << "the pen stays behind the word";
    EXPECT_EQ(appState.pen.y, 300);
    // The random spins go to the letters directly, so the spin for typed letters keeps its value.
    EXPECT_EQ(appState.typingSpin, 12.0);
    EXPECT_EQ(appState.wordIndex, 1);

    click(50, 400);
    ASSERT_EQ(appState.letters.size(), 4u);
    EXPECT_NEAR(measuredSpin(*appState.letters[2].system), clickSpin(6334), 1e-9);
    EXPECT_NEAR(measuredSpin(*appState.letters[3].system), clickSpin(26500), 1e-9);
    EXPECT_EQ(appState.wordIndex, 2);
}

TEST_F(MouseTest, WordsComeRoundAgainAfterTheLast) {
    useWords({"ab", "c"});
    // The running totals for "ab", "c", "ab", "c", "ab": 2, then 3, 5, 6 and 8.
    const std::size_t expectedLetters[] = {2, 3, 5, 6, 8};
    for (std::size_t total : expectedLetters) {
        click(10, 100);
        appState.pen.x = 10;
        EXPECT_EQ(appState.letters.size(), total);
    }
    // The index counts clicks and is not brought back to 0 at the end of the list, so five clicks
    // on two words leave it at 5.
    EXPECT_EQ(appState.wordIndex, 5);
}

TEST_F(MouseTest, WithNoWordsAClickOnlyMovesThePen) {
    // The first round uses the state as the reset leaves it, the second a list object that holds
    // no words. Both must behave alike.
    for (bool haveList : {false, true}) {
        resetAppState();
        if (haveList) {
            useWords({});
        }
        click(123, 45);
        EXPECT_TRUE(appState.letters.empty());
        EXPECT_EQ(appState.pen.x, 123);
        EXPECT_EQ(appState.pen.y, 45);
        EXPECT_EQ(appState.wordIndex, 1);
        // 41 is the first draw after a reset, as in the click test above, so getting it here
        // proves that the click took none.
        EXPECT_EQ(drawRandom(), 41) << "no random draw was taken";
    }
}

// The grab stays with the letter it took while older and newer letters leave around it, moves
// that letter with the pointer while paused, and ends when the letter itself goes.
TEST_F(MouseTest, AGrabStaysWithItsLetterWhileOthersLeave) {
    appState.firmMode = true;
    // Paused, the letters do not move by themselves, so any change of position below comes from
    // the pointer.
    appState.running = false;
    appState.pen = KORVEvector(100, 240, 0);
    for (char character : std::string("HHHH")) spawnLetter(character, 0);
    // The held letter's index changes as others leave (2, then 1, then 0), so it is followed by
    // the address of its system.
    const KORVEsystem* held = appState.letters[2].system.get();
    const KORVEparticleList& corners = *appState.letters[2].cornerList;
    ASSERT_GE(corners.size(), 3u);
    // The mean of a triangle's three corners lies inside it, so the click lands on the letter's
    // body and takes hold of it instead of spawning a word.
    const KORVEvector inside = (corners[0].position() + corners[1].position() + corners[2].position()) * (1.0 / 3.0);
    click(inside.x, inside.y);
    ASSERT_NE(grabbedLetter(), nullptr);
    EXPECT_EQ(grabbedLetter()->system.get(), held);

    appState.letters[0].system->translate(KORVEvector(-1000, 0, 0));
    frame();  // the oldest leaves the screen
    ASSERT_EQ(appState.letters.size(), 3u);
    ASSERT_NE(grabbedLetter(), nullptr);
    EXPECT_EQ(grabbedLetter()->system.get(), held);
    // This takes the other older letter, so the held one is now at index 0 and the newer one at
    // index 1.
    removeLetter(0);
    ASSERT_NE(grabbedLetter(), nullptr);
    EXPECT_EQ(grabbedLetter()->system.get(), held);

    const std::vector<KORVEvector> before = positionsOf(*held);
    const std::vector<KORVEvector> newerBefore = positionsOf(*appState.letters[1].system);
    onMouse(nullptr, Move, inside.x + 7, inside.y);
    EXPECT_EQ(positionsOf(*held)[0].x, before[0].x + 7) << "the held letter moves with the pointer";
    EXPECT_TRUE(samePositions(positionsOf(*appState.letters[1].system), newerBefore)) << "the newer one stays";

    key(KEY_BACKSPACE);  // the newer letter goes
    ASSERT_NE(grabbedLetter(), nullptr);
    EXPECT_EQ(grabbedLetter()->system.get(), held);
    key(KEY_BACKSPACE);  // and then the held one
    EXPECT_EQ(grabbedLetter(), nullptr);
    // The button comes up when the held letter is already gone; the release must cope with having
    // nothing to let go.
    onMouse(nullptr, LeftUp, inside.x, inside.y);
    EXPECT_TRUE(appState.letters.empty());
}

TEST_F(MouseTest, RightClickPausesAndResumes) {
    onMouse(nullptr, RightDown, 5, 5);
    EXPECT_FALSE(appState.running);
    onMouse(nullptr, RightDown, 5, 5);
    EXPECT_TRUE(appState.running);
}

TEST_F(MouseTest, OtherEventsDoNothing) {
    useWords({"word"});
    // Besides a release and a move with nothing held, two raw event numbers are sent. The word
    // list is filled, so a spawn by mistake would show.
    for (std::uint32_t event : {std::uint32_t{LeftUp}, std::uint32_t{RightUp}, std::uint32_t{Move}, 5u, 0xFFFFFFFFu}) {
        onMouse(nullptr, event, 300, 100);
    }
    EXPECT_TRUE(appState.letters.empty());
    EXPECT_EQ(appState.pen.x, 0);
    EXPECT_EQ(appState.pen.y, 240);
    EXPECT_TRUE(appState.running);
    EXPECT_EQ(appState.wordIndex, 0);
}

TEST_F(FrameTest, PointsAreFilledNewestLetterFirst) {
    spawnLetter('a', 0);
    spawnLetter('b', 0);
    // Paused, so the positions read after the frame are the ones the frame turned into points.
    appState.running = false;
    frame();
    const KORVEparticleList& oldest = *appState.letters[0].cornerList;
    const KORVEparticleList& newest = *appState.letters[1].cornerList;
    ASSERT_EQ(appState.pointCount, static_cast<std::int32_t>(oldest.size() + newest.size()));
    for (std::size_t j = 0; j < newest.size(); ++j) {
        EXPECT_EQ(appState.trianglePoints[j].x, toScreenCoordinate(newest[j].position().x));
        EXPECT_EQ(appState.trianglePoints[j].y, toScreenCoordinate(newest[j].position().y));
    }
    for (std::size_t j = 0; j < oldest.size(); ++j) {
        // The oldest letter's points start where the newest one's end: its corner j is at index
        // newest.size() + j.
        EXPECT_EQ(appState.trianglePoints[newest.size() + j].x, toScreenCoordinate(oldest[j].position().x));
    }
}

TEST_F(FrameTest, LettersMoveOnlyWhileRunning) {
    spawnLetter('a', 0);
    const std::vector<KORVEvector> start = positionsOf(*appState.letters[0].system);
    appState.running = false;
    frame();
    EXPECT_TRUE(samePositions(positionsOf(*appState.letters[0].system), start));
    appState.running = true;
    frame();
    for (const KORVEparticle particle : appState.letters[0].system->particles) {
        // y grows downward, so a falling particle has a positive y velocity. The spin is 0, so
        // rotation adds nothing to it.
        EXPECT_GT(particle.velocity().y, 0.0) << "gravity acts from the first step";
    }
}

TEST_F(FrameTest, ALetterOffTheScreenIsRemovedEvenWhilePausedAndDrawnOnceMore) {
    struct Case {
        const char* where;
        KORVEvector offset;
    };
    // Each offset is large enough to carry the whole letter past one edge, since a single particle
    // left inside would keep it.
    const Case cases[] = {
        {"above", KORVEvector(0, -1000, 0)},
        {"left", KORVEvector(-1000, 0, 0)},
        {"right", KORVEvector(1000, 0, 0)},
        {"below", KORVEvector(0, 1000, 0)},
    };
    for (const Case& c : cases) {
        clearLetters();
        appState.pen = KORVEvector(100, 240, 0);
        spawnLetter('a', 0);
        spawnLetter('b', 0);
        spawnLetter('c', 0);
        KORVEsystem* first = appState.letters[0].system.get();
        KORVEsystem* last = appState.letters[2].system.get();
        appState.letters[1].system->translate(c.offset);
        const std::int32_t leavingPoints = static_cast<std::int32_t>(appState.letters[1].cornerList->size());
        // Read after the three spawns and before the frame, so the count includes the middle
        // letter that is about to leave.
        const std::int32_t allPoints = appState.pointCount;
        appState.running = false;

        frame();

        ASSERT_EQ(appState.letters.size(), 2u) << c.where;
        EXPECT_EQ(appState.letters[0].system.get(), first) << "the others keep their order";
        EXPECT_EQ(appState.letters[1].system.get(), last);
        EXPECT_EQ(appState.pointCount, allPoints) << "counted and drawn once more: " << c.where;
        EXPECT_EQ(appState.advanceWidths.size(), 3u) << "its width stays";

        frame();
        // Only the second frame leaves out the points of the removed letter; the first had counted
        // them before it dropped the letter.
        EXPECT_EQ(appState.pointCount, allPoints - leavingPoints) << c.where;
    }
}

TEST_F(FrameTest, ALetterWithOneParticleOnScreenStays) {
    spawnLetter('a', 0);
    // Move the letter right until only its leftmost particle is left of x = 640.
    double leftmost = appState.letters[0].system->particles[0].position().x;
    for (const KORVEparticle particle : appState.letters[0].system->particles) {
        leftmost = std::min(leftmost, particle.position().x);
    }
    // The shift puts the leftmost particle at 639.5, half a unit inside the right edge: from 3.5,
    // for example, the letter moves by 636.
    appState.letters[0].system->translate(KORVEvector(639.5 - leftmost, 0, 0));
    appState.running = false;
    frame();
    EXPECT_EQ(appState.letters.size(), 1u);
}

TEST_F(FrameTest, AnEmptyLetterIsGoneAfterOneFrame) {
    spawnLetter(' ', 0);
    spawnLetter(0x80, 0);  // a control character the font lacks
    // A letter without a body still counts as a letter when it is spawned; it is the frame that
    // takes it away.
    ASSERT_EQ(appState.letters.size(), 2u);
    frame();
    EXPECT_TRUE(appState.letters.empty());
    EXPECT_EQ(appState.pointCount, 0);
}

TEST_F(FrameTest, TypingSpinDecaysByTenElevenths) {
    frame();
    // 12 becomes about 10.909 after one frame and 9.917 after two. The expected values repeat the
    // same multiplications, so they can be compared exactly.
    EXPECT_EQ(appState.typingSpin, 12.0 * (10.0 / 11.0));
    EXPECT_TRUE(appState.framesStarted);
    appState.running = false;
    frame();
    EXPECT_EQ(appState.typingSpin, 12.0 * (10.0 / 11.0) * (10.0 / 11.0)) << "paused or not";
}

}  // namespace
