// Bound on the damping rates of a system's forces, and from it the number of substeps that keeps
// the semi-implicit Euler step stable.
//
// The damping terms make each velocity obey dv/dt = -C v, C the damping matrix (per second).
// Explicit Euler on dv/dt = -c v multiplies v by (1 - c h) per step of h seconds, which does not
// grow exactly when c h <= 2. For a matrix C the same holds for each of its eigenvalues, and every
// eigenvalue is at most the largest row sum of |C| (Gershgorin). A spring of damping c between
// particles of mass m1 and m2 puts c/m1 on particle 1's diagonal and c/m1 beside it (the velocity
// of particle 2): a row sum of 2c/m1 (for unit masses the relative velocity along the spring
// decays at 2c). An angle spring damps each end it pushes by its own velocity only: c/m. A drag d
// gives d to every target. So with L the largest per-particle sum, n = max(1, ceil(L dt / 2))
// substeps of dt / n seconds keep L (dt / n) <= 2.
#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "physics/korve_force.h"

class KORVEstabilityBound final : public KORVEdampingSink {
public:
    // Sums for the particles of `home` (a system's own store) are kept by index, others by store
    // and index.
    explicit KORVEstabilityBound(const KORVEparticleStore* home = nullptr) : home(home) {}

    void dampsParticle(KORVEparticle particle, double rate) override;
    void dampsEveryTarget(const double* rate) override;

    // L above, per second: the largest per-particle sum of the fixed rates plus every rate
    // reported through dampsEveryTarget, read now (as if all of them met that same particle).
    double largestRate() const;
    // The number of equal substeps n for a step of dt seconds: 1 whenever one step is stable.
    int substeps(double dt) const;

    // The rates read afresh, where largestRate finds them: for fetching them into the cache ahead
    // of a step.
    const std::vector<const double*>& afreshRates() const { return everyTargetRates; }

    // Caps the substep count so that absurd rates (an infinite damping, a zero mass) cannot ask
    // for an endless loop.
    static constexpr int MOST_SUBSTEPS = 4096;

private:
    const KORVEparticleStore* home;
    std::vector<double> homeRates;  // by index into `home`
    std::map<std::pair<const KORVEparticleStore*, std::uint32_t>, double> otherRates;
    double largestParticleRate = 0;
    std::vector<const double*> everyTargetRates;
};
