// Compiling a body's forces into the plan of plain records, and the conditions under which a step
// may run on it.
#include "physics/korve_plan.h"

#include <cmath>
#include <typeinfo>
#include <unordered_map>
#include <utility>

#include "physics/korve_bits.h"

void KORVEplan::update(const KORVEparticleList& particles, const std::vector<KORVEforce*>& forces) {
    if (plannedForces != forces.size() || plannedParticles != particles.size()) {
        usable = make(particles, forces);
        plannedForces = forces.size();
        plannedParticles = particles.size();
    }
}

bool KORVEplan::make(const KORVEparticleList& particles, const std::vector<KORVEforce*>& forces) {
    records.clear();
    globals.clear();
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
    records.reserve(forces.size());
    for (const KORVEforce* force : forces) {
        Record record{};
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
            for (const std::uint32_t earlier : distinctAngles) {
                const Record& seen = records[earlier];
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
                distinctAngles.push_back(static_cast<std::uint32_t>(records.size()));
            }
        } else {
            return false;
        }
        records.push_back(record);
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

void KORVEplan::gatherTriangleRuns() {
    triangles.clear();
    std::vector<Record> runs;
    runs.reserve(records.size());
    auto isSpring = [&](std::size_t k, std::uint32_t first, std::uint32_t second, const Record& like) {
        const Record& f = records[k];
        return f.kind == Record::Kind::spring && f.first == first && f.second == second &&
               sameBits(f.stiffness, like.stiffness) && sameBits(f.damping, like.damping);
    };
    // The number of records of a triangle at k (3 springs and up to 2 angle copies) that fits
    // `run`, or 0.
    auto triangleAt = [&](std::size_t k, const Record* run) -> std::size_t {
        if (k + 3 > records.size() || records[k].kind != Record::Kind::spring) return 0;
        const Record& like = run != nullptr ? *run : records[k];
        const std::uint32_t p = records[k].first;
        if (!isSpring(k, p, p + 1, like) || !isSpring(k + 1, p + 1, p + 2, like) || !isSpring(k + 2, p + 2, 0, like)) {
            return 0;
        }
        std::uint32_t copies = 0;
        std::uint32_t slots[2] = {0, 0};
        while (copies < 2 && k + 3 + copies < records.size() &&
               records[k + 3 + copies].kind == Record::Kind::angleRepeat) {
            slots[copies] = records[k + 3 + copies].slot;
            ++copies;
        }
        if (run != nullptr &&
            (copies != run->third || (copies > 0 && slots[0] != run->slot) || (copies > 1 && slots[1] != run->slot2))) {
            return 0;
        }
        if (run == nullptr) {
            Record made{};
            made.kind = Record::Kind::triangleRun;
            made.first = static_cast<std::uint32_t>(triangles.size());
            made.third = copies;
            made.slot = slots[0];
            made.slot2 = slots[1];
            made.stiffness = like.stiffness;
            made.damping = like.damping;
            runs.push_back(made);
        }
        triangles.push_back(Triangle{p, {records[k].rest, records[k + 1].rest, records[k + 2].rest}});
        ++runs.back().second;
        return 3 + copies;
    };
    for (std::size_t k = 0; k < records.size();) {
        const std::size_t taken = triangleAt(k, nullptr);
        if (taken == 0) {
            runs.push_back(records[k++]);
            continue;
        }
        k += taken;
        for (std::size_t more; k < records.size() && (more = triangleAt(k, &runs.back())) != 0;) {
            k += more;
        }
    }
    records = std::move(runs);
}

bool KORVEplan::findTargets(const KORVEparticleList& particles, Targets& found) const {
    const std::size_t count = particles.size();
    found = Targets{particles.data(), nullptr, false};
    for (std::size_t g = 0; g < globals.size(); ++g) {
        const KORVEforceGlobal& global = *globals[g];
        const KORVEparticleList* targets = global.targets;
        const bool actsOnNone = targets == nullptr || targets->empty();
        if (!actsOnNone && targets != &particles) {
            if (targets->size() != count) {
                return false;
            }
            if (found.otherList == nullptr) {
                // Compared entry by entry with the particle list as the particles are gathered.
                found.otherList = targets;
                found.compared = targets->data();
            } else if (*targets != particles) {
                return false;
            }
        }
        // A drag that is not finite, or gravity off the plane, would move z.
        if (!actsOnNone && (!std::isfinite(global.drag) || !isPositiveZero(global.gravity.z))) {
            return false;
        }
        if (g == 0 && !actsOnNone && records.front().kind == Record::Kind::global) {
            found.firstOverwrites = true;
        }
    }
    return true;
}

bool KORVEplan::applies(const KORVEparticleList& particles) const {
    Targets targets;
    if (!usable || !findTargets(particles, targets)) {
        return false;
    }
    for (std::size_t i = 0; i < particles.size(); ++i) {
        if (!fits(*particles[i], targets.compared[i])) {
            return false;
        }
    }
    return true;
}
