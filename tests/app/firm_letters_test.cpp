// Tests of firm letters as the application spawns and steps them: they keep their shape before
// the floor and over their whole life, fall and turn as rigid bodies would, and settle after a
// floor impact.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/letters.h"
#include "glyphs/glyph_wire_font.h"
#include "physics/korve_system.h"
#include "platform/screen.h"
#include "tests/app/app_fixture.h"

namespace {

constexpr double DT = 0.01;  // seconds: one frame
constexpr double GRAVITY = 100;

// The printable glyphs, '!' to '~' (the space has no triangles).
std::string printableGlyphs() {
    std::string glyphs;
    for (char c = '!'; c <= '~'; ++c) {
        glyphs += c;
    }
    return glyphs;
}

// A letter's rest shape: each particle's offset from the mean, and the diagonal of its box.
struct RestShape {
    std::vector<KORVEvector> offsets;
    double diagonal = 0;
};

RestShape restShapeOf(const KORVEsystem& letter) {
    RestShape rest;
    KORVEvector mean;
    double minX = HUGE_VAL, minY = HUGE_VAL, maxX = -HUGE_VAL, maxY = -HUGE_VAL;
    for (const KORVEparticle* p : letter.particles) {
        mean += p->position;
        minX = std::min(minX, p->position.x);
        maxX = std::max(maxX, p->position.x);
        minY = std::min(minY, p->position.y);
        maxY = std::max(maxY, p->position.y);
    }
    mean *= 1.0 / static_cast<double>(letter.particles.size());
    for (const KORVEparticle* p : letter.particles) {
        rest.offsets.push_back(p->position - mean);
    }
    rest.diagonal = std::hypot(maxX - minX, maxY - minY);
    return rest;
}

// The root mean square distance, in pixels, of the particles from the rest shape best fitted to
// them by a rotation and a translation; not-a-number when a position is not finite.
double deviation(const KORVEsystem& letter, const RestShape& rest) {
    const std::size_t count = letter.particles.size();
    KORVEvector mean;
    for (const KORVEparticle* p : letter.particles) {
        mean += p->position;
    }
    mean *= 1.0 / static_cast<double>(count);
    double dot = 0, cross = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const KORVEvector p = letter.particles[i]->position - mean;
        const KORVEvector& q = rest.offsets[i];
        dot += q.x * p.x + q.y * p.y;
        cross += q.x * p.y - q.y * p.x;
    }
    const double angle = std::atan2(cross, dot);
    const double c = std::cos(angle), s = std::sin(angle);
    double squares = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const KORVEvector p = letter.particles[i]->position - mean;
        const KORVEvector& q = rest.offsets[i];
        const double dx = p.x - (c * q.x - s * q.y);
        const double dy = p.y - (s * q.x + c * q.y);
        squares += dx * dx + dy * dy;
    }
    const double rms = std::sqrt(squares / static_cast<double>(count));
    for (const KORVEparticle* p : letter.particles) {
        if (!std::isfinite(p->position.x) || !std::isfinite(p->position.y)) {
            return std::nan("");
        }
    }
    return rms;
}

// True when no particle moves relative to the others by more than `speed` pixels per second and
// the letter as a whole neither rises nor falls faster than that: it lies on the floor.
bool stillOnTheFloor(const KORVEsystem& letter, double speed) {
    KORVEvector mean;
    for (const KORVEparticle* p : letter.particles) {
        mean += p->velocity;
    }
    mean *= 1.0 / static_cast<double>(letter.particles.size());
    if (!(std::abs(mean.y) < speed)) {
        return false;
    }
    for (const KORVEparticle* p : letter.particles) {
        if (!(std::hypot(p->velocity.x - mean.x, p->velocity.y - mean.y) < speed)) {
            return false;
        }
    }
    return true;
}

double meanVelocityY(const KORVEsystem& letter) {
    double sum = 0;
    for (const KORVEparticle* p : letter.particles) {
        sum += p->velocity.y;
    }
    return sum / static_cast<double>(letter.particles.size());
}

// Firm letters at the font size `size`, one at a time at the start of the line.
class FirmLetterTest : public LoadedFontTest {
protected:
    void SetUp() override {
        LoadedFontTest::SetUp();
        appState.firmMode = true;
    }

    void useSize(int size) {
        appState.fontSize = size;
        appState.glyphFont->setSize(size);
    }

    // Spawns the firm letter of `glyph` as a typed one at the line's start, alone on the screen.
    KORVEsystem& spawn(char glyph, double spin) {
        clearLetters();
        appState.pen = KORVEvector(100, 240, 0);
        spawnLetter(glyph, spin);
        return *appState.letters.back().system;
    }

