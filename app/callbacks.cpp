// The typing application's framework callbacks and their registration.
#include "app/callbacks.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "app/app_state.h"
#include "app/keys.h"
#include "app/letter_threads.h"
#include "app/letters.h"
#include "app/play.h"
#include "app/random.h"
#include "app/scene.h"
#include "app/scroll.h"
#include "app/word_list.h"
#include "glyphs/glyph_wire_font.h"
#include "physics/korve_system.h"
#include "platform/gdi.h"
#include "platform/scene.h"
#include "platform/screen.h"

namespace {

// A raw pixel value: on the 8-bit display, the last palette entry, white in the default palette.
constexpr std::uint32_t BACKGROUND_COLOR = 0xFFFFFF;
constexpr std::uint32_t FRAME_PERIOD_MS = 16;
constexpr std::size_t LETTERS_RESERVED = 10;
// Simulated seconds per frame, whatever the real time between ticks.
constexpr double FRAME_TIME_STEP = 0.01;
// The screen box that letters bounce on (its bottom) and leave.
constexpr double SCREEN_LEFT = 0;
constexpr double SCREEN_TOP = 0;
constexpr double SCREEN_RIGHT = SCREEN_WIDTH;
constexpr double SCREEN_BOTTOM = SCREEN_HEIGHT;
constexpr double TYPING_SPIN_DECAY = 10.0 / 11.0;
constexpr std::int32_t FONT_SIZE_STEP = 6;
constexpr double TYPING_SPIN_STEP = 1.0;
// The fewest letters a thread of the step, and of the point refresh, is given, and the fewest
// triangles a band of the drawing. threads_bench times each part for 25 to 1,600 letters on 1 to
// 15 threads, in real time and in the whole process's CPU time (the pool's idle workers look for
// work a while before they sleep, and the window's share of the machine counts). From 100 letters
// a step thread and 400 a refresh thread on, the part's CPU time stays within a tenth of one
// thread's: the threads cost nothing more than the work. The bands draw at most about three times
// quicker, each band adding CPU time; from about 1,000 triangles a band, a band more saved no
// time, and at 3,000 the drawing's CPU time stays about twice one thread's.
constexpr std::ptrdiff_t LETTERS_PER_STEP_THREAD = 100;
constexpr std::ptrdiff_t LETTERS_PER_REFRESH_THREAD = 400;
constexpr std::ptrdiff_t TRIANGLES_PER_BAND = 3000;

void setFontSize(std::int32_t size) {
    appState.fontSize = size;
    // fontSize follows the key even when the font cannot change (no font loaded).
    if (appState.glyphFont != nullptr) {
        appState.glyphFont->setSize(size);
    }
}

void stepLetter(KORVEsystem& letter, const KORVEstepAhead& ahead = {}) {
    letter.step(FRAME_TIME_STEP, ahead);
    letter.bounceFloor(SCREEN_LEFT, SCREEN_TOP, SCREEN_RIGHT, SCREEN_BOTTOM);
}

// Before the first frame that steps letters on several threads, every thread of the pool steps a
// letter of its own once: a thread's first step sets up what it keeps for stepping (the step's
// arrays), which a frame would otherwise allocate whenever a thread takes part for the first time.
// The bodies are made here, on this thread: the font triangulates one glyph at a time.
void prepareStepThreads() {
    static bool prepared = false;
    if (prepared || appState.glyphFont == nullptr) {
        return;
    }
    prepared = true;
    const auto threads = static_cast<std::size_t>(poolThreads());
    std::vector<KORVEparticleList> corners(threads);
    std::vector<std::unique_ptr<KORVEsystem>> bodies;
    for (std::size_t t = 0; t < threads; ++t) {
        bodies.push_back(makeLetterBody(appState.glyphFont.get(), 'o', false, appState.gravity, &corners[t]));
    }
    std::atomic<std::size_t> next{0};
    auto stepOne = [&bodies, &next] {
        const std::size_t t = next.fetch_add(1);
        if (t < bodies.size()) stepLetter(*bodies[t]);
    };
    onEveryThread(stepOne);
}

// A letter's step: a firm letter's is its skin following its frame, which the rigid world has
// stepped before; a classic letter's is its soft body's, told the next letters its thread steps
// to fetch their data ahead.
void stepOneLetter(const Letter& letter, const KORVEstepAhead& ahead) {
    if (letter.isFirm()) {
        followFrame(letter, FRAME_TIME_STEP);
    } else {
        stepLetter(*letter.system, ahead);
    }
}

// The letters after letter i, short of `end`, the end of i's run, for its step to fetch ahead.
// Never past the run: a letter after it may be another thread's, stepping now, and reading the
// arrays of a system whose step is growing them can read a length that is no length at all (the
// fetching then walks on for ever).
KORVEstepAhead aheadOf(std::ptrdiff_t i, std::ptrdiff_t end) {
    KORVEstepAhead ahead;
    for (std::ptrdiff_t k = 0, next = i + 1; k < KORVEstepAhead::COUNT && next < end; ++k, ++next) {
        ahead.systems[k] = appState.letters[static_cast<std::size_t>(next)].system.get();
    }
    return ahead;
}

// Letter i's screen points, from starts[i] on, whether it has left the screen, and when the trace
// asks, its part of the trace line. Its points stay in the buffer, so a letter that leaves is drawn once more. A
// firm letter above the top stays in play: it falls back.
void refreshLetter(std::size_t i) {
    Letter& letter = appState.letters[i];
    refreshLetterPoints(*letter.cornerList, appState.letterPointStarts[i]);
    const double top = letter.isFirm() ? -std::numeric_limits<double>::infinity() : SCREEN_TOP;
    appState.leavingLetters[i] = letter.system->isOutside(SCREEN_LEFT, top, SCREEN_RIGHT, SCREEN_BOTTOM) ? 1 : 0;
    if (appState.traceLetter != nullptr) {
        appState.traceLetter(letter, i);
        letter.tracedFrame = appState.framesRun;
    }
}

// Every letter's step and then its points, or while paused a requested step of the newest letter
// alone (pending while there is none) and then every letter's points; with no letters, nothing.
// Letters do not act on one another here, and each writes only its own points and flag, so they
// run in parallel: each letter's step and refresh are the same on any thread, in any order, and
// the result is the same for every thread count. While running, a letter's points are refreshed
// right after its step on the same thread, while its particles are still in that core's caches.
void stepAndRefreshLetters() {
    const std::size_t count = appState.letters.size();
    const auto letters = static_cast<std::ptrdiff_t>(count);
    if (count == 0) {
        return;
    }
    if (!appState.running) {
        if (appState.stepRequested) {
            stepOneLetter(appState.letters[count - 1], KORVEstepAhead{});
            appState.stepRequested = false;
        }
        auto refresh = [](std::ptrdiff_t i, std::ptrdiff_t) { refreshLetter(static_cast<std::size_t>(i)); };
        forEachLetter(letters, threadsFor(letters, LETTERS_PER_REFRESH_THREAD, frameThreads()), refresh);
        return;
    }
    appState.stepRequested = false;
    auto stepAndRefresh = [](std::ptrdiff_t i, std::ptrdiff_t runEnd) {
        stepOneLetter(appState.letters[static_cast<std::size_t>(i)], aheadOf(i, runEnd));
        refreshLetter(static_cast<std::size_t>(i));
    };
    const int threads = threadsFor(letters, LETTERS_PER_STEP_THREAD, frameThreads());
    if (threads > 1) prepareStepThreads();
    forEachLetter(letters, threads, stepAndRefresh);
}

}  // namespace

