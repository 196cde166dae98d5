// A pile of rigid letter frames from the test font, for the rigid world's tests and benchmarks:
// letters dropped in rows onto the floor, stepped one frame at a time, measured for overlap,
// motion and sleep.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <vector>

#include "physics/korve_manifold.h"
#include "physics/korve_rigid_world.h"

class RigidPile {
public:
    // Letters of `size` points; false from ok() when the font did not load.
    explicit RigidPile(int size);
    bool ok() const { return loaded; }

    KORVErigidWorld world;
    // Pixels every letter dropped from now on is moved right.
    double nudge = 0;

    // Drops up to `count` letters (a, h, o, ... in a fixed order) in rows across the screen, each
    // turning at its own small rate, the first row just above the highest letter now there and
    // the next ones above it, as many rows as fit below the top of the screen. How many it dropped.
    std::size_t drop(std::size_t count);
    // Drops `count` letters in waves: a wave, then frames until it has come down, then the next.
    void pileUp(std::size_t count);
    // One frame (0.01 s). The largest distance a vertex of a letter moved in it, pixels.
    double frame();
    // One frame, unmeasured.
    void step();

    std::size_t letters() const { return bodies.size(); }
    KORVErigidBody& letter(std::size_t i) { return *bodies[i]; }
    const std::vector<KORVErigidBody*>& list() const { return bodies; }
    std::size_t asleep() const;
    // The deepest a vertex of one letter's pieces lies inside a piece of another, pixels.
    double deepestOverlap() const;

private:
    bool loaded = false;
    int size;
    std::size_t dropped = 0;
    std::map<char, std::pair<KORVErigidShape, KORVEvec2>> shapes;  // each glyph's, and its centre from the pen
    std::vector<std::unique_ptr<KORVErigidBody>> owned;
    std::vector<KORVErigidBody*> bodies;  // oldest first
};
