// Benchmarks of the application's frame: one physics step, floor bounce, point refresh and screen
// test for a full line of typed letters, as every 16 ms timer tick runs it; and the physics of
// every printable glyph as a classic and as a firm letter; the heap memory a classic letter holds.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstddef>
#include <memory>

#include "app/app_state.h"
#include "app/callbacks.h"
#include "app/letters.h"
#include "glyphs/glyph_wire_font.h"
#include "physics/korve_system.h"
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

// Every printable glyph ('!' to '~') as one letter at 48 points, spun at 12 per second like a
// typed one, in the mode given by state.range(0) (0 classic, 1 firm).
void spawnPrintable(bool firm) {
    clearLetters();
    appState.firmMode = firm;
    for (char c = '!'; c <= '~'; ++c) {
        appState.pen = KORVEvector(100, 240, 0);
        spawnLetter(c, 12.0);
    }
}

// One frame's physics (step and floor bounce) of all the printable glyphs, once each: firm
// against classic letters. The letters are spawned again every 3 simulated seconds, so that the
// time is shared between flight and floor as in a letter's first seconds.
void BM_StepPrintableGlyphs(benchmark::State& state) {
    const bool firm = state.range(0) != 0;
    resetAppState();
    appState.glyphFont = std::make_unique<GlyphWireFont>();
    if (!appState.glyphFont->load(testFontPath().c_str(), appState.fontSize)) {
        state.SkipWithError("Liberation Sans is not installed");
        return;
    }
    spawnPrintable(firm);
    int frame = 0;
    for (auto _ : state) {
        if (++frame == 300) {
            state.PauseTiming();
            spawnPrintable(firm);
            frame = 0;
            state.ResumeTiming();
        }
        for (const Letter& letter : appState.letters) {
            letter.system->step(0.01);
            letter.system->bounceFloor(0, 0, 640, 480);
        }
        benchmark::ClobberMemory();
    }
    state.SetLabel(firm ? "firm" : "classic");
    state.counters["letters"] = static_cast<double>(appState.letters.size());
    resetAppState();
}
BENCHMARK(BM_StepPrintableGlyphs)->ArgName("firm")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The heap bytes that the printable glyphs hold as classic letters once they have taken a step
// (their bodies, corner lists and step plans), per letter and per triangle, as glibc counts the
// bytes in use; the font's own memory is taken before the letters are made.
void BM_MemoryOfClassicLetters(benchmark::State& state) {
    resetAppState();
    appState.glyphFont = std::make_unique<GlyphWireFont>();
    if (!appState.glyphFont->load(testFontPath().c_str(), appState.fontSize)) {
        state.SkipWithError("Liberation Sans is not installed");
        return;
    }
    spawnPrintable(false);
    onFrame(nullptr);
    clearLetters();
    double bytes = 0;
    std::size_t letters = 0;
    std::size_t triangles = 0;
    for (auto _ : state) {
        const std::size_t before = mallinfo2().uordblks;
        spawnPrintable(false);
        onFrame(nullptr);
        const std::size_t after = mallinfo2().uordblks;
        bytes = static_cast<double>(after) - static_cast<double>(before);
        letters = appState.letters.size();
        triangles = 0;
        for (const Letter& letter : appState.letters) triangles += letter.cornerList->size() / 3;
        state.PauseTiming();
        clearLetters();
        state.ResumeTiming();
    }
    state.counters["letters"] = static_cast<double>(letters);
    state.counters["bytes_per_letter"] = letters > 0 ? bytes / static_cast<double>(letters) : 0;
    state.counters["bytes_per_triangle"] = triangles > 0 ? bytes / static_cast<double>(triangles) : 0;
    resetAppState();
}
BENCHMARK(BM_MemoryOfClassicLetters)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
