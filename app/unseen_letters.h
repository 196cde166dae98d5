// Letters that can never appear, dropped as soon as that is certain instead of at the next frame.
//
// Every letter with no particle on the screen after a frame's step is removed at that frame's end.
// Between two frames, scrolls only move letters left, and nothing else moves a classic letter.
// So a classic letter whose every particle lies left of the screen, above it or below it, by more
// than the letter can move in one frame, will be removed by the next frame, unseen: typing
// millions of characters between two frames would otherwise keep every letter scrolled off the
// left edge until then. Such letters are dropped from the front of `letters` only (the oldest
// first, none behind a letter that stays), in batches, and counted, so that everything the
// program shows or reports is what it would be had they stayed: the letter count and point count
// of a trace, what Backspace takes when no other letter is left, and the pending step of a paused
// program (see the hooks below). Firm letters bounce on walls and meet other letters, and are
// never dropped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class KORVEsystem;

class UnseenLetters {
public:
    // Off, no letter is dropped: tests compare runs with and without.
    bool enabled = true;

    // Letters dropped since the last frame: as many as would still be in `letters`.
    std::uint64_t count() const { return droppedLetters; }
    // pointCount as it would be with the dropped letters counted: the total that the last spawn
    // or frame set, in the 32-bit arithmetic that sets it.
    std::int32_t pointCountWithDropped(std::int32_t pointCount) const;

    // Hooks, each where the program does what it names:
    // pointCount was just set from the corners of the letters in `letters` (a spawn).
    void pointsCounted();
    // The frame is about to step: with every letter dropped, a requested step is taken by the
    // newest of them, unseen.
    void frameStarting();
    // The frame set pointCount and removed the letters outside: the dropped ones are gone too.
    void frameEnded();
    // Backspace found `letters` empty: the newest dropped letter goes, if there is one.
    void backspace();
    // Every letter went (Enter).
    void clear();

    // Drops the letters at the front of `letters` that can never appear, once enough of them
    // are, so that a drop moves the letters behind them only now and then. Called by spawnLetter
    // after its scroll.
    void dropFromFront();

private:
    // Dropped letters of equal corner counts in a row, oldest first.
    struct Run {
        std::size_t corners;
        std::uint64_t count;
    };

    std::vector<Run> runs;
    std::uint64_t droppedLetters = 0;
    std::uint64_t droppedCorners = 0;
    // The corners of dropped letters in the total that the last spawn or frame set.
    std::uint64_t owedPoints = 0;
    // The letters at the front of `letters` found unable to appear, the last of them by address
    // (to notice a list that changed under the count).
    std::size_t found = 0;
    const KORVEsystem* lastFound = nullptr;
    std::vector<unsigned char> leaving;
};
