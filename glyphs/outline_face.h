// A font face opened from a TrueType or OpenType file through FreeType 2, with its Unicode character map.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>

#include "glyphs/outline_glyph.h"

namespace glyphs {

// The FreeType library handle of the process: made on first use with the TrueType bytecode
// interpreter of version 35 (full hinting in both directions) and kept until the process ends.
// Null when FreeType cannot be initialised.
FT_Library outlineFontEngine();

class OutlineFace {
public:
    OutlineFace() = default;
    ~OutlineFace();
    OutlineFace(const OutlineFace&) = delete;
    OutlineFace& operator=(const OutlineFace&) = delete;

    // Opens face 0 of the file and selects its Unicode character map: the first map that is
    // platform 3 encoding 1 (Windows Unicode) or platform 0 encoding 0 (Unicode 1.0). A face with
    // neither keeps FreeType's own choice, which may be none. Closes any face opened before.
    // False when the file is missing or is not a font FreeType can read.
    bool open(const char* fileName);
    // The same from the font file's bytes, which the face keeps for as long as it is open.
    bool openMemory(std::string bytes);
    // Empty when `bytes` hold a font that can be cut into outlines; otherwise why not, in
    // FreeType's words (or "it has no outlines" for a bitmap-only font).
    static std::string whyNotAFont(const std::string& bytes);
    bool isOpen() const { return face != nullptr; }

    // The glyph index of a character code under the selected map; 0 (the missing-glyph shape)
    // for a code the map lacks, or when no face is open.
    unsigned glyphIndex(unsigned long code) const;

    // Sets the size for the glyphs loaded next: the point size at 96 by 96 dots per inch, so
    // that one em is points * 4 / 3 pixels. Sizes below 1 are taken as 1. False when FreeType
    // cannot make that size, or no face is open.
    bool setPointSize(int points);

    // Loads one glyph at the current size, scaled and hinted by the font's own instructions
    // (never the autohinter, never an embedded bitmap), into *glyph. False when it cannot be
    // loaded; *glyph is then left empty. An outline of more than MAX_GLYPH_POINTS control points
    // is not copied: the glyph keeps its advance and is marked tooLarge.
    bool loadGlyph(unsigned glyphIndex, OutlineGlyph* glyph) const;

private:
    void close();
    // Selects the Unicode character map of the face just opened.
    void selectUnicodeMap();

    FT_Face face = nullptr;
    std::string memory;  // the bytes of a face opened from memory
};

}  // namespace glyphs
