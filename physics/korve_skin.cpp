// The soft skin of a firm letter following its rigid frame (see korve_skin.h).
//
// The oscillator u'' = -k u - d u' with g = d / 2 and wd = sqrt(k - g^2) (the skin is far from
// critically damped: d^2 < 4k) has, from u0 and e0 = u0',
//     u(t) = exp(-g t) (u0 cos(wd t) + (e0 + g u0) sin(wd t) / wd),
//     e(t) = exp(-g t) (e0 cos(wd t) - (k u0 + g e0) sin(wd t) / wd),
// which is linear in (u0, e0): the four coefficients of one step are computed once per step
// length. A critically damped or overdamped skin (d^2 >= 4k) is not needed and not handled: the
// constructor's caller gives a light damping.
#include "physics/korve_skin.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// The reach of the skin: a share of the rest diagonal, and at most this many pixels, so that a
// bent skin never reaches far into a letter it rests on.
constexpr double REACH_SHARE = 0.05;
constexpr double REACH_PIXELS = 1.0;

KORVEvec2 position(KORVEparticle particle) { return {particle.position().x, particle.position().y}; }

// `v` shortened to at most `most` long.
KORVEvec2 limited(KORVEvec2 v, double most) {
    const double squared = dot(v, v);
    if (squared <= most * most) return v;
    return (most / std::sqrt(squared)) * v;
}

}  // namespace

KORVEskin::KORVEskin(const KORVEparticleList& corners, const KORVErigidBody& frame, double stiffness, double damping)
    : particles(corners), stiffness(stiffness), damping(damping) {
    points.reserve(particles.size());
    double minX = HUGE_VAL, minY = HUGE_VAL, maxX = -HUGE_VAL, maxY = -HUGE_VAL;
    for (const KORVEparticle particle : particles) {
        const KORVEvec2 at = position(particle);
        points.push_back({frame.toLocal(at), {}, {}});
        minX = std::min(minX, at.x);
        maxX = std::max(maxX, at.x);
        minY = std::min(minY, at.y);
        maxY = std::max(maxY, at.y);
    }
    diagonal = particles.empty() ? 0 : std::hypot(maxX - minX, maxY - minY);
    reach = std::min(REACH_SHARE * diagonal, REACH_PIXELS);
    reachSpeed = std::sqrt(stiffness) * reach;
    if (!particles.empty()) placedFirst = position(particles.front());
}

void KORVEskin::prepare(double dt) {
    if (propagator.dt == dt) return;
    const double g = damping / 2;
    const double wd = std::sqrt(stiffness - g * g);
    const double decay = std::exp(-g * dt);
    const double c = std::cos(wd * dt);
    const double s = std::sin(wd * dt) / wd;
    propagator = Propagator{dt, decay * (c + g * s), decay * s, -decay * stiffness * s, decay * (c - g * s)};
}

void KORVEskin::beforeFrameStep(KORVErigidBody& frame) {
    if (!particles.empty()) {
        const KORVEvec2 moved = position(particles.front()) - placedFirst;
        if (moved.x != 0 || moved.y != 0) {
            KORVErigidWorld::translate(frame, moved);
            placedFirst = position(particles.front());
        }
    }
    velocityBefore = frame.velocity;
    angularVelocityBefore = frame.angularVelocity;
}

