// Exact tests of doubles by their bits, where == would let -0 pass for +0 or fail on not-a-number.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// True when the double is +0 exactly (not -0, not a number).
inline bool isPositiveZero(double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits == 0;
}

inline bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The bits of the n doubles from `values` or'ed together: 0 exactly when every one is +0.
inline std::uint64_t orOfBits(const double* values, std::size_t n) {
    std::uint64_t bits = 0;
    for (std::size_t i = 0; i < n; ++i) {
        std::uint64_t one;
        std::memcpy(&one, &values[i], sizeof one);
        bits |= one;
    }
    return bits;
}
