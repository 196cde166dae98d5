// Fuzz target: a font file through the font object: loaded from memory, built at every size step
// of the size keys from 6 to 96 points, and every one of the 256 codes triangulated and turned into
// a body at one of those sizes (chosen by the input's last byte), with its advance width. No glyph
// may make more triangles than the bound on one letter.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "glyphs/glyph_wire_font.h"
#include "glyphs/glyph_wire_list.h"
#include "glyphs/outline_face.h"
#include "glyphs/outline_triangulator.h"
#include "physics/korve_system.h"

namespace {

constexpr int SIZE_STEP = 6;
constexpr int LARGEST_SIZE = 96;
constexpr double PRECISION = 30.0;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    const bool isFont = glyphs::OutlineFace::whyNotAFont(bytes).empty();
    GlyphWireFont font;
    const int chosen = size == 0 ? 48 : SIZE_STEP * (1 + data[size - 1] % (LARGEST_SIZE / SIZE_STEP));
    if (!font.loadMemory(std::move(bytes), chosen)) {
        if (isFont) std::abort();  // the check and the load must agree
        return 0;
    }
    for (int points = SIZE_STEP; points <= LARGEST_SIZE; points += SIZE_STEP) font.setSize(points);
    font.setSize(chosen);
    for (int code = 0; code < 256; ++code) {
        const char character = static_cast<char>(code);
        if (font.triangulate(character, PRECISION) &&
            (font.wireList().size() % 6 != 0 || font.wireList().size() / 6 > glyphs::MAX_GLYPH_TRIANGLES)) {
            std::abort();
        }
        KORVEsystem body(0.4);
        KORVEparticleList corners;
        font.glyphToBody(character, &body, PRECISION, 5.0, 5.0, &corners);
        if (corners.size() % 3 != 0) std::abort();
        static_cast<void>(font.advance(character));
    }
    return 0;
}
