// The rigid world of firm letters: their frames fall, turn, meet one another, the floor and the
// side walls, are held by the pointer, and sleep when at rest. One step a frame, in substeps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "physics/korve_rigid_body.h"
#include "physics/korve_vec2.h"

struct KORVErigidSettings {
    KORVEvec2 gravity{0, 100};  // pixels per second squared
    double friction = 0.5;      // Coulomb coefficient of every contact
    double restitution = 0.4;   // share of the approach speed returned, above the threshold
    double restitutionThreshold = 20;  // pixels per second: slower approaches do not bounce
    int substeps = 4;                  // per step
    // The floor, the line y = floorY that bodies rest on; off, bodies fall through it.
    bool floor = true;
    double floorY = 480;
    // The side walls, the lines x = leftWall and x = rightWall. They hold a body whose box
    // reaches in between them; one wholly beyond a wall is left alone.
    double leftWall = 0;
    double rightWall = 640;
};

// How the world finds the pairs of bodies whose boxes overlap: the sweep is the one it runs, the
// brute force (every pair) its reference. Both give the same contacts in the same order, so the
// same numbers.
enum class KORVEbroadPhase { sweep, bruteForce };

// Runs work(begin, end) over the ranges of [0, count) on as many threads as the caller allows;
// the ranges may run in any order and at once, and `count` tells how much work there is to share.
// The world's numbers do not depend on it.
using KORVEparallelFor =
    std::function<void(std::ptrdiff_t count, const std::function<void(std::ptrdiff_t, std::ptrdiff_t)>& work)>;

// How the step's solving is cut into blocks for the threads of parallelFor: the items of each
// block, and the fewest awake contacts for which the solving is handed to parallelFor at all
// (fewer cost the threads more to enter and wait for one another than they save). The numbers
// do not depend on them.
struct KORVEsolverBlocks {
    int bodies = 64;    // bodies given gravity or moved
    int groups = 16;    // of one colour: the contacts of a pair of bodies, or of a body and a wall
    int contacts = 64;  // contacts prepared or stored
    std::size_t parallelContacts = 1000;
    // The fewest bodies for which the passes before the solving (over bodies, and over the
    // records of their contacts) are handed to parallelFor.
    std::size_t parallelBodies = 256;
};

// Where a body touches another at the end of a step, one for each manifold between them: the
// normal from the body towards the other (unit, screen axes) and the pixels between their
// surfaces along it at the manifold's nearest point (negative when they overlap).
struct KORVEtouch {
    KORVEvec2 normal;
    double separation = 0;
};

// The touches of one body, in the order of its contacts' keys.
struct KORVEtouches {
    const KORVEtouch* first = nullptr;
    const KORVEtouch* last = nullptr;
    const KORVEtouch* begin() const { return first; }
    const KORVEtouch* end() const { return last; }
};

class KORVErigidWorld {
public:
    KORVErigidWorld();
    ~KORVErigidWorld();
    KORVErigidWorld(const KORVErigidWorld&) = delete;
    KORVErigidWorld& operator=(const KORVErigidWorld&) = delete;
    KORVErigidWorld(KORVErigidWorld&&) noexcept;
    KORVErigidWorld& operator=(KORVErigidWorld&&) noexcept;

    // Pixels two bodies' surfaces are held apart; the floor and walls hold bodies at their surface.
    // Bodies resting a little apart leave a firm letter's skin room to wobble: towards a letter
    // its frame touches, the skin bends as far as the gap between them and no further.
    static constexpr double REST_GAP = 0.3;

    KORVErigidSettings settings;
    KORVEbroadPhase broadPhase = KORVEbroadPhase::sweep;
    // Null: everything on the calling thread. The step hands it work in chunks of fixed size,
    // each chunk's results placed after those of the chunks before it: the bodies' boxes, the
    // pairs met, their contacts merged with those carried, the contacts with the floor and walls;
    // then the whole solving, whose every call runs the solving's stages with the others.
    KORVEparallelFor parallelFor;
    KORVEsolverBlocks blocks;

    // Gives `body` its serial: it may take part in steps from now on.
    void add(KORVErigidBody& body);

    // Advances by dt seconds the bodies of `bodies` (oldest first, each added), against one
    // another, the floor, the walls and the grab. Two bodies that overlap when the newer one
    // takes its first step pass through each other until they have parted. A body that took part in the last step and is
    // missing now has left: the bodies it touched wake. The same bodies in the same states give
    // the same numbers, whatever the broad phase and the threads.
    void step(double dt, const std::vector<KORVErigidBody*>& bodies);

    // Wakes the body (and, at its next step, what it touches).
    static void wake(KORVErigidBody& body);
    // Moves a body by `offset` pixels without changing its velocity, and wakes it.
    static void translate(KORVErigidBody& body, KORVEvec2 offset);

    // The pointer's hold: a soft point constraint (a mouse joint) between the body's point under
    // `point` and a target, whose force is capped in proportion to the body's mass, so that the
    // whole body follows and turns about the held point.
    void grab(KORVErigidBody& body, KORVEvec2 point);
    // The target at the end of the next step, which it reaches moving at `velocity` pixels per
    // second (the pointer's position now and its velocity over the last frame).
    void moveGrab(KORVEvec2 target, KORVEvec2 velocity);
    // Lets go: the body keeps the velocity it has. Also when the held body leaves.
    void release();
    const KORVErigidBody* held() const;

    // Whether the two bodies overlapped when the newer one took its first step and have not
    // parted since: until then they pass through each other (see the step).
    bool passesThrough(const KORVErigidBody& a, const KORVErigidBody& b) const;

    // Contact points touching (at most the slop beyond where they rest) at the end of the last
    // step, between bodies and with the floor and walls.
    std::size_t contactCount() const;
    // The body's touches of other bodies at the end of the last step it took part in (none of
    // the floor or walls). Valid until the next step.
    KORVEtouches touchesOf(const KORVErigidBody& body) const;

private:
    struct State;
    std::unique_ptr<State> state;
};
