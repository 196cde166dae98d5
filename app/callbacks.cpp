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
    appState.fontSize = size;
    // fontSize follows the key even when the font cannot change (no font loaded).
    if (appState.glyphFont != nullptr) {
        appState.glyphFont->setSize(size);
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
    blitpane->create("quillMote", appState.fullScreen, displayWidth, displayHeight, displayBitsPerPixel);
    blitpane->setBackgroundColor(backgroundColor);

    appState.glyphFont = std::make_unique<GlyphWireFont>();
    appState.glyphFont->load(appState.fontFile.c_str(), appState.fontSize);

    clearLetters();
    appState.letters.reserve(lettersReserved);

    blitpane->startTimer(framePeriodMs);
    ShowCursor(TRUE);
    readWordFile(appState.wordFile.c_str(), appState.words);
}

void onShutdown(Blitpane* blitpane) { blitpane->release(); }

void onFrame(Blitpane*) {
    std::int32_t total = 0;
    for (std::size_t i = appState.letters.size(); i-- > 0;) {
        KORVEsystem* letter = appState.letters[i].get();
        if (appState.running || appState.stepRequested) {
            letter->step(frameTimeStep);
            letter->bounceFloor(screenLeft, screenTop, screenRight, screenBottom);
            appState.stepRequested = false;
        }
        refreshLetterPoints(*appState.cornerLists[i], total);
        total += static_cast<std::int32_t>(appState.cornerLists[i]->size());
        // Its points stay in the buffer, so a letter that leaves is drawn once more.
        if (letter->isOutside(screenLeft, screenTop, screenRight, screenBottom)) {
            removeLetter(i);
        }
    }
    appState.pointCount = total;

    const double decayed = appState.typingSpin * typingSpinDecay;
    appState.typingSpin = decayed > 0 ? decayed : 0.0;
    appState.framesStarted = true;
}

void onDraw(Blitpane*, HDC dc) {
    if (!appState.trianglePoints) {
        return;
    }
    if (appState.outlineMode) {
        SelectObject(dc, GetStockObject(BLACK_PEN));
        SelectObject(dc, GetStockObject(NULL_BRUSH));
    } else {
        SetPolyFillMode(dc, WINDING);
        SelectObject(dc, GetStockObject(NULL_PEN));
        SelectObject(dc, GetStockObject(BLACK_BRUSH));
    }
    for (std::int32_t k = 0; k + 2 < appState.pointCount; k += 3) {
        Polygon(dc, &appState.trianglePoints[static_cast<std::size_t>(k)], 3);
    }
}

void onMouse(Blitpane*, std::uint32_t event, double x, double y) {
    switch (event) {
    case LeftDown: {
        appState.pen.x = x;
        appState.pen.y = y;
        // Past the last word the words come round again from the first; with no words the
        // click only moves the pen.
        if (appState.words != nullptr && appState.words->count() > 0) {
            const std::string word = appState.words->word(static_cast<std::size_t>(appState.wordIndex) % appState.words->count());
            for (char character : word) {
                spawnLetter(static_cast<unsigned char>(character), clickSpin(drawRandom()));
            }
        }
        if (appState.wordIndex < std::numeric_limits<std::int32_t>::max()) {
            ++appState.wordIndex;
        }
        break;
    }
    case RightDown:
        appState.running = !appState.running;
        break;
    default:
        break;
    }
}

void onKey(Blitpane*, std::uint32_t code) {
    if (!appState.framesStarted) {
        return;
    }
    switch (static_cast<signed char>(code & 0xFF)) {
    case keyCtrlA:
        appState.typingSpin -= typingSpinStep;
        break;
    case keyCtrlC:
        if (appState.fontSize > fontSizeStep) {
            setFontSize(appState.fontSize - fontSizeStep);
        }
        break;
    case keyCtrlF:
        appState.stepRequested = true;
        break;
    case keyBackspace:
        if (!appState.letters.empty()) {
            removeLetter(appState.letters.size() - 1);
        }
        break;
    case keyEnter:
        clearLetters();
        appState.pen.x = 0;
        break;
    case keyCtrlS:
        appState.typingSpin += typingSpinStep;
        break;
    case keyCtrlV:
        // No upper limit, short of the largest size the integer holds.
        if (appState.fontSize <= std::numeric_limits<std::int32_t>::max() - fontSizeStep) {
            setFontSize(appState.fontSize + fontSizeStep);
        }
        break;
    case keyCtrlW:
        appState.outlineMode = !appState.outlineMode;
        break;
    case keyCtrlZ:
        appState.running = !appState.running;
        break;
    default:
        if (!appState.spawnBusy) {
            appState.spawnBusy = true;
            spawnLetter(static_cast<std::int32_t>(code), appState.typingSpin);
            appState.spawnBusy = false;
        }
        break;
    }
}
