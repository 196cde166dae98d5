// The shape-matching force that keeps a firm body in shape.
//
// In the plane, with a x b = a.x b.y - a.y b.x and a turned a quarter turn a' = (-a.y, a.x):
// c and v_c are the particles' mean position and velocity, p_i = x_i - c, q_i the rest offset of
// particle i (so sum q_i = 0 and sum p_i = 0). The best-fit rotation R turns by
// theta = atan2(B, A) with A = sum q_i . p_i and B = sum q_i x p_i; the goal of particle i is
// g_i = c + R q_i. The body's rigid velocity at particle i is v_c + w p_i' with
// w = sum p_i x (v_i - v_c) / sum |p_i|^2. Each particle gets, with k the stiffness and d the
// damping,
//     a_i = k (g_i - x_i) + d (v_c + w p_i' - v_i).
//
// Why the body as a whole is neither pushed nor turned (all masses equal, so summing the
// accelerations sums the forces, and torques are taken about c):
// - Force of the pull: sum (g_i - x_i) = sum (R q_i - p_i) = R sum q_i - sum p_i = 0.
// - Torque of the pull: sum p_i x (R q_i - p_i) = sum p_i x R q_i = -sum (R q_i) x p_i, and
//   (R q) x p = cos(theta) (q x p) - sin(theta) (q . p), so the sum is
//   -(cos(theta) B - sin(theta) A) = -(A B - B A) / |(A, B)| = 0: the fitted angle is exactly
//   the one at which the pulls balance about the mean.
// - Force of the damping: sum (v_c + w p_i' - v_i) = N v_c + w (sum p_i)' - sum v_i = 0.
// - Torque of the damping: p x p' = |p|^2 and sum p_i x v_c = 0, so the sum is
//   w sum |p_i|^2 - sum p_i x (v_i - v_c) = 0 by the choice of w.
// So the mean velocity and the angular momentum about the mean stay as the other forces leave
// them: spin, fall and bounce are untouched; only the deformation is pulled back and damped.
#include <cmath>
#include <cstddef>

#include "physics/korve_force.h"

KORVEforceShapeMatch::KORVEforceShapeMatch(const KORVEparticleList& particles, double stiffness, double damping)
    : stiffness(stiffness), damping(damping), bodyParticles(particles) {
    KORVEvector mean;
    for (const KORVEparticle* p : bodyParticles) {
        mean += p->position;
    }
    if (!bodyParticles.empty()) {
        mean *= 1.0 / static_cast<double>(bodyParticles.size());
    }
    restOffsets.reserve(bodyParticles.size());
    for (const KORVEparticle* p : bodyParticles) {
        restOffsets.push_back(p->position - mean);
    }
}

namespace {

// Access to the particles through their records.
struct RecordAccess {
    const KORVEparticleList& particles;
    double x(std::size_t i) const { return particles[i]->position.x; }
    double y(std::size_t i) const { return particles[i]->position.y; }
    double vx(std::size_t i) const { return particles[i]->velocity.x; }
    double vy(std::size_t i) const { return particles[i]->velocity.y; }
    void accelerate(std::size_t i, double ax, double ay) const {
        particles[i]->acceleration.x += ax;
        particles[i]->acceleration.y += ay;
    }
};

// Access to the particles through a system's arrays.
struct ArrayAccess {
    const KORVEparticleArrays& arrays;
    const std::uint32_t* index;
    double x(std::size_t i) const { return arrays.x[index[i]]; }
    double y(std::size_t i) const { return arrays.y[index[i]]; }
    double vx(std::size_t i) const { return arrays.vx[index[i]]; }
    double vy(std::size_t i) const { return arrays.vy[index[i]]; }
    void accelerate(std::size_t i, double ax, double ay) const {
        arrays.ax[index[i]] += ax;
        arrays.ay[index[i]] += ay;
    }
};

// The pull and the damping above, written once for both ways of reaching the particles so that
// both give the same numbers. Only x and y take part.
template <class Access>
void pullTowardsShape(const Access& body, const std::vector<KORVEvector>& restOffsets, double stiffness,
                      double damping) {
    const std::size_t count = restOffsets.size();
    if (count == 0) {
        return;
    }
    const double share = 1.0 / static_cast<double>(count);
    double meanX = 0;
    double meanY = 0;
    double meanVx = 0;
    double meanVy = 0;
    for (std::size_t i = 0; i < count; ++i) {
        meanX += body.x(i);
        meanY += body.y(i);
        meanVx += body.vx(i);
        meanVy += body.vy(i);
    }
    meanX *= share;
    meanY *= share;
    meanVx *= share;
    meanVy *= share;

    double dotSum = 0;     // A: sum q_i . p_i, pixels^2
    double crossSum = 0;   // B: sum q_i x p_i, pixels^2
    double spreadSum = 0;  // sum |p_i|^2, pixels^2
    double momentSum = 0;  // sum p_i x (v_i - v_c), pixels^2 per second
    for (std::size_t i = 0; i < count; ++i) {
        const double px = body.x(i) - meanX;
        const double py = body.y(i) - meanY;
        const double relativeX = body.vx(i) - meanVx;
        const double relativeY = body.vy(i) - meanVy;
        const KORVEvector& q = restOffsets[i];
        dotSum += q.x * px + q.y * py;
        crossSum += q.x * py - q.y * px;
        spreadSum += px * px + py * py;
        momentSum += px * relativeY - py * relativeX;
    }
    // cos and sin of atan2(B, A), without the trigonometry. A body collapsed onto its mean has
    // no best angle; it is pulled back unturned.
    const double fitLength = std::sqrt(dotSum * dotSum + crossSum * crossSum);
    double cosine = 1;
    double sine = 0;
    if (fitLength > 0) {
        cosine = dotSum / fitLength;
        sine = crossSum / fitLength;
    }
    const double angularVelocity = spreadSum > 0 ? momentSum / spreadSum : 0;

    for (std::size_t i = 0; i < count; ++i) {
        const double px = body.x(i) - meanX;
        const double py = body.y(i) - meanY;
        const KORVEvector& q = restOffsets[i];
        // g_i - x_i = R q_i - p_i; the rigid velocity less the particle's own.
        const double pullX = cosine * q.x - sine * q.y - px;
        const double pullY = sine * q.x + cosine * q.y - py;
        const double slipX = meanVx - angularVelocity * py - body.vx(i);
        const double slipY = meanVy + angularVelocity * px - body.vy(i);
        body.accelerate(i, stiffness * pullX + damping * slipX, stiffness * pullY + damping * slipY);
    }
}

}  // namespace

void KORVEforceShapeMatch::apply() { pullTowardsShape(RecordAccess{bodyParticles}, restOffsets, stiffness, damping); }

void KORVEforceShapeMatch::applyToArrays(const KORVEparticleArrays& arrays, const std::uint32_t* index) const {
    pullTowardsShape(ArrayAccess{arrays, index}, restOffsets, stiffness, damping);
}

bool KORVEforceShapeMatch::isSame(const KORVEforce* other) const {
    return dynamic_cast<const KORVEforceShapeMatch*>(other) == this;
}

// The loads below are derived with the substep bound in physics/korve_stability.h.
void KORVEforceShapeMatch::reportDamping(KORVEdampingSink& sink) const {
    for (const KORVEparticle* p : bodyParticles) {
        sink.dampsParticle(p, damping);
    }
}

void KORVEforceShapeMatch::reportStiffness(KORVEstiffnessSink& sink) const {
    for (const KORVEparticle* p : bodyParticles) {
        sink.stiffensParticle(p, stiffness);
    }
}
