// The typing application's framework callbacks and their registration.
#include "app/callbacks.h"

#include <limits>

#include "app/app_state.h"
#include "app/letters.h"
#include "app/random.h"
#include "app/word_list.h"
#include "glyphs/glyph_wire_font.h"
#include "physics/korve_system.h"
#include "platform/gdi.h"

namespace {

constexpr std::int32_t displayWidth = 640;
constexpr std::int32_t displayHeight = 480;
constexpr std::int32_t displayBitsPerPixel = 8;
// A raw pixel value: on the 8-bit display, the last palette entry, white in the default palette.
constexpr std::uint32_t backgroundColor = 0xFFFFFF;
constexpr std::uint32_t framePeriodMs = 16;
constexpr std::size_t lettersReserved = 10;
// Simulated seconds per frame, whatever the real time between ticks.
constexpr double frameTimeStep = 0.01;
// The screen box that letters bounce on (its bottom) and leave.
constexpr double screenLeft = 0;
constexpr double screenTop = 0;
constexpr double screenRight = 640;
constexpr double screenBottom = 480;
constexpr double typingSpinDecay = 10.0 / 11.0;
constexpr std::int32_t fontSizeStep = 6;
constexpr double typingSpinStep = 1.0;

// Key codes, as the low byte of a character message.
constexpr signed char keyCtrlA = 1;
constexpr signed char keyCtrlC = 3;
constexpr signed char keyCtrlF = 6;
constexpr signed char keyBackspace = 8;
constexpr signed char keyEnter = 13;
constexpr signed char keyCtrlS = 19;
constexpr signed char keyCtrlV = 22;
constexpr signed char keyCtrlW = 23;
constexpr signed char keyCtrlZ = 26;

void setFontSize(std::int32_t size) {
    fontSize = size;
    // fontSize follows the key even when the font cannot change (no font loaded).
    if (glyphFont != nullptr) {
        glyphFont->setSize(size);
    }
}

}  // namespace

void registerCallbacks(Blitpane* blitpane) {
    blitpane->setInitCallback(onInit);
    blitpane->setShutdownCallback(onShutdown);
    blitpane->setFrameCallback(onFrame);
    blitpane->setDrawCallback(onDraw);
    blitpane->setMouseCallback(onMouse);
    blitpane->setKeyCallback(onKey);
}

void onInit(Blitpane* blitpane) {
    blitpane->create("quillMote", fullScreen, displayWidth, displayHeight, displayBitsPerPixel);
    blitpane->setBackgroundColor(backgroundColor);

    delete glyphFont;
    glyphFont = new GlyphWireFont();
    glyphFont->load(fontFile.c_str(), fontSize);

    clearLetters();
    letters.reserve(lettersReserved);

    blitpane->startTimer(framePeriodMs);
    ShowCursor(TRUE);
    readWordFile(wordFile.c_str(), words);
}

void onShutdown(Blitpane* blitpane) { blitpane->release(); }

void onFrame(Blitpane*) {
    std::int32_t total = 0;
    for (std::size_t i = letters.size(); i-- > 0;) {
        KORVEsystem* letter = letters[i];
        if (running || stepRequested) {
            letter->step(frameTimeStep);
            letter->bounceFloor(screenLeft, screenTop, screenRight, screenBottom);
            stepRequested = false;
        }
        refreshLetterPoints(*cornerLists[i], total);
        total += static_cast<std::int32_t>(cornerLists[i]->size());
        // Its points stay in the buffer, so a letter that leaves is drawn once more.
        if (letter->isOutside(screenLeft, screenTop, screenRight, screenBottom)) {
            removeLetter(i);
        }
    }
    pointCount = total;

    const double decayed = typingSpin * typingSpinDecay;
    typingSpin = decayed > 0 ? decayed : 0.0;
    framesStarted = true;
}

void onDraw(Blitpane*, HDC dc) {
    if (!trianglePoints) {
        return;
    }
    if (outlineMode) {
        SelectObject(dc, GetStockObject(BLACK_PEN));
        SelectObject(dc, GetStockObject(NULL_BRUSH));
    } else {
        SetPolyFillMode(dc, WINDING);
        SelectObject(dc, GetStockObject(NULL_PEN));
        SelectObject(dc, GetStockObject(BLACK_BRUSH));
    }
    for (std::int32_t k = 0; k + 2 < pointCount; k += 3) {
        Polygon(dc, &trianglePoints[static_cast<std::size_t>(k)], 3);
    }
}

void onMouse(Blitpane*, std::uint32_t event, double x, double y) {
    switch (event) {
    case LeftDown: {
        pen.x = x;
        pen.y = y;
        // Past the last word the words come round again from the first; with no words the
        // click only moves the pen.
        if (words != nullptr && words->count() > 0) {
            const std::string word = words->word(static_cast<std::size_t>(wordIndex) % words->count());
            for (char character : word) {
                spawnLetter(static_cast<unsigned char>(character), clickSpin(drawRandom()));
            }
        }
        if (wordIndex < std::numeric_limits<std::int32_t>::max()) {
            ++wordIndex;
        }
        break;
    }
    case RightDown:
        running = !running;
        break;
    default:
        break;
    }
}

void onKey(Blitpane*, std::uint32_t code) {
    if (!framesStarted) {
        return;
    }
    switch (static_cast<signed char>(code & 0xFF)) {
    case keyCtrlA:
        typingSpin -= typingSpinStep;
        break;
    case keyCtrlC:
        if (fontSize > fontSizeStep) {
            setFontSize(fontSize - fontSizeStep);
        }
        break;
    case keyCtrlF:
        stepRequested = true;
        break;
    case keyBackspace:
        if (!letters.empty()) {
            removeLetter(letters.size() - 1);
        }
        break;
    case keyEnter:
        clearLetters();
        pen.x = 0;
        break;
    case keyCtrlS:
        typingSpin += typingSpinStep;
        break;
    case keyCtrlV:
        // No upper limit, short of the largest size the integer holds.
        if (fontSize <= std::numeric_limits<std::int32_t>::max() - fontSizeStep) {
            setFontSize(fontSize + fontSizeStep);
        }
        break;
    case keyCtrlW:
        outlineMode = !outlineMode;
        break;
    case keyCtrlZ:
        running = !running;
        break;
    default:
        if (!spawnBusy) {
            spawnBusy = true;
            spawnLetter(static_cast<std::int32_t>(code), typingSpin);
            spawnBusy = false;
        }
        break;
    }
}
