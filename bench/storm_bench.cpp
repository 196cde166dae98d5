// Input storms: many characters typed, with the pen on the line or far right of the screen, or many
// words clicked, before a single frame runs, and that frame. Each must stay well under 5 s for
// 50,000 characters and 5,000 clicks in a Release build; far right, typing must cost at most 1.5
// times what it costs on the line.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "app/app_state.h"
#include "app/callbacks.h"
#include "app/letters.h"
#include "app/word_list.h"
#include "glyphs/glyph_wire_font.h"
#include "tests/support/test_font.h"

namespace {

constexpr char TEXT[] = "The quick brown fox jumps over the lazy dog. ";

bool startProgram(benchmark::State& state) {
    resetAppState();
    appState.glyphFont = std::make_unique<GlyphWireFont>();
    if (!appState.glyphFont->load(testFontPath().c_str(), appState.fontSize)) {
        state.SkipWithError("Liberation Sans is not installed");
        return false;
    }
    readWords("Tollivane lamps quill shimmer over the hollow", appState.words);
    appState.framesStarted = true;
    return true;
}

// state.range(0) characters typed, then one frame.
void BM_TypingStormThenAFrame(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        if (!startProgram(state)) return;
        state.ResumeTiming();
        for (std::int64_t i = 0; i < state.range(0); ++i)
            onKey(nullptr, static_cast<unsigned char>(TEXT[i % (sizeof TEXT - 1)]));
        onFrame(nullptr);
        benchmark::DoNotOptimize(appState.pointCount);
    }
    resetAppState();
}
BENCHMARK(BM_TypingStormThenAFrame)->Arg(8'000)->Arg(50'000)->Iterations(1)->Unit(benchmark::kMillisecond);

// The same storm after a click far right of the screen: the letters stay off it for thousands of
// scrolls, and must cost each scroll no more than letters that scroll off the left.
void BM_TypingStormFarRightThenAFrame(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        if (!startProgram(state)) return;
        state.ResumeTiming();
        onMouse(nullptr, LeftDown, 65000, 100);
        for (std::int64_t i = 0; i < state.range(0); ++i)
            onKey(nullptr, static_cast<unsigned char>(TEXT[i % (sizeof TEXT - 1)]));
        onFrame(nullptr);
        benchmark::DoNotOptimize(appState.pointCount);
    }
    resetAppState();
}
BENCHMARK(BM_TypingStormFarRightThenAFrame)->Arg(8'000)->Arg(50'000)->Iterations(1)->Unit(benchmark::kMillisecond);

// state.range(0) left clicks at one place, each dropping a word, then one frame.
void BM_ClickStormThenAFrame(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        if (!startProgram(state)) return;
        state.ResumeTiming();
        for (std::int64_t i = 0; i < state.range(0); ++i) onMouse(nullptr, LeftDown, 200, 100);
        onFrame(nullptr);
        benchmark::DoNotOptimize(appState.pointCount);
    }
    resetAppState();
}
BENCHMARK(BM_ClickStormThenAFrame)->Arg(5'000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
