// Benchmarks of a letter's per-frame physics: the step, the floor bounce and the off-screen test.
#include <benchmark/benchmark.h>

#include <memory>

#include "physics/korve_system.h"

namespace {

constexpr double DT = 0.01;  // seconds: one frame

// A letter body as the glyph builder makes it: the global force first, then one closed
// three-point chain per triangle, all hanging from particle 0; moved onto the screen and spun.
std::unique_ptr<KORVEsystem> makeLetter(int triangles) {
    auto system = std::make_unique<KORVEsystem>(0.4);
    system->addForce(new KORVEforceGlobal(&system->particles, KORVEvector(0, 100, 0), 0));
    for (int t = 0; t < triangles; ++t) {
        const double x = 12.0 * (t % 10);
        const double y = 12.0 * (t / 10);
        system->addChain({KORVEvector(x, y, 0), KORVEvector(x + 10, y, 0), KORVEvector(x, y - 10, 0)}, true, 5.0, 5.0,
                         5.0);
    }
    system->translate(KORVEvector(100, 240, 0));
    system->spin(3);
    return system;
}

void setCounters(benchmark::State& state, KORVEsystem& system) {
    state.counters["particles"] = static_cast<double>(system.particles.size());
    state.counters["forces"] = static_cast<double>(system.forces.size());
    state.counters["substeps"] = system.substepsFor(DT);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(system.particles.size()));
}

// One frame's step of a letter. The body falls and sinks while it is timed, which does not change
// the work a step does.
void BM_Step(benchmark::State& state) {
    auto system = makeLetter(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        system->step(DT);
        benchmark::ClobberMemory();
    }
    setCounters(state, *system);
}
BENCHMARK(BM_Step)->Arg(1)->Arg(20)->Arg(60);

// The whole physics of one frame, as the application runs it.
void BM_Frame(benchmark::State& state) {
    auto system = makeLetter(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        system->step(DT);
        system->bounceFloor(0, 0, 640, 480);
        benchmark::DoNotOptimize(system->isOutside(0, 0, 640, 480));
    }
    setCounters(state, *system);
}
BENCHMARK(BM_Frame)->Arg(20)->Arg(60);

// Every particle on the floor moving down, so every one is bounced.
void BM_BounceFloor(benchmark::State& state) {
    auto system = makeLetter(static_cast<int>(state.range(0)));
    system->translate(KORVEvector(0, 400, 0));
    for (auto _ : state) {
        for (const KORVEparticle p : system->particles) {
            p.velocity().y = 10;
        }
        system->bounceFloor(0, 0, 640, 480);
        benchmark::ClobberMemory();
    }
    setCounters(state, *system);
}
BENCHMARK(BM_BounceFloor)->Arg(20)->Arg(60);

// The worst case: a body below the screen, so every particle is examined.
void BM_IsOutside(benchmark::State& state) {
    auto system = makeLetter(static_cast<int>(state.range(0)));
    system->translate(KORVEvector(0, 1000, 0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(system->isOutside(0, 0, 640, 480));
    }
    setCounters(state, *system);
}
BENCHMARK(BM_IsOutside)->Arg(20)->Arg(60);

}  // namespace
