// Tests of firm letters together, played as the program plays them: piles of dropped words keep
// every letter in shape, apart and readable, on the floor and asleep; words stack; throws and
// flicks keep the shape and end on top of what they hit; the scroll leaves landed letters where
// they are; the top lets letters come back; Ctrl+D opens the floor; the grab reaches 3 px.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/keys.h"
#include "app/letters.h"
#include "app/play.h"
#include "platform/screen.h"
#include "tests/support/firm_scene.h"

namespace {

const char* const WORDS =
    "Every evening when the tide went out and left the harbour smelling of salt and rope old Merrin "
    "climbed the hill above Tollivane with a ladder on her shoulder and a tin of oil in her apron";

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

double largest(const std::vector<double>& values) {
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

// The width of `word` at the scene's size, pixels.
double widthOf(const std::string& word) {
    double width = 0;
    for (char c : word) width += appState.glyphFont->advance(c);
    return width;
}

// The words of WORDS in order, round again past the last.
std::string wordAt(std::size_t i) {
    std::vector<std::string> words;
    std::string word;
    for (const char* c = WORDS;; ++c) {
        if (*c == ' ' || *c == '\0') {
            if (!word.empty()) words.push_back(word);
            word.clear();
            if (*c == '\0') break;
        } else {
            word += *c;
        }
    }
    return words[i % words.size()];
}

// The deviations of every letter now.
std::vector<double> deviations(const FirmScene& scene) {
    std::vector<double> result;
    for (std::size_t i = 0; i < scene.letters(); ++i) result.push_back(scene.deviation(i));
    return result;
}

// The mean of a letter's particles.
KORVEvec2 centreOf(const Letter& letter) {
    KORVEvec2 sum;
    for (const KORVEparticle p : letter.system->particles) sum += KORVEvec2{p.position().x, p.position().y};
    return (1.0 / static_cast<double>(letter.system->particles.size())) * sum;
}

// A point of the letter's ink: the middle of its first triangle with an area (the middle of its
// particles may lie in a hole, as an o's does).
KORVEvec2 inkOf(const Letter& letter) {
    const KORVEparticleList& c = *letter.cornerList;
    for (std::size_t k = 0; k + 2 < c.size(); k += 3) {
        const KORVEvec2 a{c[k].position().x, c[k].position().y};
        const KORVEvec2 b{c[k + 1].position().x, c[k + 1].position().y};
        const KORVEvec2 d{c[k + 2].position().x, c[k + 2].position().y};
        if (std::abs(cross(b - a, d - a)) > 4) return (1.0 / 3) * (a + b + d);
    }
    return centreOf(letter);
}

double lowestOf(const Letter& letter) {
    double lowest = -HUGE_VAL;
    for (const KORVEparticle p : letter.system->particles) lowest = std::max(lowest, p.position().y);
    return lowest;
}

double highestOf(const Letter& letter) {
    double highest = HUGE_VAL;
    for (const KORVEparticle p : letter.system->particles) highest = std::min(highest, p.position().y);
    return highest;
}

// What a pile of 40 words dropped over 10 s at 48 points shows: the words at places drawn from a
// seed (a layout), each wholly left of the margin so that none scrolls (a click that lands on a
// falling letter grabs it instead), looked at every frame for shape and every tenth for overlap,
// and at 15 s.
struct DroppedPile {
    std::size_t made = 0;
    std::size_t letters = 0;
    double worstInFlight = 0;  // shape deviation, any letter, any frame
    double deepestEver = 0;    // pixels, any frame looked at
    std::vector<double> shape;
    std::vector<double> overlaps;
    double visibleInk = 0;
    double largestMove = 0;  // pixels, in the last frame
    std::size_t asleep = 0;
    double lowestPoint = 0;
};

DroppedPile dropFortyWords(std::uint32_t seed) {
    FirmScene scene(48);
    DroppedPile pile;
    if (!scene.ok()) return pile;
    auto draw = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<double>(seed >> 8) / static_cast<double>(1u << 24);
    };
    for (int f = 0; f < 1500; ++f) {
        if (f % 25 == 0 && f < 1000) {
            const std::string word = wordAt(static_cast<std::size_t>(f / 25));
            scene.useWords(word);
            const double room = rightMargin() - 10 - widthOf(word);
            const std::size_t before = scene.letters();
            scene.click(10 + draw() * std::max(0.0, room), 40 + draw() * 80);
            pile.made += scene.letters() - before;
        }
        scene.trackMoves = f == 1499;
        scene.frame();
        pile.worstInFlight = std::max(pile.worstInFlight, largest(deviations(scene)));
        if (f % 10 == 0) pile.deepestEver = std::max(pile.deepestEver, largest(scene.overlaps()));
    }
    pile.letters = scene.letters();
    pile.shape = deviations(scene);
    pile.overlaps = scene.overlaps();
    pile.visibleInk = scene.visibleInk();
    pile.largestMove = scene.largestMove();
    pile.asleep = scene.asleep();
    pile.lowestPoint = scene.lowestPoint();
    return pile;
}

// Over the whole run no letter strays from its shape by more than 8%; at 15 s the median letter
// is within 1% of its shape and the worst within 3%, the median letter's deepest point is at
// most 0.25 px inside another, at least 90% of the ink shows, and no letter is lost or below
// y = 480.5.
class DroppedWordsTest : public testing::TestWithParam<std::uint32_t> {};

TEST_P(DroppedWordsTest, FortyWordsMakeAReadablePileThatRestsOnTheFloor) {
#ifdef QUILLMOTE_SANITIZED
    GTEST_SKIP() << "run in the optimised build only";
#endif
    const DroppedPile pile = dropFortyWords(GetParam());
    ASSERT_GT(pile.made, 0u) << "Liberation Sans is not installed";
    EXPECT_EQ(pile.letters, pile.made) << "no letter is lost";
    EXPECT_LE(median(pile.shape), 0.01);
    EXPECT_LE(largest(pile.shape), 0.03);
    EXPECT_LE(pile.worstInFlight, 0.08);
    EXPECT_LE(median(pile.overlaps), 0.25);
    EXPECT_GE(pile.visibleInk, 0.9);
    EXPECT_LE(pile.lowestPoint, SCREEN_HEIGHT + 0.5);
}

// 5 s after the last word the pile is at rest: no particle moves more than 0.05 px a frame and
// every letter is asleep (the heap's last letters, landing on its top seconds before, neither
// keep rocking in the hollows between letters nor tip slowly over a corner).
TEST_P(DroppedWordsTest, FortyWordsFallAsleepWithinFiveSeconds) {
#ifdef QUILLMOTE_SANITIZED
    GTEST_SKIP() << "run in the optimised build only";
#endif
    const DroppedPile pile = dropFortyWords(GetParam());
    ASSERT_GT(pile.made, 0u) << "Liberation Sans is not installed";
    EXPECT_LE(pile.largestMove, 0.05);
    EXPECT_EQ(pile.asleep, pile.letters);
}

// No point of a letter more than 1 px inside another letter in any frame looked at: a resting
// letter struck by one falling onto it, whose skin swings on towards the letter below, stays
// out of that letter.
TEST_P(DroppedWordsTest, FortyWordsStayApartInEveryFrame) {
#ifdef QUILLMOTE_SANITIZED
    GTEST_SKIP() << "run in the optimised build only";
#endif
    const DroppedPile pile = dropFortyWords(GetParam());
    ASSERT_GT(pile.made, 0u) << "Liberation Sans is not installed";
    EXPECT_LE(pile.deepestEver, 1.0);
}

INSTANTIATE_TEST_SUITE_P(Layouts, DroppedWordsTest, testing::Values(1u, 2u, 3u));

// Words dropped one after another at the same point build a heap at least 150 px high; and a
// word dropped onto a word at rest ends on top of it.
TEST(StackingTest, WordsDroppedAtOnePointBuildAHeap) {
#ifdef QUILLMOTE_SANITIZED
    GTEST_SKIP() << "run in the optimised build only";
#endif
    FirmScene scene(48);
    ASSERT_TRUE(scene.ok());
    for (int w = 0; w < 40; ++w) {
        scene.useWords(wordAt(static_cast<std::size_t>(w)));
        scene.click(200, 40);
        scene.frames(50);
    }
    scene.frames(300);
    EXPECT_LE(scene.highestPoint(), SCREEN_HEIGHT - 150);
}

TEST(StackingTest, AWordDroppedOntoARestingWordRestsOnIt) {
    FirmScene scene(48);
    ASSERT_TRUE(scene.ok());
    // Laid down without the spin a click gives, so that the word lands as it is written; words of
    // flat tops and feet, for an o dropped onto an o rolls off it as a ring would, and a narrow letter drops into a gap.
    auto layDown = [](const std::string& word, double x, double y) {
        appState.pen = KORVEvector(x, y, 0);
        for (char c : word) spawnLetter(static_cast<unsigned char>(c), 0);
    };
    layDown("MMMM", 200, 470);
    scene.frames(300);
    const std::size_t below = scene.letters();
    double lowerTop = HUGE_VAL;
    for (std::size_t i = 0; i < below; ++i) lowerTop = std::min(lowerTop, highestOf(scene.letter(i)));
    layDown("EEEE", 205, 380);
    scene.frames(1000);
    ASSERT_EQ(scene.letters(), below + 4);
    for (std::size_t i = below; i < scene.letters(); ++i) {
        SCOPED_TRACE(i);
        // On the word below, not beside it on the floor: its feet no lower than the middle of the
        // word below.
        EXPECT_LT(lowestOf(scene.letter(i)), (lowerTop + SCREEN_HEIGHT) / 2) << "the word on top rests on the one below";
    }
    EXPECT_EQ(scene.asleep(), scene.letters());
}

// A letter grabbed and flicked 300 px in one frame bends by at most 10% of its rest diagonal and
// is back within 3% half a second after; thrown at about 20,000 px/s into a pile, it neither
// tears nor ends under the pile's letters.
TEST(ThrowTest, AFlickBendsTheLetterWithinItsReachAndItComesBack) {
    FirmScene scene(48);
    ASSERT_TRUE(scene.ok());
    appState.pen = KORVEvector(100, 200, 0);
    spawnLetter('H', 0);
    scene.frame();
    const KORVEvec2 at = inkOf(scene.letter(0));
    scene.press(at.x, at.y);
    ASSERT_NE(grabbedLetter(), nullptr);
    scene.frames(3);
    scene.moveTo(at.x + 300, at.y);
    double worst = 0;
    for (int f = 0; f < 10; ++f) {
        scene.frame();
        worst = std::max(worst, scene.deviation(0));
    }
    scene.letGo();
    scene.frames(40);
    EXPECT_LE(worst, 0.10);
    EXPECT_LT(scene.deviation(0), 0.03);
}

TEST(ThrowTest, AThrowIntoAPileEndsOnTopOfIt) {
#ifdef QUILLMOTE_SANITIZED
    GTEST_SKIP() << "run in the optimised build only";
#endif
    FirmScene scene(24);
    ASSERT_TRUE(scene.ok());
    scene.pileUp(120);
    scene.frames(200);
    appState.pen = KORVEvector(560, 60, 0);
    spawnLetter('W', 0);
    const std::size_t thrown = scene.letters() - 1;
    scene.frame();
    const KORVEvec2 at = inkOf(scene.letter(thrown));
    scene.press(at.x, at.y);
    ASSERT_NE(grabbedLetter(), nullptr);
    scene.frames(2);
    // 200 px a frame, down and to the left, into the pile; then let go.
    scene.moveTo(at.x - 200, at.y + 100);
    scene.frame();
    scene.moveTo(at.x - 400, at.y + 200);
    scene.frame();
    scene.letGo();
    const std::size_t count = scene.letters();
    double worst = 0;
    for (int f = 0; f < 300; ++f) {
        scene.frame();
        ASSERT_EQ(scene.letters(), count) << "no letter is knocked out, frame " << f;
        worst = std::max(worst, scene.deviation(thrown));
    }
    EXPECT_LE(worst, 0.10);
    const Letter& letter = scene.letter(thrown);
    const KORVEvec2 end = centreOf(letter);
    const double top = highestOf(letter);
    for (std::size_t i = 0; i < scene.letters(); ++i) {
        if (i == thrown) continue;
        const Letter& other = scene.letter(i);
        const KORVEvec2 centre = centreOf(other);
        // A letter over the thrown one, wholly above it: the throw went in under the pile.
        EXPECT_FALSE(std::abs(centre.x - end.x) < 10 && lowestOf(other) < top) << "letter " << i << " lies on it";
    }
    EXPECT_LE(largest(scene.overlaps()), 1.0);
}

// A typed word's letters, spinning side by side as they fall, stay within 3% of their shapes in
// their first second.
TEST(TypedWordTest, KeepsItsShapeInItsFirstSecond) {
    FirmScene scene(48);
    ASSERT_TRUE(scene.ok());
    appState.pen = KORVEvector(40, 240, 0);
    for (char c : std::string("quillMote")) scene.key(c);
    double worst = 0;
    for (int f = 0; f < 100; ++f) {
        scene.frame();
        worst = std::max(worst, largest(deviations(scene)));
    }
    EXPECT_LE(worst, 0.03);
}

// A word clicked past the right margin scrolls the text: letters still in flight move left with
// it, letters that have landed stay where they are, to the bit.
TEST(ScrollTest, MovesOnlyTheLettersStillInFlight) {
    FirmScene scene(48);
    ASSERT_TRUE(scene.ok());
    appState.pen = KORVEvector(300, 420, 0);
    spawnLetter('a', 0);
    scene.frames(200);
    ASSERT_EQ(scene.letters(), 1u);
    ASSERT_TRUE(scene.letter(0).staysPut());
    const KORVEvector landed = scene.letter(0).system->particles[0].position();
    appState.pen = KORVEvector(560, 60, 0);
    spawnLetter('q', 0);
    const KORVEvector flying = scene.letter(1).system->particles[0].position();
    for (char c : std::string("uill")) scene.key(c);  // past the margin: the text scrolls
    EXPECT_EQ(scene.letter(0).system->particles[0].position().x, landed.x);
    EXPECT_EQ(scene.letter(0).system->particles[0].position().y, landed.y);
    EXPECT_LT(scene.letter(1).system->particles[0].position().x, flying.x - 10);
    scene.frame();
    EXPECT_FALSE(scene.letter(1).staysPut()) << "still in flight";
}

// A letter thrown up over the top edge stays in play and falls back onto the floor.
TEST(TopEdgeTest, ALetterThrownOverTheTopFallsBack) {
    FirmScene scene(48);
    ASSERT_TRUE(scene.ok());
    appState.pen = KORVEvector(300, 200, 0);
    spawnLetter('o', 0);
    scene.frame();
    const KORVEvec2 at = inkOf(scene.letter(0));
    scene.press(at.x, at.y);
    ASSERT_NE(grabbedLetter(), nullptr);
    scene.frames(2);
    // 3.5 px a frame up, for a few frames: let go at 350 px/s, it rises about 600 px.
    for (int f = 1; f <= 4; ++f) {
        scene.moveTo(at.x, at.y - 3.5 * f);
        scene.frame();
    }
    scene.letGo();
    double highest = HUGE_VAL;
    for (int f = 0; f < 1500; ++f) {
        scene.frame();
        ASSERT_EQ(scene.letters(), 1u) << "frame " << f;
        highest = std::min(highest, scene.highestPoint());
    }
    EXPECT_LT(highest, -20) << "it went over the top";
    EXPECT_GT(scene.lowestPoint(), SCREEN_HEIGHT - 5) << "and came back to the floor";
}

// Ctrl+D opens the floor: the resting letters wake, sink through and leave; Ctrl+D again closes
// it, and letters rest on it again. Classic letters keep their floor throughout.
TEST(FloorTest, CtrlDOpensTheFloorAndCloses) {
    FirmScene scene(24);
    ASSERT_TRUE(scene.ok());
    scene.pileUp(40, 200);
    ASSERT_GT(scene.letters(), 30u);
    scene.key(KEY_CTRL_D);
    EXPECT_TRUE(appState.floorOpen);
    scene.frames(400);
    EXPECT_EQ(scene.letters(), 0u);
    scene.key(KEY_CTRL_D);
    EXPECT_FALSE(appState.floorOpen);
    scene.drop(10);
    scene.frames(400);
    EXPECT_EQ(scene.letters(), 10u);
    EXPECT_EQ(scene.asleep(), 10u);
}

// A press within 3 px of a firm letter's ink grabs it; one 5 px off drops a word instead.
TEST(GrabTest, APressWithinThreePixelsOfTheInkGrabsTheLetter) {
    struct Case {
        double below;  // pixels below the letter's lowest point
        bool grabs;
    };
    for (const Case& c : {Case{2.5, true}, Case{5, false}}) {
        SCOPED_TRACE(c.below);
        FirmScene scene(48);
        ASSERT_TRUE(scene.ok());
        scene.useWords("x");
        appState.running = false;
        appState.pen = KORVEvector(300, 200, 0);
        spawnLetter('I', 0);
        const Letter& letter = scene.letter(0);
        KORVEparticle bottom = letter.system->particles[0];
        for (const KORVEparticle p : letter.system->particles) {
            if (p.position().y > bottom.position().y) bottom = p;
        }
        scene.press(bottom.position().x, bottom.position().y + c.below);
        EXPECT_EQ(grabbedLetter() != nullptr, c.grabs);
        EXPECT_EQ(scene.letters(), c.grabs ? 1u : 2u);
    }
}

}  // namespace

