// Exact tests of doubles by their bits, where == would let -0 pass for +0 or fail on not-a-number.
#pragma once

#include <cstdint>
#include <cstring>

// True when the double is +0 exactly (not -0, not a number).
inline bool isPositiveZero(double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits == 0;
}

inline bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }
