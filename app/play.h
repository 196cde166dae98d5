// Play with firm letters: grabbing one with the left button, dragging and throwing it, the side
// walls, and the contacts that make firm letters land on one another. Classic letters take no
// part: they pass through walls and letters, and a left click on one drops a word.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "physics/korve_particle.h"

class KORVEcontactSolver;
class KORVEsystem;
struct KORVEoutline;
struct KORVEvector;
struct Letter;
struct LetterPlay;

// What a firm letter with the corner list `corners` takes into play: its outline.
std::unique_ptr<LetterPlay> makeLetterPlay(const KORVEparticleList& corners);
// Letter `index` leaves `letters`; called before it goes. A held letter is let go.
void playLetterLeaving(std::size_t index);
// Every letter i with leaving[i] set leaves `letters` in one pass; called before they go.
void playLettersLeaving(const std::vector<unsigned char>& leaving);

// The letter held by the left button, null while nothing is held.
Letter* grabbedLetter();

// The left button went down at (x, y): grabs the newest firm letter with a triangle under the
// point, at that point, and says whether it did (when not, the click drops a word).
bool grabAt(double x, double y);
// The pointer moved to (x, y). While the motion is paused, a held letter moves with it.
void pointerMoved(double x, double y);
// The left button went up: a held letter is let go with the velocity it has.
void releaseGrab();

// Before the letters step: the spring's target is the pointer, moving at the pointer's speed
// since the last frame.
void playBeforeStep(double dt);
// After every letter has stepped: the firm letters, oldest first, are taken into one contact pass
// (takeIntoContactPass), which then runs.
void playAfterStep();
// A firm letter with a point on the screen bounces on the side walls and joins `contacts` after
// those added before it. One with none is left out, to go at the end of the frame as every such
// letter does: the walls would instead gather it at the edge, where such letters pile up inside
// one another.
void takeIntoContactPass(KORVEsystem& letter, const KORVEparticleList& corners, const KORVEoutline& outline,
                         KORVEcontactSolver& contacts);
