// The soft body: ownership of its parts, integration, and the per-frame floor and screen tests.
#include "physics/korve_system.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <typeinfo>
#include <unordered_map>

namespace {

// Particles in the first block; each later block holds twice as many as the one before.
constexpr std::size_t FIRST_BLOCK_PARTICLES = 16;
// Particles the step arrays of a thread hold at the least (48 kilobytes).
constexpr std::size_t FIRST_STEP_ARRAYS_PARTICLES = 1024;

// The arrays a thread steps bodies on, grown to the largest body it has met and then reused.
struct StepArrays {
    std::vector<double> x, y, vx, vy, ax, ay;
    // Per distinct angle spring: what it adds to its first and last particles, and whether it
    // acts at all (an edge of length 0 gives nothing, not even a zero).
    struct AngleResult {
        double firstX, firstY, lastX, lastY;
        std::uint32_t first, last;  // the particles pushed
        bool acts;
    };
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

// True when the double is +0 exactly (not -0, not a number).
bool isPositiveZero(double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits == 0;
}

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// As KORVEforceSpring::apply on particles i and j of mass 1 in the plane; the z term of the
// squared length is +0.
inline void applySpring(const KORVEparticleArrays& a, std::uint32_t i, std::uint32_t j, double rest, double stiffness,
                        double damping) {
    const double dx = a.x[i] - a.x[j];
    const double dy = a.y[i] - a.y[j];
    const double length = std::sqrt(dx * dx + dy * dy);
    if (length == 0) {
        return;
    }
    double f = (rest - length) * stiffness;
    if (damping != 0) {
        // + 0.0 is the dot product's z term, which turns a -0 sum into +0 as there.
        const double along = ((a.vx[i] - a.vx[j]) * dx + (a.vy[i] - a.vy[j]) * dy) + 0.0;
        f = f - (along / length) * damping;
    }
    const double scale = f / length;
    const double pushX = dx * scale;
    const double pushY = dy * scale;
    a.ax[i] += pushX;
    a.ay[i] += pushY;
    a.ax[j] = a.ax[j] - pushX;
    a.ay[j] = a.ay[j] - pushY;
}

// Adds an angle spring's result, evaluated earlier in the same substep, once more.
inline void addAngleResult(const KORVEparticleArrays& a, const StepArrays::AngleResult& result) {
    if (result.acts) {
        a.ax[result.first] += result.firstX;
        a.ay[result.first] += result.firstY;
        a.ax[result.last] += result.lastX;
        a.ay[result.last] += result.lastY;
    }
}

// Asks the cache for the line holding `address`. GCC (12) counts a prefetch as no effect at all,
// so it drops a function made of prefetches, and every call of it; the empty statement, which it
// must keep, keeps the prefetch too.
inline void fetchLine(const char* address) {
    __builtin_prefetch(address);
    asm volatile("" : : "r"(address));
}

// Asks the cache for the `bytes` from `begin`; nothing for a null range. One address in every
// 64 bytes, and the last one, fall in every cache line of the range.
void fetch(const void* begin, std::size_t bytes) {
    if (begin == nullptr || bytes == 0) {
        return;
    }
    constexpr std::size_t LINE = 64;
    const char* const first = static_cast<const char*>(begin);
    for (std::size_t offset = 0; offset < bytes; offset += LINE) {
        fetchLine(first + offset);
    }
    fetchLine(first + bytes - 1);
}

}  // namespace

KORVEsystem::KORVEsystem(double restitution) : restitution(restitution) {}

KORVEsystem::~KORVEsystem() = default;

void KORVEsystem::addForce(KORVEforce* force) {
    ownedForces.emplace_back(force);
    appendForce(force);
}

void KORVEsystem::appendForce(KORVEforce* force) {
    forces.push_back(force);
    accountForNewForces();
}

void KORVEsystem::accountForNewForces() {
    for (; accountedForces < forces.size(); ++accountedForces) {
        forces[accountedForces]->reportDamping(stability);
        forces[accountedForces]->reportStiffness(stability);
    }
}

KORVEparticle* KORVEsystem::addParticle(const KORVEvector& position, double mass) {
    if (particleBlocks.empty() || particleBlocks.back().size() == particleBlocks.back().capacity()) {
        const std::size_t capacity =
            particleBlocks.empty() ? FIRST_BLOCK_PARTICLES : 2 * particleBlocks.back().capacity();
        particleBlocks.emplace_back().reserve(capacity);
    }
    KORVEparticle* made = &particleBlocks.back().emplace_back(position, mass);
    particles.push_back(made);
    return made;
}

void KORVEsystem::reserveParticles(std::size_t count) {
    if (!particleBlocks.empty() && particleBlocks.back().capacity() - particleBlocks.back().size() >= count) {
        return;
    }
    const std::size_t doubled = particleBlocks.empty() ? FIRST_BLOCK_PARTICLES : 2 * particleBlocks.back().capacity();
    particleBlocks.emplace_back().reserve(std::max(count, doubled));
}

KORVEparticle* KORVEsystem::particle(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= particles.size()) {
        return nullptr;
    }
    return particles[static_cast<std::size_t>(index)];
}

