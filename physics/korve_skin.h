// The soft skin of a firm letter: its particles follow the letter's rigid frame, each pulled
// toward its rest position carried by the frame, so that an impact, which changes the frame's
// velocity at once, leaves the skin to follow, overshoot and settle.
#pragma once

#include <cstddef>
#include <vector>

#include "physics/korve_particle.h"
#include "physics/korve_rigid_body.h"
#include "physics/korve_rigid_world.h"
#include "physics/korve_vec2.h"

// Each particle i has a rest offset q_i from the frame's centre in the frame's own coordinates,
// and a displacement u_i from it with velocity e_i, both in the frame's own coordinates, so the
// particle is at c + R (q_i + u_i). The displacement is a damped oscillator,
//     u'' = -k u - d u',
// driven by the frame's changes of motion other than gravity, which the particles feel too: when
// a step changes the frame's velocity by dv and its turning rate by dw, the particle keeps its
// own velocity, so its velocity relative to the frame changes by -(dv - g dt + dw x r_i) (r_i its
// rest offset turned as the frame is now). Turning alone does not stretch the skin: the frame's
// own coordinates carry u and e round with it. The oscillator is solved exactly over each step,
// so the skin is stable at any stiffness and step. The displacement is kept within a reach (a
// twentieth of the letter's rest diagonal, at most a pixel), and its speed within what that
// reach allows (w0 times it, w0 = sqrt(k)): a flick that moves the frame hundreds of pixels in a
// frame bends the skin by its reach, never tears it. Towards a letter the frame touches, the skin
// bends no further than the gap between their surfaces (none when they overlap): a resting letter
// struck from above, whose skin swings on towards the letter below it, stays out of that letter.
class KORVEskin {
public:
    KORVEskin() = default;
    // The skin of the particles of `corners`, at rest now on `frame` as made (unturned); k and d
    // per second squared and per second.
    KORVEskin(const KORVEparticleList& corners, const KORVErigidBody& frame, double stiffness, double damping);

    // Before the frame's step: notes its motion, and carries into the frame any move of the
    // particles made from outside since the skin last placed them (a scroll, a drag while paused),
    // as a translation of the frame.
    void beforeFrameStep(KORVErigidBody& frame);
    // After the frame's step of dt seconds under `gravity`: the kick, the oscillation over dt, and
    // the particles placed (positions and velocities) on the frame as it is now. A frame asleep
    // leaves the skin as it is. `touches` are the frame's touches of other frames after the step.
    void follow(const KORVErigidBody& frame, KORVEvec2 gravity, double dt, KORVEtouches touches = {});

    // Root mean square distance of the particles from their rest positions on the frame now,
    // pixels.
    double deviation(const KORVErigidBody& frame) const;
    // The diagonal of the rest shape's box, pixels.
    double restDiagonal() const { return diagonal; }

private:
    // The exact solution over one step of dt: u1 = uu u0 + ue e0, e1 = eu u0 + ee e0.
    struct Propagator {
        double dt = -1;
        double uu = 1, ue = 0, eu = 0, ee = 1;
    };
    void prepare(double dt);
    // A particle's bend u and its speed e (the frame's own coordinates) held at the touches: a
    // bend reaching along a touch's normal past the gap is taken back to it, and its speed on
    // towards the other letter is stopped.
    void holdAtTouches(KORVErot rotation, KORVEtouches touches, KORVEvec2& bend, KORVEvec2& bendSpeed) const;

    KORVEparticleList particles;
    // Particle i's offsets side by side, so that a step reads them in one stream.
    struct Point {
        KORVEvec2 rest;          // q_i, pixels
        KORVEvec2 displacement;  // u_i, pixels
        KORVEvec2 drift;         // e_i, pixels per second
    };
    std::vector<Point> points;
    double stiffness = 0;                 // k, per second squared
    double damping = 0;                   // d, per second
    double diagonal = 0;
    double reach = 0;      // pixels: the most any |u_i| may be
    double reachSpeed = 0;  // pixels per second: the most any |e_i| may be
    Propagator propagator;
    // The frame's motion before its step.
    KORVEvec2 velocityBefore;
    double angularVelocityBefore = 0;
    // Where the skin last put its first particle.
    KORVEvec2 placedFirst;
};
