// A rigid frame at rest: its inverse mass and inverse moment of inertia from its shape.
#include "physics/korve_rigid_body.h"

#include <utility>

KORVErigidBody::KORVErigidBody(KORVErigidShape shape, KORVEvec2 centre) : shape(std::move(shape)), position(centre) {
    inverseMass = this->shape.mass > 0 ? 1.0 / this->shape.mass : 0;
    inverseInertia = this->shape.inertia > 0 ? 1.0 / this->shape.inertia : 0;
}