int KORVEsystem::substepsFor(double dt) {
    if (accountedForces < forces.size()) {
        accountForNewForces();
        substepsKnown = false;
    }
    // The drag of a global force and a grab spring's loads are read afresh; everything else the
    // count depends on changes only with the force list.
    const double rate = stability.largestRate();
    const double stiffness = stability.largestStiffness();
    if (substepsKnown && sameBits(dt, cachedDt) && sameBits(rate, cachedRate) && sameBits(stiffness, cachedStiffness) &&
        stepBound == cachedBound) {
        return cachedSubsteps;
    }
    cachedSubsteps = stepBound == KORVEstepBound::dampingAndStiffness ? stability.substepsCountingStiffness(dt)
                                                                      : stability.substeps(dt);
    cachedDt = dt;
    cachedRate = rate;
    cachedStiffness = stiffness;
    cachedBound = stepBound;
    substepsKnown = true;
    return cachedSubsteps;
}

void KORVEsystem::step(double dt, const KORVEstepAhead& ahead) {
    // The data of every system named but the last, whose fields it fetches for the step after:
    // each system's fields are fetched a step before what they point to, and its data at the
    // COUNT - 1 = 2 steps before its own. Asking at two steps instead of one took 4% less time
    // at 2,000 letters (after one request alone the step still waited for some lines; three
    // gave no more). All is asked for at once, before the arithmetic: spread out between the
    // springs, the same fetches took as long in all.
    for (int k = 0; k + 1 < KORVEstepAhead::COUNT; ++k) {
        if (const KORVEsystem* system = ahead.systems[k]) {
            system->fetchStepData();
        }
    }
    if (const KORVEsystem* last = ahead.systems[KORVEstepAhead::COUNT - 1]) {
        last->fetchFields();
    }
    const int substeps = substepsFor(dt);
    // dt / 1 is dt exactly, so a light body moves exactly as one plain step moves it.
    const double substepDt = dt / substeps;
    steppedOnArrays = stepOnArrays(substepDt, substeps);
    if (steppedOnArrays) {
        return;
    }
    for (int i = 0; i < substeps; ++i) {
        integrate(substepDt);
    }
}

void KORVEsystem::fetchFields() const {
    // From the first field to the end of the hints: what a step reads of the object.
    const auto* first = reinterpret_cast<const char*>(this);
    const auto* end = reinterpret_cast<const char*>(&hints + 1);
    fetch(first, static_cast<std::size_t>(end - first));
}

