// How far the contact pass has left bodies inside one another: the deepest point of one body
// inside another body's triangle, measured with the broad phase and the geometry of the physics.
#pragma once

#include <vector>

#include "physics/korve_outline.h"
#include "physics/korve_particle.h"

// Pixels, 0 when no point is inside: over every point of every body (the points of its outline,
// or its particles when `outlines` has no outline for it) and every triangle of every other body
// (three particles per triangle), the distance from the point to the nearest edge of a triangle
// that holds it. Moves nothing.
double deepestPenetration(const std::vector<const KORVEparticleList*>& bodies,
                          const std::vector<const KORVEoutline*>& outlines = {});
