// Fetching ahead: what the steps of the systems stepped next will read, asked of the cache before
// the arithmetic of this one.
#include "physics/korve_prefetch.h"

#include <vector>

#include "physics/korve_plan.h"
#include "physics/korve_system.h"

namespace {

// Asks the cache for the line holding `address`, into the second level: a fetch into the first
// holds one of its few fill buffers until the line arrives, and a frame of many letters asks for
// more lines at once than those can hold. GCC counts a prefetch as no effect at all, so it drops
// a function made of prefetches, and every call of it; the empty statement, which it must keep,
// keeps the prefetch too.
inline void fetchLine(const char* address) {
    __builtin_prefetch(address, 0, 2);
    asm volatile("" : : "r"(address));
}

template <class T>
void fetchArray(const std::vector<T>& array) {
    fetchIntoCache(array.data(), array.size() * sizeof(T));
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
    fetchArray(records);
    fetchArray(triangles);
    fetchArray(globals);
    fetchIntoCache(firstGlobal, sizeof(KORVEforceGlobal));
    fetchIntoCache(seenTargets, sizeof(KORVEparticleList));
}

void KORVEsystem::fetchAhead(const KORVEstepAhead& ahead) {
    // The fields of the system three steps on, and what the fields of the one two steps on (asked
    // for at the step before) point to: its arrays and its plan. All is asked for at once, before
    // the arithmetic.
    if (const KORVEsystem* system = ahead.systems[1]) {
        const KORVEparticleStore& store = system->store;
        // The z arrays are read only after a write off the plane.
        for (const std::vector<double>* array : {&store.x, &store.y, &store.vx, &store.vy, &store.ax, &store.ay}) {
            fetchArray(*array);
        }
        system->plan.fetch();
        fetchArray(system->stability.afreshRates());
    }
    if (const KORVEsystem* last = ahead.systems[2]) {
        fetchIntoCache(last, sizeof(KORVEsystem));
    }
}
