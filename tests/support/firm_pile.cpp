// Making, stepping and piling up firm letters as the program does.
#include "tests/support/firm_pile.h"

#include <algorithm>
#include <string>

#include "app/letters.h"
#include "app/play.h"
#include "platform/screen.h"
#include "tests/support/deepest_penetration.h"
#include "tests/support/test_font.h"

namespace {

// As the program moves letters: one frame, seconds, and gravity, pixels per second squared.
constexpr double DT = 0.01;
const KORVEvector GRAVITY(0, 100, 0);

// Letters lie this many sizes apart in a row and between rows when dropped.
constexpr double SPACING = 1.3;
// Frames a wave is given to come down before the next one is dropped above it.
constexpr int WAVE_FRAMES = 300;

const std::string GLYPHS = "ahoCvRYfgnuBiPqxEbjKlmtSsyZNWDLMAHOzQkTcVGUpedIrwXJF";

}  // namespace

FirmPile::FirmPile(int size) : size(size) { loaded = font.load(testFontPath().c_str(), size); }

std::size_t FirmPile::drop(std::size_t count) {
    double top = SCREEN_HEIGHT;
    for (const auto& body : bodies) {
        for (const KORVEparticle* p : body->particles) top = std::min(top, p->position.y);
    }
    const double spacing = size * SPACING;
    const int perRow = static_cast<int>((SCREEN_WIDTH - 20) / spacing);
    std::size_t made = 0;
    // The row's baseline; a glyph reaches about one size above it.
    for (double baseline = top - size * 0.3; made < count && baseline - size > 0; baseline -= spacing) {
        for (int column = 0; column < perRow && made < count; ++column, ++made, ++dropped) {
            auto list = std::make_unique<KORVEparticleList>();
            std::unique_ptr<KORVEsystem> body =
                makeLetterBody(&font, GLYPHS[dropped % GLYPHS.size()], true, GRAVITY, list.get());
            body->translate(KORVEvector(10 + column * spacing + nudge, baseline, 0));
            body->spin(static_cast<double>(dropped % 5) - 2.0);
            body->plainStep = plainStep;
            outlines.push_back(findOutline(*list));
            bodies.push_back(std::move(body));
            corners.push_back(std::move(list));
        }
    }
    return made;
}

void FirmPile::pileUp(std::size_t count) {
    while (count > 0) {
        const std::size_t made = drop(count);
        if (made == 0) {
            return;
        }
        count -= made;
        for (int f = 0; f < WAVE_FRAMES; ++f) frame();
    }
}

void FirmPile::step() {
    for (auto& body : bodies) {
        body->step(DT);
        body->bounceFloor(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
    }
}

std::size_t FirmPile::collide() {
    contacts.clearBodies();
    for (std::size_t i = 0; i < bodies.size(); ++i) takeIntoContactPass(*bodies[i], *corners[i], outlines[i], contacts);
    return contacts.resolve();
}

double FirmPile::deepestPenetration() const {
    std::vector<const KORVEparticleList*> lists;
    std::vector<const KORVEoutline*> outlinesOf;
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        lists.push_back(corners[i].get());
        outlinesOf.push_back(&outlines[i]);
    }
    return ::deepestPenetration(lists, outlinesOf);
}

void FirmPile::removeGone() {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        if (bodies[i]->isOutside(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT)) continue;
        // Moved down only past a gap: a vector moved onto itself is left empty.
        if (kept != i) {
            bodies[kept] = std::move(bodies[i]);
            corners[kept] = std::move(corners[i]);
            outlines[kept] = std::move(outlines[i]);
        }
        ++kept;
    }
    bodies.resize(kept);
    corners.resize(kept);
    outlines.resize(kept);
    // The solver keeps the bodies of its last pass; they are added afresh at the next one.
    contacts.clearBodies();
}

std::size_t FirmPile::frame() {
    step();
    const std::size_t met = collide();
    removeGone();
    return met;
}

std::size_t FirmPile::particles() const {
    std::size_t total = 0;
    for (const auto& body : bodies) total += body->particles.size();
    return total;
}
