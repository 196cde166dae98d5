// The program's font object: loads a TrueType font, changes its size, triangulates characters and gives advance widths.
#pragma once

#include <bitset>
#include <memory>
#include <string>
#include <vector>

#include "glyphs/outline_glyph.h"
#include "physics/korve_particle.h"

class GLTTGlyphWireTriangulator;
class GlyphWireList;
class KORVEsystem;
namespace glyphs {
class OutlineFace;
class OutlineFont;
}  // namespace glyphs

// A character whose glyph has an outline but was given no triangles, and why.
struct RefusedGlyph {
    unsigned char code;
    glyphs::GlyphRefusal why;
};

// What a refusal says of its glyph, to end a warning that names the font and the character:
// "has more than 1024 points", "could make more than 4096 triangles"; empty for none.
std::string refusalText(glyphs::GlyphRefusal why);

// States: made (no font), loaded (a font at a size), failed (no font after an unsuccessful
// load). Without a font every operation does nothing and gives false, or 0 for advance.
// A character is a byte, read as a code from 0 to 255: ASCII, and Latin-1 from 128 up (the
// font's characters U+0080 to U+00FF).
class GlyphWireFont {
public:
    GlyphWireFont();
    ~GlyphWireFont();
    GlyphWireFont(const GlyphWireFont&) = delete;
    GlyphWireFont& operator=(const GlyphWireFont&) = delete;

    // Opens the font file and builds the font at the size (the size's own result does not
    // count). False, leaving no font, when the file cannot be opened as a font. A second load
    // first drops the font it had.
    bool load(const char* fileName, int size);
    // The same from the font file's bytes, which the font keeps while it is loaded.
    bool loadMemory(std::string bytes, int size);
    // True when the size was changed: the font is rebuilt at that size (96 dots per inch, so one
    // em is size * 4 / 3 pixels) and the selection is forgotten. False, changing nothing, without
    // a font, for the current size, or for a size below 1.
    bool setSize(int size);
    // Makes the glyph of ch at the current size current; true when there is one. Repeating the
    // last successful call (same ch, size and precision) is answered at once.
    bool selectGlyph(char ch, double precision);
    // On true, the wire list holds the triangles of ch's glyph, flattened at the precision (in
    // pixels; 30.0 in the program), and nothing else. On false it keeps what it held. A glyph
    // beyond the bounds of one letter (MAX_GLYPH_POINTS, MAX_GLYPH_TRIANGLES) gives false, and
    // its character is noted for takeRefusedGlyphs.
    bool triangulate(char ch, double precision);
    // The characters refused since the last call, oldest first, each once per loaded font: for
    // the program to warn of, naming the font and the character (nothing here prints).
    std::vector<RefusedGlyph> takeRefusedGlyphs();
    // The advance width of ch at the current size in pixels; 0 when there is no glyph.
    double advance(char ch);
    // Triangulates ch and adds to the system, for each triangle P, Q, R of the wire list, a
    // closed chain over P, Q, R; then fills the corner list with every particle of the system,
    // in order. False, changing neither system nor list, when the triangulation fails or when
    // system or cornerList is null.
    bool glyphToBody(char ch, KORVEsystem* system, double precision, double stiffness, double damping,
                     KORVEparticleList* cornerList);

    // Triangulates ch and adds to the system one particle of mass 1 per corner of each triangle
    // P, Q, R of the wire list, in the order glyphToBody makes them, and no force; then fills
    // the corner list with them. False, changing neither, as glyphToBody.
    bool glyphToParticles(char ch, KORVEsystem* system, double precision, KORVEparticleList* cornerList);

    // The triangles of the last successful triangulate.
    const GlyphWireList& wireList() const { return *wire; }
    // The selected glyph, or null when none is selected.
    const glyphs::OutlineGlyph* selectedGlyph() const { return glyph; }
    int currentSize() const { return size; }

private:
    const glyphs::OutlineGlyph* lookUp(char ch) const;
    // Drops the font, opens the face with `open` and builds the font at the size.
    template <typename Open>
    bool loadWith(Open open, int size);
    void forgetSelection();

    std::unique_ptr<glyphs::OutlineFace> face;
    std::unique_ptr<glyphs::OutlineFont> font;
    int size = 0;
    // The selection cache: valid only while glyph is not null.
    const glyphs::OutlineGlyph* glyph = nullptr;
    unsigned char cachedChar = 0;
    int cachedSize = 0;
    double cachedPrecision = 0.0;
    std::unique_ptr<GLTTGlyphWireTriangulator> triangulator;
    std::unique_ptr<GlyphWireList> wire;
    // The characters refused since the font was loaded, and those not yet taken.
    std::bitset<256> refusedCodes;
    std::vector<RefusedGlyph> untakenRefusals;
};
