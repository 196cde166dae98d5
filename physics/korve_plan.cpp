// Compiling a body's forces into the plan of plain records, and the conditions under which a step
// may run on it.
#include "physics/korve_plan.h"

#include <cmath>
#include <cstdint>
#include <typeinfo>

#include "physics/korve_bits.h"

// Turns a list of force objects into flat records that a step can run without looking at the
// objects' types, and decides before each step whether those records may be used. Compilation goes
// in two passes: make translates force by force and spots repeated angle springs, then
// gatherTriangleRuns folds regular stretches into single records. Both keep the list's order,
// because the order of floating-point additions affects the result. A failed compilation is
// remembered through usable together with the list lengths, so it is not tried again until a
// length changes.
void KORVEplan::update(const KORVEparticleStore& store, const KORVEparticleList& particles,
                       const std::vector<KORVEforce*>& forces) {
    if (plannedForces != forces.size() || plannedParticles != particles.size()) {
        usable = make(store, forces);
        plannedForces = forces.size();
        plannedParticles = particles.size();
    }
}

bool KORVEplan::make(const KORVEparticleStore& store, const std::vector<KORVEforce*>& forces) {
    records.clear();
    globals.clear();
    angleSlots = 0;
    // A force on a particle of another store has no place in the arrays.
    auto find = [&](const KORVEparticle& particle, std::uint32_t* index) {
        if (particle.store != &store || particle.index >= store.size()) {
            return false;
        }
        *index = particle.index;
        return true;
    };
    // Distinct angle springs met so far, to find the copies of each.
    std::vector<std::uint32_t> distinctAngles;
    std::vector<Record> made;
    made.reserve(forces.size());
    for (const KORVEforce* force : forces) {
        Record record{};
        // The exact dynamic type is compared, so a class derived from one of these three is
        // refused too: it might override how the force acts.
        const std::type_info& kind = typeid(*force);
        if (kind == typeid(KORVEforceGlobal)) {
            record.kind = Record::Kind::global;
            record.first = static_cast<std::uint32_t>(globals.size());
            globals.push_back(static_cast<const KORVEforceGlobal*>(force));
        } else if (kind == typeid(KORVEforceSpring)) {
            const auto* spring = static_cast<const KORVEforceSpring*>(force);
            record.kind = Record::Kind::spring;
            if (!find(spring->first, &record.first) || !find(spring->second, &record.second)) {
                return false;
            }
            record.rest = spring->restLength;
            record.stiffness = spring->stiffness;
            record.damping = spring->damping;
        } else if (kind == typeid(KORVEforceAngleSpring)) {
            const auto* angle = static_cast<const KORVEforceAngleSpring*>(force);
            record.kind = Record::Kind::angleSpring;
            if (!find(angle->first, &record.first) || !find(angle->pivot, &record.second) ||
                !find(angle->last, &record.third)) {
                return false;
            }
            record.rest = angle->restAngle;
            record.stiffness = angle->stiffness;
            record.damping = angle->damping;
            // A copy can reuse the earlier result because positions and velocities change only
            // after all records of a substep have run. The first of its kind also stands earlier
            // in the list, so its slot is filled by the time a copy reads it.
            for (const std::uint32_t earlier : distinctAngles) {
                const Record& seen = made[earlier];
                if (seen.first == record.first && seen.second == record.second && seen.third == record.third &&
                    sameBits(seen.rest, record.rest) && sameBits(seen.stiffness, record.stiffness) &&
                    sameBits(seen.damping, record.damping)) {
                    record.kind = Record::Kind::angleRepeat;
                    record.slot = seen.slot;
                    break;
                }
            }
            if (record.kind == Record::Kind::angleSpring) {
                record.slot = angleSlots++;
                // Recorded before the push below, so made.size() is the position this record is
                // about to take.
                distinctAngles.push_back(static_cast<std::uint32_t>(made.size()));
            }
        } else {
            return false;
        }
        made.push_back(record);
    }
    gatherTriangleRuns(made);
    firstGlobal = globals.empty() ? nullptr : globals.front();
    // The list seen earlier may belong to a force that is no longer in the plan; the next step
    // that runs sets this again if there is a global force.
    seenTargets = nullptr;
    return true;
}

