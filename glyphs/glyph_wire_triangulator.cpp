// The triangle collector that writes a glyph's triangles into a GlyphWireList.
#include "glyphs/glyph_wire_triangulator.h"

// Stores each triangle it receives as six points in a borrowed list, which must stay alive while
// bound; since triangles are only appended, the list has to be cleared between glyphs.
GLTTGlyphWireTriangulator::GLTTGlyphWireTriangulator(GlyphWireList* wireList)
    : OutlineTriangulator(false), wireList(wireList) {}

GLTTGlyphWireTriangulator::~GLTTGlyphWireTriangulator() = default;

void GLTTGlyphWireTriangulator::triangle(const glyphs::OutlinePoint& p1, const glyphs::OutlinePoint& p2,
                                         const glyphs::OutlinePoint& p3) {
    if (wireList == nullptr) return;
    // Outline y grows upward, so a point 10 above the baseline is stored with y = -10.
    const KORVEvector a(p1.x, -p1.y, 0.0);
    const KORVEvector b(p2.x, -p2.y, 0.0);
    const KORVEvector c(p3.x, -p3.y, 0.0);
    wireList->append(a);
    wireList->append(b);
    wireList->append(b);
    wireList->append(c);
    wireList->append(c);
    wireList->append(a);
}

void GLTTGlyphWireTriangulator::setWireList(GlyphWireList* list) { wireList = list; }

void GLTTGlyphWireTriangulator::clearWireList() {
    if (wireList != nullptr) wireList->clear();
}
