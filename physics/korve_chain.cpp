// Building a chain of particles joined by springs and held in shape by angle springs.
#include <cmath>

#include "physics/korve_system.h"

namespace {
constexpr double HALF_TURN = 3.141592654;
constexpr double FULL_TURN = 6.283185308;

double distance(KORVEparticle a, KORVEparticle b) {
    const KORVEvector d = a.position() - b.position();
    return std::sqrt(d.dot(d));
}

// The angle from the edge pivot->first to the edge pivot->last, as KORVEvector::angleTo gives it
// for the two edges normalised; not-a-number when an edge has length 0.
double measuredAngle(KORVEparticle first, KORVEparticle pivot, KORVEparticle last) {
    KORVEvector u = first.position() - pivot.position();
    KORVEvector w = last.position() - pivot.position();
    u.normalize();
    w.normalize();
    return u.angleTo(w);
}

// An angle of 0 or one that could not be measured makes no angle spring.
bool makesAngleSpring(double angle) { return !std::isnan(angle) && angle != 0; }
}  // namespace

void KORVEsystem::addChain(const std::vector<KORVEvector>& points, bool closed, double stiffness, double damping,
                           double angleDamping) {
    const std::size_t count = points.size();
    if (count == 0) {
        return;
    }
    auto addSpring = [&](KORVEparticle first, KORVEparticle second) {
        appendForce(&chainSprings.emplace_back(first, second, distance(first, second), stiffness, damping));
    };
    auto addAngleSpring = [&](KORVEparticle first, KORVEparticle pivot, KORVEparticle last, double restAngle) {
        appendForce(&chainAngleSprings.emplace_back(first, pivot, last, restAngle, stiffness, angleDamping));
    };

    KORVEparticle previous;
    for (const KORVEvector& point : points) {
        KORVEparticle made = addParticle(point, 1.0);
        if (previous) {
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
        KORVEparticle first = particles[j - 2];
        KORVEparticle pivot = particles[j - 1];
        KORVEparticle last = particles[j];
        double angle = measuredAngle(first, pivot, last);
        if (angle > HALF_TURN) {
            angle = FULL_TURN - angle;
        }
        if (makesAngleSpring(angle)) {
            addAngleSpring(first, pivot, last, angle);
        }
    }
    if (closed && count >= 2) {
        KORVEparticle first = particles[count - 2];
        KORVEparticle pivot = particles[count - 1];
        KORVEparticle last = particles[0];
        const double angle = measuredAngle(first, pivot, last);
        if (makesAngleSpring(angle)) {
            addAngleSpring(first, pivot, last, angle);
        }
    }
}
