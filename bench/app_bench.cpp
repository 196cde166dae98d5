// Benchmark of the application's frame: one physics step, floor bounce, point refresh and screen
// test for a full line of typed letters, as every 16 ms timer tick runs it.
#include <benchmark/benchmark.h>

#include "app/app_state.h"
#include "app/callbacks.h"
#include "app/letters.h"
#include "glyphs/glyph_wire_font.h"
#include "tests/support/test_font.h"

namespace {

constexpr char LINE[] = "The quick brown fox jumps over";
// Letters fall off the screen within a few simulated seconds; the line is typed again this often.
constexpr int FRAMES_PER_LINE = 150;

void typeLine() {
    clearLetters();
    appState.pen = KORVEvector(0, 240, 0);
    for (const char* c = LINE; *c != '\0'; ++c) {
        spawnLetter(*c, appState.typingSpin);
    }
}

void BM_FrameOfATypedLine(benchmark::State& state) {
    resetAppState();
    appState.glyphFont = std::make_unique<GlyphWireFont>();
    if (!appState.glyphFont->load(testFontPath().c_str(), appState.fontSize)) {
        state.SkipWithError("Liberation Sans is not installed");
        return;
    }
    typeLine();
    int frame = 0;
    for (auto _ : state) {
        if (++frame == FRAMES_PER_LINE) {
            state.PauseTiming();
            typeLine();
            frame = 0;
            state.ResumeTiming();
        }
        onFrame(nullptr);
        benchmark::DoNotOptimize(appState.pointCount);
    }
    resetAppState();
}
BENCHMARK(BM_FrameOfATypedLine)->Unit(benchmark::kMicrosecond);

}  // namespace
