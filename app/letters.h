// Letters: spawning a character as a soft body at the pen, the pen's advance and the scroll at
// the right margin, and the buffer of screen points the letters are drawn from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "physics/korve_particle.h"
#include "physics/korve_system.h"
#include "platform/win32.h"

class GlyphWireFont;

// A letter's body as spawnLetter makes it, where the glyph lies in the font and at rest: for a
// classic letter the global force first (gravity `gravity`, on `corners`), then the glyph's
// triangles from `font` into `corners` (none without a font or a glyph) as chains of springs; for
// a firm letter the same particles into `corners` and no force (its skin places them).
std::unique_ptr<KORVEsystem> makeLetterBody(GlyphWireFont* font, char character, bool firm, const KORVEvector& gravity,
                                            KORVEparticleList* corners);

// Builds the letter of the character in the low byte of `code` at the pen, sets it spinning at
// `spinValue` radians per second, moves the pen on by the character's advance width and scrolls
// the whole text left, by the stored widths oldest first, while the pen is past the right margin
// (the scroll ends when no stored width is left). Grows the point buffer to hold every letter,
// appends the letter to `letters` and its width to `advanceWidths`. A character
// the font has no glyph for makes a letter without particles. While firmMode is set the letter is
// firm: it gets a rigid frame and a skin (app/play.h) where it is made, after the scroll.
void spawnLetter(std::int32_t code, double spinValue);

// The right margin of the pen at the current font size, in pixels: 640 - fontSize / 4, the
// division truncated.
std::int32_t rightMargin();

// Sums each letter's first slot of the point buffer into letterPointStarts, newest letter first
// (a letter's points start where the corners of the newer letters end), resets leavingLetters to
// one 0 a letter, and returns the points of all the letters. Reuses both buffers' room.
std::int32_t startLetterPoints();

// Stores the rounded positions of the particles of `corners` in trianglePoints from index `start`
// on. Points that would fall past pointCapacity are not written.
void refreshLetterPoints(const KORVEparticleList& corners, std::int32_t start);

// The count of a body's particles and the sums and bounds of their positions, pixels; all 0 for
// no particles.
struct ParticleBounds {
    std::size_t count = 0;
    double sumX = 0, sumY = 0;
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
};

// The count of a body's particles and their sums and bounds as the trace reports them: x and y
// summed in the list's order, and the least and greatest of each taken by std::min and std::max in
// that order from the first particle (so a not-a-number coordinate falls as they let it).
ParticleBounds boundParticles(const KORVEparticleList& particles);

// One particle coordinate as a screen coordinate: rounded half away from zero, clamped into the
// 32-bit range; not-a-number becomes 0.
LONG toScreenCoordinate(double value);

// Makes room for n points: when n exceeds pointCapacity, the buffer is replaced by a zeroed one
// of n points or twice the old room, whichever is more (the old points are not kept). The buffer
// never shrinks.
void growTrianglePoints(std::int32_t n);

// Removes letter `index` from `letters` (letting it go if it is held), keeping the order of the
// others, and frees it. Nothing happens for an index past the end.
void removeLetter(std::size_t index);

// Removes every letter i with leaving[i] set, as removeLetter would one by one, in one pass.
void removeLetters(const std::vector<unsigned char>& leaving);

// Removes and frees every letter and forgets every stored advance width. The pen, the point
// buffer and pointCount are left as they are.
void clearLetters();
