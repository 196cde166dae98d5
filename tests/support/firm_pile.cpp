// Making, stepping and piling up firm letters as the program does.
#include "tests/support/firm_pile.h"

#include <algorithm>
#include <string>

#include "physics/korve_force.h"
#include "physics/korve_walls.h"
#include "tests/support/test_font.h"

namespace {

// As the program makes and moves firm letters.
constexpr double DT = 0.01;  // seconds: one frame
constexpr double SCREEN_WIDTH = 640;
constexpr double SCREEN_HEIGHT = 480;
constexpr double GRAVITY = 100;           // pixels per second squared, down
constexpr double RESTITUTION = 0.4;       // at the floor and the walls
constexpr double GLYPH_PRECISION = 30.0;  // flattening of the outlines
constexpr double SPRING_STIFFNESS = 5.0;
constexpr double SPRING_DAMPING = 5.0;
constexpr double ANGLE_DAMPING = 0.0;
constexpr double SHAPE_STIFFNESS = 2000.0;  // per second squared
constexpr double SHAPE_DAMPING = 9.0;       // per second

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
            auto body = std::make_unique<KORVEsystem>(RESTITUTION);
            auto list = std::make_unique<KORVEparticleList>();
            body->addForce(new KORVEforceGlobal(list.get(), KORVEvector(0, GRAVITY, 0), 0));
            font.glyphToBody(GLYPHS[dropped % GLYPHS.size()], body.get(), GLYPH_PRECISION, SPRING_STIFFNESS,
                             SPRING_DAMPING, ANGLE_DAMPING, list.get());
            body->addForce(new KORVEforceShapeMatch(body->particles, SHAPE_STIFFNESS, SHAPE_DAMPING));
            body->stepBound = KORVEstepBound::dampingAndStiffness;
            body->translate(KORVEvector(10 + column * spacing + nudge, baseline, 0));
            body->spin(static_cast<double>(dropped % 5) - 2.0);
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

void FirmPile::addBodies() {
    contacts.clearBodies();
    for (std::size_t i = 0; i < bodies.size(); ++i) contacts.addBody(*corners[i], &outlines[i]);
}

std::size_t FirmPile::collide() {
    const KORVEwalls walls{0, SCREEN_WIDTH};
    for (auto& body : bodies) walls.bounce(*body);
    addBodies();
    return contacts.resolve();
}

double FirmPile::deepestPenetration() {
    addBodies();
    return contacts.deepestPenetration();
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
