// Benchmarks of the glyph meshes: triangulating a character, building its body, rebuilding a size.
#include <benchmark/benchmark.h>

#include "glyphs/glyph_wire_font.h"
#include "glyphs/glyph_wire_list.h"
#include "physics/korve_system.h"
#include "tests/support/test_font.h"

namespace {

constexpr int FONT_SIZE = 48;
constexpr double PRECISION = 30.0;

GlyphWireFont& loadedFont() {
    static GlyphWireFont font;
    static const bool loaded = font.load(testFontPath().c_str(), FONT_SIZE);
    (void)loaded;
    return font;
}

// Every printable ASCII character in turn: the selection cache never answers, as when typing.
void BM_TriangulatePrintable(benchmark::State& state) {
    GlyphWireFont& font = loadedFont();
    if (!font.triangulate('A', PRECISION)) {
        state.SkipWithError("Liberation Sans is not installed");
        return;
    }
    std::size_t triangles = 0;
    char ch = '!';
    for (auto _ : state) {
        font.triangulate(ch, PRECISION);
        triangles += font.wireList().size() / 6;
        ch = ch == '~' ? '!' : static_cast<char>(ch + 1);
    }
    state.counters["triangles/glyph"] =
        benchmark::Counter(static_cast<double>(triangles), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_TriangulatePrintable);

// A whole letter as a typed key makes it: triangulation, particles and springs.
void BM_GlyphToBody(benchmark::State& state) {
    GlyphWireFont& font = loadedFont();
    const char ch = static_cast<char>(state.range(0));
    for (auto _ : state) {
        KORVEsystem system(0.4);
        KORVEparticleList corners;
        benchmark::DoNotOptimize(font.glyphToBody(ch, &system, PRECISION, 5.0, 5.0, &corners));
        benchmark::DoNotOptimize(corners.data());
    }
}
BENCHMARK(BM_GlyphToBody)->Arg('e')->Arg('@');

// A size key: all 256 glyphs loaded, scaled and hinted at the new size.
void BM_SetSize(benchmark::State& state) {
    GlyphWireFont& font = loadedFont();
    int size = FONT_SIZE;
    for (auto _ : state) {
        size = size == FONT_SIZE ? FONT_SIZE + 6 : FONT_SIZE;
        benchmark::DoNotOptimize(font.setSize(size));
    }
}
BENCHMARK(BM_SetSize);

}  // namespace
