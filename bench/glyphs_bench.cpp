// Benchmarks of the glyph meshes: triangulating a character, building its body, rebuilding a size,
// hostile fonts' letters, and the system's fonts against the bounds on one glyph.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "glyphs/glyph_wire_font.h"
#include "glyphs/glyph_wire_list.h"
#include "glyphs/outline_face.h"
#include "glyphs/outline_font.h"
#include "glyphs/outline_triangulator.h"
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
        benchmark::DoNotOptimize(corners);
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

// A letter of each hostile font of the fuzz corpus, as a typed key makes it, at the program's
// largest size; and one of the comb font, whose glyph is about as large as the bounds let one
// be. Each must take at most 50 ms, and the process's peak resident memory, reported, stay
// within 64 MB of what the program needs without letters.
void BM_HostileGlyphToBody(benchmark::State& state) {
    static const char* const FILES[] = {"hostile-crossing.ttf", "hostile-long-contour.ttf",
                                        "hostile-repeated-contours.ttf", "hostile-curved.ttf", "bounds-comb.ttf"};
    // The corpus lies beside this source file's folder (the build gives its full path).
    const std::string file =
        (std::filesystem::path(__FILE__).parent_path().parent_path() / "tests/fuzz/corpus/font" / FILES[state.range(0)])
            .string();
    GlyphWireFont font;
    if (!font.load(file.c_str(), 96)) {
        state.SkipWithError("the hostile fonts are missing: run scripts/make-hostile-fonts");
        return;
    }
    state.SetLabel(FILES[state.range(0)]);
    char ch = 'A';
    std::size_t triangles = 0;
    for (auto _ : state) {
        KORVEsystem system(0.4);
        KORVEparticleList corners;
        benchmark::DoNotOptimize(font.glyphToBody(ch, &system, PRECISION, 5.0, 5.0, &corners));
        triangles = corners.size() / 3;
        ch = ch == 'Z' ? 'A' : static_cast<char>(ch + 1);
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["triangles"] = static_cast<double>(triangles);
    state.counters["peakMB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_HostileGlyphToBody)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

// Counts the triangles of a glyph and nothing else.
class TriangleCounter : public glyphs::OutlineTriangulator {
public:
    void triangle(const glyphs::OutlinePoint&, const glyphs::OutlinePoint&, const glyphs::OutlinePoint&) override {
        ++count;
    }
    std::size_t count = 0;
};

// Every glyph, codes 0 to 255, of every TrueType font under /usr/share/fonts at the largest size
// the program uses: how many the bounds of one letter refuse (none should be), and the largest
// outline and tessellation, against MAX_GLYPH_POINTS and MAX_GLYPH_TRIANGLES.
void BM_SystemFontsWithinTheGlyphBounds(benchmark::State& state) {
    constexpr int LARGEST_SIZE = 96;
    std::vector<std::string> files;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator("/usr/share/fonts", error);
         it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        std::string extension = it->path().extension().string();
        std::transform(extension.begin(), extension.end(), extension.begin(), ::tolower);
        if (extension == ".ttf") files.push_back(it->path().string());
    }
    std::sort(files.begin(), files.end());
    std::size_t glyphCount = 0, refused = 0, points = 0, controlPoints = 0, triangles = 0;
    for (auto _ : state) {
        for (const std::string& file : files) {
            glyphs::OutlineFace face;
            if (!face.open(file.c_str())) continue;
            glyphs::OutlineFont font(&face);
            if (!font.build(LARGEST_SIZE)) continue;
            TriangleCounter counter;
            counter.setPrecision(PRECISION);
            for (int code = 0; code < glyphs::OutlineFont::glyphCount; ++code) {
                const glyphs::OutlineGlyph* glyph = font.glyph(code);
                if (glyph == nullptr) continue;
                ++glyphCount;
                controlPoints = std::max(controlPoints, glyph->points.size());
                if (!counter.init(glyph)) {
                    if (counter.refusal() != glyphs::GlyphRefusal::none) ++refused;
                    continue;
                }
                points = std::max(points, counter.outline().points.size());
                counter.count = 0;
                counter.triangulate();
                triangles = std::max(triangles, counter.count);
            }
        }
    }
    state.counters["fonts"] = static_cast<double>(files.size());
    state.counters["glyphs"] = static_cast<double>(glyphCount);
    state.counters["refused"] = static_cast<double>(refused);
    state.counters["maxControlPoints"] = static_cast<double>(controlPoints);
    state.counters["maxPoints"] = static_cast<double>(points);
    state.counters["maxTriangles"] = static_cast<double>(triangles);
}
BENCHMARK(BM_SystemFontsWithinTheGlyphBounds)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
