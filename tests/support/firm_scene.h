// Firm letters played as the program plays them, for the tests and benchmarks of firm letters:
// the program's own state, spawning, frames and pointer, with the test font, and the measures of
// a pile (overlap, shape, sleep, visible ink).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "physics/korve_vec2.h"

// The depth of `p` inside the triangle (a, b, c), pixels: its distance to the nearest edge when
// inside, 0 when outside or when the triangle has no area.
double depthInsideTriangle(KORVEvec2 p, KORVEvec2 a, KORVEvec2 b, KORVEvec2 c);

class FirmScene {
public:
    // Resets the program's state, with the test font at `size` points, firm letters and the
    // motion running; false from ok() when the font did not load.
    explicit FirmScene(int size);
    // Puts the program's state back to program start.
    ~FirmScene();
    FirmScene(const FirmScene&) = delete;
    FirmScene& operator=(const FirmScene&) = delete;
    bool ok() const { return loaded; }

    // Pixels every letter dropped by drop() from now on is moved right: the same pile, laid out
    // a little differently.
    double nudge = 0;

    // Drops up to `count` letters (a, h, o, ... in a fixed order) in rows across the screen, each
    // turning at its own small rate, the first row just above the highest letter now there (the
    // floor when there is none) and the next ones above it, as many rows as fit below the top of
    // the screen. Returns how many it dropped.
    std::size_t drop(std::size_t count);
    // Drops `count` letters in waves: a wave, then `waveFrames` frames, then the next.
    void pileUp(std::size_t count, int waveFrames = 300);

    // The words that clicks drop, one after another.
    void useWords(const std::string& text);
    // A left click at (x, y) where no letter is: the next word, dropped there.
    void click(double x, double y);
    // The left button pressed, the pointer moved, the button let go.
    void press(double x, double y);
    void moveTo(double x, double y);
    void letGo();
    void key(int code);

    // One frame of the program, or `count` of them; with trackMoves set, largestMove() is the
    // farthest any particle moved in the last one.
    void frame();
    void frames(int count);
    bool trackMoves = false;
    double largestMove() const { return lastLargestMove; }

    std::size_t letters() const { return appState.letters.size(); }
    const Letter& letter(std::size_t i) const { return appState.letters[i]; }

    // Pixels: how deep each letter's deepest particle lies inside another letter's rest
    // triangles placed by that letter's frame, 0 for none; letter by letter. Left out: pairs of
    // letters both still in flight since they were made, and pairs made overlapping that the
    // rigid world lets pass through each other until they part (the letters of a word may
    // overlap where the pen's advance sets them, and a word may be dropped onto falling ones).
    std::vector<double> overlaps() const;
    // The letter's shape deviation: the root mean square distance of its particles from its
    // rest shape placed by its frame, as a share of its rest diagonal.
    double deviation(std::size_t i) const;
    std::size_t asleep() const;
    // The share of the letters' ink that shows: the area that some letter covers over the sum of
    // the areas each covers, on the screen, sampled four times a pixel along each axis.
    double visibleInk() const;
    // The lowest point of any letter, pixels (the largest y).
    double lowestPoint() const;
    // The highest point of any letter, pixels (the smallest y).
    double highestPoint() const;

private:
    bool loaded = false;
    int size;
    std::size_t dropped = 0;  // letters dropped so far: the next one's glyph and turn
    std::vector<KORVEvector> before;
    double lastLargestMove = 0;
};
