// Spawning letters, scrolling the text at the right margin and rounding particles to screen points.
#include "app/letters.h"

#include "platform/screen.h"

#include <algorithm>
#include <memory>
#include <vector>

#include <cmath>
#include <limits>

#include "app/app_state.h"
#include "app/play.h"
#include "app/scene.h"
#include "app/scroll.h"
#include "glyphs/glyph_wire_font.h"
#include "physics/korve_force.h"
#include "physics/korve_system.h"
#include "platform/scene.h"

namespace {

// Fraction of a letter's downward speed that survives the floor, reversed.
constexpr double LETTER_RESTITUTION = 0.4;
// Drag of a letter's global force, per second: none.
constexpr double LETTER_DRAG = 0.0;
// Flattening precision of the glyph outlines, pixels.
constexpr double GLYPH_PRECISION = 30.0;
constexpr double SPRING_STIFFNESS = 5.0;
constexpr double SPRING_DAMPING = 5.0;
// What typingSpin becomes after every spawn, radians per second.
constexpr double SPIN_AFTER_SPAWN = 12.0;

}  // namespace

std::int32_t rightMargin() { return SCREEN_WIDTH - appState.fontSize / 4; }

std::unique_ptr<KORVEsystem> makeLetterBody(GlyphWireFont* font, char character, bool firm, const KORVEvector& gravity,
                                            KORVEparticleList* corners) {
    auto system = std::make_unique<KORVEsystem>(LETTER_RESTITUTION);
    // On failure (no font, or no glyph for the character) the letter has no particles.
    if (firm) {
        // A firm letter's particles are placed by its skin (app/play.h): the system holds them
        // and has no force.
        if (font != nullptr) font->glyphToParticles(character, system.get(), GLYPH_PRECISION, corners);
        return system;
    }
    // The global force overwrites the accelerations, so it is the system's first force.
    system->addForce(new KORVEforceGlobal(corners, gravity, LETTER_DRAG));
    if (font != nullptr) {
        font->glyphToBody(character, system.get(), GLYPH_PRECISION, SPRING_STIFFNESS, SPRING_DAMPING, corners);
    }
    return system;
}

void spawnLetter(std::int32_t code, double spinValue) {
    const char character = static_cast<char>(code & 0xFF);

    auto cornerList = std::make_unique<KORVEparticleList>();
    const bool firm = appState.firmMode;
    std::unique_ptr<KORVEsystem> system =
        makeLetterBody(appState.glyphFont.get(), character, firm, appState.gravity, cornerList.get());
    // Bound while the corners are still the rest triangles, the glyph's origin at (0, 0), and
    // flattened for the finest picture this run may draw it in. Should that scale grow later (a
    // larger display plugged in), the letter keeps the points it was bound with: in a picture
    // finer than they were made for its curves are a little less smooth, never wrong.
    std::unique_ptr<BoundOutline> trueOutline =
        firm && appState.glyphFont != nullptr
            ? bindTrueOutline(*appState.glyphFont, *cornerList, platform::sceneScale())
            : nullptr;
    system->translate(appState.pen);
    system->spin(spinValue);
    appState.typingSpin = SPIN_AFTER_SPAWN;

    const double width = appState.glyphFont != nullptr ? appState.glyphFont->advance(character) : 0.0;
    appState.pen = appState.pen + KORVEvector(width, 0, 0);

    // Scroll by the oldest stored widths; the new letter's own width is stored only afterwards.
    while (static_cast<double>(rightMargin()) < appState.pen.x && !appState.advanceWidths.empty()) {
        const KORVEvector shift(-appState.advanceWidths.front(), 0, 0);
        const Letter* held = grabbedLetter();
        appState.scroll.scroll(appState.letters, appState.advanceWidths.front(),
                               held != nullptr ? held->system.get() : nullptr);
        system->translate(shift);
        appState.pen = appState.pen + shift;
        appState.advanceWidths.pop_front();
    }
    appState.unseen.dropFromFront();

    appState.pointCount = static_cast<std::int32_t>(appState.cornerTotal + cornerList->size());
    appState.unseen.pointsCounted();
    growTrianglePoints(appState.pointCount);

    appState.advanceWidths.push_back(width);
    appState.scroll.letterSpawned(system.get());
    appState.cornerTotal += cornerList->size();
    // A firm letter's frame is made where the letter now is, after the scroll.
    std::unique_ptr<LetterPlay> play = firm ? makeLetterPlay(*cornerList, spinValue) : nullptr;
    if (play != nullptr) ++appState.firmLetters;
    appState.letters.emplace_back(std::move(cornerList), std::move(system), std::move(play));
    appState.letters.back().trueOutline = std::move(trueOutline);
}

namespace {

// Below this size a coordinate rounds, as toScreenCoordinate rounds it, without clamping.
constexpr double UNCLAMPED = 2147483000.0;

// toScreenCoordinate, with the rounding written out for the coordinates on and near the screen.
inline LONG roundedCoordinate(double value) {
    if (std::fabs(value) < UNCLAMPED) {
        // The conversion truncates toward zero, as std::trunc does.
        return static_cast<LONG>(value > 0 ? value + 0.5 : value - 0.5);
    }
    return toScreenCoordinate(value);
}

}  // namespace

