// The lazily kept scroll: letters near the screen translated at once, the others settled later
// with the exact rounding of one addition per offset, those right of the screen before they come
// near.
#include "app/scroll.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "app/app_state.h"
#include "physics/korve_system.h"
#include "platform/screen.h"

namespace {

// A letter whose particles are all further left than this, in pixels, is only noted: scrolls
// move letters left only, so it stays out of sight until the next frame settles it.
constexpr double FAR_LEFT = -64;
// A letter whose particles are all further right than this, in pixels, is noted too, until the
// offsets it is owed add up to its distance from here.
constexpr double FAR_RIGHT = SCREEN_WIDTH + 64;
// The largest offset kept in the notes, in 1/64 px, and the largest total.
constexpr long long MAX_NOTED_UNITS = 1LL << 32;
constexpr long long MAX_NOTED_TOTAL = 1LL << 52;
// The settleAt of a letter that no total of the notes brings near.
constexpr long long FAR_NEVER = std::numeric_limits<long long>::max();
// The notes kept beyond two for each far letter before all are settled: a storm of typing between
// two frames would otherwise keep one note for every scroll of it.
constexpr std::size_t SPARE_NOTES = 1024;

bool isFarLeft(const KORVEsystem& letter) {
    for (const KORVEparticle particle : letter.particles) {
        if (!(particle.position().x < FAR_LEFT)) return false;
    }
    return true;
}

// The leftmost particle's x when every particle is right of FAR_RIGHT; not a number otherwise.
double farRightEdge(const KORVEsystem& letter) {
    double left = std::numeric_limits<double>::infinity();
    for (const KORVEparticle particle : letter.particles) {
        const double x = particle.position().x;
        if (!(x > FAR_RIGHT)) return std::numeric_limits<double>::quiet_NaN();
        if (x < left) left = x;
    }
    return left;
}

// The offset in 1/64 px when it is -k/64 for a whole k from 0 to MAX_NOTED_UNITS; -1 otherwise.
long long notedUnits(double offset) {
    if (!(offset <= 0) || !std::signbit(offset)) return -1;
    const double units = -offset * 64;
    if (units > static_cast<double>(MAX_NOTED_UNITS) || units != std::floor(units)) return -1;
    return static_cast<long long>(units);
}

}  // namespace

void LazyScroll::knowNearLetters(const std::vector<Letter>& letters) {
    if (nearLettersKnown) return;
    nearLetters.clear();
    for (const Letter& letter : letters) {
        if (!letter.staysPut() && farLetters.count(letter.system.get()) == 0) nearLetters.push_back(letter.system.get());
    }
    nearLettersKnown = true;
}

double addOffsetsInOrder(double x, const double* offsets, const long long* units, std::size_t count,
                         std::vector<std::size_t>* runEnds) {
    std::size_t j = 0;
    std::size_t run = 0;  // the exact runs found so far
    while (j < count) {
        // Infinities and not-a-number stay what the first addition makes of them.
        if (!std::isfinite(x)) return x + offsets[j];
        // Every double x is a multiple of g = bound * 2^-53, and the offsets are multiples of
        // 2^-6, itself a multiple of g while bound <= 2^47. Every running sum that stays above
        // -bound (the sums only fall, from x < bound) is then a multiple of g of less than
        // bound in size, a double: adding the offsets one by one rounds nothing there.
        double bound = 0x1p47;
        if (x != 0) {
            // 2^e with |x| < 2^e, from the exponent bits (subnormals count as the smallest binade).
            std::uint64_t bits = 0;
            std::memcpy(&bits, &x, sizeof bits);
            const std::uint64_t biased = (bits >> 52) & 0x7FF;
            const std::uint64_t boundBiased = (biased == 0 ? 1 : biased) + 1;
            if (boundBiased > 1023 + 47) {
                x += offsets[j++];
                continue;
            }
            const std::uint64_t boundBits = boundBiased << 52;
            std::memcpy(&bound, &boundBits, sizeof bound);
        }
        auto sumThrough = [&](std::size_t k) { return x + static_cast<double>(units[k + 1] - units[j]) * -0.015625; };
        if (!(sumThrough(j) > -bound)) {
            // This offset takes the sum into a coarser binade: it rounds, as it would alone.
            x += offsets[j++];
            continue;
        }
        // The last k whose sum stays in range; sums fall as k grows, so galloping and then
        // bisecting finds it in steps of the order of the logarithm of its distance from the
        // start: from j, or from where the same run ended for the previous particle (particles of
        // one letter lie close together, so their runs end at nearly the same offsets).
        std::size_t low = j;
        std::size_t high = count - 1;
        std::size_t stride = 1;
        const std::size_t guess = runEnds != nullptr && run < runEnds->size() ? (*runEnds)[run] : j;
        if (guess > j && guess < count && !(sumThrough(guess) > -bound)) {
            // Past the end: gallop back towards j.
            std::size_t bad = guess;
            for (;;) {
                const std::size_t candidate = bad - j <= stride ? j : bad - stride;
                if (candidate == j || sumThrough(candidate) > -bound) {
                    low = candidate;
                    high = bad - 1;
                    break;
                }
                bad = candidate;
                stride *= 2;
            }
        } else {
            if (guess > j && guess < count) low = guess;
            while (low + stride < count && sumThrough(low + stride) > -bound) {
                low += stride;
                stride *= 2;
            }
            high = low + stride < count ? low + stride - 1 : count - 1;
        }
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
        if (runEnds != nullptr) {
            if (run < runEnds->size()) {
                (*runEnds)[run] = low;
            } else {
                runEnds->push_back(low);
            }
        }
        ++run;
        j = low + 1;
    }
    return x;
}

