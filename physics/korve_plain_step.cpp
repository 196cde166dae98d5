// The plain step: a body's plan run on contiguous x/y arrays, one substep after the other.
#include <algorithm>
#include <cmath>

#include "physics/korve_force_formulas.h"
#include "physics/korve_plan.h"

namespace {

// Particles the step arrays of a thread hold at the least (48 kilobytes).
constexpr std::size_t FIRST_STEP_ARRAYS_PARTICLES = 1024;

// What a distinct angle spring adds to its first and last particles in a substep, kept for its
// copies, and whether it acts at all (an edge of length 0 gives nothing, not even a zero).
struct AngleResult {
    KORVEplaneVector firstGets{0, 0};
    KORVEplaneVector lastGets{0, 0};
    std::uint32_t first = 0;
    std::uint32_t last = 0;
    bool acts = false;
};

// The arrays a thread steps bodies on, grown to the largest body it has met and then reused.
struct StepArrays {
    std::vector<double> x, y, vx, vy, ax, ay;
    std::vector<AngleResult> angles;

    KORVEparticleArrays reserve(std::size_t count, std::size_t angleCount) {
        if (x.size() < count) {
            // Room for every letter of ordinary sizes at the first body already.
            count = std::max(count, FIRST_STEP_ARRAYS_PARTICLES);
            for (std::vector<double>* array : {&x, &y, &vx, &vy, &ax, &ay}) {
                array->resize(count);
            }
        }
        if (angles.size() < angleCount) {
            angles.resize(angleCount);
        }
        return KORVEparticleArrays{x.data(), y.data(), vx.data(), vy.data(), ax.data(), ay.data()};
    }
};

thread_local StepArrays stepArrays;

// Adds an angle spring's result, evaluated earlier in the same substep, once more.
inline void addAngleResult(const KORVEthroughArrays& body, const AngleResult& result) {
    if (result.acts) {
        body.add(result.first, result.firstGets);
        body.add(result.last, result.lastGets);
    }
}

}  // namespace

bool KORVEplan::step(const KORVEparticleList& particles, double dt, int substeps) {
    // A step whose length is not finite would carry not-a-number into z.
    if (!usable || !std::isfinite(dt)) {
        return false;
    }
    Targets targets;
    if (!findTargets(particles, targets)) {
        return false;
    }
    if (targets.otherList != nullptr) {
        hints.targetList = targets.otherList;
        hints.targets = targets.compared;
        hints.targetCount = particles.size();
    }
    const std::size_t count = particles.size();
    KORVEparticle* const* const list = particles.data();
    // Gathering the particles checks them too: only the arrays are written before the check ends.
    // The thread's arrays looked up once: each use of a thread_local may go through its guard.
    StepArrays& arrays = stepArrays;
    const KORVEparticleArrays a = arrays.reserve(count, angleSlots);
    const KORVEthroughArrays body{a};
    AngleResult* const angleResults = arrays.angles.data();
    for (std::size_t i = 0; i < count; ++i) {
        const KORVEparticle& p = *list[i];
        if (!fits(p, targets.compared[i])) {
            return false;
        }
        a.x[i] = p.position.x;
        a.y[i] = p.position.y;
        a.vx[i] = p.velocity.x;
        a.vy[i] = p.velocity.y;
    }
    for (int s = 0; s < substeps; ++s) {
        // The global force standing first overwrites every acceleration, which spares the clearing.
        if (!targets.firstOverwrites) {
            for (std::size_t i = 0; i < count; ++i) {
                a.ax[i] = 0;
                a.ay[i] = 0;
            }
        }
        for (const Record& force : records) {
            switch (force.kind) {
            case Record::Kind::global: {
                const KORVEforceGlobal& global = *globals[force.first];
                if (global.targets == nullptr || global.targets->empty()) {
                    break;
                }
                // Checked to lie in the plane z = +0.
                const KORVEplaneVector gravity(global.gravity.x, global.gravity.y);
                const double drag = global.drag;
                for (std::size_t i = 0; i < count; ++i) {
                    setGlobalAcceleration(body, i, gravity, drag);
                }
                break;
            }
            case Record::Kind::spring:
                applySpring(body, force.first, force.second, force.rest, force.stiffness, force.damping);
                break;
            case Record::Kind::triangleRun: {
                // Each triangle's springs P-Q, Q-R and R-particle 0, then the copies of triangle
                // 0's angle springs that follow them in the list. The run's fields are read once:
                // the compiler cannot tell that the stores into the arrays leave them alone.
                const Triangle* triangle = triangles.data() + force.first;
                const Triangle* end = triangle + force.second;
                const double stiffness = force.stiffness;
                const double damping = force.damping;
                const std::uint32_t copies = force.third;
                const AngleResult* const copied[2] = {&angleResults[force.slot], &angleResults[force.slot2]};
                for (; triangle != end; ++triangle) {
                    const std::uint32_t p = triangle->corner;
                    applySpring(body, p, p + 1, triangle->rest[0], stiffness, damping);
                    applySpring(body, p + 1, p + 2, triangle->rest[1], stiffness, damping);
                    applySpring(body, p + 2, 0, triangle->rest[2], stiffness, damping);
                    for (std::uint32_t r = 0; r < copies; ++r) {
                        addAngleResult(body, *copied[r]);
                    }
                }
                break;
            }
            case Record::Kind::angleSpring: {
                AngleResult& result = angleResults[force.slot];
                result.first = force.first;
                result.last = force.third;
                result.acts = angleSpringPushes(body, force.first, force.second, force.third, force.rest,
                                                force.stiffness, force.damping, result.firstGets, result.lastGets);
                addAngleResult(body, result);
                break;
            }
            case Record::Kind::angleRepeat: addAngleResult(body, angleResults[force.slot]); break;
            }
        }
        // Semi-implicit Euler: the position moves with the velocity just updated.
        for (std::size_t i = 0; i < count; ++i) {
            a.vx[i] += a.ax[i] * dt;
            a.vy[i] += a.ay[i] * dt;
            a.x[i] += a.vx[i] * dt;
            a.y[i] += a.vy[i] * dt;
        }
    }
    for (std::size_t i = 0; i < count; ++i) {
        KORVEparticle& p = *list[i];
        p.position.x = a.x[i];
        p.position.y = a.y[i];
        p.velocity.x = a.vx[i];
        p.velocity.y = a.vy[i];
        // z stays +0 throughout, the acceleration's too.
        p.acceleration = KORVEvector(a.ax[i], a.ay[i], 0);
    }
    return true;
}
