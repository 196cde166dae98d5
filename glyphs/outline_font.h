// A font at one point size: the glyphs of the character codes 0 to 255, all loaded when the size is set.
#pragma once

#include <array>
#include <memory>

#include "glyphs/outline_face.h"
#include "glyphs/outline_glyph.h"

namespace glyphs {

class OutlineFont {
public:
    static constexpr int glyphCount = 256;
    // The first code past ASCII: codes from here to 255 are the Latin-1 characters U+0080 to U+00FF.
    static constexpr int FIRST_LATIN1_CODE = 128;

    // The face must outlive the font. The table stays empty until the first successful build.
    explicit OutlineFont(OutlineFace* face);

    // Makes the face's size for the point size (below 1 taken as 1) and loads the glyph of every
    // code 0 to 255 through the face's character map into a new table, which replaces the old one
    // and frees its glyphs. A code whose glyph cannot be loaded has an empty entry, and so has a
    // code from FIRST_LATIN1_CODE up that the map lacks; a code below it that the map lacks gets
    // glyph 0, the font's missing-glyph shape. When the size itself cannot be made, the old table
    // stays and the result is false.
    bool build(int points);

    // The glyph of a code at the last built size; null for an empty entry, a code outside 0 to
    // 255, or before the first build.
    const OutlineGlyph* glyph(int code) const;

private:
    OutlineFace* face;
    std::array<std::unique_ptr<OutlineGlyph>, glyphCount> glyphs;
};

}  // namespace glyphs