namespace {

// The frames of a rained pile of 600 letters at 12 points after 250 frames, as bits.
std::vector<double> pileOnThreads(int threads) {
    FirmScene scene(12);
    if (!scene.ok()) return {};
    appState.threads = threads;
    scene.pileUp(600, 100);
    scene.frames(50);
    std::vector<double> bits;
    for (std::size_t i = 0; i < scene.letters(); ++i) {
        const KORVErigidBody& frame = scene.letter(i).play->frame;
        for (double v : {frame.position.x, frame.position.y, frame.rotation.c, frame.rotation.s, frame.velocity.x,
                         frame.velocity.y, frame.angularVelocity}) {
            bits.push_back(v);
        }
    }
    return bits;
}

// The rigid world solves its contacts on as many threads as the frame gives it, in an order that
// does not depend on them: one thread and eight give the same pile, to the bit.
TEST(FirmThreadsTest, OneThreadAndEightGiveTheSamePile) {
#ifdef QUILLMOTE_SANITIZED
    GTEST_SKIP() << "run in the optimised build only";
#endif
    const std::vector<double> one = pileOnThreads(1);
    const std::vector<double> eight = pileOnThreads(8);
    ASSERT_FALSE(one.empty()) << "Liberation Sans is not installed";
    ASSERT_EQ(one.size(), eight.size());
    EXPECT_EQ(std::memcmp(one.data(), eight.data(), one.size() * sizeof(double)), 0);
}

}  // namespace
