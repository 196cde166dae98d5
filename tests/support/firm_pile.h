// A pile of firm letters as the program makes one, for the tests and benchmarks of contacts:
// letters dropped in rows onto the floor, stepped, bounced on the floor and walls, met in the
// contact pass and taken away once no point is on the screen.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "glyphs/glyph_wire_font.h"
#include "physics/korve_contact_solver.h"
#include "physics/korve_outline.h"
#include "physics/korve_system.h"

class FirmPile {
public:
    // Letters of `size` points from the test font; false from ok() when the font did not load.
    explicit FirmPile(int size);
    // Pixels every letter dropped from now on is moved right: the same pile, laid out a little
    // differently.
    double nudge = 0;
    // Whether the letters dropped from now on may be stepped on their plans (see
    // KORVEsystem::plainStep).
    bool plainStep = true;
    bool ok() const { return loaded; }

    // Drops up to `count` letters (a, h, o, ... in a fixed order) in rows across the screen, each
    // turning at its own small rate, the first row just above the highest letter now there (the
    // floor when there is none) and the next ones above it, as many rows as fit below the top of
    // the screen. Returns how many it dropped.
    std::size_t drop(std::size_t count);
    // Drops `count` letters in waves: a wave, then frames until it has come down, then the next.
    void pileUp(std::size_t count);

    // One frame as the program runs it for firm letters; the contacts the pass resolved.
    std::size_t frame();
    // The parts of a frame: every letter's step and floor; walls and the contact pass, letters
    // taken into it as the program takes them (takeIntoContactPass); the letters with no point
    // left on the screen taken away.
    void step();
    std::size_t collide();
    void removeGone();

    std::size_t letters() const { return bodies.size(); }
    std::size_t particles() const;
    const KORVEsystem& letter(std::size_t i) const { return *bodies[i]; }
    KORVEsystem& letter(std::size_t i) { return *bodies[i]; }
    // The deepest a point of one letter lies inside another letter's triangle now, in pixels.
    double deepestPenetration() const;

private:
    GlyphWireFont font;
    bool loaded = false;
    int size;
    std::size_t dropped = 0;                           // letters dropped so far: the next one's glyph and turn
    std::vector<std::unique_ptr<KORVEsystem>> bodies;  // oldest first
    std::vector<std::unique_ptr<KORVEparticleList>> corners;
    std::vector<KORVEoutline> outlines;
    KORVEcontactSolver contacts;
};
