// Bound on the damping and stiffness rates of a system's forces, and from it the number of
// substeps that keeps the semi-implicit Euler step stable.
//
// Damping alone (the rule of every classic body): the damping terms make each velocity obey
// dv/dt = -C v, C the damping matrix (per second). Explicit Euler on dv/dt = -c v multiplies v by
// (1 - c h) per step of h seconds, which does not grow exactly when c h <= 2. For a matrix C the
// same holds for each of its eigenvalues, and every eigenvalue is at most the largest row sum of
// |C| (Gershgorin). A spring of damping c between particles of mass m1 and m2 puts c/m1 on
// particle 1's diagonal and c/m1 beside it (the velocity of particle 2): a row sum of 2c/m1 (for
// unit masses the relative velocity along the spring decays at 2c). An angle spring damps each
// end it pushes by its own velocity only: c/m. A drag d gives d to every target. So with L the
// largest per-particle sum, n = max(1, ceil(L dt / 2)) substeps of dt / n seconds keep
// L (dt / n) <= 2.
//
// Damping and stiffness (the rule of a body bounded by both, see KORVEstepBound): semi-implicit
// Euler on x'' = -k x - c x' maps (x, v) by [[1 - k h^2, h (1 - c h)], [-k h, 1 - c h]], of
// determinant 1 - c h and trace 2 - k h^2 - c h. Both its eigenvalues stay within the unit
// circle exactly when c h <= 2 and k h^2 + 2 c h <= 4, and for k >= 0 the second implies the
// first. With S bounding the stiffness matrix's eigenvalues as L bounds the damping matrix's,
// the step takes the smallest n >= 1 with (dt / n)^2 S + 2 (dt / n) L <= 4. The loads of S:
// - A spring of stiffness k gives each end a row sum of 2k/m, as its damping does.
// - An angle spring of stiffness k with edges of lengths |u| and |w| gives each end it pushes
//   2k (1/|u| + 1/|w|)/m: the angle turns by 1/|u| per pixel that first moves across its edge,
//   by 1/|w| for last, and by up to the sum of both for the pivot.
// - The grab spring (physics/korve_grab.h) pulls a point G = sum w_j x_j of one triangle with a
//   force K (T - G) + C (V_T - G') shared out as w_j times it: particle j's row sums are
//   w_j K / m_j and w_j C / m_j, at most K / m and C / m. They move with the grip, so the spring
//   reports them as rates of every target, read afresh.
#pragma once

#include <unordered_map>
#include <vector>

#include "physics/korve_force.h"

class KORVEstabilityBound final : public KORVEdampingSink, public KORVEstiffnessSink {
public:
    void dampsParticle(const KORVEparticle* particle, double rate) override;
    void dampsEveryTarget(const double* rate) override;
    void stiffensParticle(const KORVEparticle* particle, double rate) override;
    void stiffensEveryTarget(const double* rate) override;

    // L above, per second: the largest per-particle sum of the fixed rates plus every rate
    // reported through dampsEveryTarget, read now (as if all of them met that same particle).
    double largestRate() const;
    // S above, per second squared: the largest per-particle sum of the fixed stiffness rates plus
    // every rate reported through stiffensEveryTarget, read now.
    double largestStiffness() const;
    // The number of equal substeps for a step of dt seconds by damping alone: 1 whenever one
    // step is stable.
    int substeps(double dt) const;
    // The number of equal substeps for a step of dt seconds by damping and stiffness together.
    int substepsCountingStiffness(double dt) const;

    // The lists of rates read afresh, where largestRate and largestStiffness find them: for
    // fetching them into the cache ahead of a step.
    const std::vector<const double*>& afreshRates() const { return everyTargetRates; }
    const std::vector<const double*>& afreshStiffnesses() const { return everyTargetStiffnesses; }

    // Caps the substep count so that absurd rates (an infinite damping, a zero mass) cannot ask
    // for an endless loop.
    static constexpr int MOST_SUBSTEPS = 4096;

private:
    std::unordered_map<const KORVEparticle*, double> rateByParticle;
    double largestParticleRate = 0;
    std::vector<const double*> everyTargetRates;
    std::unordered_map<const KORVEparticle*, double> stiffnessByParticle;
    double largestParticleStiffness = 0;
    std::vector<const double*> everyTargetStiffnesses;
};
