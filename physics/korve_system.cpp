// The soft body: ownership of its parts, integration, and the per-frame floor and screen tests.
#include "physics/korve_system.h"

#include "physics/korve_bits.h"

KORVEsystem::KORVEsystem(double restitution) : restitution(restitution), stability(&store) {}

KORVEsystem::~KORVEsystem() = default;

void KORVEsystem::addForce(KORVEforce* force) {
    ownedForces.emplace_back(force);
    appendForce(force);
}

void KORVEsystem::appendForce(KORVEforce* force) {
    forces.push_back(force);
    accountForNewForces();
}

void KORVEsystem::accountForNewForces() {
    for (; accountedForces < forces.size(); ++accountedForces) {
        forces[accountedForces]->reportDamping(stability);
    }
}

KORVEparticle KORVEsystem::addParticle(const KORVEvector& position, double mass) {
    const KORVEparticle made = store.add(position, mass);
    particles.push_back(made);
    return made;
}

void KORVEsystem::reserveParticles(std::size_t count) { store.reserve(count); }

KORVEparticle KORVEsystem::particle(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= particles.size()) {
        return KORVEparticle();
    }
    return particles[static_cast<std::size_t>(index)];
}

int KORVEsystem::substepsFor(double dt) {
    if (accountedForces < forces.size()) {
        accountForNewForces();
        substepsKnown = false;
    }
    // The drag of a global force is read afresh; everything else the count depends on changes
    // only with the force list.
    const double rate = stability.largestRate();
    if (substepsKnown && sameBits(dt, cachedDt) && sameBits(rate, cachedRate)) {
        return cachedSubsteps;
    }
    cachedSubsteps = stability.substeps(dt);
    cachedDt = dt;
    cachedRate = rate;
    substepsKnown = true;
    return cachedSubsteps;
}

void KORVEsystem::step(double dt, const KORVEstepAhead& ahead) {
    fetchAhead(ahead);
    const int substeps = substepsFor(dt);
    // dt / 1 is dt exactly, so a light body moves exactly as one plain step moves it.
    const double substepDt = dt / substeps;
    if (plainStep) {
        plan.update(store, particles, forces);
        if (plan.step(store, particles, substepDt, substeps)) {
            return;
        }
    }
    for (int i = 0; i < substeps; ++i) {
        integrate(substepDt);
    }
}

bool KORVEsystem::planApplies() {
    plan.update(store, particles, forces);
    return plan.applies(store, particles);
}

void KORVEsystem::integrate(double dt) {
    const std::size_t particleCount = particles.size();
    for (std::size_t i = 0; i < particleCount; ++i) {
        particles[i].acceleration() = KORVEvector();
    }
    // Every force sees the positions and velocities from before this step.
    const std::size_t forceCount = forces.size();
    for (std::size_t i = 0; i < forceCount; ++i) {
        forces[i]->apply();
    }
    // Semi-implicit Euler: the position moves with the velocity just updated.
    for (std::size_t i = 0; i < particleCount; ++i) {
        const KORVEparticle p = particles[i];
        p.velocity() += p.acceleration() * dt;
        p.position() += p.velocity() * dt;
    }
}

bool KORVEsystem::particlesAreTheStore() const {
    return particles.size() == store.size() && particles.inOrder() &&
           (particles.empty() || particles.store() == &store);
}

void KORVEsystem::translate(const KORVEvector& offset) {
    for (const KORVEparticle p : particles) {
        p.position() += offset;
    }
}

void KORVEsystem::spin(double rate) {
    const std::size_t count = particles.size();
    if (count == 0) {
        return;
    }
    KORVEvector mean;
    for (const KORVEparticle p : particles) {
        mean += p.position();
    }
    mean *= 1.0 / static_cast<double>(count);
    for (const KORVEparticle p : particles) {
        const KORVEvector d = p.position() - mean;
        p.velocity() += KORVEvector(-d.y, d.x, 0) * rate;
    }
}

void KORVEsystem::bounceFloor(double, double, double, double bottom) {
    const std::size_t count = particles.size();
    if (particlesAreTheStore()) {
        const double* y = store.y.data();
        double* vy = store.vy.data();
        for (std::size_t i = 0; i < count; ++i) {
            // Written with >= so that a position that is not a number is never bounced.
            if (y[i] >= bottom && vy[i] > 0) {
                vy[i] = -(vy[i] * restitution);
            }
        }
        return;
    }
    for (const KORVEparticle p : particles) {
        double& vy = p.velocity().y;
        if (p.position().y >= bottom && vy > 0) {
            vy = -(vy * restitution);
        }
    }
}

bool KORVEsystem::isOutside(double left, double top, double right, double bottom) const {
    for (const KORVEparticle p : particles) {
        const double x = p.position().x;
        const double y = p.position().y;
        if (left <= x && x < right && top <= y && y < bottom) {
            return false;
        }
    }
    return true;
}
