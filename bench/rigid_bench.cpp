// The rigid world of letter frames on piles of the test font's letters: a step while waves of
// letters rain onto the floor, once the pile has settled asleep, and while a letter thrown into
// the settled pile comes to rest; 500 letters at 24 pt and 2,000 at 12 pt, on 1, 2, 4 and 8 threads.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <functional>

#include "app/letter_threads.h"
#include "tests/support/rigid_pile.h"

namespace {

// The world's parallel parts handed out as the program hands them out: blocks of 64 items, one
// thread for every 256 of them, at most `threads`.
KORVEparallelFor onThreads(int threads) {
    return [threads](std::ptrdiff_t count, const std::function<void(std::ptrdiff_t, std::ptrdiff_t)>& work) {
        constexpr std::ptrdiff_t ITEMS_PER_BLOCK = 64;
        constexpr std::ptrdiff_t ITEMS_PER_THREAD = 256;
        const std::ptrdiff_t blocks = (count + ITEMS_PER_BLOCK - 1) / ITEMS_PER_BLOCK;
        auto block = [&work, count](std::ptrdiff_t b, std::ptrdiff_t) {
            work(b * ITEMS_PER_BLOCK, std::min(count, (b + 1) * ITEMS_PER_BLOCK));
        };
        forEachLetter(blocks, threadsFor(count, ITEMS_PER_THREAD, threads), block);
    };
}

// The scene's letters, its size and threads, by its arguments.
struct Scene {
    std::size_t letters;
    int threads;
    explicit Scene(const benchmark::State& state)
        : letters(static_cast<std::size_t>(state.range(0))), threads(static_cast<int>(state.range(1))) {}
};

constexpr int WAVE_FRAMES = 300;  // frames between waves, as RigidPile::pileUp gives them

// Letters and size of each scene, by its argument.
int sizeOf(std::size_t letters) { return letters > 1000 ? 12 : 24; }

// A step while the letters rain: every wave dropped, then its frames, all timed but the drops.
void BM_RigidRain(benchmark::State& state) {
    const Scene scene(state);
    const std::size_t letters = scene.letters;
    RigidPile pile(sizeOf(letters));
    if (!pile.ok()) {
        state.SkipWithError("no test font");
        return;
    }
    pile.world.parallelFor = onThreads(scene.threads);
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
    const Scene scene(state);
    const std::size_t letters = scene.letters;
    RigidPile pile(sizeOf(letters));
    if (!pile.ok()) {
        state.SkipWithError("no test font");
        return;
    }
    pile.world.parallelFor = onThreads(scene.threads);
    settle(pile, letters);
    for (auto _ : state) pile.step();
    state.counters["asleep"] = static_cast<double>(pile.asleep()) / static_cast<double>(pile.letters());
    state.counters["contacts"] = static_cast<double>(pile.world.contactCount());
}

// A letter thrown at 8,000 px/s down into the settled pile: the steps until it has slept again.
void BM_RigidThrow(benchmark::State& state) {
    const Scene scene(state);
    const std::size_t letters = scene.letters;
    RigidPile pile(sizeOf(letters));
    if (!pile.ok()) {
        state.SkipWithError("no test font");
        return;
    }
    pile.world.parallelFor = onThreads(scene.threads);
    settle(pile, letters);
    pile.drop(1);
    KORVErigidBody& thrown = pile.letter(pile.letters() - 1);
    thrown.velocity = {8000, 2000};
    for (auto _ : state) pile.step();
    state.counters["asleep"] = static_cast<double>(pile.asleep()) / static_cast<double>(pile.letters());
}

}  // namespace

// Letters, threads.
void scenes(benchmark::internal::Benchmark* b) {
    b->ArgNames({"letters", "threads"})->ArgsProduct({{500, 2000}, {1, 2, 4, 8}})->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_RigidRain)->Apply(scenes)->Iterations(3 * WAVE_FRAMES);
BENCHMARK(BM_RigidSettled)->Apply(scenes);
BENCHMARK(BM_RigidThrow)->Apply(scenes)->Iterations(300);
