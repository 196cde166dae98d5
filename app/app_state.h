// The typing application's program-wide variables, shared by the word list, the letters and the
// callbacks, with the values they hold at program start.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "physics/korve_particle.h"
#include "physics/korve_vector.h"
#include "platform/win32.h"

class GlyphWireFont;
class KORVEsystem;
class WordList;

// Where the next letter's glyph origin goes, in screen pixels (x right, y down); z is unused.
// Starts at (0, 240, 0).
extern KORVEvector pen;
// Spin rate, radians per second (positive turns clockwise on the screen), of the next typed
// letter. Starts at 12.0; every spawn sets it back to 12.0, every frame decays it.
extern double typingSpin;
// Acceleration of every letter's global force, pixels per second squared: (0, 100, 0).
extern KORVEvector gravity;
// Font size in points of the letters spawned from now on. Starts at 48.
extern std::int32_t fontSize;
// While true every letter takes one physics step per frame. Starts true.
extern bool running;
// Display mode handed to the framework's create: true full screen, false windowed. Starts true.
extern bool fullScreen;
// Triangles drawn as black outlines when true, filled black when false. Starts false.
extern bool outlineMode;
// One physics step wanted for the newest letter although the motion is paused. Starts false.
extern bool stepRequested;
// Set at the end of every frame; keys are ignored until the first frame has run. Starts false.
extern bool framesStarted;
// True while a typed key is spawning its letter; a key arriving then is dropped. Starts false.
extern bool spawnBusy;
// Counts the left clicks; the next click spawns word wordIndex modulo the number of words.
// Starts at 0 and only grows.
extern std::int32_t wordIndex;

// The font that letters are cut from; made by onInit, none before.
extern GlyphWireFont* glyphFont;
// The words of the word file, made by the first readWordFile (in onInit), none before.
extern WordList* words;

// The letters on screen, oldest first. Each entry owns its system.
extern std::vector<KORVEsystem*> letters;
// cornerLists[i] belongs to letters[i] and is owned with it: three particles per triangle, the
// targets of the letter's global force. Each list has its own heap address for as long as its
// letter lives, because the global force refers to it.
extern std::vector<KORVEparticleList*> cornerLists;
// Advance width in pixels of every letter spawned since the last clearLetters, oldest first; the
// text scrolls left by these widths from the front.
extern std::deque<double> advanceWidths;

// Screen points, three per triangle, room for pointCapacity of them; none until a spawn needs
// room. Refilled by every frame, newest letter first.
extern std::unique_ptr<POINT[]> trianglePoints;
extern std::int32_t pointCapacity;
// Valid points in trianglePoints, a multiple of 3.
extern std::int32_t pointCount;

// The font file and the word file that onInit loads; "arial.ttf" and "Tollivane.txt" (in the
// working directory) unless the program is told otherwise before onInit.
extern std::string fontFile;
extern std::string wordFile;

// Puts every variable above, and the random generator, back to its value at program start,
// freeing the letters, the font and the word list (tests run several programs in one process).
void resetAppState();
