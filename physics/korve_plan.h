// A body's forces compiled into a plan of plain records in list order, and the plain step that
// runs the plan in place on the x/y arrays of the body's particle store, with no virtual call per
// force.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "physics/korve_bits.h"
#include "physics/korve_force.h"
#include "physics/korve_particle.h"

// The plan applies to a body whose particle list is its store's particles in order, whose forces
// are all global forces, springs and angle springs on particles of that store, whose particles
// all have mass 1 and lie and move in the plane z = +0, and whose global forces act on exactly
// its particles in order (or on none). It then gives the same numbers as applying each force in
// turn: the accumulations run in the same order, the z terms left out are exact zeros, and a
// division by a mass of 1 is the identity. Identical angle springs (a letter's triangle 0 carries
// one copy per triangle) read the same state, so each is evaluated once per substep and its result
// added at every copy's place in the list.
class KORVEplan {
public:
    // Makes the plan again when the force list or the particle list changed length since it was
    // made. The springs' and angle springs' fields are read then, the global forces' fields and
    // targets at every step.
    void update(const KORVEparticleStore& store, const KORVEparticleList& particles,
                const std::vector<KORVEforce*>& forces);
    // Whether a step would run on the plan now: every force had a plain record when the plan was
    // made, and the particles and the global forces meet the conditions above.
    bool applies(const KORVEparticleStore& store, const KORVEparticleList& particles) const;
    // Takes `substeps` semi-implicit Euler steps of dt seconds on the store's arrays when the plan
    // applies; false, and nothing changed, otherwise. The accelerations' z stays +0.
    bool step(KORVEparticleStore& store, const KORVEparticleList& particles, double dt, int substeps);
    // Asks the cache for what a step reads of the plan, of its first global force and of the
    // target list that force had at the last step, reading no memory beyond the plan's own fields.
    void fetch() const;

private:
    // One force of the plan. Particles are indices into the particle list.
    struct Record {
        enum class Kind : std::uint32_t {
            global,       // globals[first]: gravity - velocity * drag written into every particle
            spring,       // first, second
            angleSpring,  // first, second (the pivot), third; result kept in angle slot `slot`
            angleRepeat,  // the result of angle slot `slot` added again to its particles
            // triangles[first] on, `second` of them: each one's three springs, then `third` (0 to 2)
            // copies of angle slots `slot` and `slot2`
            triangleRun,
        };
        Kind kind;
        std::uint32_t first;
        std::uint32_t second;
        std::uint32_t third;
        std::uint32_t slot;
        std::uint32_t slot2;
        double rest;  // rest length, pixels, or rest angle, radians
        double stiffness;
        double damping;
    };
    struct Triangle {
        std::uint32_t corner;  // P; Q and R follow it
        double rest[3];        // of P-Q, Q-R and R-particle 0
    };
    // Compiles the forces; false when some force has no plain record.
    bool make(const KORVEparticleStore& store, const std::vector<KORVEforce*>& forces);
    // A letter's triangles after the first each add the springs P-Q, Q-R and R-particle 0 and
    // then the same copies of triangle 0's angle springs; runs of such triangles become one record.
    void gatherTriangleRuns(const std::vector<Record>& forces);
    // Whether the particles and the global forces allow the plan now; `firstOverwrites` tells
    // whether a global force standing first acts on every particle.
    bool allows(const KORVEparticleStore& store, const KORVEparticleList& particles, bool& firstOverwrites) const;

    std::vector<Record> records;
    std::vector<Triangle> triangles;
    std::vector<const KORVEforceGlobal*> globals;
    std::uint32_t angleSlots = 0;
    bool usable = false;
    std::size_t plannedForces = SIZE_MAX;  // list lengths the plan was made for
    std::size_t plannedParticles = SIZE_MAX;
    // For fetching ahead only, so a stale value costs a wasted fetch, never a different number:
    // the first global force, and its target list at the last step.
    const KORVEforceGlobal* firstGlobal = nullptr;
    const KORVEparticleList* seenTargets = nullptr;
};
