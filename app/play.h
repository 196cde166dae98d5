// Play with firm letters: their rigid frames meet one another, the floor and the side walls in
// the rigid world, their skins follow the frames, and the left button grabs one, drags it and
// throws it. Classic letters take no part: they pass through walls and letters, and a left click
// on one drops a word.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "physics/korve_particle.h"

struct Letter;
struct LetterPlay;

// What a firm letter whose corner list `corners` lies where it is made, turning at `spin`
// radians per second about its centre, takes into play: its frame, added to the rigid world,
// and its skin.
std::unique_ptr<LetterPlay> makeLetterPlay(const KORVEparticleList& corners, double spin);
// Letter `index` leaves `letters`; called before it goes. A held letter is let go.
void playLetterLeaving(std::size_t index);
// Every letter i with leaving[i] set leaves `letters` in one pass; called before they go.
void playLettersLeaving(const std::vector<unsigned char>& leaving);

// The letter held by the left button, null while nothing is held.
Letter* grabbedLetter();

// The left button went down at (x, y): grabs, at that point, the newest firm letter whose ink
// (its triangles as they are now) lies within GRAB_REACH of it, and says whether it did (when
// not, the click drops a word).
constexpr double GRAB_REACH = 3;  // pixels
bool grabAt(double x, double y);
// The pointer moved to (x, y). While the motion is paused, a held letter moves with it.
void pointerMoved(double x, double y);
// The left button went up: a held letter is let go with the velocity it has.
void releaseGrab();

// Ctrl+D: opens the firm letters' floor, or closes it again. Every frame wakes, so that those
// asleep on the floor sink through.
void toggleFloor();

// Before the letters step: every frame takes in any move of its particles from outside (the
// scroll, a drag while paused), and the grab's target is the pointer, moving at the pointer's
// speed since the last frame. Then the frames of `stepped` (all firm letters while running; the
// newest alone, when it is firm, for a step while paused; none otherwise) take the rigid
// world's step of dt seconds.
enum class FrameStep { none, newest, all };
void stepFrames(double dt, FrameStep stepped);
// A firm letter's step, after the frames': its skin follows its frame.
void followFrame(const Letter& letter, double dt);
