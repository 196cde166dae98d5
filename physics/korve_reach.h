// The two ways a force reaches its particles: through their views (any body, any particles), or
// by index into the x/y arrays of a plain step (a body in the plane z = +0 whose particles all
// have mass 1). The formulas of physics/korve_force_formulas.h are written once over either, so
// both give the same numbers.
#pragma once

#include <cmath>
#include <cstddef>

#include "physics/korve_arrays.h"
#include "physics/korve_particle.h"

// A vector of the plane z = +0. Its arithmetic gives, bit for bit, what KORVEvector gives for
// the same vectors with z = +0: the z terms it leaves out are exact zeros.
struct KORVEplaneVector {
    double x, y;

    KORVEplaneVector(double x, double y) : x(x), y(y) {}

    // The z term of KORVEvector::dot is +0 * +0 = +0; adding it turns a sum of -0 into +0 there,
    // so it is added here too.
    double dot(const KORVEplaneVector& other) const { return (x * other.x + y * other.y) + 0.0; }

    // As KORVEvector::normalize; the length's z term is left out (see squaredLength).
    void normalize() {
        const double length = std::sqrt(x * x + y * y);
        x = x / length;
        y = y / length;
    }

    double angleTo(const KORVEplaneVector& other) const {
        return KORVEvector(x, y, 0).angleTo(KORVEvector(other.x, other.y, 0));
    }

    KORVEplaneVector& operator*=(double factor) {
        x *= factor;
        y *= factor;
        return *this;
    }
};

inline KORVEplaneVector operator*(KORVEplaneVector vector, double factor) { return vector *= factor; }

inline KORVEplaneVector operator-(const KORVEplaneVector& first, const KORVEplaneVector& second) {
    return KORVEplaneVector(first.x - second.x, first.y - second.y);
}

inline double squaredLength(const KORVEvector& vector) { return vector.dot(vector); }

// Without the z term: +0 added to a sum of squares, which is never -0, changes no bit.
inline double squaredLength(const KORVEplaneVector& vector) { return vector.x * vector.x + vector.y * vector.y; }

// Particles reached through their views, in three dimensions, with their masses.
struct KORVEthroughViews {
    using Particle = KORVEparticle;
    using Vector = KORVEvector;

    static KORVEvector position(const KORVEparticle& p) { return p.position(); }
    static KORVEvector velocity(const KORVEparticle& p) { return p.velocity(); }
    // The acceleration that `push` gives the particle.
    static KORVEvector perMass(const KORVEparticle& p, const KORVEvector& push) { return push * (1.0 / p.mass()); }
    static void set(const KORVEparticle& p, const KORVEvector& acceleration) { p.acceleration() = acceleration; }
    static void add(const KORVEparticle& p, const KORVEvector& acceleration) { p.acceleration() += acceleration; }
    static void subtract(const KORVEparticle& p, const KORVEvector& acceleration) {
        p.acceleration() = p.acceleration() - acceleration;
    }
};

// Particles reached by their index into a plain step's arrays.
struct KORVEthroughArrays {
    using Particle = std::size_t;
    using Vector = KORVEplaneVector;

    KORVEparticleArrays arrays;

    KORVEplaneVector position(std::size_t i) const { return KORVEplaneVector(arrays.x[i], arrays.y[i]); }
    KORVEplaneVector velocity(std::size_t i) const { return KORVEplaneVector(arrays.vx[i], arrays.vy[i]); }
    // Every particle has mass 1, and push * (1.0 / 1.0) is push.
    static KORVEplaneVector perMass(std::size_t, const KORVEplaneVector& push) { return push; }
    void set(std::size_t i, const KORVEplaneVector& acceleration) const {
        arrays.ax[i] = acceleration.x;
        arrays.ay[i] = acceleration.y;
    }
    void add(std::size_t i, const KORVEplaneVector& acceleration) const {
        arrays.ax[i] += acceleration.x;
        arrays.ay[i] += acceleration.y;
    }
    void subtract(std::size_t i, const KORVEplaneVector& acceleration) const {
        arrays.ax[i] = arrays.ax[i] - acceleration.x;
        arrays.ay[i] = arrays.ay[i] - acceleration.y;
    }
};
