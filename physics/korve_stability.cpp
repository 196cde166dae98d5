// Gathering of damping rates per particle and the substep count derived from them.
#include "physics/korve_stability.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

void KORVEstabilityBound::dampsParticle(KORVEparticle particle, double rate) {
    // Only damping that removes speed limits the step: no rate (0, negative, not-a-number) is
    // helped by shorter steps.
    if (!(rate > 0)) {
        return;
    }
    if (particle.store == home && particle.index >= homeRates.size()) {
        // Room for as many particles as the store has room for: a body built after reserving
        // its particles grows this list once.
        homeRates.reserve(std::max(home->x.capacity(), particle.index + std::size_t{1}));
        homeRates.resize(std::max<std::size_t>(particle.index + std::size_t{1}, home->size()));
    }
    double& sum = particle.store == home ? homeRates[particle.index] : otherRates[{particle.store, particle.index}];
    sum += rate;
    if (sum > largestParticleRate) {
        largestParticleRate = sum;
    }
}

void KORVEstabilityBound::dampsEveryTarget(const double* rate) { everyTargetRates.push_back(rate); }

double KORVEstabilityBound::largestRate() const {
    double largest = largestParticleRate;
    for (const double* rate : everyTargetRates) {
        if (*rate > 0) {
            largest += *rate;
        }
    }
    return largest;
}

int KORVEstabilityBound::substeps(double dt) const {
    const double wanted = std::ceil(largestRate() * dt / 2);
    // Written so that not-a-number, like any count up to 1, asks for a single step.
    if (!(wanted > 1)) {
        return 1;
    }
    return wanted < MOST_SUBSTEPS ? static_cast<int>(wanted) : MOST_SUBSTEPS;
}
