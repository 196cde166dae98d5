// Turns the triangles of a character into the particles, and the springs, of a soft body.
#include <vector>

#include "glyphs/glyph_wire_font.h"
#include "glyphs/glyph_wire_list.h"
#include "physics/korve_system.h"

bool GlyphWireFont::glyphToBody(char ch, KORVEsystem* system, double precision, double stiffness, double damping,
                                KORVEparticleList* cornerList) {
    if (system == nullptr || cornerList == nullptr) return false;
    if (!triangulate(ch, precision)) return false;
    cornerList->clear();
    const GlyphWireList& edges = *wire;
    // Triangle k's corners P, Q, R are its points 6k, 6k + 1 and 6k + 3; a trailing group of
    // fewer than six points would be no triangle.
    std::vector<KORVEvector> corners(3);
    // Three particles a triangle, made without moving the arrays.
    system->reserveParticles(edges.size() / 6 * 3);
    for (std::size_t k = 0; k + 6 <= edges.size(); k += 6) {
        corners[0] = edges[k];
        corners[1] = edges[k + 1];
        corners[2] = edges[k + 3];
        system->addChain(corners, true, stiffness, damping, damping);
    }
    cornerList->appendRun(&system->store, 0, system->particles.size());
    return true;
}

bool GlyphWireFont::glyphToParticles(char ch, KORVEsystem* system, double precision, KORVEparticleList* cornerList) {
    if (system == nullptr || cornerList == nullptr) return false;
    if (!triangulate(ch, precision)) return false;
    cornerList->clear();
    const GlyphWireList& edges = *wire;
    system->reserveParticles(edges.size() / 6 * 3);
    for (std::size_t k = 0; k + 6 <= edges.size(); k += 6) {
        for (const std::size_t corner : {k, k + 1, k + 3}) cornerList->push_back(system->addParticle(edges[corner], 1));
    }
    return true;
}
