// The font face over FreeType 2: the process-wide library, opening, the character map, sizes and glyph loading.
#include "glyphs/outline_face.h"

#include FT_DRIVER_H
#include FT_MODULE_H

#include <cstdint>
#include <utility>

namespace glyphs {

namespace {

// Glyphs are scaled and hinted by the font's bytecode, for monochrome output, which is how a
// classic TrueType engine treated them; embedded bitmaps and the autohinter never take part.
constexpr FT_Int32 GLYPH_LOAD_FLAGS = FT_LOAD_NO_BITMAP | FT_LOAD_NO_AUTOHINT | FT_LOAD_TARGET_MONO;

// A point is 1/72 inch, so 12 points give an em of 12 * 96 / 72 = 16 pixels.
constexpr FT_UInt DOTS_PER_INCH = 96;

FT_Library makeEngine() {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) return nullptr;
    // Version 40 (the default) ignores most horizontal hinting; version 35 runs every
    // instruction in both directions. A FreeType built without it keeps its default.
    FT_UInt interpreterVersion = TT_INTERPRETER_VERSION_35;
    // Set before any face is opened from this library; the result is ignored, so a refusal does
    // not stop the engine from being used.
    FT_Property_Set(library, "truetype", "interpreter-version", &interpreterVersion);
    return library;
}

// The tag byte carries other flags too, so only its curve bits are compared; whatever is neither
// on the curve nor cubic counts as a quadratic control point.
OutlinePointKind pointKind(unsigned char tag) {
    switch (FT_CURVE_TAG(tag)) {
    case FT_CURVE_TAG_ON: return OutlinePointKind::on;
    case FT_CURVE_TAG_CUBIC: return OutlinePointKind::cubicControl;
    default: return OutlinePointKind::quadraticControl;
    }
}

}  // namespace

// The static is initialised once, on first use, and shared by all faces. A failed start is
// remembered as null and not tried again.
FT_Library outlineFontEngine() {
    static const FT_Library engine = makeEngine();
    return engine;
}

OutlineFace::~OutlineFace() { close(); }

void OutlineFace::close() {
    // A face opened from memory reads straight from the buffer, so it must be closed before the
    // bytes are freed.
    if (face != nullptr) FT_Done_Face(face);
    face = nullptr;
    memory.clear();
    memory.shrink_to_fit();
}

namespace {

// FreeType's error messages by code, from its own list.
struct ErrorText {
    int code;
    const char* text;
};
#undef FTERRORS_H_
// FreeType's error header expands these macros once per error, which builds the table. Its include
// guard is undefined above so that it can be read again here, and the end macro adds an entry with
// null text.
#define FT_ERRORDEF(e, v, s) {v, s},
#define FT_ERROR_START_LIST constexpr ErrorText ERROR_TEXTS[] = {
#define FT_ERROR_END_LIST \
    { 0, nullptr }        \
    }                     \
    ;
#include FT_ERRORS_H

std::string errorText(FT_Error error) {
    for (const ErrorText& entry : ERROR_TEXTS) {
        // The closing entry has no text, and making a string from null is undefined, so it is
        // skipped.
        if (entry.text != nullptr && entry.code == error) return entry.text;
    }
    return "FreeType error " + std::to_string(error);
}

}  // namespace

// Opens a temporary face just to learn the reason; an empty result means the bytes open as a font
// with outlines. No member is touched.
std::string OutlineFace::whyNotAFont(const std::string& bytes) {
    FT_Library engine = outlineFontEngine();
    if (engine == nullptr) return "FreeType cannot start";
    FT_Face probe = nullptr;
    const FT_Error error = FT_New_Memory_Face(engine, reinterpret_cast<const FT_Byte*>(bytes.data()),
                                              static_cast<FT_Long>(bytes.size()), 0, &probe);
    if (error != 0) return errorText(error);
    // Must be read before the probe is freed.
    const bool scalable = FT_IS_SCALABLE(probe);
    FT_Done_Face(probe);
    return scalable ? std::string() : "it has no outlines";
}