// Works greedily from the front, and whatever fits no triangle is copied through unchanged.
// Springs 3-4, 4-5, 5-0 with two angle copies, then 6-7, 7-8, 8-0 with the same two, are ten
// records that become one run with second = 2, third = 2 and corners 3 and 6.
void KORVEplan::gatherTriangleRuns(const std::vector<Record>& forces) {
    triangles.clear();
    std::vector<Record> runs;
    runs.reserve(forces.size());
    auto isSpring = [&](std::size_t k, std::uint32_t first, std::uint32_t second, const Record& like) {
        const Record& f = forces[k];
        return f.kind == Record::Kind::spring && f.first == first && f.second == second &&
               sameBits(f.stiffness, like.stiffness) && sameBits(f.damping, like.damping);
    };
    // The number of records of a triangle at k (3 springs and up to 2 angle copies) that fits
    // `run`, or 0.
    auto triangleAt = [&](std::size_t k, const Record* run) -> std::size_t {
        if (k + 3 > forces.size() || forces[k].kind != Record::Kind::spring) return 0;
        // A triangle that opens a run is measured against its own first spring, so its three
        // springs must share stiffness and damping. A later one is measured against the run, which
        // stores these only once. Rest lengths may differ, as each triangle keeps its own.
        const Record& like = run != nullptr ? *run : forces[k];
        const std::uint32_t p = forces[k].first;
        if (!isSpring(k, p, p + 1, like) || !isSpring(k + 1, p + 1, p + 2, like) || !isSpring(k + 2, p + 2, 0, like)) {
            return 0;
        }
        std::uint32_t copies = 0;
        std::uint32_t slots[2] = {0, 0};
        // Stops at two copies because a run has two slots; a third stays behind as a record of its
        // own and ends the run.
        while (copies < 2 && k + 3 + copies < forces.size() &&
               forces[k + 3 + copies].kind == Record::Kind::angleRepeat) {
            slots[copies] = forces[k + 3 + copies].slot;
            ++copies;
        }
        // The step adds the same copies after every triangle of a run, so their number and order
        // must match. Slots beyond the number of copies are not compared.
        if (run != nullptr &&
            (copies != run->third || (copies > 0 && slots[0] != run->slot) || (copies > 1 && slots[1] != run->slot2))) {
            return 0;
        }
        if (run == nullptr) {
            Record started{};
            started.kind = Record::Kind::triangleRun;
            started.first = static_cast<std::uint32_t>(triangles.size());
            started.third = copies;
            started.slot = slots[0];
            started.slot2 = slots[1];
            started.stiffness = like.stiffness;
            started.damping = like.damping;
            runs.push_back(started);
        }
        triangles.push_back(Triangle{p, {forces[k].rest, forces[k + 1].rest, forces[k + 2].rest}});
        // The triangle belongs to the last run in either case: one just pushed, whose count starts
        // at 0, or the one passed in, which the caller takes from the back.
        ++runs.back().second;
        return 3 + copies;
    };
    for (std::size_t k = 0; k < forces.size();) {
        const std::size_t taken = triangleAt(k, nullptr);
        if (taken == 0) {
            runs.push_back(forces[k++]);
            continue;
        }
        k += taken;
        // The run is looked up afresh each time, and nothing is pushed to runs while it is being
        // extended, so the pointer holds during the call.
        for (std::size_t more; k < forces.size() && (more = triangleAt(k, &runs.back())) != 0;) {
            k += more;
        }
    }
    // Kept for the body's life: made to their size.
    records.assign(runs.begin(), runs.end());
    records.shrink_to_fit();
    triangles.shrink_to_fit();
}

bool KORVEplan::allows(const KORVEparticleStore& store, const KORVEparticleList& particles,
                       bool& firstOverwrites) const {
    const std::size_t count = store.size();
    firstOverwrites = false;
    // Equal sizes and an unbroken order mean that entry i is particle i, which lets the step loop
    // straight over the store's arrays. An empty store skips the store comparison, since an empty
    // list may have no store at all.
    if (!usable || particles.size() != count || !particles.inOrder() || (count != 0 && particles.store() != &store) ||
        !store.unitMasses()) {
        return false;
    }
    for (std::size_t g = 0; g < globals.size(); ++g) {
        const KORVEforceGlobal& global = *globals[g];
        const KORVEparticleList* targets = global.targets;
        if (targets == nullptr || targets->empty()) {
            continue;
        }
        if (targets->size() != count || !targets->inOrder() || targets->store() != &store) {
            return false;
        }
        // A drag that is not finite, or gravity off the plane, would move z.
        if (!std::isfinite(global.drag) || !isPositiveZero(global.gravity.z)) {
            return false;
        }
        // Globals are gathered in list order, so globals[0] is the force of a leading global
        // record. Getting here also means that it has targets and covers all particles, so it
        // replaces every old acceleration. A leading global without targets was skipped above and
        // leaves the flag false, and the step then clears the accelerations itself.
        if (g == 0 && records.front().kind == Record::Kind::global) {
            firstOverwrites = true;
        }
    }
    // Every particle in the plane z = +0 and moving in it.
    return store.inPlane();
}

// Asks the same question as step does, apart from the check of dt, and drops the answer about
// overwriting.
bool KORVEplan::applies(const KORVEparticleStore& store, const KORVEparticleList& particles) const {
    bool firstOverwrites;
    return allows(store, particles, firstOverwrites);
}
