// Two-component vectors and rotations of the rigid frames: positions in pixels, velocities in
// pixels per second (x to the right, y downward on the screen, so a positive angle turns
// clockwise on the screen, as KORVEsystem::spin does).
#pragma once

#include <cmath>

struct KORVEvec2 {
    double x = 0;
    double y = 0;
};

inline KORVEvec2 operator+(KORVEvec2 a, KORVEvec2 b) { return {a.x + b.x, a.y + b.y}; }
inline KORVEvec2 operator-(KORVEvec2 a, KORVEvec2 b) { return {a.x - b.x, a.y - b.y}; }
inline KORVEvec2 operator-(KORVEvec2 a) { return {-a.x, -a.y}; }
inline KORVEvec2 operator*(double s, KORVEvec2 a) { return {s * a.x, s * a.y}; }
inline KORVEvec2& operator+=(KORVEvec2& a, KORVEvec2 b) { return a = a + b; }
inline KORVEvec2& operator-=(KORVEvec2& a, KORVEvec2 b) { return a = a - b; }
inline double dot(KORVEvec2 a, KORVEvec2 b) { return a.x * b.x + a.y * b.y; }
// The z of the three-dimensional cross product: a.x b.y - a.y b.x.
inline double cross(KORVEvec2 a, KORVEvec2 b) { return a.x * b.y - a.y * b.x; }
// w x r for a turning rate w (z axis) and an offset r: the velocity of a point r from a centre
// turning at w, (-w r.y, w r.x).
inline KORVEvec2 cross(double w, KORVEvec2 r) { return {-w * r.y, w * r.x}; }
// A quarter turn of a: (-a.y, a.x).
inline KORVEvec2 perp(KORVEvec2 a) { return {-a.y, a.x}; }
inline double length(KORVEvec2 a) { return std::sqrt(a.x * a.x + a.y * a.y); }

// A rotation as its cosine and sine, kept of unit length.
struct KORVErot {
    double c = 1;
    double s = 0;

    static KORVErot fromAngle(double angle) { return {std::cos(angle), std::sin(angle)}; }
    double angle() const { return std::atan2(s, c); }
};

inline KORVEvec2 rotate(KORVErot q, KORVEvec2 v) { return {q.c * v.x - q.s * v.y, q.s * v.x + q.c * v.y}; }
inline KORVEvec2 rotateBack(KORVErot q, KORVEvec2 v) { return {q.c * v.x + q.s * v.y, -q.s * v.x + q.c * v.y}; }
