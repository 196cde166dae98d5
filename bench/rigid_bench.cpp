// The rigid world of letter frames on piles of the test font's letters: a step while waves of
// letters rain onto the floor, once the pile has settled asleep, and while a letter thrown into
// the settled pile comes to rest; 500 letters at 24 pt and 2,000 at 12 pt.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <functional>

#include "tests/support/rigid_pile.h"

namespace {

constexpr int WAVE_FRAMES = 300;  // frames between waves, as RigidPile::pileUp gives them

// Letters and size of each scene, by its argument.
int sizeOf(std::size_t letters) { return letters > 1000 ? 12 : 24; }

// A step while the letters rain: every wave dropped, then its frames, all timed but the drops.
void BM_RigidRain(benchmark::State& state) {
    const auto letters = static_cast<std::size_t>(state.range(0));
    RigidPile pile(sizeOf(letters));
    if (!pile.ok()) {
        state.SkipWithError("no test font");
        return;
    }
    std::size_t left = letters;
    int frame = 0;
    for (auto _ : state) {
        if (frame % WAVE_FRAMES == 0 && left > 0) {
            state.PauseTiming();
            left -= pile.drop(left);
            state.ResumeTiming();
        }
        pile.step();
        ++frame;
    }
    state.counters["contacts"] = static_cast<double>(pile.world.contactCount());
}

// A pile rained and settled until every letter sleeps.
void settle(RigidPile& pile, std::size_t letters) {
    pile.pileUp(letters);
    for (int f = 0; f < 3000 && pile.asleep() < pile.letters(); ++f) pile.step();
}

void BM_RigidSettled(benchmark::State& state) {
    const auto letters = static_cast<std::size_t>(state.range(0));
    RigidPile pile(sizeOf(letters));
    if (!pile.ok()) {
        state.SkipWithError("no test font");
        return;
    }
    settle(pile, letters);
    for (auto _ : state) pile.step();
    state.counters["asleep"] = static_cast<double>(pile.asleep()) / static_cast<double>(pile.letters());
    state.counters["contacts"] = static_cast<double>(pile.world.contactCount());
}

// A letter thrown at 8,000 px/s down into the settled pile: the steps until it has slept again.
void BM_RigidThrow(benchmark::State& state) {
    const auto letters = static_cast<std::size_t>(state.range(0));
    RigidPile pile(sizeOf(letters));
    if (!pile.ok()) {
        state.SkipWithError("no test font");
        return;
    }
    settle(pile, letters);
    pile.drop(1);
    KORVErigidBody& thrown = pile.letter(pile.letters() - 1);
    thrown.velocity = {8000, 2000};
    for (auto _ : state) pile.step();
    state.counters["asleep"] = static_cast<double>(pile.asleep()) / static_cast<double>(pile.letters());
}

}  // namespace

BENCHMARK(BM_RigidRain)->Arg(500)->Arg(2000)->Iterations(3 * WAVE_FRAMES)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RigidSettled)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RigidThrow)->Arg(500)->Arg(2000)->Iterations(300)->Unit(benchmark::kMillisecond);
