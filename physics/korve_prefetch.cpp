// Fetching ahead: what the steps of the systems stepped next will read, asked of the cache before
// the arithmetic of this one.
#include "physics/korve_prefetch.h"

#include "physics/korve_plan.h"
#include "physics/korve_system.h"

namespace {

// Asks the cache for the line holding `address`. GCC counts a prefetch as no effect at all, so
// it drops a function made of prefetches, and every call of it; the empty statement, which it
// must keep, keeps the prefetch too.
inline void fetchLine(const char* address) {
    __builtin_prefetch(address);
    asm volatile("" : : "r"(address));
}

}  // namespace

void fetchIntoCache(const void* begin, std::size_t bytes) {
    if (begin == nullptr || bytes == 0) {
        return;
    }
    // One address in every 64 bytes, and the last one, fall in every cache line of the range.
    constexpr std::size_t LINE = 64;
    const char* const first = static_cast<const char*>(begin);
    for (std::size_t offset = 0; offset < bytes; offset += LINE) {
        fetchLine(first + offset);
    }
    fetchLine(first + bytes - 1);
}

void KORVEplan::fetch() const {
    fetchIntoCache(hints.global, sizeof(KORVEforceGlobal));
    fetchIntoCache(hints.targetList, sizeof(KORVEparticleList));
    fetchIntoCache(hints.targets, hints.targetCount * sizeof(KORVEparticle*));
    fetchIntoCache(hints.records, hints.recordCount * sizeof(KORVEparticle));
    fetchIntoCache(records.data(), records.size() * sizeof(Record));
    fetchIntoCache(triangles.data(), triangles.size() * sizeof(Triangle));
    fetchIntoCache(globals.data(), globals.size() * sizeof(const KORVEforceGlobal*));
}

void KORVEsystem::fetchAhead(const KORVEstepAhead& ahead) {
    // The data of every system named but the last, whose fields are fetched for the step after:
    // each system's fields are fetched a step before what they point to, and its data at the
    // COUNT - 1 = 2 steps before its own, as one step ahead leaves too little time for some
    // lines. All is asked for at once, before the arithmetic.
    for (int k = 0; k + 1 < KORVEstepAhead::COUNT; ++k) {
        if (const KORVEsystem* system = ahead.systems[k]) {
            system->fetchStepData();
        }
    }
    if (const KORVEsystem* last = ahead.systems[KORVEstepAhead::COUNT - 1]) {
        fetchIntoCache(static_cast<const KORVEstepFields*>(last), sizeof(KORVEstepFields));
    }
}

void KORVEsystem::fetchStepData() const {
    plan.fetch();
    fetchIntoCache(particles.data(), particles.size() * sizeof(KORVEparticle*));
    const std::vector<const double*>& rates = stability.afreshRates();
    fetchIntoCache(rates.data(), rates.size() * sizeof(const double*));
}