bool OutlineFace::openMemory(std::string bytes) {
    close();
    FT_Library engine = outlineFontEngine();
    if (engine == nullptr) return false;
    // FreeType does not copy the bytes, so they move into the member before opening; a face over
    // the parameter's buffer would dangle after the return.
    memory = std::move(bytes);
    if (FT_New_Memory_Face(engine, reinterpret_cast<const FT_Byte*>(memory.data()), static_cast<FT_Long>(memory.size()),
                           0, &face) != 0) {
        // With the face null, close only drops the bytes just stored.
        face = nullptr;
        close();
        return false;
    }
    selectUnicodeMap();
    return true;
}

bool OutlineFace::open(const char* fileName) {
    close();
    FT_Library engine = outlineFontEngine();
    if (engine == nullptr || fileName == nullptr) return false;
    if (FT_New_Face(engine, fileName, 0, &face) != 0) {
        face = nullptr;
        return false;
    }
    selectUnicodeMap();
    return true;
}

// Takes the first Windows Unicode or Unicode 1.0 map in the font's own order. If neither exists,
// whatever map FreeType selected on opening stays in use.
void OutlineFace::selectUnicodeMap() {
    for (FT_Int i = 0; i < face->num_charmaps; ++i) {
        const FT_CharMap map = face->charmaps[i];
        const bool windowsUnicode = map->platform_id == 3 && map->encoding_id == 1;
        const bool unicode10 = map->platform_id == 0 && map->encoding_id == 0;
        if (windowsUnicode || unicode10) {
            FT_Set_Charmap(face, map);
            break;
        }
    }
}

// FreeType also gives 0, the missing-glyph index, for a code the map lacks, so callers cannot tell
// that from having no face.
unsigned OutlineFace::glyphIndex(unsigned long code) const {
    if (face == nullptr) return 0;
    return FT_Get_Char_Index(face, code);
}

bool OutlineFace::setPointSize(int points) {
    if (face == nullptr) return false;
    // Sizes are in 1/64 point: 12 becomes 768, and anything below 1 is treated as 1 point, or 64.
    // The zero width passed below means the same as the height.
    const FT_F26Dot6 height = static_cast<FT_F26Dot6>(points < 1 ? 1 : points) * 64;
    return FT_Set_Char_Size(face, 0, height, DOTS_PER_INCH, DOTS_PER_INCH) == 0;
}

bool OutlineFace::loadGlyph(unsigned glyphIndex, OutlineGlyph* glyph) const {
    *glyph = OutlineGlyph();
    if (face == nullptr || FT_Load_Glyph(face, glyphIndex, GLYPH_LOAD_FLAGS) != 0) return false;
    const FT_GlyphSlot slot = face->glyph;
    // Stored ahead of the early returns, so a glyph without a usable outline still has its width.
    glyph->advance = slot->advance.x;
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return true;
    const FT_Outline& outline = slot->outline;
    // An oversized glyph still counts as loaded, but is only marked, with no points copied.
    if (static_cast<std::size_t>(outline.n_points) > MAX_GLYPH_POINTS) {
        glyph->tooLarge = true;
        return true;
    }
    glyph->hasOutline = true;
    glyph->points.reserve(static_cast<std::size_t>(outline.n_points));
    for (int i = 0; i < outline.n_points; ++i) {
        glyph->points.push_back({outline.points[i].x, outline.points[i].y, pointKind(outline.tags[i])});
    }
    glyph->contourEnds.reserve(static_cast<std::size_t>(outline.n_contours));
    for (int c = 0; c < outline.n_contours; ++c) {
        // Each entry is the index of a contour's last point, not a count: two contours of four
        // points give 3 and 7.
        glyph->contourEnds.push_back(static_cast<std::size_t>(outline.contours[c]));
    }
    return true;
}

}  // namespace glyphs
