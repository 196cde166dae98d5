// The linear congruential generator and the spin it gives a clicked word's letters.
#include "app/random.h"

namespace {

constexpr std::uint32_t INITIAL_RANDOM_STATE = 1;
std::uint32_t randomState = INITIAL_RANDOM_STATE;

}  // namespace

std::int32_t drawRandom() {
    // Unsigned arithmetic wraps modulo 2^32, which is the generator's modulus.
    randomState = randomState * 214013u + 2531011u;
    return static_cast<std::int32_t>((randomState >> 16) & 0x7FFFu);
}

void resetRandom() { randomState = INITIAL_RANDOM_STATE; }

double clickSpin(std::int32_t r) {
    // Kept in this exact form, a scale by 1/32767 then by -24, so that every spin matches the
    // established sequence to the last bit.
    return -12.0 - (static_cast<double>(r) * (1.0 / 32767.0)) * -24.0;
}
