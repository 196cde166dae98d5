// The pseudo-random generator behind the spins of clicked words: the same sequence in every run.
#pragma once

#include <cstdint>

// Largest value drawRandom yields.
constexpr std::int32_t RANDOM_MAX = 32767;

// One draw of the linear congruential generator: state = state * 214013 + 2531011 (mod 2^32),
// yielding bits 16 to 30 of the new state, 0 to RANDOM_MAX. The state is 1 at program start.
std::int32_t drawRandom();

// Puts the generator back to its state at program start (the program itself never reseeds).
void resetRandom();

// The spin of a clicked word's letter, in radians per second, from a draw r: uniform in -12 to +12,
// -12 for r = 0 and +12 for r = RANDOM_MAX.
double clickSpin(std::int32_t r);
