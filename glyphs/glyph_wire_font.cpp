// The program's font object: loading, sizes, the selection of a glyph, triangulation and advance widths.
#include "glyphs/glyph_wire_font.h"

#include <string>
#include <utility>

#include "glyphs/glyph_wire_list.h"
#include "glyphs/glyph_wire_triangulator.h"
#include "glyphs/outline_face.h"
#include "glyphs/outline_font.h"
#include "glyphs/outline_glyph.h"
#include "glyphs/outline_triangulator.h"

// Turns a character into triangles in stages: loading opens a face and builds a glyph table for
// one size, selection finds a glyph in that table, and triangulation passes it to a collector that
// writes into the single wire list owned here. The selected glyph is a bare pointer into the
// table, so it is forgotten before the table is rebuilt or freed. A failed selection or init
// leaves the previous triangles in the list.
GlyphWireFont::GlyphWireFont() : wire(std::make_unique<GlyphWireList>()) {
    triangulator = std::make_unique<GLTTGlyphWireTriangulator>(wire.get());
}

// Defined here because deleting the owned objects needs their complete types, which the header
// only forward-declares.
GlyphWireFont::~GlyphWireFont() = default;

bool GlyphWireFont::load(const char* fileName, int newSize) {
    return loadWith([fileName](glyphs::OutlineFace& opened) { return opened.open(fileName); }, newSize);
}

bool GlyphWireFont::loadMemory(std::string bytes, int newSize) {
    return loadWith([&bytes](glyphs::OutlineFace& opened) { return opened.openMemory(std::move(bytes)); }, newSize);
}

template <typename Open>
bool GlyphWireFont::loadWith(Open open, int newSize) {
    forgetSelection();
    // The font was built on a raw pointer to the face, so it goes first.
    font.reset();
    face.reset();
    // Zero keeps setSize from taking the new font's size for the current one: reloading at 12
    // after 12 would otherwise build nothing.
    size = 0;
    refusedCodes.reset();
    untakenRefusals.clear();

    face = std::make_unique<glyphs::OutlineFace>();
    if (!open(*face)) {
        face.reset();
        return false;
    }
    font = std::make_unique<glyphs::OutlineFont>(face.get());
    setSize(newSize);
    return true;
}

bool GlyphWireFont::setSize(int newSize) {
    if (font == nullptr || newSize == size || newSize < 1) return false;
    size = newSize;
    // Building replaces the glyph table and frees the glyphs of the old size, so a selection
    // made before must not be answered from the cache again. When the size cannot be built the
    // old table stays, and glyphs keep coming from it.
    forgetSelection();
    font->build(size);
    return true;
}

void GlyphWireFont::forgetSelection() {
    glyph = nullptr;
    cachedChar = 0;
    cachedSize = 0;
    cachedPrecision = 0.0;
}

const glyphs::OutlineGlyph* GlyphWireFont::lookUp(char ch) const {
    if (font == nullptr) return nullptr;
    // Where char is signed, a Latin-1 byte such as 0xE9 is -23; the cast makes it 233.
    return font->glyph(static_cast<unsigned char>(ch));
}

bool GlyphWireFont::selectGlyph(char ch, double precision) {
    if (glyph != nullptr && static_cast<unsigned char>(ch) == cachedChar && size == cachedSize &&
        precision == cachedPrecision) {
        return true;
    }
    if (font == nullptr) return false;
    triangulator->setPrecision(precision);
    const glyphs::OutlineGlyph* found = lookUp(ch);
    if (found == nullptr) return false;
    glyph = found;
    cachedChar = static_cast<unsigned char>(ch);
    cachedSize = size;
    cachedPrecision = precision;
    return true;
}

bool GlyphWireFont::triangulate(char ch, double precision) {
    if (!selectGlyph(ch, precision)) return false;
    if (!triangulator->init(glyph)) {
        const glyphs::GlyphRefusal why = triangulator->refusal();
        const auto code = static_cast<unsigned char>(ch);
        // The bit stays set after the refusals are taken, so a character drawn repeatedly is
        // reported once until another load resets it.
        if (why != glyphs::GlyphRefusal::none && !refusedCodes.test(code)) {
            refusedCodes.set(code);
            untakenRefusals.push_back({code, why});
        }
        return false;
    }
    // The collector only appends, so the old triangles must go first, but not before init has
    // accepted the glyph.
    triangulator->clearWireList();
    triangulator->triangulate();
    return true;
}

std::string refusalText(glyphs::GlyphRefusal why) {
    switch (why) {
    case glyphs::GlyphRefusal::tooManyPoints:
        return "has more than " + std::to_string(glyphs::MAX_GLYPH_POINTS) + " points";
    case glyphs::GlyphRefusal::tooManyTriangles:
        return "could make more than " + std::to_string(glyphs::MAX_GLYPH_TRIANGLES) + " triangles";
    case glyphs::GlyphRefusal::none: break;
    }
    return "";
}

std::vector<RefusedGlyph> GlyphWireFont::takeRefusedGlyphs() {
    std::vector<RefusedGlyph> taken;
    taken.swap(untakenRefusals);
    return taken;
}

double GlyphWireFont::advance(char ch) {
    const glyphs::OutlineGlyph* found = lookUp(ch);
    if (found == nullptr) return 0.0;
    // Advances are in 1/64 pixel: 640 gives 10.0, and fractions are kept.
    return static_cast<double>(found->advance) * 0.015625;
}
