// Finding the triangle under a point, and the grab spring that pulls it.
#include "physics/korve_grab.h"

namespace {

// Turns a point into a grip on a triangle, then pulls that triangle's three particles towards a
// target. findGrip tries triangles through weightsIn; hold turns a grip into particle pointers and
// derives the spring's constants from the corners' masses; apply reads them with the latest
// target. The held pointers decide whether the force acts, and hold and release keep both loads in
// step with them.
double cross(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }

// The barycentric weights of `point` in a, b, c; false when the triangle has no area or the
// point lies outside it.
bool weightsIn(const KORVEvector& point, const KORVEvector& a, const KORVEvector& b, const KORVEvector& c,
               double weights[3]) {
    // Twice the signed area; its sign cancels in the ratios, so either winding works. For (0, 0),
    // (4, 0), (0, 4) it is 16, and the point (1, 1) gets 8 / 16 = 0.5, 4 / 16 = 0.25 and the
    // remaining 0.25.
    const double area = cross(b.x - a.x, b.y - a.y, c.x - a.x, c.y - a.y);
    if (!(area > 0 || area < 0)) {
        return false;
    }
    // Each weight is the area of the triangle the point makes with the opposite edge, relative.
    const double wa = cross(c.x - b.x, c.y - b.y, point.x - b.x, point.y - b.y) / area;
    const double wb = cross(a.x - c.x, a.y - c.y, point.x - c.x, point.y - c.y) / area;
    const double wc = 1 - wa - wb;
    if (!(wa >= 0 && wb >= 0 && wc >= 0)) {
        return false;
    }
    weights[0] = wa;
    weights[1] = wb;
    weights[2] = wc;
    return true;
}

}  // namespace

bool findGrip(const KORVEparticleList& corners, const KORVEvector& point, KORVEgrip& grip) {
    // Leaves out an incomplete last triangle: 7 corners give 6, so first is 3, then 0. Stopping
    // below 3 keeps the unsigned subtraction from wrapping.
    const std::size_t end = corners.size() - corners.size() % 3;
    for (std::size_t t = end; t >= 3; t -= 3) {
        const std::size_t first = t - 3;
        double weights[3];
        if (weightsIn(point, corners[first]->position, corners[first + 1]->position, corners[first + 2]->position,
                      weights)) {
            grip.first = static_cast<std::uint32_t>(first);
            for (int j = 0; j < 3; ++j) {
                grip.weights[j] = weights[j];
            }
            return true;
        }
    }
    return false;
}

KORVEforceGrab::KORVEforceGrab(const KORVEparticleList* corners, double frequency)
    : corners(corners), frequency(frequency) {}

void KORVEforceGrab::hold(const KORVEgrip& grip, const KORVEvector& target) {
    mass = 0;
    for (const KORVEparticle* p : *corners) {
        mass += p->mass;
    }
    stiffness = mass * frequency * frequency;
    damping = 2 * mass * frequency;
    stiffnessLoad = 0;
    dampingLoad = 0;
    for (int j = 0; j < 3; ++j) {
        held[j] = (*corners)[grip.first + static_cast<std::uint32_t>(j)];
        weights[j] = grip.weights[j];
        const double share = weights[j] / held[j]->mass;
        // Both loads scale with the same share, so the particle with the most weight per mass sets
        // them together: weight 0.5 on mass 1, with stiffness 150 and damping 60, gives 75 and 30.
        if (share * stiffness > stiffnessLoad) {
            stiffnessLoad = share * stiffness;
            dampingLoad = share * damping;
        }
    }
    this->target = target;
    targetVelocity = KORVEvector();
}

void KORVEforceGrab::moveTarget(const KORVEvector& target, const KORVEvector& velocity) {
    this->target = target;
    targetVelocity = velocity;
}

void KORVEforceGrab::release() {
    for (KORVEparticle*& p : held) {
        p = nullptr;
    }
    stiffnessLoad = 0;
    dampingLoad = 0;
}

KORVEvector KORVEforceGrab::heldPoint() const {
    if (!isHolding()) {
        return target;
    }
    KORVEvector point;
    for (int j = 0; j < 3; ++j) {
        point += held[j]->position * weights[j];
    }
    return point;
}

void KORVEforceGrab::apply() {
    // mass stays 0 until the first hold, so this test also guards the division by it below.
    if (!isHolding()) {
        return;
    }
    KORVEvector point;
    for (int j = 0; j < 3; ++j) {
        point += held[j]->position * weights[j];
    }
    KORVEvector momentum;
    for (const KORVEparticle* p : *corners) {
        momentum += p->velocity * p->mass;
    }
    const KORVEvector meanVelocity = momentum * (1.0 / mass);
    const KORVEvector force = (target - point) * stiffness + (targetVelocity - meanVelocity) * damping;
    for (int j = 0; j < 3; ++j) {
        held[j]->acceleration += force * (weights[j] / held[j]->mass);
    }
}

bool KORVEforceGrab::isSame(const KORVEforce* other) const {
    return dynamic_cast<const KORVEforceGrab*>(other) == this;
}

// Passes the field's address, not its value, so a sink that keeps the pointer sees what hold and
// release write later.
void KORVEforceGrab::reportDamping(KORVEdampingSink& sink) const { sink.dampsEveryTarget(&dampingLoad); }

void KORVEforceGrab::reportStiffness(KORVEstiffnessSink& sink) const { sink.stiffensEveryTarget(&stiffnessLoad); }
