// The forces of a soft body: gravity with drag on a list of particles, damped linear springs and
// damped angle springs. Each writes accelerations into the particles it acts on.
#pragma once

#include "physics/korve_particle.h"

// Told by a force which particles it damps and at what rate, so that a system can choose a time
// step short enough to stay stable (see KORVEstabilityBound). A rate is the sum, over the
// particle's own velocity and the velocities it is coupled to, of how strongly the force's
// damping term changes the particle's acceleration per unit of velocity: per second.
class KORVEdampingSink {
public:
    // The force damps `particle` at `rate` per second for as long as the force exists.
    virtual void dampsParticle(KORVEparticle particle, double rate) = 0;
    // The force damps every particle it acts on at *rate per second; which particles those are
    // may change, and *rate is read afresh whenever the bound is needed.
    virtual void dampsEveryTarget(const double* rate) = 0;

protected:
    ~KORVEdampingSink() = default;
};

class KORVEforce {
public:
    // Adds (or, for the global force, writes) this force's accelerations into its particles.
    virtual void apply() = 0;
    // True exactly when `other` is this very force object.
    virtual bool isSame(const KORVEforce* other) const = 0;
    virtual ~KORVEforce() = default;
    // Reports this force's damping to `sink`. A force without damping reports nothing, which is
    // what the default does.
    virtual void reportDamping(KORVEdampingSink& sink) const;
};

// Gives every target the acceleration gravity - velocity * drag, overwriting what is there, so it
// must come before every other force of a system. The result does not depend on mass.
class KORVEforceGlobal : public KORVEforce {
public:
    KORVEvector gravity;         // pixels per second squared
    double drag;                 // per second
    KORVEparticleList* targets;  // the caller's list, read afresh at every apply

    KORVEforceGlobal(KORVEparticleList* targets, const KORVEvector& gravity, double drag);
    void apply() override;
    bool isSame(const KORVEforce* other) const override;
    void reportDamping(KORVEdampingSink& sink) const override;
};

// Damped spring along the line between two particles. Ends that coincide feel nothing.
class KORVEforceSpring : public KORVEforce {
public:
    double restLength;  // pixels
    double stiffness;   // acceleration per pixel of stretch, for a unit mass
    double damping;     // per second; 0 switches damping off
    KORVEparticle first;
    KORVEparticle second;

    KORVEforceSpring(KORVEparticle first, KORVEparticle second, double restLength, double stiffness, double damping);
    void apply() override;
    bool isSame(const KORVEforce* other) const override;
    void reportDamping(KORVEdampingSink& sink) const override;
};

// Damped spring that holds the angle, measured by KORVEvector::angleTo, from the edge
// pivot->first to the edge pivot->last. It pushes first and last, never the pivot. An edge of
// length 0 has no direction, and then the spring exerts nothing.
class KORVEforceAngleSpring : public KORVEforce {
public:
    double restAngle;  // radians
    double stiffness;  // pixels per second squared per radian, for a unit mass
    double damping;    // per second; 0 switches damping off
    KORVEparticle first;
    KORVEparticle pivot;
    KORVEparticle last;

    KORVEforceAngleSpring(KORVEparticle first, KORVEparticle pivot, KORVEparticle last, double restAngle,
                          double stiffness, double damping);
    void apply() override;
    bool isSame(const KORVEforce* other) const override;
    void reportDamping(KORVEdampingSink& sink) const override;
};