    // One frame of the letter's physics, as the application's frame gives it.
    static void frame(KORVEsystem& letter) {
        letter.step(DT);
        letter.bounceFloor(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
    }
};

// Before the floor (the letters reach it after about 2.2 s) a firm letter is a rigid body in
// free fall: its particles stay within 0.5% of the box diagonal of the rest shape without spin,
// within 5% at a spin of 12 per second (the shape force holds the spin's pull outward by a
// stretch of about w^2 / k_s, 7% of the radius); it falls as a whole at free fall's mean
// velocity and keeps turning.
TEST_F(FirmLetterTest, KeepsItsShapeFallsAndTurnsBeforeTheFloor) {
    struct Case {
        double spin;
        double mostDeviation;  // of the rest box's diagonal
    };
    for (const Case& c : {Case{0, 0.005}, Case{12, 0.05}}) {
        for (char glyph : printableGlyphs()) {
            SCOPED_TRACE(std::string("glyph ") + glyph + ", spin " + std::to_string(c.spin));
            KORVEsystem& letter = spawn(glyph, c.spin);
            const RestShape rest = restShapeOf(letter);
            double most = 0;
            for (int f = 1; f <= 200; ++f) {
                frame(letter);
                const double relative = deviation(letter, rest) / rest.diagonal;
                most = relative <= most ? most : relative;  // not-a-number sticks
                if (f == 50 && c.spin > 0) {
                    EXPECT_GT(measuredSpin(letter), 10) << "after 0.5 s";
                }
                if (f == 100 && c.spin == 0) {
                    EXPECT_NEAR(meanVelocityY(letter), GRAVITY * 1.0, 0.005 * GRAVITY) << "after 1 s";
                }
            }
            EXPECT_LE(most, c.mostDeviation);
        }
    }
}

// A floor impact at 48 points squashes the letter and sets it wobbling; 1 s later the wobble has
// died down to within 1 px of the deviation it had just before the impact (at spin 12 the spin
// the impact leaves sets that level).
TEST_F(FirmLetterTest, TheWobbleOfAFloorImpactDiesDownWithinASecond) {
    for (double spin : {0.0, 12.0}) {
        for (char glyph : printableGlyphs()) {
            SCOPED_TRACE(std::string("glyph ") + glyph + ", spin " + std::to_string(spin));
            KORVEsystem& letter = spawn(glyph, spin);
            const RestShape rest = restShapeOf(letter);
            double before = deviation(letter, rest);
            int impact = 0;
            double peak = 0;
            for (int f = 1; f <= 400 && (impact == 0 || f <= impact + 100); ++f) {
                frame(letter);
                double lowest = -HUGE_VAL;
                for (const KORVEparticle* p : letter.particles) {
                    lowest = std::max(lowest, p->position.y);
                }
                const double now = deviation(letter, rest);
                if (impact == 0 && lowest >= SCREEN_HEIGHT) {
                    impact = f;
                }
                if (impact == 0) {
                    before = now;
                }
                peak = std::max(peak, now);
            }
            ASSERT_GT(impact, 0) << "the letter reached the floor";
            const double after = deviation(letter, rest);
            EXPECT_LE(after, before + 1) << "impact at frame " << impact << ", peak " << peak;
        }
    }
}

// Over a whole life, from the spawn through the floor impacts to sinking out of the screen (or
// 30 s), a firm letter at 12, 48 or 144 points spun at 0, 12 or 30 per second never blows up and
// never strays from its shape by more than a quarter of its rest box's diagonal plus 1 px (the
// floor squashes small glyphs by a pixel or so). The life is cut short once the letter has lain
// still on the floor for 1 s: from then on it only sinks. The table is split by size, spin and
// half of the glyphs, so that its parts run side by side; it takes seconds in the optimised
// build and is left to that build, for the sanitizers' build would take minutes.
struct LifeCase {
    int size;
    double spin;
    char firstGlyph, lastGlyph;
};

class FirmLetterLifeTest : public FirmLetterTest, public testing::WithParamInterface<LifeCase> {};

TEST_P(FirmLetterLifeTest, StaysFiniteAndInShapeForItsWholeLife) {
#ifdef QUILLMOTE_SANITIZED
    GTEST_SKIP() << "run in the optimised build only";
#endif
    useSize(GetParam().size);
    constexpr int LONGEST_LIFE = 3000;  // frames: 30 s
    constexpr int STILL_FRAMES = 100;   // 1 s
    constexpr double STILL_SPEED = 5;   // pixels per second
    for (char glyph = GetParam().firstGlyph; glyph <= GetParam().lastGlyph; ++glyph) {
        SCOPED_TRACE(std::string("glyph ") + glyph);
        KORVEsystem& letter = spawn(glyph, GetParam().spin);
        const RestShape rest = restShapeOf(letter);
        double most = 0;
        int still = 0;
        for (int f = 1; f <= LONGEST_LIFE && still < STILL_FRAMES; ++f) {
            frame(letter);
            const double excess = (deviation(letter, rest) - 1) / rest.diagonal;
            most = excess <= most ? most : excess;  // not-a-number sticks
            if (letter.isOutside(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT)) {
                break;
            }
            still = stillOnTheFloor(letter, STILL_SPEED) ? still + 1 : 0;
        }
        for (const KORVEparticle* p : letter.particles) {
            ASSERT_TRUE(std::isfinite(p->position.x) && std::isfinite(p->position.y));
            ASSERT_TRUE(std::isfinite(p->velocity.x) && std::isfinite(p->velocity.y));
        }
        EXPECT_LE(most, 0.25);
    }
}

std::vector<LifeCase> lifeCases() {
    std::vector<LifeCase> cases;
    for (int size : {12, 48, 144}) {
        for (double spin : {0.0, 12.0, 30.0}) {
            cases.push_back(LifeCase{size, spin, '!', 'O'});
            cases.push_back(LifeCase{size, spin, 'P', '~'});
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(SizesAndSpins, FirmLetterLifeTest, testing::ValuesIn(lifeCases()),
                         [](const testing::TestParamInfo<LifeCase>& info) {
                             return "Size" + std::to_string(info.param.size) + "Spin" +
                                    std::to_string(static_cast<int>(info.param.spin)) +
                                    (info.param.firstGlyph == '!' ? "GlyphsToO" : "GlyphsFromP");
                         });

}  // namespace
