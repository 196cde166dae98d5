// The 256-glyph table of a font at one point size.
#include "glyphs/outline_font.h"

#include <utility>

namespace glyphs {

// Loads a whole table of glyphs through the borrowed face in one build, then serves lookups from
// that table without touching the face again.
OutlineFont::OutlineFont(OutlineFace* face) : face(face) {}

bool OutlineFont::build(int points) {
    if (face == nullptr || !face->setPointSize(points)) return false;
    std::array<std::unique_ptr<OutlineGlyph>, glyphCount> table;
    for (int code = 0; code < glyphCount; ++code) {
        const unsigned index = face->glyphIndex(static_cast<unsigned long>(code));
        if (index == 0 && code >= FIRST_LATIN1_CODE) continue;
        auto entry = std::make_unique<OutlineGlyph>();
        // A failed load leaves the slot null, and the unused entry is freed at the end of this
        // pass.
        if (face->loadGlyph(index, entry.get())) {
            table[static_cast<std::size_t>(code)] = std::move(entry);
        }
    }
    // Frees the previous glyphs, so pointers obtained earlier from glyph() dangle after a
    // successful build.
    glyphs = std::move(table);
    return true;
}

const OutlineGlyph* OutlineFont::glyph(int code) const {
    if (code < 0 || code >= glyphCount) return nullptr;
    return glyphs[static_cast<std::size_t>(code)].get();
}

}  // namespace glyphs
