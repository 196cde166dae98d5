// Benchmarks of the crisp view's software path: building the scene of the letters on the screen,
// and painting it anti-aliased, for 100 and 2,000 firm letters at 640x480 scaled 3 times
// (1920x1440), on one thread and on every core; classic letters beside them, at rest and shattered.
// The painting benchmarks also count the scene's edge rows and area, which its cost follows.
#include <benchmark/benchmark.h>

#include <cmath>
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

// What a scene asks of the painter at a size, whatever it costs: the rows its shapes' edges cross
// and the area its shapes cover, both in the picture's pixels, each triangle's counted on its own
// (where a letter's triangles overlap they are inked once, as their union). Each edge's row is a
// part the filler walks and then inks, one pixel or more; the area is mostly full ink set in runs.
struct SceneWork {
    double edgeRows = 0.0;
    double area = 0.0;
};

SceneWork workOf(const platform::Scene& scene, int width, int height) {
    const double sx = width / 640.0;
    const double sy = height / 480.0;
    SceneWork work;
    const auto edge = [&](const platform::ScenePoint& p, const platform::ScenePoint& q) {
        work.edgeRows += std::fabs(q.y - p.y) * sy;
        // The signed area of the triangle from the origin to the edge: summed over a closed
        // contour, the signed area it encloses.
        work.area += 0.5 * (p.x * q.y - q.x * p.y) * sx * sy;
    };
    for (const platform::SceneShape& shape : scene.shapes) {
        const platform::ScenePoint* points = scene.points.data() + shape.pointStart;
        if (shape.kind == platform::SceneShape::Kind::triangles) {
            for (std::uint32_t j = 0; j + 3 <= shape.pointCount; j += 3) {
                const double before = work.area;
                edge(points[j], points[j + 1]);
                edge(points[j + 1], points[j + 2]);
                edge(points[j + 2], points[j]);
                work.area = before + std::fabs(work.area - before);
            }
            continue;
        }
        const double before = work.area;
        std::uint32_t start = 0;
        for (std::uint32_t c = 0; c < shape.contourCount; ++c) {
            const std::uint32_t size = scene.contourSizes[shape.contourStart + c];
            for (std::uint32_t k = 0; k < size; ++k) edge(points[start + k], points[start + (k + 1) % size]);
            start += size;
        }
        work.area = before + std::fabs(work.area - before);
    }
    return work;
}

// The scene's work as counters, in millions of pixels.
void countWork(benchmark::State& state, const platform::Scene& scene, int width, int height) {
    const SceneWork work = workOf(scene, width, height);
    state.counters["edgeRowsM"] = work.edgeRows / 1e6;
    state.counters["areaM"] = work.area / 1e6;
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
    countWork(state, scene, 640 * scale, 480 * scale);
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
// cover far more of the picture than the letters did. Arguments: letters, threads (0: every core),
// and the picture's height (its width 4/3 of it): 1440 is the world scaled 3 times, 720 the crisp
// view of a 1280x720 window, letterboxed to 960x720.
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
    const int height = static_cast<int>(state.range(2));
    platform::Scene scene;
    buildScene(&scene, threads);
    hosts::ScenePainter painter;
    for (auto _ : state) {
        benchmark::DoNotOptimize(painter.paint(scene, height * 4 / 3, height, threads).ink.data());
    }
    countWork(state, scene, height * 4 / 3, height);
    state.counters["letters"] = static_cast<double>(appState.letters.size());
    state.counters["points"] = static_cast<double>(scene.points.size());
    state.counters["threads"] = threads;
}
BENCHMARK(BM_CrispPaintShattered)
    ->ArgNames({"letters", "threads", "height"})
    ->Args({100, 1, 1440})
    ->Args({2000, 1, 1440})
    ->Args({2000, 0, 1440})
    ->Args({2000, 1, 720})
    ->Args({2000, 3, 720})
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