int frameThreads() { return appState.threads > 0 ? appState.threads : poolThreads(); }

void registerCallbacks(Blitpane* blitpane) {
    blitpane->setInitCallback(onInit);
    blitpane->setShutdownCallback(onShutdown);
    blitpane->setFrameCallback(onFrame);
    blitpane->setDrawCallback(onDraw);
    blitpane->setMouseCallback(onMouse);
    blitpane->setKeyCallback(onKey);
}

void onInit(Blitpane* blitpane) {
    blitpane->create("quillMote", appState.fullScreen, SCREEN_WIDTH, SCREEN_HEIGHT, SCREEN_BITS_PER_PIXEL);
    blitpane->setBackgroundColor(BACKGROUND_COLOR);

    appState.glyphFont = std::make_unique<GlyphWireFont>();
    if (appState.fontData) {
        appState.glyphFont->loadMemory(std::move(*appState.fontData), appState.fontSize);
        appState.fontData.reset();
    } else {
        appState.glyphFont->load(appState.fontFile.c_str(), appState.fontSize);
    }

    clearLetters();
    appState.letters.reserve(LETTERS_RESERVED);

    blitpane->startTimer(FRAME_PERIOD_MS);
    ShowCursor(TRUE);
    if (appState.wordText) {
        readWords(*appState.wordText, appState.words);
        appState.wordText.reset();
    } else {
        readWordFile(appState.wordFile.c_str(), appState.words);
    }
}

void onShutdown(Blitpane* blitpane) { blitpane->release(); }

