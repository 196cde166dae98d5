// Benchmarks of the crisp view's software path: building the scene of the letters on the screen,
// and painting it anti-aliased, for 100 and 2,000 firm letters at 640x480 scaled 3 times
// (1920x1440), on one thread and on every core; classic letters beside them, at rest and shattered.
#include <benchmark/benchmark.h>

#include <memory>

#include "app/app_state.h"
#include "app/letter_threads.h"
#include "app/letters.h"
#include "app/random.h"
#include "app/scene.h"
#include "bench/headless_program.h"
#include "glyphs/glyph_wire_font.h"
#include "hosts/crisp/scene_painter.h"
#include "platform/scene.h"
#include "tests/support/scene_scale_host.h"
#include "tests/support/test_font.h"

namespace {

constexpr char TEXT[] = "TollivanequillMotelampsfallingletters";
// Frames after which dropped classic letters lie shattered (about five seconds of 16 ms frames).
constexpr int SHATTERING_FRAMES = 300;

// The scale of the pictures painted here, but where an argument gives it: 640x480 scaled 3 times.
constexpr int SCALE = 3;

// `count` letters over the upper screen, as frame_bench spreads them, their outlines flattened for
// pictures at `scale`; false without the font.
bool spawnLetters(int count, bool firm, int scale) {
    resetAppState();
    appState.glyphFont = std::make_unique<GlyphWireFont>();
    if (!appState.glyphFont->load(testFontPath().c_str(), appState.fontSize)) return false;
    appState.firmMode = firm;
    const SceneScaleHost paintedAt(scale);
    for (int i = 0; i < count; ++i) {
        appState.pen = KORVEvector((i * 37) % 560, 60 + (i * 53) % 300, 0);
        spawnLetter(TEXT[i % (sizeof TEXT - 1)], 0.0);
    }
    return true;
}

int threadsOf(const benchmark::State& state) {
    return state.range(1) > 0 ? static_cast<int>(state.range(1)) : poolThreads();
}

// Arguments: letters, threads (0: every core), scale, firm (0 or 1).
void BM_CrispPaint(benchmark::State& state) {
    if (!spawnLetters(static_cast<int>(state.range(0)), state.range(3) != 0, static_cast<int>(state.range(2)))) {
        state.SkipWithError("Liberation Sans is not installed");
        return;
    }
    const int threads = threadsOf(state);
    const int scale = static_cast<int>(state.range(2));
    platform::Scene scene;
    buildScene(&scene, threads);
    hosts::ScenePainter painter;
    for (auto _ : state) {
        benchmark::DoNotOptimize(painter.paint(scene, 640 * scale, 480 * scale, threads).ink.data());
    }
    state.counters["points"] = static_cast<double>(scene.points.size());
    state.counters["threads"] = threads;
    resetAppState();
}
BENCHMARK(BM_CrispPaint)
    ->ArgNames({"letters", "threads", "scale", "firm"})
    ->Args({100, 1, 3, 1})
    ->Args({100, 0, 3, 1})
    ->Args({2000, 1, 3, 1})
    ->Args({2000, 0, 3, 1})
    ->Args({2000, 1, 3, 0})
    ->Args({2000, 0, 3, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Classic letters some seconds after they were dropped with a spin: their triangles hang from one
// corner each and have swung apart into long shards, piled on the floor and still falling, which
// cover far more of the picture than the letters did. Arguments: letters, threads (0: every core).
void BM_CrispPaintShattered(benchmark::State& state) {
    HeadlessProgram program;
    if (!program.ok()) {
        state.SkipWithError("Liberation Sans is not installed, or the display did not open");
        return;
    }
    clearLetters();
    appState.firmMode = false;
    for (int i = 0; i < state.range(0); ++i) {
        appState.pen = KORVEvector((i * 37) % 560, 60 + (i * 53) % 300, 0);
        spawnLetter(TEXT[i % (sizeof TEXT - 1)], clickSpin(drawRandom()));
    }
    for (int frame = 0; frame < SHATTERING_FRAMES; ++frame) program.frame();
    const int threads = threadsOf(state);
    platform::Scene scene;
    buildScene(&scene, threads);
    hosts::ScenePainter painter;
    for (auto _ : state) {
        benchmark::DoNotOptimize(painter.paint(scene, 640 * 3, 480 * 3, threads).ink.data());
    }
    state.counters["letters"] = static_cast<double>(appState.letters.size());
    state.counters["points"] = static_cast<double>(scene.points.size());
    state.counters["threads"] = threads;
}
BENCHMARK(BM_CrispPaintShattered)
    ->ArgNames({"letters", "threads"})
    ->Args({100, 1})
    ->Args({2000, 1})
    ->Args({2000, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Arguments: letters, threads (0: every core).
void BM_CrispScene(benchmark::State& state) {
    if (!spawnLetters(static_cast<int>(state.range(0)), true, SCALE)) {
        state.SkipWithError("Liberation Sans is not installed");
        return;
    }
    const int threads = threadsOf(state);
    platform::Scene scene;
    for (auto _ : state) {
        buildScene(&scene, threads);
        benchmark::DoNotOptimize(scene.points.data());
    }
    state.counters["points"] = static_cast<double>(scene.points.size());
    resetAppState();
}
BENCHMARK(BM_CrispScene)
    ->ArgNames({"letters", "threads"})
    ->Args({100, 1})
    ->Args({2000, 1})
    ->Args({2000, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

namespace {

// Binding a firm letter's true outline to its rest mesh, as spawnLetter does for every firm
// letter; argument: the character.
void BM_BindTrueOutline(benchmark::State& state) {
    resetAppState();
    appState.glyphFont = std::make_unique<GlyphWireFont>();
    if (!appState.glyphFont->load(testFontPath().c_str(), appState.fontSize)) {
        state.SkipWithError("Liberation Sans is not installed");
        return;
    }
    KORVEparticleList corners;
    std::unique_ptr<KORVEsystem> body =
        makeLetterBody(appState.glyphFont.get(), static_cast<char>(state.range(0)), true, appState.gravity, &corners);
    std::size_t points = 0;
    for (auto _ : state) {
        std::unique_ptr<BoundOutline> outline = bindTrueOutline(*appState.glyphFont, corners, SCALE);
        points = outline != nullptr ? outline->anchors.size() : 0;
        benchmark::DoNotOptimize(outline.get());
    }
    state.counters["points"] = static_cast<double>(points);
    state.counters["triangles"] = static_cast<double>(corners.size() / 3);
    resetAppState();
}
BENCHMARK(BM_BindTrueOutline)->Arg('l')->Arg('O')->Arg('&')->Unit(benchmark::kMicrosecond);

}  // namespace
