// Firm letters in play: their frames in the rigid world, their skins, the grab and the floor.
#include "app/play.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "app/app_state.h"
#include "app/callbacks.h"
#include "app/letter_threads.h"
#include "physics/korve_rigid_shape.h"
#include "physics/korve_system.h"
#include "platform/screen.h"

namespace {

// The skin's pull toward the frame, per second squared (about 7 Hz), and its damping per second
// (a damping ratio near 0.1): a wobble that dies out within about half a second.
constexpr double SKIN_STIFFNESS = 2000.0;
constexpr double SKIN_DAMPING = 9.0;

KORVEvec2 planar(const KORVEvector& v) { return {v.x, v.y}; }

// The distance in pixels from `point` to the triangle (a, b, c), 0 on or inside it.
double distanceToTriangle(KORVEvec2 point, KORVEvec2 a, KORVEvec2 b, KORVEvec2 c) {
    const double side0 = cross(b - a, point - a);
    const double side1 = cross(c - b, point - b);
    const double side2 = cross(a - c, point - c);
    const bool inside = (side0 >= 0 && side1 >= 0 && side2 >= 0) || (side0 <= 0 && side1 <= 0 && side2 <= 0);
    // A triangle of no area holds nothing, but its edges still have ink near them.
    if (inside && (side0 != 0 || side1 != 0 || side2 != 0)) return 0;
    auto toSegment = [point](KORVEvec2 from, KORVEvec2 to) {
        const KORVEvec2 along = to - from;
        const double squared = dot(along, along);
        const double t = squared > 0 ? std::clamp(dot(point - from, along) / squared, 0.0, 1.0) : 0.0;
        return length(point - (from + t * along));
    };
    return std::min({toSegment(a, b), toSegment(b, c), toSegment(c, a)});
}

// Whether some triangle of `corners` (three per triangle) lies within `reach` of `point`.
bool inkNear(const KORVEparticleList& corners, KORVEvec2 point, double reach) {
    for (std::size_t k = 0; k + 3 <= corners.size(); k += 3) {
        const KORVEvec2 a = planar(corners[k].position());
        const KORVEvec2 b = planar(corners[k + 1].position());
        const KORVEvec2 c = planar(corners[k + 2].position());
        // Far from the triangle's box: not near.
        if (point.x < std::min({a.x, b.x, c.x}) - reach || point.x > std::max({a.x, b.x, c.x}) + reach ||
            point.y < std::min({a.y, b.y, c.y}) - reach || point.y > std::max({a.y, b.y, c.y}) + reach) {
            continue;
        }
        if (distanceToTriangle(point, a, b, c) <= reach) return true;
    }
    return false;
}

KORVEvec2 gravity() { return planar(appState.gravity); }

// The rigid world's parallel parts run in blocks of this many items, one thread for every
// ITEMS_PER_THREAD of them.
constexpr std::ptrdiff_t ITEMS_PER_BLOCK = 64;
constexpr std::ptrdiff_t ITEMS_PER_THREAD = 256;

// Runs work over [0, count) in blocks on the frame's threads, as many as the items pay for.
void onFrameThreads(std::ptrdiff_t count, const std::function<void(std::ptrdiff_t, std::ptrdiff_t)>& work) {
    const std::ptrdiff_t blocks = (count + ITEMS_PER_BLOCK - 1) / ITEMS_PER_BLOCK;
    auto block = [&work, count](std::ptrdiff_t b, std::ptrdiff_t) {
        work(b * ITEMS_PER_BLOCK, std::min(count, (b + 1) * ITEMS_PER_BLOCK));
    };
    forEachLetter(blocks, threadsFor(count, ITEMS_PER_THREAD, frameThreads()), block);
}

}  // namespace

std::unique_ptr<LetterPlay> makeLetterPlay(const KORVEparticleList& corners, double spin) {
    auto play = std::make_unique<LetterPlay>();
    KORVEvec2 centre;
    KORVErigidShape shape = makeRigidShape(corners, centre);
    play->frame = KORVErigidBody(std::move(shape), centre);
    play->frame.angularVelocity = spin;
    appState.frames.add(play->frame);
    play->skin = KORVEskin(corners, play->frame, SKIN_STIFFNESS, SKIN_DAMPING);
    return play;
}

