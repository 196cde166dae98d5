// The triangle collector that writes a glyph's triangles into a GlyphWireList.
#pragma once

#include "glyphs/glyph_wire_list.h"
#include "glyphs/outline_triangulator.h"

// Keeps the name of the collector that plugs into a GLTT-style triangulator; ours stands on
// OutlineTriangulator. Virtual slots: destructor, begin, vertex, end, error, triangle,
// setWireList, clearWireList.
class GLTTGlyphWireTriangulator : public glyphs::OutlineTriangulator {
public:
    // Binds the list (not owned; may be null, in which case triangles are dropped). Verbose is off.
    explicit GLTTGlyphWireTriangulator(GlyphWireList* wireList);
    ~GLTTGlyphWireTriangulator() override;

    // Appends (p1.x, -p1.y, 0), (p2.x, -p2.y, 0), (p2.x, -p2.y, 0), (p3.x, -p3.y, 0),
    // (p3.x, -p3.y, 0), (p1.x, -p1.y, 0): the three edges, turned to downward y. Nothing is
    // filtered or merged.
    void triangle(const glyphs::OutlinePoint& p1, const glyphs::OutlinePoint& p2,
                  const glyphs::OutlinePoint& p3) override;

    virtual void setWireList(GlyphWireList* wireList);
    // Empties the bound list, keeping its memory.
    virtual void clearWireList();

private:
    GlyphWireList* wireList;
};