bool LazyScroll::noteIfFar(KORVEsystem* letter) {
    const std::size_t from = shifts.size();
    if (isFarLeft(*letter)) {
        farLetters.emplace(letter, Owed{from, false, FAR_NEVER});
        return true;
    }
    const double edge = farRightEdge(*letter);
    if (std::isnan(edge)) return false;
    // While the letter is owed less than edge - FAR_RIGHT, every particle stays right of
    // FAR_RIGHT: below 2^47 the spacing of the doubles divides 1/64, so taking a multiple of 1/64
    // from a particle's x, to a positive result, is exact; an x above that is further away than
    // the largest total of the notes. The distance and its product by 64 are exact for the same
    // reason.
    const double reach = (edge - FAR_RIGHT) * 64;
    const long long noted = units.back();
    const long long settleAt =
        reach < static_cast<double>(MAX_NOTED_TOTAL) ? noted + static_cast<long long>(std::floor(reach)) : FAR_NEVER;
    farLetters.emplace(letter, Owed{from, true, settleAt});
    ++farRightCount;
    if (settleAt != FAR_NEVER) dueRight.emplace(settleAt, letter);
    return true;
}

void LazyScroll::settleLetter(const KORVEsystem& letter, std::size_t from) {
    const std::size_t noted = shifts.size();
    if (from == noted) return;
    runEnds.clear();
    for (const KORVEparticle particle : letter.particles) {
        const KORVEvectorRef at = particle.position();
        at.x = addOffsetsInOrder(at.x, shifts.data() + from, units.data() + from, noted - from, &runEnds);
        // Every translation adds +0.0 to y and z: after the first, a -0.0 there is +0.0.
        at.y += 0.0;
        at.z += 0.0;
    }
}

void LazyScroll::scroll(const std::vector<Letter>& letters, double width, const KORVEsystem* held) {
    const KORVEvector shift(-width, 0, 0);
    const long long offsetUnits = notedUnits(shift.x);
    if (shifts.size() >= SPARE_NOTES + 2 * farLetters.size()) {
        // Settling applies every note now, exactly as the frame would, and the notes start
        // afresh, so that they never outgrow the far letters that need them.
        settle();
    }
    const long long total = units.empty() ? 0 : units.back();
    if (offsetUnits < 0 || total + offsetUnits > MAX_NOTED_TOTAL) {
        // An offset the notes cannot hold: everyone is settled and translated now.
        settle();
        for (const Letter& letter : letters) {
            if (!letter.staysPut()) letter.system->translate(shift);
        }
        return;
    }
    knowNearLetters(letters);
    if (units.empty()) units.push_back(0);
    shifts.push_back(shift.x);
    units.push_back(total + offsetUnits);
    // The notes from here on are owed to the letters that go far now.
    for (std::size_t i = 0; i < nearLetters.size();) {
        KORVEsystem* letter = nearLetters[i];
        letter->translate(shift);
        if (letter != held && noteIfFar(letter)) {
            nearLetters[i] = nearLetters.back();
            nearLetters.pop_back();
        } else {
            ++i;
        }
    }
    // The letters right of the screen that this offset may bring near are settled, this offset
    // included, and translated with the near ones from the next scroll on.
    while (!dueRight.empty() && dueRight.top().first <= units.back()) {
        const auto [settleAt, letter] = dueRight.top();
        dueRight.pop();
        const auto owed = farLetters.find(letter);
        if (owed == farLetters.end() || owed->second.settleAt != settleAt) continue;
        settleLetter(*letter, owed->second.from);
        farLetters.erase(owed);
        --farRightCount;
        nearLetters.push_back(letter);
    }
}

void LazyScroll::settle() {
    for (const auto& [letter, owed] : farLetters) settleLetter(*letter, owed.from);
    reset();
}

void LazyScroll::settleFor(double x) {
    // A letter noted far left has every particle left of FAR_LEFT, and scrolls only move it
    // further; one noted far right is settled before any particle could reach FAR_RIGHT. A pixel
    // to spare covers the rounding of any test of a point against its triangles.
    const bool farLeft = farLetters.size() > farRightCount;
    if ((farLeft && !(x >= FAR_LEFT + 1)) || (farRightCount > 0 && !(x <= FAR_RIGHT - 1))) settle();
}

double LazyScroll::owedTo(const KORVEsystem* letter) const {
    const auto owed = farLetters.find(letter);
    if (owed == farLetters.end() || units.empty()) return 0;
    return static_cast<double>(units.back() - units[owed->second.from]) * -0.015625;
}

void LazyScroll::letterSpawned(KORVEsystem* letter) {
    if (nearLettersKnown) nearLetters.push_back(letter);
}

void LazyScroll::forget(const KORVEsystem* letter) {
    const auto owed = farLetters.find(letter);
    if (owed != farLetters.end()) {
        if (owed->second.right) --farRightCount;
        farLetters.erase(owed);
        return;
    }
    if (!nearLettersKnown) return;
    for (KORVEsystem*& near : nearLetters) {
        if (near == letter) {
            near = nearLetters.back();
            nearLetters.pop_back();
            return;
        }
    }
}

void LazyScroll::reset() {
    shifts.clear();
    units.clear();
    farLetters.clear();
    farRightCount = 0;
    dueRight = {};
    nearLetters.clear();
    nearLettersKnown = false;
}
