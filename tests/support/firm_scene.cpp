// Firm letters played through the program's own state, frames and pointer, and the measures of a
// pile.
#include "tests/support/firm_scene.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "app/callbacks.h"
#include "app/letters.h"
#include "app/word_list.h"
#include "glyphs/glyph_wire_font.h"
#include "platform/screen.h"
#include "platform/win32.h"
#include "tests/support/test_font.h"

namespace {

// Letters lie this many sizes apart in a row and between rows when dropped.
constexpr double SPACING = 1.3;

// Every letter once in each case, 52 in all, taken in turn by `dropped`. The turn repeats after 5,
// so a glyph comes back with another turn: 'a' has -2 as letter 0 and 0 as letter 52 (52 % 5 = 2).
const std::string GLYPHS = "ahoCvRYfgnuBiPqxEbjKlmtSsyZNWDLMAHOzQkTcVGUpedIrwXJF";

// Starts inside out, so the first point included sets all four sides, and a box that was given no
// point contains nothing.
struct Box {
    double left = HUGE_VAL, top = HUGE_VAL, right = -HUGE_VAL, bottom = -HUGE_VAL;
    void include(KORVEvec2 p) {
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    bool contains(KORVEvec2 p) const { return left <= p.x && p.x <= right && top <= p.y && p.y <= bottom; }
};

}  // namespace

// Takes the least distance to the three edge lines, with the sign of the area making inside
// positive for either winding. For (0,0), (10,0), (0,10) and the point (2,3) the distances are 3,
// about 3.5 and 2, so the depth is 2.
double depthInsideTriangle(KORVEvec2 p, KORVEvec2 a, KORVEvec2 b, KORVEvec2 c) {
    const double area = cross(b - a, c - a);
    if (area == 0) return 0;
    const double sign = area > 0 ? 1 : -1;
    double depth = HUGE_VAL;
    const KORVEvec2 corners[3] = {a, b, c};
    for (int e = 0; e < 3; ++e) {
        const KORVEvec2 from = corners[e];
        const KORVEvec2 to = corners[(e + 1) % 3];
        const double edge = length(to - from);
        if (edge == 0) return 0;
        const double distance = sign * cross(to - from, p - from) / edge;
        if (distance < 0) return 0;
        depth = std::min(depth, distance);
    }
    return depth;
}

// The letters live in the global appState, not in this object, so only one scene may exist at a
// time: making or destroying a second one resets the letters of the first.
FirmScene::FirmScene(int size) : size(size) {
    resetAppState();
    appState.glyphFont = std::make_unique<GlyphWireFont>();
    appState.fontSize = size;
    loaded = appState.glyphFont->load(testFontPath().c_str(), size);
    appState.firmMode = true;
    appState.running = true;
    appState.framesStarted = true;
}

FirmScene::~FirmScene() { resetAppState(); }

// Rows go upwards from the highest point. At size 20 the spacing is 26, so the baselines lie 6,
// 32, 58 pixels above it, until less than one size is left below the top of the screen. With no
// nudge, the last column's pen stays at least size + 10 left of the right margin.
std::size_t FirmScene::drop(std::size_t count) {
    // With no letters highestPoint() is HUGE_VAL, and the minimum then gives the floor.
    const double top = std::min<double>(SCREEN_HEIGHT, highestPoint());
    const double spacing = size * SPACING;
    const int perRow = static_cast<int>((rightMargin() - 20 - size) / spacing) + 1;
    std::size_t made = 0;
    // The row's baseline; a glyph reaches about one size above it.
    for (double baseline = top - size * 0.3; made < count && baseline - size > 0; baseline -= spacing) {
        for (int column = 0; column < perRow && made < count; ++column, ++made, ++dropped) {
            // The place reaches spawnLetter through the pen, so it is set afresh before each
            // letter.
            appState.pen = KORVEvector(10 + column * spacing + nudge, baseline, 0);
            spawnLetter(static_cast<unsigned char>(GLYPHS[dropped % GLYPHS.size()]),
                        static_cast<double>(dropped % 5) - 2.0);
        }
    }
    return made;
}

// Ends early when drop() finds no room for even one letter, since `count` would then never fall.
// Fewer than `count` letters may therefore have been dropped on return.
void FirmScene::pileUp(std::size_t count, int waveFrames) {
    while (count > 0) {
        const std::size_t made = drop(count);
        if (made == 0) return;
        count -= made;
        frames(waveFrames);
    }
}

void FirmScene::useWords(const std::string& text) { readWords(text, appState.words); }

void FirmScene::click(double x, double y) {
    onMouse(nullptr, LeftDown, x, y);
    onMouse(nullptr, LeftUp, x, y);
}

// The pointer is moved there first, so the press does not arrive with the pointer still at its
// former place.
void FirmScene::press(double x, double y) {
    onMouse(nullptr, Move, x, y);
    onMouse(nullptr, LeftDown, x, y);
}

void FirmScene::moveTo(double x, double y) { onMouse(nullptr, Move, x, y); }

// Lets go at the pointer position held in appState, so a drag ends where the program last had it.
void FirmScene::letGo() { onMouse(nullptr, LeftUp, appState.pointer.x, appState.pointer.y); }

void FirmScene::key(int code) { onKey(nullptr, static_cast<std::uint32_t>(code)); }

void FirmScene::frame() {
    if (trackMoves) {
        before.clear();
        for (const Letter& letter : appState.letters) {
            for (const KORVEparticle p : letter.system->particles) before.push_back(p.position());
        }
    }
    // Taken before onFrame, which may remove letters; comparing it afterwards tells whether
    // `before` still matches the particles.
    const std::size_t count = appState.letters.size();
    onFrame(nullptr);
    if (trackMoves) {
        lastLargestMove = 0;
        // Only meaningful while no letter left: then the particles are in the same order.
        if (appState.letters.size() == count) {
            // Walks `before` in the order it was filled: letter by letter, then particle by
            // particle.
            std::size_t k = 0;
            for (const Letter& letter : appState.letters) {
                for (const KORVEparticle p : letter.system->particles) {
                    const KORVEvector d = p.position() - before[k++];
                    lastLargestMove = std::max(lastLargestMove, std::hypot(d.x, d.y));
                }
            }
        } else {
            // Infinity keeps a frame that changed the number of letters from passing as one with
            // little movement.
            lastLargestMove = std::numeric_limits<double>::infinity();
        }
    }
}

void FirmScene::frames(int count) {
    for (int f = 0; f < count; ++f) frame();
}

// Places every firm letter's rest triangles first, then tests each letter's particles against all
// the others. The depth is taken within single triangles, so a particle close to an edge shared by
// two triangles counts as shallow even in the middle of a stroke.
std::vector<double> FirmScene::overlaps() const {
    const std::size_t count = appState.letters.size();
    // Each letter's rest triangles placed by its frame, and their box.
    std::vector<std::vector<std::array<KORVEvec2, 3>>> placed(count);
    std::vector<Box> boxes(count);
    for (std::size_t i = 0; i < count; ++i) {
        const Letter& letter = appState.letters[i];
        // A letter that is not firm keeps an empty box, so the box test below never finds a
        // particle inside it.
        if (!letter.isFirm()) continue;
        const KORVErigidBody& frame = letter.play->frame;
        for (const auto& triangle : frame.shape.triangles) {
            std::array<KORVEvec2, 3> at;
            for (int c = 0; c < 3; ++c) {
                at[c] = frame.toScreen(triangle[c]);
                boxes[i].include(at[c]);
            }
            placed[i].push_back(at);
        }
    }
    std::vector<double> deepest(count, 0);
    for (std::size_t i = 0; i < count; ++i) {
        for (const KORVEparticle particle : appState.letters[i].system->particles) {
            const KORVEvec2 p{particle.position().x, particle.position().y};
            for (std::size_t j = 0; j < count; ++j) {
                // The cheap box test comes first and spares most pairs the triangle loop.
                if (j == i || !boxes[j].contains(p)) continue;
                if (!appState.letters[i].staysPut() && !appState.letters[j].staysPut()) continue;
                if (appState.frames.passesThrough(appState.letters[i].play->frame, appState.letters[j].play->frame)) continue;
                for (const auto& t : placed[j]) deepest[i] = std::max(deepest[i], depthInsideTriangle(p, t[0], t[1], t[2]));
            }
        }
    }
    return deepest;
}

// A share rather than pixels, so that sizes can be compared: 0.5 pixels on a diagonal of 25 gives
// 0.02. A shape without extent gives 0 instead of a division by zero.
double FirmScene::deviation(std::size_t i) const {
    const LetterPlay& play = *appState.letters[i].play;
    const double diagonal = play.skin.restDiagonal();
    return diagonal > 0 ? play.skin.deviation(play.frame) / diagonal : 0;
}

std::size_t FirmScene::asleep() const {
    return static_cast<std::size_t>(std::count_if(appState.letters.begin(), appState.letters.end(), [](const Letter& l) {
        // The frame is read only once the letter is known to be firm, so the order of the two
        // tests matters.
        return l.isFirm() && !l.play->frame.awake;
    }));
}

// Counts samples by letter: `each` once for every letter covering a sample, `any` once per covered
// sample. Two letters of 100 samples sharing 20 give 180 / 200 = 0.9. With no ink on the screen
// the result is 1.
double FirmScene::visibleInk() const {
    constexpr int SAMPLES = 4;  // per pixel, along each axis
    constexpr int WIDTH = SCREEN_WIDTH * SAMPLES;
    constexpr int HEIGHT = SCREEN_HEIGHT * SAMPLES;
    std::vector<int> last(static_cast<std::size_t>(WIDTH) * HEIGHT, -1);  // the last letter covering each sample
    double each = 0;
    double any = 0;
    for (std::size_t i = 0; i < appState.letters.size(); ++i) {
        const KORVEparticleList& corners = *appState.letters[i].cornerList;
        for (std::size_t t = 0; t + 2 < corners.size(); t += 3) {
            const KORVEvector a = corners[t].position();
            const KORVEvector b = corners[t + 1].position();
            const KORVEvector c = corners[t + 2].position();
            // Floor and not a bare cast, which would round negative values towards zero. The
            // clamps here and below keep the indices into `last` on the screen.
            const int left = std::max(0, static_cast<int>(std::floor(std::min({a.x, b.x, c.x}) * SAMPLES)));
            const int right = std::min(WIDTH - 1, static_cast<int>(std::max({a.x, b.x, c.x}) * SAMPLES));
            const int top = std::max(0, static_cast<int>(std::floor(std::min({a.y, b.y, c.y}) * SAMPLES)));
            const int bottom = std::min(HEIGHT - 1, static_cast<int>(std::max({a.y, b.y, c.y}) * SAMPLES));
            for (int y = top; y <= bottom; ++y) {
                for (int x = left; x <= right; ++x) {
                    const double px = (x + 0.5) / SAMPLES;
                    const double py = (y + 0.5) / SAMPLES;
                    const double e0 = (b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x);
                    const double e1 = (c.x - b.x) * (py - b.y) - (c.y - b.y) * (px - b.x);
                    const double e2 = (a.x - c.x) * (py - c.y) - (a.y - c.y) * (px - c.x);
                    // Accepts either winding. A triangle without area covers nothing, as its three
                    // values add up to zero and cannot share a sign.
                    if (!((e0 > 0 && e1 > 0 && e2 > 0) || (e0 < 0 && e1 < 0 && e2 < 0))) continue;
                    int& owner = last[static_cast<std::size_t>(y) * WIDTH + static_cast<std::size_t>(x)];
                    // Triangles of one letter may overlap, but the letter counts once per sample.
                    // One remembered owner is enough because the letters are handled one after
                    // another.
                    if (owner == static_cast<int>(i)) continue;
                    if (owner < 0) any += 1;
                    owner = static_cast<int>(i);
                    each += 1;
                }
            }
        }
    }
    return each > 0 ? any / each : 1.0;
}

// y grows downwards, so the lowest point has the largest y. Without letters the result is
// -HUGE_VAL.
double FirmScene::lowestPoint() const {
    double lowest = -HUGE_VAL;
    for (const Letter& letter : appState.letters) {
        for (const KORVEparticle p : letter.system->particles) lowest = std::max(lowest, p.position().y);
    }
    return lowest;
}

// Gives HUGE_VAL when there are no letters, which drop() relies on to start from the floor.
double FirmScene::highestPoint() const {
    double highest = HUGE_VAL;
    for (const Letter& letter : appState.letters) {
        for (const KORVEparticle p : letter.system->particles) highest = std::min(highest, p.position().y);
    }
    return highest;
}
