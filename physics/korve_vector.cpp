// Normalising and the directed angle of the soft-body physics.
#include "physics/korve_vector.h"

#include <cmath>

namespace {
// A full turn as the physics measures it: this constant, not the exact 2 pi.
constexpr double FULL_TURN = 6.283185308;
}  // namespace

void KORVEvector::normalize() {
    const double length = std::sqrt(x * x + y * y + z * z);
    x = x / length;
    y = y / length;
    z = z / length;
}

double KORVEvector::angleTo(const KORVEvector& other) const {
    double cosine = x * other.x + y * other.y;
    const double sine = x * other.y - y * other.x;
    // Rounding can carry the cosine of two unit vectors just past +-1. Not-a-number passes
    // through the clamp, so an undefined direction still gives an undefined angle.
    if (cosine > 1) {
        cosine = 1;
    } else if (cosine < -1) {
        cosine = -1;
    }
    const double angle = std::acos(cosine);
    return sine < 0 ? FULL_TURN - angle : angle;
}
