// Spawning letters, scrolling the text at the right margin and rounding particles to screen points.
#include "app/letters.h"

#include <cmath>
#include <limits>

#include "app/app_state.h"
#include "glyphs/glyph_wire_font.h"
#include "physics/korve_force.h"
#include "physics/korve_system.h"

namespace {

// Fraction of a letter's downward speed that survives the floor, reversed.
constexpr double letterRestitution = 0.4;
// Drag of a letter's global force, per second: none.
constexpr double letterDrag = 0.0;
// Flattening precision of the glyph outlines, pixels.
constexpr double glyphPrecision = 30.0;
constexpr double springStiffness = 5.0;
constexpr double springDamping = 5.0;
// What typingSpin becomes after every spawn, radians per second.
constexpr double spinAfterSpawn = 12.0;
constexpr std::int32_t screenWidth = 640;

std::int32_t totalCornerCount() {
    std::size_t total = 0;
    for (const KORVEparticleList* corners : cornerLists) {
        total += corners->size();
    }
    return static_cast<std::int32_t>(total);
}

void freeLetter(KORVEsystem* system, KORVEparticleList* corners) {
    // The system's global force refers to the corner list, so the system goes first.
    delete system;
    delete corners;
}

}  // namespace

std::int32_t rightMargin() { return screenWidth - fontSize / 4; }

void spawnLetter(std::int32_t code, double spinValue) {
    const char character = static_cast<char>(code & 0xFF);

    auto* system = new KORVEsystem(letterRestitution);
    auto* corners = new KORVEparticleList();
    // The global force overwrites the accelerations, so it is the system's first force.
    system->addForce(new KORVEforceGlobal(corners, gravity, letterDrag));
    // On failure (no font, or no glyph for the character) the letter has no particles.
    if (glyphFont != nullptr) {
        glyphFont->glyphToBody(character, system, glyphPrecision, springStiffness, springDamping,
                               corners);
    }
    system->translate(pen);
    system->spin(spinValue);
    typingSpin = spinAfterSpawn;

    const double width = glyphFont != nullptr ? glyphFont->advance(character) : 0.0;
    pen = pen + KORVEvector(width, 0, 0);

    // Scroll by the oldest stored widths; the new letter's own width is stored only afterwards.
    while (static_cast<double>(rightMargin()) < pen.x && !advanceWidths.empty()) {
        const KORVEvector shift(-advanceWidths.front(), 0, 0);
        for (KORVEsystem* letter : letters) {
            letter->translate(shift);
        }
        system->translate(shift);
        pen = pen + shift;
        advanceWidths.pop_front();
    }

    pointCount = totalCornerCount() + static_cast<std::int32_t>(corners->size());
    growTrianglePoints(pointCount);

    advanceWidths.push_back(width);
    letters.push_back(system);
    cornerLists.push_back(corners);
}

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
    for (std::size_t j = 0; j < corners.size(); ++j) {
        const std::int64_t index = static_cast<std::int64_t>(start) + static_cast<std::int64_t>(j);
        if (index < 0 || index >= pointCapacity) {
            continue;
        }
        const KORVEvector& position = corners[j]->position;
        trianglePoints[static_cast<std::size_t>(index)] =
            POINT{toScreenCoordinate(position.x), toScreenCoordinate(position.y)};
    }
}

void growTrianglePoints(std::int32_t n) {
    if (n > pointCapacity) {
        trianglePoints.reset();
        trianglePoints.reset(new POINT[static_cast<std::size_t>(n)]());
        pointCapacity = n;
    }
}

void removeLetter(std::size_t index) {
    if (index >= letters.size()) {
        return;
    }
    KORVEsystem* system = letters[index];
    KORVEparticleList* corners = cornerLists[index];
    letters.erase(letters.begin() + static_cast<std::ptrdiff_t>(index));
    cornerLists.erase(cornerLists.begin() + static_cast<std::ptrdiff_t>(index));
    freeLetter(system, corners);
}

void clearLetters() {
    for (std::size_t i = 0; i < letters.size(); ++i) {
        freeLetter(letters[i], cornerLists[i]);
    }
    letters.clear();
    cornerLists.clear();
    advanceWidths.clear();
}
