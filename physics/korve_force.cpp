// The global force, the damped spring and the damped angle spring.
#include "physics/korve_force.h"

#include <cmath>
#include <cstddef>

#include "physics/korve_force_formulas.h"

void KORVEforce::reportDamping(KORVEdampingSink&) const {}

void KORVEforce::reportStiffness(KORVEstiffnessSink&) const {}

KORVEforceGlobal::KORVEforceGlobal(KORVEparticleList* targets, const KORVEvector& gravity, double drag)
    : gravity(gravity), drag(drag), targets(targets) {}

void KORVEforceGlobal::apply() {
    if (targets == nullptr) {
        return;
    }
    const std::size_t count = targets->size();
    for (std::size_t i = 0; i < count; ++i) {
        setGlobalAcceleration(KORVEthroughRecords{}, (*targets)[i], gravity, drag);
    }
}

bool KORVEforceGlobal::isSame(const KORVEforce* other) const {
    return dynamic_cast<const KORVEforceGlobal*>(other) == this;
}

void KORVEforceGlobal::reportDamping(KORVEdampingSink& sink) const {
    // The drag acts on each target's own velocity alone, whatever its mass.
    sink.dampsEveryTarget(&drag);
}

KORVEforceSpring::KORVEforceSpring(KORVEparticle* first, KORVEparticle* second, double restLength, double stiffness,
                                   double damping)
    : restLength(restLength), stiffness(stiffness), damping(damping), first(first), second(second) {}

void KORVEforceSpring::apply() { applySpring(KORVEthroughRecords{}, first, second, restLength, stiffness, damping); }

bool KORVEforceSpring::isSame(const KORVEforce* other) const {
    return dynamic_cast<const KORVEforceSpring*>(other) == this;
}

void KORVEforceSpring::reportDamping(KORVEdampingSink& sink) const {
    // Each end's acceleration depends on its own velocity and the other end's, each with
    // weight damping / mass.
    sink.dampsParticle(first, 2 * damping / first->mass);
    sink.dampsParticle(second, 2 * damping / second->mass);
}

void KORVEforceSpring::reportStiffness(KORVEstiffnessSink& sink) const {
    // Each end's acceleration moves by stiffness / mass per pixel that either end moves along
    // the spring, and by no more across it while the spring is longer than half its rest
    // length: a row sum of 2 stiffness / mass.
    sink.stiffensParticle(first, 2 * stiffness / first->mass);
    sink.stiffensParticle(second, 2 * stiffness / second->mass);
}

KORVEforceAngleSpring::KORVEforceAngleSpring(KORVEparticle* first, KORVEparticle* pivot, KORVEparticle* last,
                                             double restAngle, double stiffness, double damping)
    : restAngle(restAngle), stiffness(stiffness), damping(damping), first(first), pivot(pivot), last(last) {}

void KORVEforceAngleSpring::apply() {
    KORVEvector firstGets;
    KORVEvector lastGets;
    if (angleSpringPushes(KORVEthroughRecords{}, first, pivot, last, restAngle, stiffness, damping, firstGets,
                          lastGets)) {
        first->acceleration += firstGets;
        last->acceleration += lastGets;
    }
}

bool KORVEforceAngleSpring::isSame(const KORVEforce* other) const {
    return dynamic_cast<const KORVEforceAngleSpring*>(other) == this;
}

void KORVEforceAngleSpring::reportDamping(KORVEdampingSink& sink) const {
    // Each pushed end is damped through its own velocity along a unit direction.
    sink.dampsParticle(first, damping / first->mass);
    sink.dampsParticle(last, damping / last->mass);
}

void KORVEforceAngleSpring::reportStiffness(KORVEstiffnessSink& sink) const {
    // The row sum derived in physics/korve_stability.h, from the edges as they are now.
    const KORVEvector u = first->position - pivot->position;
    const KORVEvector w = last->position - pivot->position;
    const double uLength = std::sqrt(u.dot(u));
    const double wLength = std::sqrt(w.dot(w));
    // An edge without direction gives no force (see apply), so no stiffness either.
    if (uLength == 0 || wLength == 0) {
        return;
    }
    const double turning = 2 * stiffness * (1 / uLength + 1 / wLength);
    sink.stiffensParticle(first, turning / first->mass);
    sink.stiffensParticle(last, turning / last->mass);
}
