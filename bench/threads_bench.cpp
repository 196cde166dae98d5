// What a thread more is worth in each parallel part of the frame: the letters' step, their point
// refresh and the drawing's bands, each timed on its own for 25 to 1,600 classic letters on 1 to 15
// threads, in real time and in the whole process's CPU time, and the cost of a loop that does
// nothing. Where a part on T threads saves less time than it adds in CPU time over fewer, its
// letters (or triangles) per thread are below the part's break-even: the least work per thread
// that the frame gives each part comes from these figures. Beside them, the parts of a frame that
// run on one thread whatever the count, which bound what more threads can give, and a whole frame
// cut into its parts.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "app/app_state.h"
#include "app/callbacks.h"
#include "app/letter_threads.h"
#include "app/letters.h"
#include "app/play.h"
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

// The parts of a frame that run on the frame's own thread alone, each timed on its own beside
// `letters` classic letters, in a frame's order and with what a frame does between them done
// untimed on one thread (the letters' step and the drawing), which leaves the caches as a frame
// leaves them: the colour fill that clears the back buffer (at once, as with one drawing thread;
// with more, the drawing's bands each fill their own rows), the flip that shows it (the buffers
// traded and the frame handed to the host), and the frame's bookkeeping (the firm letters' frames
// looked for, the points' starts summed, the leaving flags reset and searched). Argument:
// letters. The counters give each part's microseconds per frame.
void BM_SerialParts(benchmark::State& state) {
    HeadlessProgram program;
    if (skipped(state, program)) return;
    const int letters = static_cast<int>(state.range(0));
    spawnScene(letters);
    Blitpane& pane = *program.pane();
    RECT area{0, 0, pane.getWidth(), pane.getHeight()};
    DDBLTFX fill{};
    fill.dwSize = sizeof fill;
    fill.dwFillColor = pane.getBackgroundColor();
    auto step = [](std::ptrdiff_t i, std::ptrdiff_t) {
        KORVEsystem& system = *appState.letters[static_cast<std::size_t>(i)].system;
        system.step(DT);
        system.bounceFloor(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
    };
    const std::vector<unsigned char>& leaving = appState.leavingLetters;
    using Clock = std::chrono::steady_clock;
    Clock::duration clear{};
    Clock::duration flip{};
    Clock::duration bookkeeping{};
    bool anyLeaving = false;
    int frame = 0;
    for (auto _ : state) {
        if (++frame == FRAMES_PER_SCENE) {
            spawnScene(letters);
            frame = 0;
        }
        const Clock::time_point begun = Clock::now();
        stepFrames(DT, FrameStep::all);
        benchmark::DoNotOptimize(startLetterPoints());
        const Clock::time_point counted = Clock::now();
        forEachLetter(letters, 1, step);
        const Clock::time_point searched = Clock::now();
        anyLeaving = anyLeaving || std::find(leaving.begin(), leaving.end(), 1) != leaving.end();
        const Clock::time_point clearing = Clock::now();
        pane.backBuffer->Blt(&area, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fill);
        HDC dc = nullptr;
        // Releasing a device context does the fill, which waits for the drawing.
        if (pane.backBuffer->GetDC(&dc) == DD_OK) pane.backBuffer->ReleaseDC(dc);
        const Clock::time_point cleared = Clock::now();
        if (pane.backBuffer->GetDC(&dc) == DD_OK) {
            onDraw(&pane, dc);
            pane.backBuffer->ReleaseDC(dc);
        }
        const Clock::time_point flipping = Clock::now();
        pane.primary->Flip(nullptr, DDFLIP_WAIT);
        const Clock::time_point flipped = Clock::now();
        bookkeeping += (counted - begun) + (clearing - searched);
        clear += cleared - clearing;
        flip += flipped - flipping;
    }
    benchmark::DoNotOptimize(anyLeaving);
    const auto perFrame = [](Clock::duration part) {
        return benchmark::Counter(std::chrono::duration<double, std::micro>(part).count(),
                                  benchmark::Counter::kAvgIterations);
    };
    state.counters["clear_us"] = perFrame(clear);
    state.counters["flip_us"] = perFrame(flip);
    state.counters["bookkeeping_us"] = perFrame(bookkeeping);
}

// A whole frame of `letters` classic letters on `threads` threads (0: every core), as the
// message loop runs it, cut into its parts: the frame callback (the firm frames, the points'
// starts, the letters' step and refresh, which is the parallel loop, and the removals), the
// drawing (the clear waiting in the batch, the bands' sorting and drawing) and the flip. The
// counters give each part's microseconds per frame; the CPU time is the whole process's, so that
// the threads' looking for work between the parts counts. Arguments: letters, threads.
void BM_FrameSplit(benchmark::State& state) {
    HeadlessProgram program;
    if (skipped(state, program)) return;
    const int letters = static_cast<int>(state.range(0));
    spawnScene(letters);
    appState.threads = static_cast<std::int32_t>(state.range(1));
    Blitpane& pane = *program.pane();
    RECT area{0, 0, pane.getWidth(), pane.getHeight()};
    DDBLTFX fill{};
    fill.dwSize = sizeof fill;
    fill.dwFillColor = pane.getBackgroundColor();
    using Clock = std::chrono::steady_clock;
    Clock::duration frameCallback{};
    Clock::duration drawing{};
    Clock::duration flip{};
    int frame = 0;
    for (auto _ : state) {
        if (++frame == FRAMES_PER_SCENE) {
            state.PauseTiming();
            const std::int32_t threads = appState.threads;
            spawnScene(letters);
            appState.threads = threads;
            frame = 0;
            state.ResumeTiming();
        }
        const Clock::time_point begun = Clock::now();
        onFrame(&pane);
        const Clock::time_point stepped = Clock::now();
        pane.backBuffer->Blt(&area, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fill);
        HDC dc = nullptr;
        if (pane.backBuffer->GetDC(&dc) == DD_OK) {
            onDraw(&pane, dc);
            pane.backBuffer->ReleaseDC(dc);
        }
        const Clock::time_point drawn = Clock::now();
        pane.primary->Flip(nullptr, DDFLIP_WAIT);
        const Clock::time_point flipped = Clock::now();
        frameCallback += stepped - begun;
        drawing += drawn - stepped;
        flip += flipped - drawn;
    }
    const auto perFrame = [](Clock::duration part) {
        return benchmark::Counter(std::chrono::duration<double, std::micro>(part).count(),
                                  benchmark::Counter::kAvgIterations);
    };
    state.counters["frame_us"] = perFrame(frameCallback);
    state.counters["draw_us"] = perFrame(drawing);
    state.counters["flip_us"] = perFrame(flip);
    state.counters["threads"] = frameThreads();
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
BENCHMARK(BM_SerialParts)
    ->ArgNames({"letters"})
    ->Arg(2000)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_FrameSplit)
    ->ArgNames({"letters", "threads"})
    ->ArgsProduct({{2000, 10000}, {1, 8, 0}})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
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
