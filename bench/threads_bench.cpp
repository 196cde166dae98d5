// What a thread more is worth in each parallel part of the frame: the letters' step, their point
// refresh and the drawing's bands, each timed on its own for 25 to 1,600 classic letters on 1 to 15
// threads, in real time and in the whole process's CPU time, and the cost of a loop that does
// nothing. Where a part on T threads saves less time than it adds in CPU time over fewer, its
// letters (or triangles) per thread are below the part's break-even: the least work per thread
// that the frame gives each part comes from these figures.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "app/app_state.h"
#include "app/callbacks.h"
#include "app/letter_threads.h"
#include "app/letters.h"
#include "app/random.h"
#include "bench/headless_program.h"
#include "framework/blitpane.h"
#include "physics/korve_system.h"
#include "platform/gdi.h"
#include "platform/screen.h"

namespace {

constexpr double DT = 0.01;
constexpr char TEXT[] = "TollivanequillMotelampsfallingletters";
// Stepped letters fall and sink; the scene is spawned afresh this often, untimed.
constexpr int FRAMES_PER_SCENE = 100;

// `count` letters spread over the upper screen, as frame_bench spawns them, and their points.
void spawnScene(int count) {
    clearLetters();
    for (int i = 0; i < count; ++i) {
        appState.pen = KORVEvector((i * 37) % 560, 60 + (i * 53) % 300, 0);
        spawnLetter(TEXT[i % (sizeof TEXT - 1)], clickSpin(drawRandom()));
    }
    appState.threads = 1;
    onFrame(nullptr);
}

bool skipped(benchmark::State& state, const HeadlessProgram& program) {
    if (!program.ok()) state.SkipWithError("Liberation Sans is not installed, or the display did not open");
    return !program.ok();
}

// Every letter's step and floor bounce, on `threads` threads; arguments: letters, threads.
void BM_Step(benchmark::State& state) {
    HeadlessProgram program;
    if (skipped(state, program)) return;
    const int letters = static_cast<int>(state.range(0));
    const int threads = static_cast<int>(state.range(1));
    spawnScene(letters);
    auto step = [](std::ptrdiff_t i, std::ptrdiff_t) {
        KORVEsystem& system = *appState.letters[static_cast<std::size_t>(i)].system;
        system.step(DT);
        system.bounceFloor(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
    };
    int frame = 0;
    for (auto _ : state) {
        if (++frame == FRAMES_PER_SCENE) {
            state.PauseTiming();
            spawnScene(letters);
            frame = 0;
            state.ResumeTiming();
        }
        forEachLetter(letters, threads, step);
    }
}

// Every letter's screen points and its test for having left, on `threads` threads.
void BM_Refresh(benchmark::State& state) {
    HeadlessProgram program;
    if (skipped(state, program)) return;
    const int letters = static_cast<int>(state.range(0));
    const int threads = static_cast<int>(state.range(1));
    spawnScene(letters);
    std::int32_t start = 0;
    std::vector<std::int32_t> starts(appState.letters.size());
    for (std::size_t i = appState.letters.size(); i-- > 0;) {
        starts[i] = start;
        start += static_cast<std::int32_t>(appState.letters[i].cornerList->size());
    }
    std::vector<unsigned char> leaving(appState.letters.size());
    auto refresh = [&starts, &leaving](std::ptrdiff_t k, std::ptrdiff_t) {
        const auto i = static_cast<std::size_t>(k);
        refreshLetterPoints(*appState.letters[i].cornerList, starts[i]);
        leaving[i] = appState.letters[i].system->isOutside(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT) ? 1 : 0;
    };
    for (auto _ : state) forEachLetter(letters, threads, refresh);
    benchmark::DoNotOptimize(leaving.data());
}

// The letters' triangles filled in `threads` bands of the screen (one thread: one by one).
void BM_Draw(benchmark::State& state) {
    HeadlessProgram program;
    if (skipped(state, program)) return;
    spawnScene(static_cast<int>(state.range(0)));
    HDC dc = nullptr;
    if (program.pane()->backBuffer->GetDC(&dc) != DD_OK) {
        state.SkipWithError("no device context");
        return;
    }
    platform::setDrawingThreads(dc, static_cast<int>(state.range(1)));
    SetPolyFillMode(dc, WINDING);
    SelectObject(dc, GetStockObject(NULL_PEN));
    SelectObject(dc, GetStockObject(BLACK_BRUSH));
    for (auto _ : state) platform::drawTriangles(dc, appState.trianglePoints.get(), appState.pointCount);
    program.pane()->backBuffer->ReleaseDC(dc);
    state.counters["triangles"] = appState.pointCount / 3;
}

// A loop of one empty visit per thread: what it costs to wake the team and wait for it.
void BM_WakeTeam(benchmark::State& state) {
    const int threads = static_cast<int>(state.range(0));
    auto nothing = [](std::ptrdiff_t i, std::ptrdiff_t) { benchmark::DoNotOptimize(i); };
    for (auto _ : state) forEachLetter(threads * LETTERS_PER_RUN, threads, nothing);
}

void partArguments(benchmark::internal::Benchmark* benchmark) {
    benchmark->ArgNames({"letters", "threads"})
        ->ArgsProduct({{25, 50, 100, 200, 400, 800, 1600}, {1, 2, 4, 8, 15}})
        ->Unit(benchmark::kMicrosecond)
        ->MeasureProcessCPUTime()
        ->UseRealTime()
        ->Repetitions(3)
        ->ReportAggregatesOnly(true);
}
BENCHMARK(BM_Step)->Apply(partArguments);
BENCHMARK(BM_Refresh)->Apply(partArguments);
BENCHMARK(BM_Draw)->Apply(partArguments);
BENCHMARK(BM_WakeTeam)
    ->ArgNames({"threads"})
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Arg(15)
    ->Unit(benchmark::kMicrosecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
