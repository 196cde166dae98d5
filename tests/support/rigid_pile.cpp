// Making, stepping and measuring a pile of rigid letter frames.
#include "tests/support/rigid_pile.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/letters.h"
#include "glyphs/glyph_wire_font.h"
#include "platform/screen.h"
#include "tests/support/test_font.h"

namespace {

// Drops letters as rigid bodies into a physics world, without the program's state or soft
// particles, and measures how they move and overlap. The constructor prepares one shape per glyph;
// drop() makes bodies from these, and step() or frame() advances them all by DT. The measures work
// on the vertices of the convex pieces, placed by each body's current pose.
constexpr double DT = 0.01;
constexpr double SPACING = 1.3;     // sizes between letters in a row and between rows
constexpr int WAVE_FRAMES = 300;    // frames a wave is given to come down
const std::string GLYPHS = "ahoCvRYfgnuBiPqxEbjKlmtSsyZNWDLMAHOzQkTcVGUpedIrwXJF";

// The pieces' vertices on the screen.
template <typename Visit>
void eachVertex(const KORVErigidBody& body, Visit visit) {
    for (const KORVEconvex& piece : body.shape.pieces) {
        for (int k = 0; k < piece.count; ++k) visit(body.toScreen(piece.vertices[k]));
    }
}

}  // namespace

// Leaves `shapes` empty when the font does not load, so drop() must not be called then: its lookup
// would throw.
RigidPile::RigidPile(int size) : size(size) {
    GlyphWireFont font;
    loaded = font.load(testFontPath().c_str(), size);
    if (!loaded) return;
    for (char c : GLYPHS) {
        KORVEparticleList corners;
        const auto body = makeLetterBody(&font, c, true, KORVEvector(0, 100, 0), &corners);
        KORVEvec2 centre;
        KORVErigidShape shape = makeRigidShape(corners, centre);
        shapes.emplace(c, std::make_pair(std::move(shape), centre));
    }
}

std::size_t RigidPile::drop(std::size_t count) {
    double top = SCREEN_HEIGHT;
    for (const KORVErigidBody* body : bodies) eachVertex(*body, [&](KORVEvec2 v) { top = std::min(top, v.y); });
    const double spacing = size * SPACING;
    const int perRow = static_cast<int>((SCREEN_WIDTH - 20) / spacing);
    std::size_t made = 0;
    for (double baseline = top - size * 0.3; made < count && baseline - size > 0; baseline -= spacing) {
        for (int column = 0; column < perRow && made < count; ++column, ++made, ++dropped) {
            const auto& [shape, centre] = shapes.at(GLYPHS[dropped % GLYPHS.size()]);
            // `centre` is where the shape's own origin lies relative to the pen, so adding it puts
            // the glyph's baseline, not its centre, on the row.
            auto body = std::make_unique<KORVErigidBody>(shape, centre + KORVEvec2{10 + column * spacing + nudge, baseline});
            body->angularVelocity = static_cast<double>(dropped % 5) - 2.0;
            world.add(*body);
            // `bodies` holds plain pointers while `owned` keeps the objects alive; moving the
            // unique_ptr does not move the body, so the pointers stay good.
            bodies.push_back(body.get());
            owned.push_back(std::move(body));
        }
    }
    return made;
}

void RigidPile::pileUp(std::size_t count) {
    while (count > 0) {
        const std::size_t made = drop(count);
        if (made == 0) return;
        count -= made;
        for (int f = 0; f < WAVE_FRAMES; ++f) frame();
    }
}

void RigidPile::step() { world.step(DT, bodies); }

// Steps like step(), but keeps the old poses to compare with. Vertices suffice: under a rigid
// motion no point of a convex piece moves farther than its farthest-moving vertex.
double RigidPile::frame() {
    std::vector<KORVEpose> before;
    before.reserve(bodies.size());
    for (const KORVErigidBody* body : bodies) before.push_back({body->position, body->rotation});
    world.step(DT, bodies);
    double largest = 0;
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        const KORVErigidBody& body = *bodies[i];
        for (const KORVEconvex& piece : body.shape.pieces) {
            for (int k = 0; k < piece.count; ++k) {
                const KORVEvec2 then = before[i].position + rotate(before[i].rotation, piece.vertices[k]);
                largest = std::max(largest, length(body.toScreen(piece.vertices[k]) - then));
            }
        }
    }
    return largest;
}

std::size_t RigidPile::asleep() const {
    return static_cast<std::size_t>(std::count_if(bodies.begin(), bodies.end(), [](const KORVErigidBody* b) { return !b->awake; }));
}

double RigidPile::deepestOverlap() const {
    double deepest = 0;
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        // Both orders of a pair are visited, because each pass tests only the vertices of `a`
        // against the pieces of `b`.
        for (std::size_t j = 0; j < bodies.size(); ++j) {
            const KORVErigidBody& a = *bodies[i];
            const KORVErigidBody& b = *bodies[j];
            if (i == j || length(a.position - b.position) > a.shape.radius + b.shape.radius) continue;
            eachVertex(a, [&](KORVEvec2 v) {
                const KORVEvec2 local = b.toLocal(v);
                for (const KORVEconvex& piece : b.shape.pieces) {
                    // Inside a convex piece: behind every edge; its depth is the least distance.
                    double depth = 1e300;
                    for (int k = 0; k < piece.count && depth > 0; ++k) {
                        // The normals point outwards, so the value is positive behind an edge. A
                        // vertex 2 from one side of a square and 8 from the opposite one has depth
                        // 2; a value of 0 or less ends the loop.
                        depth = std::min(depth, -dot(piece.normals[k], local - piece.vertices[k]));
                    }
                    deepest = std::max(deepest, depth);
                }
            });
        }
    }
    return deepest;
}
