// One soft body: its particles, its forces, the floor restitution, and the step that moves it.
#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <vector>

#include "physics/korve_force.h"
#include "physics/korve_particle.h"
#include "physics/korve_plan.h"
#include "physics/korve_stability.h"

class KORVEsystem;

// The systems a thread steps right after the one it steps now, nearest first; any may be null.
// They only guide what the step fetches into the cache (see KORVEsystem::step): any systems, or
// none, give the same numbers.
struct KORVEstepAhead {
    static constexpr int COUNT = 3;
    const KORVEsystem* systems[COUNT] = {};
};

// The fields of a system that its step reads (what they point to aside), together so that
// fetching ahead asks the cache for them by the size of this struct. The rest of a system is read
// only while the body is built and freed.
struct KORVEstepFields {
    explicit KORVEstepFields(double restitution) : restitution(restitution) {}

    KORVEparticleList particles;      // in order of creation; indices never change
    std::vector<KORVEforce*> forces;  // applied in this order at every step
    double restitution;               // share of the downward speed kept, reversed, at the floor
    // Whether a step may run on the plan of plain records (see KORVEplan) when the body meets its
    // conditions; off, every force applies itself. Both ways give the same numbers.
    bool plainStep = true;

protected:
    KORVEplan plan;
    // The substep count of the last step and what it was computed from.
    int cachedSubsteps = 0;
    double cachedDt = 0;
    double cachedRate = 0;
    bool substepsKnown = false;
    KORVEstabilityBound stability;
    std::size_t accountedForces = 0;
};
// Fetched ahead in full at every step of a frame of many letters: kept to eight cache lines.
static_assert(sizeof(KORVEstepFields) <= 8 * 64, "the fields a step reads grew past eight cache lines");

// Stepping: a body that meets the plan's conditions (physics/korve_plan.h) is stepped on arrays
// from its plan, made at the first step after the force list or the particle list changed
// length; any other body, or any body with plainStep off, takes the force-by-force path: clear,
// apply every force, integrate.
//
// Fetching ahead: each letter's data hangs off its system by pointers, so a step that starts on
// cold data waits for it, one pointer after the other. A step told the systems stepped after it
// first asks the cache for the next two ones' particle records, lists and plan (at the addresses
// their plans noted), so that each is asked for at two steps, and for the fields of the third
// one, where the step after next finds those addresses.
//
// Ownership: the system frees the particles it makes (addParticle, addChain) and the forces it
// is given through addForce or makes in addChain. Its particles stay at their addresses for the
// system's whole life. Pointers that a caller appends to `particles` or `forces` directly stay
// the caller's; such forces still count towards the stable step.
class KORVEsystem : public KORVEstepFields {
public:
    explicit KORVEsystem(double restitution);
    ~KORVEsystem();
    KORVEsystem(const KORVEsystem&) = delete;
    KORVEsystem& operator=(const KORVEsystem&) = delete;

    // Appends `force` to the force list and takes ownership of it.
    void addForce(KORVEforce* force);
    // Makes one particle of mass 1 per point, springs between consecutive particles (and from
    // the last back to particle 0 when `closed`), then angle springs over particles 0, 1, 2...
    // of the whole list, with rest lengths and rest angles taken from the positions now. Springs
    // and angle springs share `stiffness`; the springs are damped by `damping` and the angle
    // springs by `angleDamping`.
    void addChain(const std::vector<KORVEvector>& points, bool closed, double stiffness, double damping,
                  double angleDamping);
    // Makes a particle owned by the system and appends it to `particles`.
    KORVEparticle* addParticle(const KORVEvector& position, double mass);
    // Makes room for `count` more particles in one block, so that the next `count` made lie
    // contiguous in creation order.
    void reserveParticles(std::size_t count);
    // The particle at `index`, or nullptr when the index is negative or at or past the end.
    KORVEparticle* particle(int index);

    // Advances the body by dt seconds with semi-implicit Euler, in as many equal substeps as its
    // damping needs to stay stable (one for every light body).
    void step(double dt) { step(dt, KORVEstepAhead{}); }
    // The same step, first asking the cache for what the steps of `ahead` will read (see above).
    void step(double dt, const KORVEstepAhead& ahead);
    // Moves every particle by `offset` pixels; velocities stay.
    void translate(const KORVEvector& offset);
    // Adds a rotation of `rate` radians per second about the particles' mean position to every
    // velocity; a positive rate turns the body clockwise on the screen.
    void spin(double rate);
    // Reverses, scaled by the restitution, the downward speed of every particle at or below
    // `bottom`. The other sides are not walls.
    void bounceFloor(double left, double top, double right, double bottom);
    // True when no particle lies in left <= x < right, top <= y < bottom.
    bool isOutside(double left, double top, double right, double bottom) const;

    // The number of substeps a step of dt seconds takes now.
    int substepsFor(double dt);
    // Whether a step now would run on the plan of plain records, the switch aside (see above).
    bool planApplies();

private:
    void appendForce(KORVEforce* force);
    void accountForNewForces();
    void integrate(double dt);
    // Asks the cache for what the steps of `ahead` read (see above).
    static void fetchAhead(const KORVEstepAhead& ahead);
    // Asks the cache for what this system's next step reads beyond its own fields.
    void fetchStepData() const;

    // The system's own particles in blocks that never reallocate (each is filled up to the capacity
    // it was made with, the next one twice as large or as reserveParticles asks), so that they stay
    // at their addresses and lie mostly contiguous in creation order.
    std::vector<std::vector<KORVEparticle>> particleBlocks;
    std::vector<std::unique_ptr<KORVEforce>> ownedForces;
    std::deque<KORVEforceSpring> chainSprings;
    std::deque<KORVEforceAngleSpring> chainAngleSprings;
};
