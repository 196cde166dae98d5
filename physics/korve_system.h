// One soft body: its particles, its forces, the floor restitution, and the step that moves it.
#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <vector>

#include "physics/korve_force.h"
#include "physics/korve_particle.h"
#include "physics/korve_stability.h"

// What limits the length of a system's substeps.
enum class KORVEstepBound {
    damping,              // damping alone: every classic body
    dampingAndStiffness,  // damping and stiffness together: a firm body with its stiff shape force
};

// Ownership: the system frees the particles it makes (addParticle, addChain) and the forces it
// is given through addForce or makes in addChain. Its particles stay at their addresses for the
// system's whole life. Pointers that a caller appends to `particles` or `forces` directly stay
// the caller's; such forces still count towards the stable step.
class KORVEsystem {
public:
    explicit KORVEsystem(double restitution);
    ~KORVEsystem();
    KORVEsystem(const KORVEsystem&) = delete;
    KORVEsystem& operator=(const KORVEsystem&) = delete;

    KORVEparticleList particles;      // in order of creation; indices never change
    std::vector<KORVEforce*> forces;  // applied in this order at every step
    double restitution;               // share of the downward speed kept, reversed, at the floor
    KORVEstepBound stepBound = KORVEstepBound::damping;

    // Appends `force` to the force list and takes ownership of it.
    void addForce(KORVEforce* force);
    // Makes one particle of mass 1 per point, springs between consecutive particles (and from
    // the last back to particle 0 when `closed`), then angle springs over particles 0, 1, 2...
    // of the whole list, with rest lengths and rest angles taken from the positions now. Springs
    // and angle springs share `stiffness`; the springs are damped by `damping` and the angle
    // springs by `angleDamping`.
    void addChain(const std::vector<KORVEvector>& points, bool closed, double stiffness,
                  double damping, double angleDamping);
    // Makes a particle owned by the system and appends it to `particles`.
    KORVEparticle* addParticle(const KORVEvector& position, double mass);
    // The particle at `index`, or nullptr when the index is negative or at or past the end.
    KORVEparticle* particle(int index);

    // Advances the body by dt seconds with semi-implicit Euler, in as many equal substeps as
    // stability by `stepBound` needs (one for every light body).
    void step(double dt);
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

private:
    void appendForce(KORVEforce* force);
    void accountForNewForces();
    void integrate(double dt);

    std::deque<KORVEparticle> ownedParticles;
    std::vector<std::unique_ptr<KORVEforce>> ownedForces;
    std::deque<KORVEforceSpring> chainSprings;
    std::deque<KORVEforceAngleSpring> chainAngleSprings;
    KORVEstabilityBound stability;
    std::size_t accountedForces = 0;
};