void KORVEsystem::fetchStepData() const {
    fetch(hints.global, sizeof(KORVEforceGlobal));
    fetch(hints.targetList, sizeof(KORVEparticleList));
    fetch(particles.data(), particles.size() * sizeof(KORVEparticle*));
    fetch(hints.targets, hints.targetCount * sizeof(KORVEparticle*));
    fetch(hints.records, hints.recordCount * sizeof(KORVEparticle));
    fetch(plan.data(), plan.size() * sizeof(PlainForce));
    fetch(triangles.data(), triangles.size() * sizeof(PlainTriangle));
    fetch(globals.data(), globals.size() * sizeof(const KORVEforceGlobal*));
    for (const std::vector<const double*>* rates : {&stability.afreshRates(), &stability.afreshStiffnesses()}) {
        fetch(rates->data(), rates->size() * sizeof(const double*));
    }
}

bool KORVEsystem::makePlan() {
    plan.clear();
    globals.clear();
    shapes.clear();
    angleSlots = 0;
    std::unordered_map<const KORVEparticle*, std::uint32_t> indexOf;
    indexOf.reserve(particles.size());
    for (std::size_t i = 0; i < particles.size(); ++i) {
        // A particle listed twice has two entries in the arrays, whose results would not be
        // written back as the plain path leaves them.
        if (!indexOf.emplace(particles[i], static_cast<std::uint32_t>(i)).second) {
            return false;
        }
    }
    auto find = [&](const KORVEparticle* particle, std::uint32_t* index) {
        const auto found = indexOf.find(particle);
        if (found == indexOf.end()) {
            return false;
        }
        *index = found->second;
        return true;
    };
    // Distinct angle springs met so far, to find the copies of each.
    std::vector<std::uint32_t> distinctAngles;
    plan.reserve(forces.size());
    for (const KORVEforce* force : forces) {
        PlainForce record{};
        const std::type_info& kind = typeid(*force);
        if (kind == typeid(KORVEforceGlobal)) {
            record.kind = PlainForce::Kind::global;
            record.first = static_cast<std::uint32_t>(globals.size());
            globals.push_back(static_cast<const KORVEforceGlobal*>(force));
        } else if (kind == typeid(KORVEforceSpring)) {
            const auto* spring = static_cast<const KORVEforceSpring*>(force);
            record.kind = PlainForce::Kind::spring;
            if (!find(spring->first, &record.first) || !find(spring->second, &record.second)) {
                return false;
            }
            record.rest = spring->restLength;
            record.stiffness = spring->stiffness;
            record.damping = spring->damping;
        } else if (kind == typeid(KORVEforceAngleSpring)) {
            const auto* angle = static_cast<const KORVEforceAngleSpring*>(force);
            record.kind = PlainForce::Kind::angleSpring;
            if (!find(angle->first, &record.first) || !find(angle->pivot, &record.second) ||
                !find(angle->last, &record.third)) {
                return false;
            }
            record.rest = angle->restAngle;
            record.stiffness = angle->stiffness;
            record.damping = angle->damping;
            for (const std::uint32_t earlier : distinctAngles) {
                const PlainForce& seen = plan[earlier];
                if (seen.first == record.first && seen.second == record.second && seen.third == record.third &&
                    sameBits(seen.rest, record.rest) && sameBits(seen.stiffness, record.stiffness) &&
                    sameBits(seen.damping, record.damping)) {
                    record.kind = PlainForce::Kind::angleRepeat;
                    record.slot = seen.slot;
                    break;
                }
            }
            if (record.kind == PlainForce::Kind::angleSpring) {
                record.slot = angleSlots++;
                distinctAngles.push_back(static_cast<std::uint32_t>(plan.size()));
            }
        } else if (kind == typeid(KORVEforceShapeMatch)) {
            const auto* shape = static_cast<const KORVEforceShapeMatch*>(force);
            PlainShape plainShape{shape, {}};
            plainShape.index.resize(shape->particles().size());
            for (std::size_t i = 0; i < plainShape.index.size(); ++i) {
                if (!find(shape->particles()[i], &plainShape.index[i])) {
                    return false;
                }
            }
            record.kind = PlainForce::Kind::shapeMatch;
            record.first = static_cast<std::uint32_t>(shapes.size());
            shapes.push_back(std::move(plainShape));
        } else {
            return false;
        }
        plan.push_back(record);
    }
    gatherTriangleRuns();
    hints = FetchHints{};
    hints.global = globals.empty() ? nullptr : globals.front();
    bool contiguous = !particles.empty();
    for (std::size_t i = 0; contiguous && i < particles.size(); ++i) {
        contiguous = reinterpret_cast<std::uintptr_t>(particles[i]) ==
                     reinterpret_cast<std::uintptr_t>(particles.front()) + i * sizeof(KORVEparticle);
    }
    if (contiguous) {
        hints.records = particles.front();
        hints.recordCount = particles.size();
    }
    return true;
}