void playLetterLeaving(std::size_t index) {
    if (!appState.grabbedLetter || index >= appState.letters.size()) return;
    if (*appState.grabbedLetter == index) {
        releaseGrab();
    } else if (*appState.grabbedLetter > index) {
        --*appState.grabbedLetter;
    }
}

void playLettersLeaving(const std::vector<unsigned char>& leaving) {
    if (!appState.grabbedLetter) return;
    const std::size_t held = *appState.grabbedLetter;
    if (held < leaving.size() && leaving[held] != 0) {
        releaseGrab();
        return;
    }
    const std::size_t before = std::min(held, leaving.size());
    appState.grabbedLetter = held - static_cast<std::size_t>(std::count_if(
                                        leaving.begin(), leaving.begin() + static_cast<std::ptrdiff_t>(before),
                                        [](unsigned char gone) { return gone != 0; }));
}

Letter* grabbedLetter() { return appState.grabbedLetter ? &appState.letters[*appState.grabbedLetter] : nullptr; }

bool grabAt(double x, double y) {
    const KORVEvec2 point{x, y};
    for (std::size_t i = appState.letters.size(); i-- > 0;) {
        Letter& letter = appState.letters[i];
        if (!letter.isFirm() || !inkNear(*letter.cornerList, point, GRAB_REACH)) continue;
        appState.frames.grab(letter.play->frame, point);
        appState.grabbedLetter = i;
        appState.pointer = KORVEvector(x, y, 0);
        appState.framePointer = appState.pointer;
        return true;
    }
    return false;
}

void pointerMoved(double x, double y) {
    const KORVEvector point(x, y, 0);
    const Letter* held = grabbedLetter();
    if (held != nullptr && !appState.running) {
        // The frame takes the move in from its particles before its next step.
        held->system->translate(point - appState.pointer);
    }
    appState.pointer = point;
}

void releaseGrab() {
    if (appState.grabbedLetter) appState.frames.release();
    appState.grabbedLetter.reset();
}

void toggleFloor() {
    appState.floorOpen = !appState.floorOpen;
    appState.frames.settings.floor = !appState.floorOpen;
    for (Letter& letter : appState.letters) {
        if (letter.isFirm()) KORVErigidWorld::wake(letter.play->frame);
    }
}

void stepFrames(double dt, FrameStep stepped) {
    if (appState.firmLetters > 0) {
        for (Letter& letter : appState.letters) {
            if (letter.isFirm()) letter.play->skin.beforeFrameStep(letter.play->frame);
        }
    }
    if (grabbedLetter() != nullptr) {
        const KORVEvector velocity =
            appState.running ? (appState.pointer - appState.framePointer) * (1.0 / dt) : KORVEvector();
        appState.frames.moveGrab(planar(appState.pointer), planar(velocity));
    }
    appState.framePointer = appState.pointer;

    std::vector<KORVErigidBody*>& bodies = appState.steppedFrames;
    bodies.clear();
    if (stepped == FrameStep::all && appState.firmLetters > 0) {
        for (Letter& letter : appState.letters) {
            if (letter.isFirm()) bodies.push_back(&letter.play->frame);
        }
    } else if (stepped == FrameStep::newest && !appState.letters.empty() && appState.letters.back().isFirm()) {
        bodies.push_back(&appState.letters.back().play->frame);
    }
    // With no frame to step there is nothing to move or wake: the world is left as it is.
    if (bodies.empty()) return;
    appState.frames.settings.gravity = gravity();
    if (!appState.frames.parallelFor) appState.frames.parallelFor = onFrameThreads;
    appState.frames.step(dt, bodies);
    appState.frameContacts = appState.frames.contactCount();
}

void followFrame(const Letter& letter, double dt) {
    letter.play->skin.follow(letter.play->frame, gravity(), dt, appState.frames.touchesOf(letter.play->frame));
}
