// The app tests' fixture with the test font loaded, and helpers to read letters' bodies.
#include "tests/app/app_fixture.h"

#include "app/app_state.h"
#include "glyphs/glyph_wire_font.h"
#include "tests/support/test_font.h"

void LoadedFontTest::SetUp() {
    resetAppState();
    const std::string file = testFontPath();
    ASSERT_FALSE(file.empty()) << "no Liberation Sans or Arial font installed";
    appState.glyphFont = std::make_unique<GlyphWireFont>();
    // The size comes from appState, which the reset above has just put back to its starting value,
    // so the reset must come first.
    ASSERT_TRUE(appState.glyphFont->load(file.c_str(), appState.fontSize)) << file;
}

void LoadedFontTest::TearDown() { resetAppState(); }

std::vector<KORVEvector> glyphCornersAtOrigin(char ch) {
    KORVEsystem system(0.4);
    KORVEparticleList corners;
    // The body is built in a local system, so the letters on the screen are not touched. The font
    // must already be loaded.
    appState.glyphFont->glyphToBody(ch, &system, 30.0, 5.0, 5.0, &corners);
    std::vector<KORVEvector> result;
    for (const KORVEparticle particle : corners) {
        result.push_back(particle.position());
    }
    return result;
}

std::vector<KORVEvector> positionsOf(const KORVEsystem& system) {
    std::vector<KORVEvector> result;
    for (const KORVEparticle particle : system.particles) {
        result.push_back(particle.position());
    }
    return result;
}

// Each offset d from the mean is turned by 90 degrees, and the rate is the sum of velocity · turn
// over the sum of turn · turn. For d = (2, 0) and velocity (0, 24), turn is (0, 2) and the rate 48
// / 4 = 12. At least one particle must lie off the mean, or the division is 0 / 0.
double measuredSpin(const KORVEsystem& system) {
    KORVEvector mean;
    for (const KORVEparticle particle : system.particles) {
        mean += particle.position();
    }
    mean *= 1.0 / static_cast<double>(system.particles.size());
    double along = 0;
    double norm = 0;
    for (const KORVEparticle particle : system.particles) {
        const KORVEvector d = particle.position() - mean;
        const KORVEvector turn(-d.y, d.x, 0);
        along += particle.velocity().dot(turn);
        norm += turn.dot(turn);
    }
    return along / norm;
}

std::vector<bool> firmness() {
    std::vector<bool> result;
    for (const Letter& letter : appState.letters) result.push_back(letter.isFirm());
    return result;
}
