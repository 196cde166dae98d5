// The scroll of the text at the right margin, kept lazily for letters off the screen: a scroll
// translates the letters near the screen at once and only notes its offset for the others, which
// get every noted offset, in order and with the very rounding that adding each one would give,
// when the next frame settles them. A letter far right of the screen is settled early, as soon as
// the offsets it is owed could bring it near. So a storm of typing costs each scroll only the
// letters near the screen, wherever the pen is, and every position anyone reads of a letter near
// the screen is the same double as with eager translation.
#pragma once

#include <cstddef>
#include <functional>
#include <queue>
#include <unordered_map>
#include <utility>
#include <vector>

class KORVEsystem;
struct Letter;

class LazyScroll {
public:
    // Moves every letter of `letters` left by `width` pixels (an offset of (-width, 0, 0)), as
    // KORVEsystem::translate does, now or by the next settle; a firm letter that has landed
    // (Letter::staysPut) stays where it is. `held`, the letter the pointer holds
    // (null for none), is kept near: the pointer moves it between frames.
    void scroll(const std::vector<Letter>& letters, double width, const KORVEsystem* held);

    // Applies every noted offset to the letters still owed it. onFrame calls it before any letter
    // is read; after it, every letter is where eager translation would have put it.
    void settle();

    // Settles when a letter noted far could lie at `x`: before anything reads the letters at a
    // point between frames (a grab).
    void settleFor(double x);

    // A letter joined the letters: later scrolls move it too.
    void letterSpawned(KORVEsystem* letter);

    // The letter is leaving (Backspace, or the frame found it outside): nothing is owed it.
    void forget(const KORVEsystem* letter);

    // Every letter leaves: the notes go with them.
    void reset();

    // The sum of the offsets noted for the letter and not yet applied to it, in pixels: 0 or less.
    double owedTo(const KORVEsystem* letter) const;

    bool hasFarLetters() const { return !farLetters.empty(); }
    bool hasFarRightLetters() const { return farRightCount > 0; }

private:
    // A letter noted far: the index in `shifts` of the first offset it is still owed, whether it
    // is right of the screen, and for one that is, the running sum in `units` at which it must be
    // settled (none for one left of the screen, which scrolls only take further away).
    struct Owed {
        std::size_t from;
        bool right;
        long long settleAt;
    };

    // Every letter not noted as far, for a scroll to translate: made afresh after each settle.
    void knowNearLetters(const std::vector<Letter>& letters);
    // Notes a letter just translated as far when it is, and says whether it is.
    bool noteIfFar(KORVEsystem* letter);
    // Applies to the letter's particles the offsets from `from` to the last one noted.
    void settleLetter(const KORVEsystem& letter, std::size_t from);

    // The offsets of the scrolls since the last settle, in order, and their running sums in
    // 1/64 px, from 0.
    std::vector<double> shifts;
    std::vector<long long> units;
    // The letters far left or far right of the screen, and how many are right.
    std::unordered_map<const KORVEsystem*, Owed> farLetters;
    std::size_t farRightCount = 0;
    // The letters far right, soonest due first, as (settleAt, letter); an entry whose letter has
    // since left, or been noted again with another settleAt, is passed over.
    using Due = std::pair<long long, KORVEsystem*>;
    std::priority_queue<Due, std::vector<Due>, std::greater<Due>> dueRight;
    // The other letters, while nearLettersKnown.
    std::vector<KORVEsystem*> nearLetters;
    bool nearLettersKnown = false;
    // Scratch of settleLetter: where the exact runs of offsets ended for the previous particle.
    std::vector<std::size_t> runEnds;
};

// Exactly `x + offsets[0] + offsets[1] + ... + offsets[count - 1]`, added one at a time in
// doubles, for offsets of the form -k/64 (k a whole number from 0 to 2^32; 0 given as -0.0) whose
// running sums in 1/64 px are `units`: units[j + 1] - units[0] is offsets[0] + ... + offsets[j]
// times -64, at most 2^52 in all. Runs of offsets whose running sums are all exact are added at
// once (found by bisection); a run ends only where the sum enters a coarser binade, where that one
// offset is added by itself: a few dozen runs at most, whatever the count. `runEnds`, when not
// null, holds where each run ended in the last call, as a guess for this one, and is updated.
double addOffsetsInOrder(double x, const double* offsets, const long long* units, std::size_t count,
                         std::vector<std::size_t>* runEnds = nullptr);
