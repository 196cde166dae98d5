// The grab spring: holds one point of a body's triangle and pulls it towards a target (the
// pointer), critically damped for the body as a whole, as a force of the body's system so that it
// acts at every substep and counts in the substep bound.
#pragma once

#include <cstdint>

#include "physics/korve_force.h"

// Where a body is held: the triangle whose corners are corner-list entries first, first + 1 and
// first + 2, and the barycentric weights (each >= 0, summing to 1) of the held point in it.
struct KORVEgrip {
    std::uint32_t first = 0;
    double weights[3] = {1, 0, 0};
};

// Finds the triangle of `corners` (three particles per triangle) that holds `point`, on its edges
// included, and its weights there. The last such triangle wins, as it is the one drawn on top.
// False when no triangle holds the point; triangles of no area hold nothing.
bool findGrip(const KORVEparticleList& corners, const KORVEvector& point, KORVEgrip& grip);

// With M the body's mass, V its mean velocity, the held point G = sum w_j x_j of the triangle and
// T, V_T the target's position and velocity, the spring's force is
//     F = M w^2 (T - G) + 2 M w (V_T - V),
// and corner j gets the acceleration w_j F / m_j. Were the body rigid and not turning, G' = V and
//     G'' = w^2 (T - G) + 2 w (V_T - G') (plus gravity),
// the critically damped spring of angular frequency w: it follows the target without
// overshooting, whatever the body's size, and hangs g / w^2 below a target at rest (4 pixels at
// gravity 100 and w = 5). The damping is taken on the body's mean velocity, not the held point's,
// because the body hangs from the held triangle by its shape force alone: damping the triangle
// would leave the body bouncing on that soft link. The forces sum to F applied at G, so the body
// also turns to hang below the grip. While nothing is held it does nothing and adds nothing to
// the bound.
class KORVEforceGrab : public KORVEforce {
public:
    // Radians per second: a settling time of about a second, stiff enough to carry the largest
    // letter with a sag of a few pixels.
    static constexpr double FREQUENCY = 5;

    // `corners` is the body's corner list (every particle of the body, three per triangle, as a
    // letter's is); the grip names its triangles and its particles give the body's mass.
    explicit KORVEforceGrab(const KORVEparticleList* corners, double frequency = FREQUENCY);

    // Holds the triangle named by `grip`, with the target at `target`, at rest.
    void hold(const KORVEgrip& grip, const KORVEvector& target);
    // Moves the target: `velocity` in pixels per second, the damping's reference.
    void moveTarget(const KORVEvector& target, const KORVEvector& velocity);
    // Lets go: the body keeps the velocity it has.
    void release();
    bool isHolding() const { return held[0] != nullptr; }
    // The held point now, G above; the target when nothing is held.
    KORVEvector heldPoint() const;

    void apply() override;
    bool isSame(const KORVEforce* other) const override;
    void reportDamping(KORVEdampingSink& sink) const override;
    void reportStiffness(KORVEstiffnessSink& sink) const override;

private:
    const KORVEparticleList* corners;
    double frequency;
    KORVEparticle* held[3] = {nullptr, nullptr, nullptr};
    double weights[3] = {0, 0, 0};
    KORVEvector target;
    KORVEvector targetVelocity;
    double mass = 0;           // M, of the whole body
    double stiffness = 0;      // M w^2: force per pixel
    double damping = 0;        // 2 M w: force per pixel per second
    double stiffnessLoad = 0;  // per second squared, as the bound counts it; 0 while not holding
    double dampingLoad = 0;    // per second
};
