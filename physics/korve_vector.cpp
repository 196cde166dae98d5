// Vector arithmetic and the directed angle of the soft-body physics.
#include "physics/korve_vector.h"

#include <cmath>

namespace {
// A full turn as the physics measures it: this constant, not the exact 2 pi.
constexpr double kFullTurn = 6.283185308;
}  // namespace

KORVEvector::KORVEvector(double x, double y, double z) : x(x), y(y), z(z) {}

double KORVEvector::dot(const KORVEvector& other) const {
    return x * other.x + y * other.y + z * other.z;
}

void KORVEvector::normalize() {
    const double length = std::sqrt(x * x + y * y + z * z);
    x = x / length;
    y = y / length;
    z = z / length;
}

KORVEvector& KORVEvector::operator*=(double factor) {
    x *= factor;
    y *= factor;
    z *= factor;
    return *this;
}

KORVEvector& KORVEvector::operator+=(const KORVEvector& other) {
    x += other.x;
    y += other.y;
    z += other.z;
    return *this;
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
    return sine < 0 ? kFullTurn - angle : angle;
}

KORVEvector operator*(KORVEvector vector, double factor) {
    return vector *= factor;
}

KORVEvector operator+(KORVEvector first, const KORVEvector& second) {
    return first += second;
}

KORVEvector operator-(KORVEvector first, const KORVEvector& second) {
    first.x -= second.x;
    first.y -= second.y;
    first.z -= second.z;
    return first;
}
