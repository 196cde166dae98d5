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

// Stepping: a body that meets the plan's conditions (physics/korve_plan.h) is stepped in place on
// its store's arrays from its plan, made at the first step after the force list or the particle
// list changed length; any other body, or any body with plainStep off, takes the force-by-force
// path: clear, apply every force, integrate.
//
// Fetching ahead: a letter's memory lies in several blocks of its own, which a frame of many
// letters would wait for one after the other. A step told the systems stepped after it first asks
// the cache for the fields of the one three steps on and for the arrays and plan of the one two
// steps on (whose fields it asked for at the step before).
//
// Ownership: the system keeps its particles in its store and frees the forces it is given
// through addForce or makes in addChain. Its particles keep their indices for the system's whole
// life. Forces that a caller appends to `forces` directly stay the caller's; they still count
// towards the stable step.
class KORVEsystem {
public:
    explicit KORVEsystem(double restitution);
    ~KORVEsystem();
    KORVEsystem(const KORVEsystem&) = delete;
    KORVEsystem& operator=(const KORVEsystem&) = delete;

    // The particles' positions, velocities, accelerations and masses.
    KORVEparticleStore store;
    // Every particle of the store, in order of creation: entry i is particle i.
    KORVEparticleList particles;
    std::vector<KORVEforce*> forces;  // applied in this order at every step
    double restitution;               // share of the downward speed kept, reversed, at the floor
    // Whether a step may run on the plan (see KORVEplan) when the body meets its conditions; off,
    // every force applies itself. Both ways give the same numbers.
    bool plainStep = true;

    // Appends `force` to the force list and takes ownership of it.
    void addForce(KORVEforce* force);
    // Makes one particle of mass 1 per point, springs between consecutive particles (and from
    // the last back to particle 0 when `closed`), then angle springs over particles 0, 1, 2...
    // of the whole list, with rest lengths and rest angles taken from the positions now. Springs
    // and angle springs share `stiffness`; the springs are damped by `damping` and the angle
    // springs by `angleDamping`.
    void addChain(const std::vector<KORVEvector>& points, bool closed, double stiffness, double damping,
                  double angleDamping);
    // Makes a particle in the store and appends it to `particles`.
    KORVEparticle addParticle(const KORVEvector& position, double mass);
    // Makes room for `count` more particles, so that making them moves no array.
    void reserveParticles(std::size_t count);
    // The particle at `index`, or none when the index is negative or at or past the end.
    KORVEparticle particle(int index);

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

    // True while `particles` lists exactly the store's particles in order, as the system keeps
    // it; the arrays can then be read in place of the list.
    bool particlesAreTheStore() const;

private:
    void appendForce(KORVEforce* force);
    void accountForNewForces();
    void integrate(double dt);
    // Asks the cache for what the steps of `ahead` read (see above).
    static void fetchAhead(const KORVEstepAhead& ahead);

    KORVEplan plan;
    // The substep count of the last step and what it was computed from.
    int cachedSubsteps = 0;
    double cachedDt = 0;
    double cachedRate = 0;
    bool substepsKnown = false;
    KORVEstabilityBound stability;
    std::size_t accountedForces = 0;
    std::vector<std::unique_ptr<KORVEforce>> ownedForces;
    std::deque<KORVEforceSpring> chainSprings;
    std::deque<KORVEforceAngleSpring> chainAngleSprings;
};
