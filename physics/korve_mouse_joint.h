// The pointer's hold on a rigid body: a soft point constraint between a point of the body and a
// moving target, its force capped in proportion to the body's mass.
#pragma once

#include "physics/korve_rigid_solver.h"
#include "physics/korve_vec2.h"

struct KORVEmouseJoint {
    static constexpr double HERTZ = 8;           // the spring's natural frequency
    static constexpr double DAMPING_RATIO = 0.7;
    // Pixels per second squared the hold may give the body at most: a flick of 300 px in a frame
    // asks about 300 px * (2 pi 8 Hz)^2 of the spring and 2 * 0.7 * 2 pi 8 Hz * 30,000 px/s of
    // its damping, about 3e6 together.
    static constexpr double MAX_ACCELERATION = 4e6;
    // Per second: the held body's turning decays at this rate, so that it hangs still.
    static constexpr double ANGULAR_DAMPING = 5;

    KORVEvec2 localPoint;      // the held point, the body's own coordinates
    KORVEvec2 target;          // screen pixels at the end of the step
    KORVEvec2 targetVelocity;  // pixels per second through the step, which it ends at target
    KORVEvec2 impulse;         // accumulated, mass pixels per second; warm-starts the next substep

    // The step's anchor (the held point from the centre, screen axes, when the step began), the
    // point's screen position then, the inverse of its effective mass matrix, the softness and the
    // cap of an impulse.
    void prepare(const KORVEsolverBody& body, KORVEvec2 position, KORVErot rotation, double mass, double h);
    void warmStart(KORVEsolverBody& body) const;
    // One pass at `time` seconds into the step of dt seconds.
    void solve(KORVEsolverBody& body, double time, double dt);

private:
    KORVEvec2 anchor;
    KORVEvec2 startPoint;
    double inverseK11 = 0, inverseK12 = 0, inverseK22 = 0;
    KORVEsoftness softness;
    double maxImpulse = 0;
};
