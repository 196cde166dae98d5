// The typing application's state, shared by the word list, the letters and the callbacks: one
// object whose default member values are the values at program start.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/letters.h"
#include "app/scene.h"
#include "app/scroll.h"
#include "app/unseen_letters.h"
#include "app/word_list.h"
#include "glyphs/glyph_wire_font.h"
#include "physics/korve_particle.h"
#include "physics/korve_rigid_body.h"
#include "physics/korve_rigid_world.h"
#include "physics/korve_skin.h"
#include "physics/korve_system.h"
#include "physics/korve_vector.h"
#include "platform/win32.h"

// What a firm letter needs for play (app/play.h): its rigid frame, which the rigid world moves,
// and the soft skin by which its particles follow the frame.
struct LetterPlay {
    KORVErigidBody frame;
    KORVEskin skin;
};

// One letter on the screen. Its system's global force acts on its corner list, and play's skin
// places the particles of its corner list, so the system goes before the corner list and play
// before both, when the letter is destroyed or overwritten. Each part sits on the heap and keeps
// its address while the letter moves within `letters`.
struct Letter {
    // Three particles per triangle, the targets of the system's global force.
    std::unique_ptr<KORVEparticleList> cornerList;
    // The corner list's length, which does not change once the letter is made: the frame sums the
    // letters' point starts from it without reaching every list through its pointer.
    std::size_t cornerCount = 0;
    std::unique_ptr<KORVEsystem> system;
    // Set for a firm letter, null for a classic one.
    std::unique_ptr<LetterPlay> play;
    // A firm letter's glyph outline bound to its rest mesh, which the crisp view draws; null for
    // a classic letter and for a glyph without one.
    std::unique_ptr<BoundOutline> trueOutline;
    // What AppState::traceLetter wrote of it when the frame numbered tracedFrame refreshed its
    // points; 0 while no frame has.
    std::string traced;
    std::uint64_t tracedFrame = 0;

    Letter() = default;
    Letter(std::unique_ptr<KORVEparticleList> cornerList, std::unique_ptr<KORVEsystem> system,
           std::unique_ptr<LetterPlay> play)
        : cornerList(std::move(cornerList)),
          cornerCount(this->cornerList != nullptr ? this->cornerList->size() : 0),
          system(std::move(system)),
          play(std::move(play)) {}
    Letter(Letter&&) noexcept = default;
    Letter& operator=(Letter&& other) noexcept {
        play = std::move(other.play);
        system = std::move(other.system);
        cornerList = std::move(other.cornerList);
        cornerCount = other.cornerCount;
        trueOutline = std::move(other.trueOutline);
        traced = std::move(other.traced);
        tracedFrame = other.tracedFrame;
        return *this;
    }

    bool isFirm() const { return play != nullptr; }
    // A firm letter that has landed (touched the floor, a wall or another letter) stays where it
    // is when the text scrolls.
    bool staysPut() const { return play != nullptr && play->frame.landed; }
};