// A letter's triangles after the first each add the springs P-Q, Q-R and R-particle 0 and then
// the same copies of triangle 0's angle springs; runs of such triangles become one record.
void KORVEsystem::gatherTriangleRuns() {
    triangles.clear();
    std::vector<PlainForce> runs;
    runs.reserve(plan.size());
    auto isSpring = [&](std::size_t k, std::uint32_t first, std::uint32_t second, const PlainForce& like) {
        const PlainForce& f = plan[k];
        return f.kind == PlainForce::Kind::spring && f.first == first && f.second == second &&
               sameBits(f.stiffness, like.stiffness) && sameBits(f.damping, like.damping);
    };
    // The number of records of a triangle at k (3 springs and up to 2 angle copies) that fits
    // `run`, or 0.
    auto triangleAt = [&](std::size_t k, const PlainForce* run) -> std::size_t {
        if (k + 3 > plan.size() || plan[k].kind != PlainForce::Kind::spring) return 0;
        const PlainForce& like = run != nullptr ? *run : plan[k];
        const std::uint32_t p = plan[k].first;
        if (!isSpring(k, p, p + 1, like) || !isSpring(k + 1, p + 1, p + 2, like) || !isSpring(k + 2, p + 2, 0, like)) {
            return 0;
        }
        std::uint32_t copies = 0;
        std::uint32_t slots[2] = {0, 0};
        while (copies < 2 && k + 3 + copies < plan.size() &&
               plan[k + 3 + copies].kind == PlainForce::Kind::angleRepeat) {
            slots[copies] = plan[k + 3 + copies].slot;
            ++copies;
        }
        if (run != nullptr &&
            (copies != run->third || (copies > 0 && slots[0] != run->slot) || (copies > 1 && slots[1] != run->slot2))) {
            return 0;
        }
        if (run == nullptr) {
            PlainForce made{};
            made.kind = PlainForce::Kind::triangleRun;
            made.first = static_cast<std::uint32_t>(triangles.size());
            made.third = copies;
            made.slot = slots[0];
            made.slot2 = slots[1];
            made.stiffness = like.stiffness;
            made.damping = like.damping;
            runs.push_back(made);
        }
        triangles.push_back(PlainTriangle{p, {plan[k].rest, plan[k + 1].rest, plan[k + 2].rest}});
        ++runs.back().second;
        return 3 + copies;
    };
    for (std::size_t k = 0; k < plan.size();) {
        const std::size_t taken = triangleAt(k, nullptr);
        if (taken == 0) {
            runs.push_back(plan[k++]);
            continue;
        }
        k += taken;
        for (std::size_t more; k < plan.size() && (more = triangleAt(k, &runs.back())) != 0;) {
            k += more;
        }
    }
    plan = std::move(runs);
}