LONG toScreenCoordinate(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    const double rounded = value > 0 ? std::trunc(value + 0.5) : std::trunc(value - 0.5);
    constexpr double lowest = static_cast<double>(std::numeric_limits<LONG>::min());
    constexpr double highest = static_cast<double>(std::numeric_limits<LONG>::max());
    if (rounded <= lowest) {
        return std::numeric_limits<LONG>::min();
    }
    if (rounded >= highest) {
        return std::numeric_limits<LONG>::max();
    }
    return static_cast<LONG>(rounded);
}

void refreshLetterPoints(const KORVEparticleList& corners, std::int32_t start) {
    // The corners whose points fall inside the buffer, found once.
    const std::int64_t first = std::max<std::int64_t>(0, -static_cast<std::int64_t>(start));
    const std::int64_t end = std::min<std::int64_t>(static_cast<std::int64_t>(corners.size()),
                                                    static_cast<std::int64_t>(appState.pointCapacity) - start);
    for (std::int64_t j = first; j < end; ++j) {
        const KORVEvectorRef position = corners[static_cast<std::size_t>(j)].position();
        appState.trianglePoints[static_cast<std::size_t>(start + j)] =
            POINT{roundedCoordinate(position.x), roundedCoordinate(position.y)};
    }
}

ParticleBounds boundParticles(const KORVEparticleList& particles) {
    ParticleBounds bounds;
    bounds.count = particles.size();
    if (particles.empty()) return bounds;
    // Straight from the store's arrays while the list holds its first particles in order: the same
    // values in the same order as through the views.
    auto bound = [&bounds](auto xAt, auto yAt, std::size_t n) {
        bounds.minX = bounds.maxX = xAt(0);
        bounds.minY = bounds.maxY = yAt(0);
        for (std::size_t i = 0; i < n; ++i) {
            const double x = xAt(i);
            const double y = yAt(i);
            bounds.sumX += x;
            bounds.sumY += y;
            bounds.minX = std::min(bounds.minX, x);
            bounds.maxX = std::max(bounds.maxX, x);
            bounds.minY = std::min(bounds.minY, y);
            bounds.maxY = std::max(bounds.maxY, y);
        }
    };
    if (particles.inOrder()) {
        const double* x = particles.store()->x.data();
        const double* y = particles.store()->y.data();
        bound([x](std::size_t i) { return x[i]; }, [y](std::size_t i) { return y[i]; }, particles.size());
    } else {
        bound([&particles](std::size_t i) { return particles[i].position().x; },
              [&particles](std::size_t i) { return particles[i].position().y; }, particles.size());
    }
    return bounds;
}

void growTrianglePoints(std::int32_t n) {
    if (n > appState.pointCapacity) {
        // At least twice the old room, so that a run of spawns reallocates only a logarithmic
        // number of times; at most what the 32-bit count holds.
        const std::int64_t doubled = 2 * static_cast<std::int64_t>(appState.pointCapacity);
        const std::int64_t room =
            std::min<std::int64_t>(std::max<std::int64_t>(n, doubled), std::numeric_limits<std::int32_t>::max());
        appState.trianglePoints.reset();
        appState.trianglePoints.reset(new POINT[static_cast<std::size_t>(room)]());
        appState.pointCapacity = static_cast<std::int32_t>(room);
    }
}

void removeLetter(std::size_t index) {
    if (index >= appState.letters.size()) {
        return;
    }
    const Letter& letter = appState.letters[index];
    appState.cornerTotal -= letter.cornerCount;
    if (letter.isFirm()) --appState.firmLetters;
    appState.scroll.forget(letter.system.get());
    playLetterLeaving(index);
    appState.letters.erase(appState.letters.begin() + static_cast<std::ptrdiff_t>(index));
}

std::int32_t startLetterPoints() {
    const std::size_t count = appState.letters.size();
    std::vector<std::int32_t>& starts = appState.letterPointStarts;
    starts.resize(count);
    appState.leavingLetters.assign(count, 0);
    std::int32_t total = 0;
    for (std::size_t i = count; i-- > 0;) {
        starts[i] = total;
        total += static_cast<std::int32_t>(appState.letters[i].cornerCount);
    }
    return total;
}

void removeLetters(const std::vector<unsigned char>& leaving) {
    const std::size_t count = std::min(leaving.size(), appState.letters.size());
    playLettersLeaving(leaving);
    std::size_t kept = 0;
    for (std::size_t i = 0; i < appState.letters.size(); ++i) {
        if (i < count && leaving[i] != 0) {
            Letter& letter = appState.letters[i];
            appState.cornerTotal -= letter.cornerCount;
            if (letter.isFirm()) --appState.firmLetters;
            appState.scroll.forget(letter.system.get());
            letter = Letter();
            continue;
        }
        if (kept != i) appState.letters[kept] = std::move(appState.letters[i]);
        ++kept;
    }
    appState.letters.resize(kept);
}

void clearLetters() {
    appState.scroll.reset();
    // A held letter is let go while its grab spring, which its system owns, still exists.
    releaseGrab();
    appState.letters.clear();
    appState.unseen.clear();
    appState.cornerTotal = 0;
    appState.firmLetters = 0;
    appState.advanceWidths.clear();
}
