// Gathering of damping rates per particle and the substep count derived from them.
#include "physics/korve_stability.h"

#include <cmath>

void KORVEstabilityBound::dampsParticle(const KORVEparticle* particle, double rate) {
    // Only damping that removes speed limits the step: no rate (0, negative, not-a-number) is
    // helped by shorter steps.
    if (!(rate > 0)) {
        return;
    }
    double& sum = rateByParticle[particle];
    sum += rate;
    if (sum > largestParticleRate) {
        largestParticleRate = sum;
    }
}

void KORVEstabilityBound::stiffensParticle(const KORVEparticle* particle, double rate) {
    // As for damping: only a pull back towards rest needs shorter steps.
    if (!(rate > 0)) {
        return;
    }
    double& sum = stiffnessByParticle[particle];
    sum += rate;
    if (sum > largestParticleStiffness) {
        largestParticleStiffness = sum;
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

void KORVEstabilityBound::stiffensEveryTarget(const double* rate) { everyTargetStiffnesses.push_back(rate); }

double KORVEstabilityBound::largestStiffness() const {
    double largest = largestParticleStiffness;
    for (const double* rate : everyTargetStiffnesses) {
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

int KORVEstabilityBound::substepsCountingStiffness(double dt) const {
    if (!(dt > 0)) {
        return 1;
    }
    const double stiffness = largestStiffness();
    const double damping = largestRate();
    auto stable = [&](int n) {
        const double h = dt / n;
        return h * h * stiffness + 2 * h * damping <= 4;
    };
    // The longest stable substep solves h^2 S + 2 h L = 4: h = 4 / (L + sqrt(L^2 + 4 S)), which
    // for S = 0 is the 2 / L of damping alone. Rounding may put the estimate one off either way.
    const double estimate = std::ceil(dt * (damping + std::sqrt(damping * damping + 4 * stiffness)) / 4);
    int n = 1;
    if (estimate > 1) {
        n = estimate < MOST_SUBSTEPS ? static_cast<int>(estimate) : MOST_SUBSTEPS;
    }
    while (n > 1 && stable(n - 1)) {
        --n;
    }
    while (n < MOST_SUBSTEPS && !stable(n)) {
        ++n;
    }
    return n;
}
