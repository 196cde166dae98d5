// The global force, the damped spring and the damped angle spring.
#include "physics/korve_force.h"

#include <cstddef>

#include "physics/korve_force_formulas.h"

void KORVEforce::reportDamping(KORVEdampingSink&) const {}

KORVEforceGlobal::KORVEforceGlobal(KORVEparticleList* targets, const KORVEvector& gravity, double drag)
    : gravity(gravity), drag(drag), targets(targets) {}

void KORVEforceGlobal::apply() {
    if (targets == nullptr) {
        return;
    }
    const std::size_t count = targets->size();
    for (std::size_t i = 0; i < count; ++i) {
        setGlobalAcceleration(KORVEthroughViews{}, (*targets)[i], gravity, drag);
    }
}

bool KORVEforceGlobal::isSame(const KORVEforce* other) const {
    return dynamic_cast<const KORVEforceGlobal*>(other) == this;
}

void KORVEforceGlobal::reportDamping(KORVEdampingSink& sink) const {
    // The drag acts on each target's own velocity alone, whatever its mass.
    sink.dampsEveryTarget(&drag);
}

KORVEforceSpring::KORVEforceSpring(KORVEparticle first, KORVEparticle second, double restLength, double stiffness,
                                   double damping)
    : restLength(restLength), stiffness(stiffness), damping(damping), first(first), second(second) {}

void KORVEforceSpring::apply() { applySpring(KORVEthroughViews{}, first, second, restLength, stiffness, damping); }

bool KORVEforceSpring::isSame(const KORVEforce* other) const {
    return dynamic_cast<const KORVEforceSpring*>(other) == this;
}

void KORVEforceSpring::reportDamping(KORVEdampingSink& sink) const {
    // Each end's acceleration depends on its own velocity and the other end's, each with
    // weight damping / mass.
    sink.dampsParticle(first, 2 * damping / first.mass());
    sink.dampsParticle(second, 2 * damping / second.mass());
}

KORVEforceAngleSpring::KORVEforceAngleSpring(KORVEparticle first, KORVEparticle pivot, KORVEparticle last,
                                             double restAngle, double stiffness, double damping)
    : restAngle(restAngle), stiffness(stiffness), damping(damping), first(first), pivot(pivot), last(last) {}

void KORVEforceAngleSpring::apply() {
    KORVEvector firstGets;
    KORVEvector lastGets;
    if (angleSpringPushes(KORVEthroughViews{}, first, pivot, last, restAngle, stiffness, damping, firstGets,
                          lastGets)) {
        first.acceleration() += firstGets;
        last.acceleration() += lastGets;
    }
}

bool KORVEforceAngleSpring::isSame(const KORVEforce* other) const {
    return dynamic_cast<const KORVEforceAngleSpring*>(other) == this;
}

void KORVEforceAngleSpring::reportDamping(KORVEdampingSink& sink) const {
    // Each pushed end is damped through its own velocity along a unit direction.
    sink.dampsParticle(first, damping / first.mass());
    sink.dampsParticle(last, damping / last.mass());
}