bool KORVEsystem::stepOnArrays(double dt, int substeps) {
    if (plannedForces != forces.size() || plannedParticles != particles.size()) {
        planUsable = makePlan();
        plannedForces = forces.size();
        plannedParticles = particles.size();
    }
    // A step whose length is not finite would carry not-a-number into z.
    if (!planUsable || !std::isfinite(dt)) {
        return false;
    }
    const std::size_t count = particles.size();
    KORVEparticle* const* const list = particles.data();
    // A global force acts on every particle, or (no list, an empty list) on none. The gather
    // compares one target list entry by entry (the particle list itself when there is none).
    const KORVEparticle* const* compared = list;
    bool firstOverwrites = false;
    for (std::size_t g = 0; g < globals.size(); ++g) {
        const KORVEforceGlobal& global = *globals[g];
        const KORVEparticleList* targets = global.targets;
        const bool actsOnNone = targets == nullptr || targets->empty();
        if (!actsOnNone && targets != &particles) {
            if (targets->size() != count) {
                return false;
            }
            if (compared == list) {
                compared = targets->data();
                hints.targetList = targets;
                hints.targets = compared;
                hints.targetCount = count;
            } else if (*targets != particles) {
                return false;
            }
        }
        // A drag that is not finite, or gravity off the plane, would move z.
        if (!actsOnNone && (!std::isfinite(global.drag) || !isPositiveZero(global.gravity.z))) {
            return false;
        }
        if (g == 0 && !actsOnNone && plan.front().kind == PlainForce::Kind::global) {
            firstOverwrites = true;
        }
    }
    // Gathering the particles checks them too: only the arrays are written before the check ends.
    // The thread's arrays looked up once: each use of a thread_local may go through its guard.
    StepArrays& arrays = stepArrays;
    const KORVEparticleArrays a = arrays.reserve(count, angleSlots);
    StepArrays::AngleResult* const angleResults = arrays.angles.data();
    for (std::size_t i = 0; i < count; ++i) {
        const KORVEparticle& p = *list[i];
        if (compared[i] != &p || p.mass != 1.0 || !isPositiveZero(p.position.z) || !isPositiveZero(p.velocity.z)) {
            return false;
        }
        a.x[i] = p.position.x;
        a.y[i] = p.position.y;
        a.vx[i] = p.velocity.x;
        a.vy[i] = p.velocity.y;
    }
    for (int s = 0; s < substeps; ++s) {
        // The global force standing first overwrites every acceleration, which spares the clearing.
        if (!firstOverwrites) {
            for (std::size_t i = 0; i < count; ++i) {
                a.ax[i] = 0;
                a.ay[i] = 0;
            }
        }
        for (const PlainForce& force : plan) {
            switch (force.kind) {
            case PlainForce::Kind::global: {
                const KORVEforceGlobal& global = *globals[force.first];
                if (global.targets == nullptr || global.targets->empty()) {
                    break;
                }
                const double gravityX = global.gravity.x;
                const double gravityY = global.gravity.y;
                const double drag = global.drag;
                for (std::size_t i = 0; i < count; ++i) {
                    a.ax[i] = gravityX - a.vx[i] * drag;
                    a.ay[i] = gravityY - a.vy[i] * drag;
                }
                break;
            }
            case PlainForce::Kind::spring:
                applySpring(a, force.first, force.second, force.rest, force.stiffness, force.damping);
                break;
            case PlainForce::Kind::triangleRun: {
                // Each triangle's springs P-Q, Q-R and R-particle 0, then the copies of triangle
                // 0's angle springs that follow them in the list. The run's fields are read once:
                // the compiler cannot tell that the stores into the arrays leave them alone.
                const PlainTriangle* triangle = triangles.data() + force.first;
                const PlainTriangle* end = triangle + force.second;
                const double stiffness = force.stiffness;
                const double damping = force.damping;
                const std::uint32_t copies = force.third;
                const StepArrays::AngleResult* const copied[2] = {&angleResults[force.slot],
                                                                  &angleResults[force.slot2]};
                for (; triangle != end; ++triangle) {
                    const std::uint32_t p = triangle->corner;
                    applySpring(a, p, p + 1, triangle->rest[0], stiffness, damping);
                    applySpring(a, p + 1, p + 2, triangle->rest[1], stiffness, damping);
                    applySpring(a, p + 2, 0, triangle->rest[2], stiffness, damping);
                    for (std::uint32_t r = 0; r < copies; ++r) {
                        addAngleResult(a, *copied[r]);
                    }
                }
                break;
            }
            case PlainForce::Kind::angleSpring: {
                // As KORVEforceAngleSpring::apply in the plane.
                StepArrays::AngleResult& result = angleResults[force.slot];
                const std::uint32_t first = force.first;
                const std::uint32_t pivot = force.second;
                const std::uint32_t last = force.third;
                KORVEvector u(a.x[first] - a.x[pivot], a.y[first] - a.y[pivot], 0);
                KORVEvector w(a.x[last] - a.x[pivot], a.y[last] - a.y[pivot], 0);
                result.acts = u.dot(u) != 0 && w.dot(w) != 0;
                if (!result.acts) {
                    break;
                }
                u.normalize();
                w.normalize();
                const double torque = (u.angleTo(w) - force.rest) * force.stiffness;
                const double t1x = -u.y;
                const double t1y = u.x;
                const double t2x = w.y;
                const double t2y = -w.x;
                double s1 = torque;
                double s2 = torque;
                if (force.damping != 0) {
                    s1 = torque - ((a.vx[first] * t1x + a.vy[first] * t1y) + 0.0) * force.damping;
                    s2 = torque - ((a.vx[last] * t2x + a.vy[last] * t2y) + 0.0) * force.damping;
                }
                result.first = first;
                result.last = last;
                result.firstX = t1x * s1;
                result.firstY = t1y * s1;
                result.lastX = t2x * s2;
                result.lastY = t2y * s2;
                a.ax[first] += result.firstX;
                a.ay[first] += result.firstY;
                a.ax[last] += result.lastX;
                a.ay[last] += result.lastY;
                break;
            }
            case PlainForce::Kind::angleRepeat: addAngleResult(a, angleResults[force.slot]); break;
            case PlainForce::Kind::shapeMatch: {
                const PlainShape& shape = shapes[force.first];
                shape.force->applyToArrays(a, shape.index.data());
                break;
            }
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

void KORVEsystem::integrate(double dt) {
    const std::size_t particleCount = particles.size();
    for (std::size_t i = 0; i < particleCount; ++i) {
        particles[i]->acceleration = KORVEvector();
    }
    // Every force sees the positions and velocities from before this step.
    const std::size_t forceCount = forces.size();
    for (std::size_t i = 0; i < forceCount; ++i) {
        forces[i]->apply();
    }
    // Semi-implicit Euler: the position moves with the velocity just updated.
    for (std::size_t i = 0; i < particleCount; ++i) {
        KORVEparticle& p = *particles[i];
        p.velocity += p.acceleration * dt;
        p.position += p.velocity * dt;
    }
}

void KORVEsystem::translate(const KORVEvector& offset) {
    for (KORVEparticle* p : particles) {
        p->position += offset;
    }
}

void KORVEsystem::spin(double rate) {
    const std::size_t count = particles.size();
    if (count == 0) {
        return;
    }
    KORVEvector mean;
    for (const KORVEparticle* p : particles) {
        mean += p->position;
    }
    mean *= 1.0 / static_cast<double>(count);
    for (KORVEparticle* p : particles) {
        const KORVEvector d = p->position - mean;
        p->velocity += KORVEvector(-d.y, d.x, 0) * rate;
    }
}

void KORVEsystem::bounceFloor(double, double, double, double bottom) {
    for (KORVEparticle* p : particles) {
        // Written with >= so that a position that is not a number is never bounced.
        if (p->position.y >= bottom && p->velocity.y > 0) {
            p->velocity.y = -(p->velocity.y * restitution);
        }
    }
}

bool KORVEsystem::isOutside(double left, double top, double right, double bottom) const {
    for (const KORVEparticle* p : particles) {
        const KORVEvector& at = p->position;
        if (left <= at.x && at.x < right && top <= at.y && at.y < bottom) {
            return false;
        }
    }
    return true;
}
