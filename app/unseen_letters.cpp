// Dropping the letters that can never appear, and counting them as the frame would have.
#include "app/unseen_letters.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/app_state.h"
#include "app/letters.h"
#include "physics/korve_system.h"
#include "platform/screen.h"

namespace {

// The frame's time step, in seconds, as the frame callback takes it.
constexpr double FRAME_TIME_STEP = 0.01;
// Pixels beyond the letter's own reach in a frame, to spare.
constexpr double REACH_SLACK = 64;
// The fewest letters dropped at once, and the least share of `letters` (1 / this).
constexpr std::size_t DROP_BATCH = 64;
constexpr std::size_t DROP_SHARE = 4;

// How far, in pixels, any particle of a classic letter can move in one frame, with room to
// spare. A particle moves by the frame's time times its speed over the frame. Gravity adds
// |g| dt to that speed. Each spring pulls at 5 per second squared per pixel of stretch and damps
// at 5 per second, so over a frame of 0.01 s the springs on a particle (a handful) change its
// speed by well under its speed plus the letter's size: the speed stays below four times the
// fastest particle's now plus the letter's size (its box's width and height) and gravity's share.
double frameReach(const KORVEsystem& letter) {
    double fastest = 0;
    double minX = std::numeric_limits<double>::infinity();
    double minY = minX;
    double maxX = -minX;
    double maxY = -minX;
    for (const KORVEparticle particle : letter.particles) {
        fastest = std::max(fastest, std::fabs(particle.velocity().x) + std::fabs(particle.velocity().y));
        minX = std::min(minX, particle.position().x);
        maxX = std::max(maxX, particle.position().x);
        minY = std::min(minY, particle.position().y);
        maxY = std::max(maxY, particle.position().y);
    }
    const double size = letter.particles.empty() ? 0 : (maxX - minX) + (maxY - minY);
    const double gravity = std::fabs(appState.gravity.x) + std::fabs(appState.gravity.y);
    return REACH_SLACK + FRAME_TIME_STEP * (4 * fastest + size + gravity * FRAME_TIME_STEP);
}

// Below this size, in pixels, a coordinate takes the offsets the lazy scroll still owes it with
// rounding far under a pixel.
constexpr double OWED_EXACT_BELOW = 0x1p40;

// Whether letter `index` will be outside the screen after the next frame's step, whatever comes
// before it: every particle left of the screen (scrolls only take it further), above it or below
// it, by more than its reach. A particle's x counts the offsets the lazy scroll still owes it, less
// a pixel for their rounding. Not-a-number anywhere, or no finite reach, keeps the letter.
bool canNeverAppear(std::size_t index) {
    const Letter& letter = appState.letters[index];
    if (letter.isFirm() || appState.grabbedLetter == index) return false;
    const double reach = frameReach(*letter.system);
    if (!(reach < std::numeric_limits<double>::infinity())) return false;
    const double owed = appState.scroll.owedTo(letter.system.get());
    for (const KORVEparticle particle : letter.system->particles) {
        const double noted = particle.position().x;
        const double x = std::fabs(noted) < OWED_EXACT_BELOW && owed > -OWED_EXACT_BELOW ? noted + owed + 1 : noted;
        const double y = particle.position().y;
        if (!(x < -reach || y < -reach || y >= SCREEN_HEIGHT + reach)) return false;
    }
    return true;
}

}  // namespace

std::int32_t UnseenLetters::pointCountWithDropped(std::int32_t pointCount) const {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(pointCount) + static_cast<std::uint32_t>(owedPoints));
}

void UnseenLetters::pointsCounted() { owedPoints = droppedCorners; }

void UnseenLetters::frameStarting() {
    if (droppedLetters > 0 && appState.letters.empty()) appState.stepRequested = false;
}

void UnseenLetters::frameEnded() {
    owedPoints = droppedCorners;
    clear();
}

void UnseenLetters::backspace() {
    if (runs.empty()) return;
    Run& newest = runs.back();
    --droppedLetters;
    droppedCorners -= newest.corners;
    if (--newest.count == 0) runs.pop_back();
}

void UnseenLetters::clear() {
    runs.clear();
    droppedLetters = 0;
    droppedCorners = 0;
    found = 0;
    lastFound = nullptr;
}

void UnseenLetters::dropFromFront() {
    if (!enabled) return;
    std::vector<Letter>& letters = appState.letters;
    // Letters leave only from the back between frames (Backspace), or all at once; a list that
    // changed otherwise is looked at afresh.
    if (found > letters.size() || (found > 0 && letters[found - 1].system.get() != lastFound)) found = 0;
    while (found < letters.size() && canNeverAppear(found)) {
        lastFound = letters[found].system.get();
        ++found;
    }
    if (found == 0 || found < std::max(DROP_BATCH, letters.size() / DROP_SHARE)) return;
    for (std::size_t i = 0; i < found; ++i) {
        const std::size_t corners = letters[i].cornerCount;
        if (!runs.empty() && runs.back().corners == corners) {
            ++runs.back().count;
        } else {
            runs.push_back(Run{corners, 1});
        }
        ++droppedLetters;
        droppedCorners += corners;
    }
    leaving.assign(letters.size(), 0);
    std::fill(leaving.begin(), leaving.begin() + static_cast<std::ptrdiff_t>(found), 1);
    removeLetters(leaving);
    found = 0;
    lastFound = nullptr;
}
