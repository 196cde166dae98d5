// The soft body: ownership of its parts, integration, and the per-frame floor and screen tests.
#include "physics/korve_system.h"

#include <cmath>

namespace {
constexpr double kHalfTurn = 3.141592654;
constexpr double kFullTurn = 6.283185308;

double distance(const KORVEparticle* a, const KORVEparticle* b) {
    const KORVEvector d = a->position - b->position;
    return std::sqrt(d.dot(d));
}

// The angle from the edge pivot->first to the edge pivot->last, as KORVEvector::angleTo gives it
// for the two edges normalised; not-a-number when an edge has length 0.
double measuredAngle(const KORVEparticle* first, const KORVEparticle* pivot,
                     const KORVEparticle* last) {
    KORVEvector u = first->position - pivot->position;
    KORVEvector w = last->position - pivot->position;
    u.normalize();
    w.normalize();
    return u.angleTo(w);
}

// An angle of 0 or one that could not be measured makes no angle spring.
bool makesAngleSpring(double angle) {
    return !std::isnan(angle) && angle != 0;
}
}  // namespace

KORVEsystem::KORVEsystem(double restitution) : restitution(restitution) {}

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

KORVEparticle* KORVEsystem::addParticle(const KORVEvector& position, double mass) {
    KORVEparticle* made = &ownedParticles.emplace_back(position, mass);
    particles.push_back(made);
    return made;
}

void KORVEsystem::addChain(const std::vector<KORVEvector>& points, bool closed, double stiffness,
                           double damping) {
    const std::size_t count = points.size();
    if (count == 0) {
        return;
    }
    auto addSpring = [&](KORVEparticle* first, KORVEparticle* second) {
        appendForce(&chainSprings.emplace_back(first, second, distance(first, second), stiffness,
                                               damping));
    };
    auto addAngleSpring = [&](KORVEparticle* first, KORVEparticle* pivot, KORVEparticle* last,
                              double restAngle) {
        appendForce(&chainAngleSprings.emplace_back(first, pivot, last, restAngle, stiffness,
                                                    damping));
    };

    KORVEparticle* previous = nullptr;
    for (const KORVEvector& point : points) {
        KORVEparticle* made = addParticle(point, 1.0);
        if (previous != nullptr) {
            addSpring(previous, made);
        }
        previous = made;
    }
    if (closed) {
        addSpring(previous, particles[0]);
    }
    // The angle springs address particles by their index in the whole list, so on a system
    // that held particles before, they fall on the first particles of the system.
    for (std::size_t j = 2; j < count; ++j) {
        KORVEparticle* first = particles[j - 2];
        KORVEparticle* pivot = particles[j - 1];
        KORVEparticle* last = particles[j];
        double angle = measuredAngle(first, pivot, last);
        if (angle > kHalfTurn) {
            angle = kFullTurn - angle;
        }
        if (makesAngleSpring(angle)) {
            addAngleSpring(first, pivot, last, angle);
        }
    }
    if (closed && count >= 2) {
        KORVEparticle* first = particles[count - 2];
        KORVEparticle* pivot = particles[count - 1];
        KORVEparticle* last = particles[0];
        const double angle = measuredAngle(first, pivot, last);
        if (makesAngleSpring(angle)) {
            addAngleSpring(first, pivot, last, angle);
        }
    }
}

KORVEparticle* KORVEsystem::particle(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= particles.size()) {
        return nullptr;
    }
    return particles[static_cast<std::size_t>(index)];
}

int KORVEsystem::substepsFor(double dt) {
    accountForNewForces();
    return stability.substeps(dt);
}

void KORVEsystem::step(double dt) {
    const int substeps = substepsFor(dt);
    // A single step uses dt itself, so a light body moves exactly as one plain step moves it.
    const double substepDt = substeps == 1 ? dt : dt / substeps;
    for (int i = 0; i < substeps; ++i) {
        integrate(substepDt);
    }
}

void KORVEsystem::integrate(double dt) {
    const std::size_t particleCount = particles.size();
    for (std::size_t i = 0; i < particleCount; ++i) {
        particles[i]->acceleration = KORVEvector();
    }
    // Every force sees the positions and velocities from before this step.
    const std::size_t forceCount = forces.size();
    for (std::size_t i = 0; i < forceCount; ++i) {
        forces[i]->apply();
    }
    // Semi-implicit Euler: the position moves with the velocity just updated.
    for (std::size_t i = 0; i < particleCount; ++i) {
        KORVEparticle& p = *particles[i];
        p.velocity += p.acceleration * dt;
        p.position += p.velocity * dt;
    }
}

void KORVEsystem::translate(const KORVEvector& offset) {
    for (KORVEparticle* p : particles) {
        p->position += offset;
    }
}

void KORVEsystem::spin(double rate) {
    const std::size_t count = particles.size();
    if (count == 0) {
        return;
    }
    KORVEvector mean;
    for (const KORVEparticle* p : particles) {
        mean += p->position;
    }
    mean *= 1.0 / static_cast<double>(count);
    for (KORVEparticle* p : particles) {
        const KORVEvector d = p->position - mean;
        p->velocity += KORVEvector(-d.y, d.x, 0) * rate;
    }
}

void KORVEsystem::bounceFloor(double, double, double, double bottom) {
    for (KORVEparticle* p : particles) {
        // Written with >= so that a position that is not a number is never bounced.
        if (p->position.y >= bottom && p->velocity.y > 0) {
            p->velocity.y = -(p->velocity.y * restitution);
        }
    }
}

bool KORVEsystem::isOutside(double left, double top, double right, double bottom) const {
    for (const KORVEparticle* p : particles) {
        const KORVEvector& at = p->position;
        if (left <= at.x && at.x < right && top <= at.y && at.y < bottom) {
            return false;
        }
    }
    return true;
}
