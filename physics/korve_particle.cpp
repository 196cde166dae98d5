// Construction of a mass point at rest.
#include "physics/korve_particle.h"

KORVEparticle::KORVEparticle(const KORVEvector& position, double mass)
    : position(position), velocity(), acceleration(), mass(mass) {}
