// The formulas of the global force, the spring and the angle spring, each written once over how
// its particles are reached (physics/korve_reach.h): the forces apply them to particle views,
// the plain step of a system to its arrays, with the same numbers.
#pragma once

#include <cmath>

#include "physics/korve_reach.h"

// The global force on one target: its acceleration becomes gravity - velocity * drag, whatever
// was there, whatever its mass.
template <class Reach>
inline void setGlobalAcceleration(const Reach& body, typename Reach::Particle target,
                                  const typename Reach::Vector& gravity, double drag) {
    body.set(target, gravity - body.velocity(target) * drag);
}

// A damped spring between `first` and `second`: with d = x1 - x2 and L = |d|, the push
// F = d (f / L) with f = (restLength - L) stiffness - ((v1 - v2) . d / L) damping, added to the
// first end over its mass and taken from the second. Ends that coincide have no direction to
// push along and feel nothing; with damping 0 the velocities are not read.
template <class Reach>
inline void applySpring(const Reach& body, typename Reach::Particle first, typename Reach::Particle second,
                        double restLength, double stiffness, double damping) {
    const typename Reach::Vector d = body.position(first) - body.position(second);
    const double length = std::sqrt(squaredLength(d));
    if (length == 0) {
        return;
    }
    double f = (restLength - length) * stiffness;
    if (damping != 0) {
        f = f - ((body.velocity(first) - body.velocity(second)).dot(d) / length) * damping;
    }
    const typename Reach::Vector push = d * (f / length);
    body.add(first, body.perMass(first, push));
    body.subtract(second, body.perMass(second, push));
}

// A damped angle spring at `pivot`: what it adds to the accelerations of `first` and `last` (the
// pivot gets nothing). With u and w the unit edges from the pivot, the torque
// (u angleTo w - restAngle) stiffness pushes first along t1 = u turned a quarter turn clockwise
// on the screen and last along t2 = w turned counter-clockwise, which both close the angle, each
// less its own velocity along that direction times the damping. False, and nothing given, when
// an edge has length 0 and so no direction.
template <class Reach>
inline bool angleSpringPushes(const Reach& body, typename Reach::Particle first, typename Reach::Particle pivot,
                              typename Reach::Particle last, double restAngle, double stiffness, double damping,
                              typename Reach::Vector& firstGets, typename Reach::Vector& lastGets) {
    using Vector = typename Reach::Vector;
    Vector u = body.position(first) - body.position(pivot);
    Vector w = body.position(last) - body.position(pivot);
    if (squaredLength(u) == 0 || squaredLength(w) == 0) {
        return false;
    }
    u.normalize();
    w.normalize();
    const double torque = (u.angleTo(w) - restAngle) * stiffness;
    Vector t1(-u.y, u.x);
    Vector t2(w.y, -w.x);
    double s1 = torque;
    double s2 = torque;
    if (damping != 0) {
        s1 = torque - body.velocity(first).dot(t1) * damping;
        s2 = torque - body.velocity(last).dot(t2) * damping;
    }
    t1 *= s1;
    t2 *= s2;
    firstGets = body.perMass(first, t1);
    lastGets = body.perMass(last, t2);
    return true;
}