struct AppState {
    // Where the next letter's glyph origin goes, in screen pixels (x right, y down); z is unused.
    KORVEvector pen{0, 240, 0};
    // Spin rate, radians per second (positive turns clockwise on the screen), of the next typed
    // letter. Every spawn sets it back to 12.0, every frame decays it.
    double typingSpin = 12.0;
    // Acceleration of every letter's global force, pixels per second squared.
    KORVEvector gravity{0, 100, 0};
    // Font size in points of the letters spawned from now on.
    std::int32_t fontSize = 48;
    // The most threads a frame's parallel parts use (the command gives the cores it may use); 0
    // for one per processor core.
    std::int32_t threads = 0;
    // When set, each frame calls it for every letter (and its index in `letters` then) as it
    // refreshes the letter's points, on the thread that refreshes them, while the letter's
    // particles are in that thread's caches: the trace writes what it reports of the letter into
    // Letter::traced. It may read the program's state and write only that letter's `traced`.
    void (*traceLetter)(Letter& letter, std::size_t index) = nullptr;
    // Counts the frames run; the first is 1.
    std::uint64_t framesRun = 0;
    // While true every letter takes one physics step per frame.
    bool running = true;
    // Display mode handed to the framework's create: true full screen, false windowed.
    bool fullScreen = true;
    // Triangles drawn as black outlines when true, filled black when false.
    bool outlineMode = false;
    // Letters spawned while true are firm: they keep their shape (see spawnLetter); letters
    // already on screen keep the mode they were spawned in.
    bool firmMode = false;
    // One physics step wanted for the newest letter although the motion is paused.
    bool stepRequested = false;
    // Set at the end of every frame; keys are ignored until the first frame has run.
    bool framesStarted = false;
    // True while a typed key is spawning its letter; a key arriving then is dropped.
    bool spawnBusy = false;
    // Counts the left clicks; the next click spawns word wordIndex modulo the number of words.
    // Only grows.
    std::int32_t wordIndex = 0;

    // The font that letters are cut from; made by onInit, none before.
    std::unique_ptr<GlyphWireFont> glyphFont;
    // The words of the word file, made by the first readWordFile (in onInit), none before.
    std::unique_ptr<WordList> words;

    // The letters on screen, oldest first.
    std::vector<Letter> letters;
    // The total length of the letters' corner lists, kept as letters come and go (a corner list
    // does not change length once its letter is in the list).
    std::size_t cornerTotal = 0;
    // How many of the letters are firm, kept as letters come and go: with none, a frame does not
    // look through the letters for frames to step.
    std::size_t firmLetters = 0;
    // The index in `letters` of the letter held by the left button, none while nothing is held;
    // its grab spring pulls it towards `pointer`, which the frame moves on from `framePointer`
    // (where it was at the last frame).
    std::optional<std::size_t> grabbedLetter;
    KORVEvector pointer;
    KORVEvector framePointer;
    // The rigid frames of the firm letters meet one another, the floor and the walls here; the
    // contact points touching after the last frame's step.
    KORVErigidWorld frames;
    std::size_t frameContacts = 0;
    // Scratch of the frame: the frames stepped.
    std::vector<KORVErigidBody*> steppedFrames;
    // Ctrl+D opens the firm letters' floor: those on it sink through and leave.
    bool floorOpen = false;
    // What the lazily kept scroll still owes the letters off the screen.
    LazyScroll scroll;
    // The letters dropped since the last frame because they can never appear.
    UnseenLetters unseen;
    // Scratch of the frame callback, one entry per letter: whether it was found outside the screen
    // (bytes, which threads may write side by side), and where its points start in trianglePoints.
    std::vector<unsigned char> leavingLetters;
    std::vector<std::int32_t> letterPointStarts;
    // Advance width in pixels of every letter spawned since the last clearLetters, oldest first;
    // the text scrolls left by these widths from the front.
    std::deque<double> advanceWidths;

    // Screen points, three per triangle, room for pointCapacity of them; none until a spawn needs
    // room. Refilled by every frame, newest letter first.
    std::unique_ptr<POINT[]> trianglePoints;
    std::int32_t pointCapacity = 0;
    // Valid points in trianglePoints, a multiple of 3.
    std::int32_t pointCount = 0;

    // The font file and the word file that onInit loads; in the working directory unless the
    // program is told otherwise before onInit.
    std::string fontFile = "arial.ttf";
    std::string wordFile = "Tollivane.txt";
    // The same files' bytes when the program was handed them already read (from a pipe, say):
    // onInit then takes the font and the words from these, and frees them, instead of opening
    // fontFile and wordFile.
    std::optional<std::string> fontData;
    std::optional<std::string> wordText;
};

// The application's one state object.
extern AppState appState;

// Puts the state, and the random generator, back to their values at program start, freeing the
// letters, the font and the word list (tests run several programs in one process).
void resetAppState();