void KORVEskin::follow(const KORVErigidBody& frame, KORVEvec2 gravity, double dt, KORVEtouches touches) {
    if (!frame.awake || particles.empty()) return;
    prepare(dt);
    // The kick in the frame's own coordinates: R^T (dv - g dt) + dw x q_i.
    const KORVEvec2 linearKick = rotateBack(frame.rotation, frame.velocity - velocityBefore - dt * gravity);
    const double turnKick = frame.angularVelocity - angularVelocityBefore;
    // A bend u reaches along a touch's unit normal by at most |u|, so it passes no touch whose
    // gap is at least |u|; only touches nearer than the reach can hold it (holdAtTouches). A bend
    // shorter than the nearest of those by more than the rounding of turning it onto the screen
    // and projecting it (a relative 1e-14) is left as it is without looking at them. A gap that is
    // not a number bounds nothing: then every bend is held at the touches.
    bool anyHolds = false;
    bool unbounded = false;
    double nearest = HUGE_VAL;
    for (const KORVEtouch& touch : touches) {
        const double most = std::max(touch.separation, 0.0);
        if (most >= reach) continue;
        anyHolds = true;
        if (std::isnan(most)) unbounded = true;
        nearest = std::min(nearest, most);
    }
    const double freeSquared = anyHolds && !unbounded ? (1 - 1e-9) * nearest * nearest : -1;
    // The particles' arrays written directly: the list names each particle's entry of its store.
    // What the loop reads of the skin and the frame is copied out first, so that its stores,
    // which the compiler must assume may reach any double, do not make it read them again.
    KORVEparticleStore& store = *particles.store();
    double* x = store.x.data();
    double* y = store.y.data();
    double* vx = store.vx.data();
    double* vy = store.vy.data();
    Point* skin = points.data();
    const Propagator p = propagator;
    const double bendReach = reach;
    const double speedReach = reachSpeed;
    const KORVErot rotation = frame.rotation;
    const KORVEvec2 centre = frame.position;
    const KORVEvec2 centreVelocity = frame.velocity;
    const double turning = frame.angularVelocity;
    const std::size_t count = particles.size();
    for (std::size_t i = 0; i < count; ++i) {
        Point& point = skin[i];
        const KORVEvec2 q = point.rest;
        const KORVEvec2 e0 = limited(point.drift - linearKick - cross(turnKick, q), speedReach);
        const KORVEvec2 u0 = point.displacement;
        KORVEvec2 u1 = limited(p.uu * u0 + p.ue * e0, bendReach);
        KORVEvec2 e1 = p.eu * u0 + p.ee * e0;
        if (anyHolds && !(dot(u1, u1) <= freeSquared)) holdAtTouches(rotation, touches, u1, e1);
        point.displacement = u1;
        point.drift = e1;
        const KORVEvec2 offset = rotate(rotation, q + u1);
        const KORVEvec2 at = centre + offset;
        const KORVEvec2 velocity = centreVelocity + cross(turning, offset) + rotate(rotation, e1);
        const std::uint32_t k = particles[i].index;
        x[k] = at.x;
        y[k] = at.y;
        vx[k] = velocity.x;
        vy[k] = velocity.y;
    }
    placedFirst = position(particles.front());
}

void KORVEskin::holdAtTouches(KORVErot rotation, KORVEtouches touches, KORVEvec2& bend, KORVEvec2& bendSpeed) const {
    // On the screen's axes, where the touches' normals are. A touch no nearer than the reach
    // cannot bound the bend.
    KORVEvec2 onScreen = rotate(rotation, bend);
    KORVEvec2 speedOnScreen = rotate(rotation, bendSpeed);
    bool held = false;
    for (const KORVEtouch& touch : touches) {
        const double most = std::max(touch.separation, 0.0);
        if (most >= reach) continue;
        const double past = dot(onScreen, touch.normal) - most;
        if (past <= 0) continue;
        onScreen -= past * touch.normal;
        const double onward = dot(speedOnScreen, touch.normal);
        if (onward > 0) speedOnScreen -= onward * touch.normal;
        held = true;
    }
    if (!held) return;
    bend = rotateBack(rotation, onScreen);
    bendSpeed = rotateBack(rotation, speedOnScreen);
}

double KORVEskin::deviation(const KORVErigidBody& frame) const {
    if (particles.empty()) return 0;
    double squares = 0;
    for (std::size_t i = 0; i < particles.size(); ++i) {
        const KORVEvec2 off = position(particles[i]) - frame.toScreen(points[i].rest);
        squares += dot(off, off);
    }
    return std::sqrt(squares / static_cast<double>(particles.size()));
}
