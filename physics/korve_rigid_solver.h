// The contact constraints of the rigid world's soft step: prepared once a step from the
// manifolds, then warm-started, solved (with a soft push-out) and relaxed (without) in every
// substep, given restitution after the substeps, and their impulses stored for the next step.
#pragma once

#include "physics/korve_manifold.h"
#include "physics/korve_vec2.h"

// A soft constraint's coefficients for one substep of h seconds. A constraint C = 0 held by a
// spring of natural frequency omega = 2 pi hertz and damping ratio zeta on the effective mass m
// (stiffness m omega^2, damping 2 m zeta omega), stepped implicitly, gives the velocity impulse
//   lambda = -m massScale (Cdot + biasRate C) - impulseScale lambdaTotal
// with a1 = 2 zeta + h omega, a2 = h omega a1, a3 = 1 / (1 + a2):
//   biasRate = omega / a1,  massScale = a2 a3,  impulseScale = a3.
// The last term (the impulse already applied, this substep's warm start) is what makes it soft.
struct KORVEsoftness {
    double biasRate = 0;      // per second
    double massScale = 1;     // share of the rigid impulse
    double impulseScale = 0;  // share of the total impulse taken back
};
KORVEsoftness makeSoftness(double hertz, double zeta, double h);

// A body's motion within a step, as the solver changes it.
struct KORVEsolverBody {
    KORVEvec2 velocity;          // pixels per second
    double angularVelocity = 0;  // radians per second
    KORVEvec2 deltaPosition;     // pixels moved since the step began
    KORVErot deltaRotation;      // turned since the step began
    double inverseMass = 0;
    double inverseInertia = 0;
    double radius = 0;  // pixels from the centre to the farthest point
};

struct KORVEcontactPoint {
    KORVEvec2 anchorA;  // from each centre to the point when the step began, pixels
    KORVEvec2 anchorB;
    // The separation when the step began less the anchors' offset along the normal, so that the
    // separation now is adjustedSeparation + dot((dpB + rB) - (dpA + rA), normal) with rA, rB
    // the anchors turned by the bodies' turns since.
    double adjustedSeparation = 0;
    double normalMass = 0;  // 1 / (mA^-1 + mB^-1 + IA^-1 (rA x n)^2 + IB^-1 (rB x n)^2)
    double tangentMass = 0;
    double normalImpulse = 0;  // accumulated, mass pixels per second; never negative
    double tangentImpulse = 0;
    double maxNormalImpulse = 0;    // the largest normal impulse of one substep: it pushed
    double relativeVelocity = 0;    // the normal approach speed when the step began (negative: closing)
};

// The contact of one manifold between bodies A and B (solver indices), or between A and a
// static half-plane when B is negative.
struct KORVEcontactConstraint {
    int bodyA = 0;
    int bodyB = -1;
    KORVEvec2 normal;  // from A into B
    int pointCount = 0;
    KORVEcontactPoint points[2];
    // Two points: the normal mass matrix K, K[i][j] = mA^-1 + mB^-1 + IA^-1 (rA_i x n)(rA_j x n)
    // + IB^-1 (rB_i x n)(rB_j x n), and whether it is far enough from singular (the points far
    // enough apart) for both points to be solved at once.
    double k00 = 0, k01 = 0, k11 = 0;
    bool block = false;
    // Rolling resistance between two bodies: an angular impulse that stops their relative
    // turning, at most rollingResistance times the larger radius times the points' normal
    // impulses. A couple, it moves no linear momentum.
    double rollingMass = 0;     // 1 / (IA^-1 + IB^-1)
    double rollingImpulse = 0;  // accumulated, mass pixels squared per second
    KORVEmanifold* manifold = nullptr;  // where the impulses go back to
    // Pixels the surfaces are held apart: the solver sees each point's separation less this, so
    // that the bodies come to rest this far apart.
    double gap = 0;
};

struct KORVEsolverContext {
    double h = 0;         // seconds a substep
    double inverseH = 0;  // substeps a second
    KORVEsoftness contactSoftness;  // between bodies
    KORVEsoftness staticSoftness;   // against the floor and walls, stiffer
    double friction = 0;
    double rollingResistance = 0;  // the rolling length as a share of the larger body's radius
    double restitution = 0;
    double restitutionThreshold = 0;  // pixels per second
    double maxPushSpeed = 0;          // pixels per second the push-out may reach
};

// Anchors, masses and the approach speed from the manifold; last step's impulses from it too.
// The manifold's separations are the surfaces' own; the constraint's are less the gap.
void prepareContact(KORVEcontactConstraint& c, const KORVEsolverBody* bodies);
void warmStartContact(const KORVEcontactConstraint& c, KORVEsolverBody* bodies);
// One pass over the points, normal then friction. With useBias, overlaps are pushed out softly
// at up to maxPushSpeed; without (the relax pass), only the velocity error is removed. Points
// still apart only stop the approach that would close them within the substep.
void solveContact(KORVEcontactConstraint& c, KORVEsolverBody* bodies, const KORVEsolverContext& context, bool useBias);
// Gives back restitution times the approach speed to points that closed faster than the
// threshold and pushed.
void applyRestitution(KORVEcontactConstraint& c, KORVEsolverBody* bodies, const KORVEsolverContext& context);
// The separation of point `i` now, from the bodies' motion since the step began.
double currentSeparation(const KORVEcontactConstraint& c, int i, const KORVEsolverBody* bodies);
// The impulses, and the separations, anchors and normal now, back into the manifold.
void storeContact(const KORVEcontactConstraint& c, const KORVEsolverBody* bodies);

// Two bodies made overlapping, pushed apart along the line between their centres without
// contacts (which, found between crossed strokes, would push both ways and lock them): within
// each substep the relative speed of their centres along `normal` is brought up to the parting
// speed in the solve pass, shared by their masses as a push between them would be, and taken
// back in the relax pass, so that they part by moving, not by gaining speed. Solved before the
// contacts in both passes, so that the contacts with their neighbours have the last word and
// push those along instead of letting the pair be driven into them.
struct KORVEpartingConstraint {
    int bodyA = 0;
    int bodyB = 0;
    KORVEvec2 normal;    // unit, from A's centre towards B's
    double mass = 0;     // 1 / (mA^-1 + mB^-1)
    double impulse = 0;  // accumulated over a substep's passes, mass pixels per second; never negative
};
// The impulse along the normal that makes B's centre move away from A's at `speed` pixels per
// second or faster, the substep's impulse never negative.
void solveParting(KORVEpartingConstraint& c, KORVEsolverBody* bodies, double speed);

// Rotation q turned on by `angle` radians (small: one substep's turn), kept of unit length:
// q + angle perp(q), normalised.
KORVErot integrateRotation(KORVErot q, double angle);
