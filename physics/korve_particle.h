// Mass point of a soft body, and the list type through which systems, forces and letters refer
// to particles by address.
#pragma once

#include <vector>

#include "physics/korve_vector.h"

struct KORVEparticle {
    KORVEvector position;      // pixels
    KORVEvector velocity;      // pixels per second
    KORVEvector acceleration;  // pixels per second squared, gathered from the forces each step
    double mass;               // forces divide by it; never 0

    KORVEparticle(const KORVEvector& position, double mass);
};

using KORVEparticleList = std::vector<KORVEparticle*>;
