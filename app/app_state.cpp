// The typing application's program-wide variables and their reset to the values at program start.
#include "app/app_state.h"

#include "app/letters.h"
#include "app/random.h"
#include "app/word_list.h"
#include "glyphs/glyph_wire_font.h"

KORVEvector pen(0, 240, 0);
double typingSpin = 12.0;
KORVEvector gravity(0, 100, 0);
std::int32_t fontSize = 48;
bool running = true;
bool fullScreen = true;
bool outlineMode = false;
bool stepRequested = false;
bool framesStarted = false;
bool spawnBusy = false;
std::int32_t wordIndex = 0;

GlyphWireFont* glyphFont = nullptr;
WordList* words = nullptr;

std::vector<KORVEsystem*> letters;
std::vector<KORVEparticleList*> cornerLists;
std::deque<double> advanceWidths;

std::unique_ptr<POINT[]> trianglePoints;
std::int32_t pointCapacity = 0;
std::int32_t pointCount = 0;

std::string fontFile = "arial.ttf";
std::string wordFile = "Tollivane.txt";

void resetAppState() {
    clearLetters();
    letters.shrink_to_fit();
    cornerLists.shrink_to_fit();

    pen = KORVEvector(0, 240, 0);
    typingSpin = 12.0;
    gravity = KORVEvector(0, 100, 0);
    fontSize = 48;
    running = true;
    fullScreen = true;
    outlineMode = false;
    stepRequested = false;
    framesStarted = false;
    spawnBusy = false;
    wordIndex = 0;

    delete glyphFont;
    glyphFont = nullptr;
    delete words;
    words = nullptr;

    trianglePoints.reset();
    pointCapacity = 0;
    pointCount = 0;

    fontFile = "arial.ttf";
    wordFile = "Tollivane.txt";

    resetRandom();
}
