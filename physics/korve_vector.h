// Three-component vector of the soft-body physics: positions in pixels, velocities in pixels per
// second, accelerations in pixels per second squared (x to the right, y downward on the screen).
#pragma once

struct KORVEvector {
    double x, y, z;

    KORVEvector(double x = 0, double y = 0, double z = 0) : x(x), y(y), z(z) {}

    double dot(const KORVEvector& other) const { return x * other.x + y * other.y + z * other.z; }

    // Divides every component by the length. The zero vector becomes not-a-number in every
    // component; callers that may meet it check the length first.
    void normalize();

    KORVEvector& operator*=(double factor) {
        x *= factor;
        y *= factor;
        z *= factor;
        return *this;
    }

    KORVEvector& operator+=(const KORVEvector& other) {
        x += other.x;
        y += other.y;
        z += other.z;
        return *this;
    }

    // The angle, in radians from 0 up to (not including) 6.283185308, through which this vector
    // turns clockwise on the screen (y downward) to point along `other`. Only x and y take part.
    // Both vectors are expected to be of unit length; the cosine is clamped into [-1, 1] so that
    // rounding just past the ends still gives 0 or pi instead of not-a-number.
    double angleTo(const KORVEvector& other) const;
};

// The arithmetic is inline: the forces and the step run it for every particle in every frame.
inline KORVEvector operator*(KORVEvector vector, double factor) { return vector *= factor; }

inline KORVEvector operator+(KORVEvector first, const KORVEvector& second) { return first += second; }

// First minus second, component by component.
inline KORVEvector operator-(KORVEvector first, const KORVEvector& second) {
    first.x -= second.x;
    first.y -= second.y;
    first.z -= second.z;
    return first;
}
