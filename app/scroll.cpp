// The lazily kept scroll: letters near the screen translated at once, the others settled later
// with the exact rounding of one addition per offset.
#include "app/scroll.h"

#include <cmath>
#include <memory>

#include "app/app_state.h"
#include "physics/korve_system.h"

namespace {

// A letter whose particles are all further left than this, in pixels, is only noted: scrolls
// move letters left only, so it stays out of sight until the next frame settles it.
constexpr double FAR_LEFT = -static_cast<double>(640);
// The largest offset kept in the notes, in 1/64 px, and the largest total.
constexpr long long MAX_NOTED_UNITS = 1LL << 32;
constexpr long long MAX_NOTED_TOTAL = 1LL << 52;

bool isFarLeft(const KORVEsystem& letter) {
    for (const KORVEparticle* particle : letter.particles) {
        if (!(particle->position.x < FAR_LEFT)) return false;
    }
    return true;
}

// The offset in 1/64 px when it is -k/64 for a whole k from 0 to MAX_NOTED_UNITS; -1 otherwise.
long long notedUnits(double offset) {
    if (!(offset <= 0) || !std::signbit(offset)) return -1;
    const double units = -offset * 64;
    if (units > static_cast<double>(MAX_NOTED_UNITS) || units != std::floor(units)) return -1;
    return static_cast<long long>(units);
}

// Every letter not noted as far, for a scroll to translate: made afresh after each settle.
void knowNearLetters() {
    if (appState.nearLettersKnown) return;
    appState.nearLetters.clear();
    for (const std::unique_ptr<KORVEsystem>& letter : appState.letters) {
        if (appState.farLetters.count(letter.get()) == 0) appState.nearLetters.push_back(letter.get());
    }
    appState.nearLettersKnown = true;
}

}  // namespace

double addOffsetsInOrder(double x, const double* offsets, const long long* units, std::size_t count) {
    std::size_t j = 0;
    while (j < count) {
        // Infinities and not-a-number stay what the first addition makes of them.
        if (!std::isfinite(x)) return x + offsets[j];
        // Every double x is a multiple of g = bound * 2^-53, and the offsets are multiples of
        // 2^-6, itself a multiple of g while bound <= 2^47. Every running sum that stays above
        // -bound (the sums only fall, from x < bound) is then a multiple of g of less than
        // bound in size, a double: adding the offsets one by one rounds nothing there.
        double bound = 0x1p47;
        if (x != 0) {
            int exponent = 0;
            std::frexp(x, &exponent);  // |x| < 2^exponent
            if (exponent > 47) {
                x += offsets[j++];
                continue;
            }
            bound = std::ldexp(1.0, exponent);
        }
        auto sumThrough = [&](std::size_t k) {
            return x + static_cast<double>(units[k + 1] - units[j]) * -0.015625;
        };
        if (!(sumThrough(j) > -bound)) {
            // This offset takes the sum into a coarser binade: it rounds, as it would alone.
            x += offsets[j++];
            continue;
        }
        // The last k whose sum stays in range; sums fall as k grows, so bisection finds it.
        std::size_t low = j;
        std::size_t high = count - 1;
        while (low < high) {
            const std::size_t middle = low + (high - low + 1) / 2;
            if (sumThrough(middle) > -bound) {
                low = middle;
            } else {
                high = middle - 1;
            }
        }
        // Offsets of -0.0 alone leave x as it is (even -0.0); any other run is exact.
        if (units[low + 1] != units[j]) x = sumThrough(low);
        j = low + 1;
    }
    return x;
}

void scrollLetters(double width) {
    const KORVEvector shift(-width, 0, 0);
    const long long units = notedUnits(shift.x);
    const long long total = appState.scrollUnits.empty() ? 0 : appState.scrollUnits.back();
    if (units < 0 || total + units > MAX_NOTED_TOTAL) {
        // An offset the notes cannot hold: everyone is settled and translated now.
        settleScroll();
        for (const std::unique_ptr<KORVEsystem>& letter : appState.letters) letter->translate(shift);
        return;
    }
    knowNearLetters();
    if (appState.scrollUnits.empty()) appState.scrollUnits.push_back(0);
    appState.scrollShifts.push_back(shift.x);
    appState.scrollUnits.push_back(total + units);
    // The notes from here on are owed to the letters that go far now.
    const std::size_t owedFrom = appState.scrollShifts.size();
    for (std::size_t i = 0; i < appState.nearLetters.size();) {
        KORVEsystem* letter = appState.nearLetters[i];
        letter->translate(shift);
        if (isFarLeft(*letter)) {
            appState.farLetters.emplace(letter, owedFrom);
            appState.nearLetters[i] = appState.nearLetters.back();
            appState.nearLetters.pop_back();
        } else {
            ++i;
        }
    }
}

void settleScroll() {
    const std::size_t noted = appState.scrollShifts.size();
    for (const auto& [letter, owedFrom] : appState.farLetters) {
        if (owedFrom == noted) continue;
        for (KORVEparticle* particle : letter->particles) {
            KORVEvector& at = particle->position;
            at.x = addOffsetsInOrder(at.x, appState.scrollShifts.data() + owedFrom, appState.scrollUnits.data() + owedFrom,
                                     noted - owedFrom);
            // Every translation adds +0.0 to y and z: after the first, a -0.0 there is +0.0.
            at.y += 0.0;
            at.z += 0.0;
        }
    }
    resetScroll();
}

void scrolledLetterSpawned(KORVEsystem* letter) {
    if (appState.nearLettersKnown) appState.nearLetters.push_back(letter);
}

void forgetScrolledLetter(const KORVEsystem* letter) {
    appState.farLetters.erase(letter);
    if (!appState.nearLettersKnown) return;
    for (KORVEsystem*& near : appState.nearLetters) {
        if (near == letter) {
            near = appState.nearLetters.back();
            appState.nearLetters.pop_back();
            return;
        }
    }
}

void resetScroll() {
    appState.scrollShifts.clear();
    appState.scrollUnits.clear();
    appState.farLetters.clear();
    appState.nearLetters.clear();
    appState.nearLettersKnown = false;
}
