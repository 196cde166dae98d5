// A rigid frame: the pose and motion of a firm letter as a whole, plain data that the rigid
// world steps.
#pragma once

#include <cstdint>

#include "physics/korve_rigid_shape.h"
#include "physics/korve_vec2.h"

struct KORVErigidBody {
    KORVErigidShape shape;
    KORVEvec2 position;            // of the centre of mass, screen pixels
    KORVErot rotation;             // from the body's own coordinates to the screen's
    KORVEvec2 velocity;            // of the centre of mass, pixels per second
    double angularVelocity = 0;    // radians per second, positive clockwise on the screen
    double inverseMass = 0;        // 1 / shape.mass, 0 for a body without mass
    double inverseInertia = 0;     // 1 / shape.inertia, 0 for a body that cannot turn

    // Set by the world when the body is added; the order of every loop over bodies and the key
    // of their contacts from step to step. Bodies added later have larger serials.
    std::uint64_t serial = 0;
    // Asleep: not moved by steps until a touch, a grab, a translation or wake() wakes it.
    bool awake = true;
    double sleepTime = 0;  // seconds it has been slow enough to sleep
    // Set once it has touched the floor, a wall or another body, and never cleared: it has
    // landed. A body still in flight since it was made has it clear.
    bool landed = false;

    // The body at rest with shape `shape`, its centre at `centre`, unturned.
    KORVErigidBody(KORVErigidShape shape, KORVEvec2 centre);
    KORVErigidBody() = default;

    // A point of the body's own coordinates on the screen now, and back.
    KORVEvec2 toScreen(KORVEvec2 local) const { return position + rotate(rotation, local); }
    KORVEvec2 toLocal(KORVEvec2 screen) const { return rotateBack(rotation, screen - position); }
    // The velocity of the body's point now at screen position `point`.
    KORVEvec2 velocityAt(KORVEvec2 point) const { return velocity + cross(angularVelocity, point - position); }
};