void onFrame(Blitpane*) {
    ++appState.framesRun;
    appState.scroll.settle();
    appState.unseen.frameStarting();
    // The firm letters' frames step first: their skins follow them in the letters' step.
    const bool newestStep = !appState.running && appState.stepRequested && !appState.letters.empty();
    appState.frameContacts = 0;
    stepFrames(FRAME_TIME_STEP, appState.running ? FrameStep::all : newestStep ? FrameStep::newest : FrameStep::none);
    // Newest first: the order in which the points are written and letters go. Each letter's
    // points start where the corners of the newer letters end, so the starts are summed first on
    // this thread (a step does not change a corner list); then each letter writes its own points
    // and whether it left into its own slots, on any thread. The letters found outside go in one
    // pass after, in order, on this thread: removing each at once would move every later one, for
    // every one that leaves. The buffers are reused from frame to frame, so that a frame allocates
    // nothing.
    const std::int32_t total = startLetterPoints();
    const std::vector<unsigned char>& leaving = appState.leavingLetters;
    stepAndRefreshLetters();
    if (std::find(leaving.begin(), leaving.end(), 1) != leaving.end()) removeLetters(leaving);
    appState.pointCount = total;
    appState.unseen.frameEnded();

    showFrameScene(frameThreads());

    const double decayed = appState.typingSpin * TYPING_SPIN_DECAY;
    appState.typingSpin = decayed > 0 ? decayed : 0.0;
    appState.framesStarted = true;
}

void onDraw(Blitpane*, HDC dc) {
    // Nothing to draw, or nothing that shows or keeps the frame now (the window shows the crisp view).
    if (!appState.trianglePoints || !platform::frameWanted()) {
        return;
    }
    // The triangles are drawn in bands of the screen, on as many of the frame's threads as their
    // number pays for.
    platform::setDrawingThreads(dc, threadsFor(appState.pointCount / 3, TRIANGLES_PER_BAND, frameThreads()));
    if (appState.outlineMode) {
        SelectObject(dc, GetStockObject(BLACK_PEN));
        SelectObject(dc, GetStockObject(NULL_BRUSH));
    } else {
        SetPolyFillMode(dc, WINDING);
        SelectObject(dc, GetStockObject(NULL_PEN));
        SelectObject(dc, GetStockObject(BLACK_BRUSH));
    }
    platform::drawTriangles(dc, appState.trianglePoints.get(), appState.pointCount);
}

void onMouse(Blitpane*, std::uint32_t event, double x, double y) {
    switch (event) {
    case LeftDown: {
        // On a firm letter the button grabs it; elsewhere it drops the next word.
        appState.scroll.settleFor(x);
        if (grabAt(x, y)) {
            break;
        }
        appState.pen.x = x;
        appState.pen.y = y;
        // Past the last word the words come round again from the first; with no words the
        // click only moves the pen.
        if (appState.words != nullptr && appState.words->count() > 0) {
            const std::string word =
                appState.words->word(static_cast<std::size_t>(appState.wordIndex) % appState.words->count());
            for (char character : word) {
                spawnLetter(static_cast<unsigned char>(character), clickSpin(drawRandom()));
            }
        }
        if (appState.wordIndex < std::numeric_limits<std::int32_t>::max()) {
            ++appState.wordIndex;
        }
        break;
    }
    case LeftUp: releaseGrab(); break;
    case RightDown: appState.running = !appState.running; break;
    case Move: pointerMoved(x, y); break;
    default: break;
    }
}

void onKey(Blitpane*, std::uint32_t code) {
    if (!appState.framesStarted) {
        return;
    }
    switch (static_cast<signed char>(code & 0xFF)) {
    case KEY_CTRL_A: appState.typingSpin -= TYPING_SPIN_STEP; break;
    case KEY_CTRL_C:
        if (appState.fontSize > FONT_SIZE_STEP) {
            setFontSize(appState.fontSize - FONT_SIZE_STEP);
        }
        break;
    case KEY_CTRL_D: toggleFloor(); break;
    case KEY_CTRL_F: appState.stepRequested = true; break;
    case KEY_BACKSPACE:
        if (!appState.letters.empty()) {
            removeLetter(appState.letters.size() - 1);
        } else {
            appState.unseen.backspace();
        }
        break;
    case KEY_ENTER:
        clearLetters();
        appState.pen.x = 0;
        break;
    case KEY_CTRL_P: appState.firmMode = !appState.firmMode; break;
    case KEY_CTRL_S: appState.typingSpin += TYPING_SPIN_STEP; break;
    case KEY_CTRL_V:
        // No upper limit, short of the largest size the integer holds.
        if (appState.fontSize <= std::numeric_limits<std::int32_t>::max() - FONT_SIZE_STEP) {
            setFontSize(appState.fontSize + FONT_SIZE_STEP);
        }
        break;
    case KEY_CTRL_W: appState.outlineMode = !appState.outlineMode; break;
    case KEY_CTRL_Z: appState.running = !appState.running; break;
    default:
        if (!appState.spawnBusy) {
            appState.spawnBusy = true;
            spawnLetter(static_cast<std::int32_t>(code), appState.typingSpin);
            appState.spawnBusy = false;
        }
        break;
    }
}
