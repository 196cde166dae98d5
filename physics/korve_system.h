// One soft body: its particles, its forces, the floor restitution, and the step that moves it.
#pragma once

#include <cstddef>
#include <cstdint>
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

class KORVEsystem;

// The systems a thread steps right after the one it steps now, nearest first; any may be null.
// They only guide what the step fetches into the cache (see KORVEsystem::step): any systems, or
// none, give the same numbers.
struct KORVEstepAhead {
    static constexpr int COUNT = 3;
    const KORVEsystem* systems[COUNT] = {};
};

// Stepping: a body whose forces are all of the kinds below (global, spring, angle spring, shape
// match), whose particles all have mass 1 and lie and move in the plane z = 0, and whose global
// forces act on exactly its particle list, is stepped on contiguous x/y arrays from a plan of
// plain force records in list order, with the same numbers as applying each force in turn: the
// accumulations run in the same order, the z terms they drop are exact zeros, and a division by a
// mass of 1 is the identity. Identical angle springs (a letter's triangle 0 carries one copy per
// triangle) read the same state, so each is evaluated once per substep and its result added at
// every copy's place in the list. The plan is made at the first step after the force list or the
// particle list changed length; the springs' and angle springs' fields are read then, the global
// force's gravity, drag and targets at every step. Any other body takes the plain path: clear,
// apply every force, integrate.
//
// Fetching ahead: the records of 2,000 letters do not stay in the cache from one frame to the
// next, and each letter's data hangs off its system by pointers, so a step that starts on cold
// data waits for it, one pointer after the other. A step told the systems stepped after it first
// asks the cache for the next two ones' particle records, lists and plan (at the addresses their
// systems noted), so that each is asked for at two steps, and for the fields of the third one,
// where the step after next finds those addresses.
//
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
    void addChain(const std::vector<KORVEvector>& points, bool closed, double stiffness, double damping,
                  double angleDamping);
    // Makes a particle owned by the system and appends it to `particles`.
    KORVEparticle* addParticle(const KORVEvector& position, double mass);
    // Makes room for `count` more particles in one block, so that the next `count` made lie
    // contiguous in creation order.
    void reserveParticles(std::size_t count);
    // The particle at `index`, or nullptr when the index is negative or at or past the end.
    KORVEparticle* particle(int index);

    // Advances the body by dt seconds with semi-implicit Euler, in as many equal substeps as
    // stability by `stepBound` needs (one for every light body).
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
    // Whether the last step ran on arrays from the plan of plain records (see above).
    bool lastStepOnArrays() const { return steppedOnArrays; }

private:
    void appendForce(KORVEforce* force);
    void accountForNewForces();
    void integrate(double dt);
    // Makes the plan of plain records; false when some force has no plain record.
    bool makePlan();
    void gatherTriangleRuns();
    // Takes the steps on arrays when the plan applies; false (and nothing changed) otherwise.
    bool stepOnArrays(double substepDt, int substeps);
    // Asks the cache for what this system's next step reads beyond its own fields.
    void fetchStepData() const;
    // Asks the cache for this system's fields that a step and fetchStepData read.
    void fetchFields() const;

    // One force of the plan. Particles are indices into `particles`.
    struct PlainForce {
        enum class Kind : std::uint32_t {
            global,       // globals[first]: gravity - velocity * drag written into every particle
            spring,       // first, second
            angleSpring,  // first, second (the pivot), third; result kept in angle slot `slot`
            angleRepeat,  // the result of angle slot `slot` added again to its particles
            shapeMatch,   // shapes[first]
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
    struct PlainShape {
        const KORVEforceShapeMatch* force;
        std::vector<std::uint32_t> index;  // array entry of each of the force's particles
    };
    struct PlainTriangle {
        std::uint32_t corner;  // P; Q and R follow it
        double rest[3];        // of P-Q, Q-R and R-particle 0
    };
    std::vector<PlainForce> plan;
    std::vector<PlainTriangle> triangles;
    std::vector<const KORVEforceGlobal*> globals;
    std::vector<PlainShape> shapes;
    std::uint32_t angleSlots = 0;
    bool planUsable = false;
    bool steppedOnArrays = false;
    std::size_t plannedForces = SIZE_MAX;  // list lengths the plan was made for
    std::size_t plannedParticles = SIZE_MAX;

    // The substep count of the last step and what it was computed from.
    int cachedSubsteps = 0;
    double cachedDt = 0;
    double cachedRate = 0;
    double cachedStiffness = 0;
    KORVEstepBound cachedBound = KORVEstepBound::damping;
    bool substepsKnown = false;

    KORVEstabilityBound stability;
    std::size_t accountedForces = 0;

    // Where the plan and the last step found what a step reads beyond the system's fields, for
    // fetching ahead only: stale values cost a wasted fetch, never a different number. The
    // records are null when the particles did not lie contiguous in list order.
    struct FetchHints {
        const KORVEparticle* records = nullptr;
        std::size_t recordCount = 0;
        const KORVEforceGlobal* global = nullptr;       // the plan's first global force
        const KORVEparticleList* targetList = nullptr;  // the first target list other than `particles`
        const KORVEparticle* const* targets = nullptr;  // its entries
        std::size_t targetCount = 0;
    };
    FetchHints hints;

    // The fields above are the ones a step reads (see fetchFields); the rest are read while the
    // body is built and freed.
    //
    // The system's own particles in blocks that never reallocate (each is filled up to the capacity
    // it was made with, the next one twice as large or as reserveParticles asks), so that they stay
    // at their addresses and lie mostly contiguous in creation order.
    std::vector<std::vector<KORVEparticle>> particleBlocks;
    std::vector<std::unique_ptr<KORVEforce>> ownedForces;
    std::deque<KORVEforceSpring> chainSprings;
    std::deque<KORVEforceAngleSpring> chainAngleSprings;
};
