// The plain step: a body's plan run in place on its store's x/y arrays, one substep after the other.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "physics/korve_bits.h"
#include "physics/korve_force_formulas.h"
#include "physics/korve_plan.h"

namespace {

// What a distinct angle spring adds to its first and last particles in a substep, kept for its
// copies, and whether it acts at all (an edge of length 0 gives nothing, not even a zero).
struct AngleResult {
    KORVEplaneVector firstGets{0, 0};
    KORVEplaneVector lastGets{0, 0};
    std::uint32_t first = 0;
    std::uint32_t last = 0;
    bool acts = false;
};

// The angle results of a thread's steps, grown to the most a body has needed and then reused.
thread_local std::vector<AngleResult> angleResults;

// Adds an angle spring's result, evaluated earlier in the same substep, once more.
inline void addAngleResult(const KORVEthroughArrays& body, const AngleResult& result) {
    if (result.acts) {
        body.add(result.first, result.firstGets);
        body.add(result.last, result.lastGets);
    }
}

}  // namespace

bool KORVEplan::step(KORVEparticleStore& store, const KORVEparticleList& particles, double dt, int substeps) {
    // A step whose length is not finite would carry not-a-number into z.
    bool firstOverwrites;
    if (!std::isfinite(dt) || !allows(store, particles, firstOverwrites)) {
        return false;
    }
    const std::size_t count = store.size();
    store.clearZAccelerations();
    if (firstGlobal != nullptr) {
        seenTargets = firstGlobal->targets;
    }
    const KORVEparticleArrays a{store.x.data(),  store.y.data(),  store.vx.data(),
                                store.vy.data(), store.ax.data(), store.ay.data()};
    const KORVEthroughArrays body{a};
    // The thread's list looked up once: each use of a thread_local may go through its guard.
    std::vector<AngleResult>& angles = angleResults;
    if (angles.size() < angleSlots) {
        angles.resize(angleSlots);
    }
    AngleResult* const angleResult = angles.data();
    for (int s = 0; s < substeps; ++s) {
        // The global force standing first overwrites every acceleration, which spares the clearing.
        if (!firstOverwrites) {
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
                const AngleResult* const copied[2] = {&angleResult[force.slot], &angleResult[force.slot2]};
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
                AngleResult& result = angleResult[force.slot];
                result.first = force.first;
                result.last = force.third;
                result.acts = angleSpringPushes(body, force.first, force.second, force.third, force.rest,
                                                force.stiffness, force.damping, result.firstGets, result.lastGets);
                addAngleResult(body, result);
                break;
            }
            case Record::Kind::angleRepeat: addAngleResult(body, angleResult[force.slot]); break;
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
    return true;
}
