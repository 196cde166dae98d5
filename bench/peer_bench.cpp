// Firm letters against their peer: the same letters dropped in waves into a pile, as rigid bodies
// in Box2D 2.4 (each letter one body, its rest triangles merged into the same convex pieces) and
// in quillMote's rigid world with the skins, side by side, with the time per step while the
// letters rain and once they have settled, a throw into the settled pile, the same quality
// figures for both (deepest overlap, largest move, letters asleep), and the classic step of the
// same letters for scale; and the program's frames alone while the letters rain.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "app/app_state.h"
#include "app/letters.h"
#include "physics/korve_rigid_shape.h"
#include "physics/korve_system.h"
#include "platform/screen.h"
#include "tests/support/firm_scene.h"

namespace {

constexpr double DT = 0.01;
// Box2D is tuned for bodies of a tenth of a metre to ten metres: 20 pixels a metre puts letters of
// 12 to 24 points at half a metre to a metre.
constexpr double PIXELS_PER_METRE = 20;
constexpr int WAVE_FRAMES = 300;
constexpr int SETTLE_FRAMES = 500;
constexpr int TIMED_SETTLED_FRAMES = 100;
constexpr int THROW_FRAMES = 100;

using Clock = std::chrono::steady_clock;

double milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Where a letter is: its shape and pose, pixels.
struct Placed {
    const KORVErigidShape* shape;
    KORVEvec2 position;
    KORVErot rotation;
};

// The rest triangles' corners placed by the pose.
std::vector<KORVEvec2> cornersOf(const Placed& p) {
    std::vector<KORVEvec2> corners;
    for (const auto& t : p.shape->triangles) {
        for (const KORVEvec2& c : t) corners.push_back(p.position + rotate(p.rotation, c));
    }
    return corners;
}

// The deepest any letter's placed rest corner lies inside another letter's placed rest triangle,
// pixels.
double deepestOverlap(const std::vector<Placed>& letters) {
    struct Box {
        double left, top, right, bottom;
    };
    std::vector<std::vector<KORVEvec2>> corners;
    std::vector<Box> boxes;
    for (const Placed& p : letters) {
        corners.push_back(cornersOf(p));
        Box box{HUGE_VAL, HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
        for (const KORVEvec2& c : corners.back()) {
            box = {std::min(box.left, c.x), std::min(box.top, c.y), std::max(box.right, c.x), std::max(box.bottom, c.y)};
        }
        boxes.push_back(box);
    }
    double deepest = 0;
    for (std::size_t i = 0; i < letters.size(); ++i) {
        for (std::size_t j = 0; j < letters.size(); ++j) {
            if (i == j || boxes[i].right < boxes[j].left || boxes[j].right < boxes[i].left ||
                boxes[i].bottom < boxes[j].top || boxes[j].bottom < boxes[i].top) {
                continue;
            }
            const std::vector<KORVEvec2>& other = corners[j];
            for (const KORVEvec2& p : corners[i]) {
                for (std::size_t t = 0; t + 2 < other.size(); t += 3) {
                    deepest = std::max(deepest, depthInsideTriangle(p, other[t], other[t + 1], other[t + 2]));
                }
            }
        }
    }
    return deepest;
}

// The farthest a placed rest corner moved between two placings of the same letters, pixels.
double largestMove(const std::vector<Placed>& before, const std::vector<Placed>& after) {
    double most = 0;
    for (std::size_t i = 0; i < std::min(before.size(), after.size()); ++i) {
        const std::vector<KORVEvec2> a = cornersOf(before[i]);
        const std::vector<KORVEvec2> b = cornersOf(after[i]);
        for (std::size_t k = 0; k < a.size(); ++k) most = std::max(most, length(b[k] - a[k]));
    }
    return most;
}

// The letters of the program's state placed by their frames.
std::vector<Placed> oursPlaced() {
    std::vector<Placed> placed;
    for (const Letter& letter : appState.letters) {
        const KORVErigidBody& f = letter.play->frame;
        placed.push_back({&f.shape, f.position, f.rotation});
    }
    return placed;
}

std::size_t oursAsleep() {
    return static_cast<std::size_t>(std::count_if(appState.letters.begin(), appState.letters.end(),
                                                  [](const Letter& l) { return !l.play->frame.awake; }));
}

// The same letters in Box2D: the floor and the walls as edges, each letter a body whose origin
// is its centre of mass, its pieces polygons, friction 0.5 and restitution 0.4 as ours.
class Box2DPile {
public:
    Box2DPile() : world(b2Vec2(0, static_cast<float>(100 / PIXELS_PER_METRE))) {
        b2BodyDef ground;
        b2Body* body = world.CreateBody(&ground);
        const float w = static_cast<float>(SCREEN_WIDTH / PIXELS_PER_METRE);
        const float h = static_cast<float>(SCREEN_HEIGHT / PIXELS_PER_METRE);
        const b2Vec2 edges[3][2] = {{{-100, h}, {100, h}}, {{0, -100}, {0, h}}, {{w, -100}, {w, h}}};
        for (const auto& e : edges) {
            b2EdgeShape edge;
            edge.SetTwoSided(e[0], e[1]);
            b2FixtureDef fixture;
            fixture.shape = &edge;
            fixture.friction = 0.5f;
            body->CreateFixture(&fixture);
        }
    }

    // Adds a body for each of the program's letters from `from` on, where and as they move now.
    void mirror(std::size_t from) {
        for (std::size_t i = from; i < appState.letters.size(); ++i) {
            const KORVErigidBody& f = appState.letters[i].play->frame;
            b2BodyDef def;
            def.type = b2_dynamicBody;
            def.position.Set(static_cast<float>(f.position.x / PIXELS_PER_METRE),
                             static_cast<float>(f.position.y / PIXELS_PER_METRE));
            def.angle = static_cast<float>(f.rotation.angle());
            def.linearVelocity.Set(static_cast<float>(f.velocity.x / PIXELS_PER_METRE),
                                   static_cast<float>(f.velocity.y / PIXELS_PER_METRE));
            def.angularVelocity = static_cast<float>(f.angularVelocity);
            b2Body* body = world.CreateBody(&def);
            for (const KORVEconvex& piece : f.shape.pieces) {
                b2Vec2 points[b2_maxPolygonVertices];
                for (int k = 0; k < piece.count; ++k) {
                    points[k].Set(static_cast<float>(piece.vertices[k].x / PIXELS_PER_METRE),
                                  static_cast<float>(piece.vertices[k].y / PIXELS_PER_METRE));
                }
                if (!usable(points, piece.count)) continue;
                b2PolygonShape polygon;
                polygon.Set(points, piece.count);
                b2FixtureDef fixture;
                fixture.shape = &polygon;
                fixture.density = 1;
                fixture.friction = 0.5f;
                fixture.restitution = 0.4f;
                body->CreateFixture(&fixture);
            }
            bodies.push_back(body);
            shapes.push_back(&f.shape);
        }
    }

    void step() { world.Step(static_cast<float>(DT), 8, 3); }

    std::vector<Placed> placed() const {
        std::vector<Placed> result;
        for (std::size_t i = 0; i < bodies.size(); ++i) {
            const b2Vec2 p = bodies[i]->GetPosition();
            result.push_back({shapes[i], {p.x * PIXELS_PER_METRE, p.y * PIXELS_PER_METRE},
                              KORVErot::fromAngle(bodies[i]->GetAngle())});
        }
        return result;
    }

    std::size_t asleep() const {
        return static_cast<std::size_t>(
            std::count_if(bodies.begin(), bodies.end(), [](const b2Body* b) { return !b->IsAwake(); }));
    }

    b2Body* last() { return bodies.back(); }

private:
    // Whether Box2D can make a polygon of the points: no two closer than its weld distance, and an
    // area well above its tolerance.
    static bool usable(const b2Vec2* points, int count) {
        double area = 0;
        for (int k = 0; k < count; ++k) {
            const b2Vec2 a = points[k], b = points[(k + 1) % count];
            if (b2DistanceSquared(a, b) < 4 * b2_linearSlop * b2_linearSlop) return false;
            area += static_cast<double>(a.x) * b.y - static_cast<double>(a.y) * b.x;
        }
        return std::abs(area) / 2 > 100 * b2_epsilon;
    }

    b2World world;
    std::vector<b2Body*> bodies;
    std::vector<const KORVErigidShape*> shapes;
};

// The classic step (step and floor) of the same glyphs at the same places, milliseconds a frame.
double classicStepMs(int size) {
    GlyphWireFont& font = *appState.glyphFont;
    font.setSize(size);
    std::vector<std::unique_ptr<KORVEparticleList>> corners;
    std::vector<std::unique_ptr<KORVEsystem>> bodies;
    for (const Letter& letter : appState.letters) {
        // The letter's glyph is not kept; its particle count picks the same work: the firm
        // letter's particles, rebuilt as a classic body by chains of three.
        auto list = std::make_unique<KORVEparticleList>();
        auto body = std::make_unique<KORVEsystem>(0.4);
        body->addForce(new KORVEforceGlobal(list.get(), appState.gravity, 0));
        const KORVEparticleList& particles = letter.system->particles;
        for (std::size_t k = 0; k + 2 < particles.size(); k += 3) {
            body->addChain({particles[k].position(), particles[k + 1].position(), particles[k + 2].position()}, true, 5,
                           5, 5);
        }
        *list = body->particles;
        corners.push_back(std::move(list));
        bodies.push_back(std::move(body));
    }
    // The median of several short runs, so that a burst of load on the machine in one of them
    // does not set the scale.
    constexpr int RUNS = 7;
    constexpr int FRAMES = 20;
    std::vector<double> runs;
    for (int r = 0; r < RUNS; ++r) {
        const auto start = Clock::now();
        for (int f = 0; f < FRAMES; ++f) {
            for (auto& body : bodies) {
                body->step(DT);
                body->bounceFloor(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
            }
        }
        runs.push_back(milliseconds(Clock::now() - start) / FRAMES);
    }
    std::nth_element(runs.begin(), runs.begin() + RUNS / 2, runs.end());
    return runs[RUNS / 2];
}

// The program's firm frames alone while the letters rain, without the peer: the figure of the
// side-by-side run, quicker to take. args: letters, points.
void BM_FirmRain(benchmark::State& state) {
    const auto letters = static_cast<std::size_t>(state.range(0));
    const int size = static_cast<int>(state.range(1));
    for (auto _ : state) {
        FirmScene ours(size);
        if (!ours.ok()) {
            state.SkipWithError("the test font is not installed");
            return;
        }
        Clock::duration rain{};
        int rainFrames = 0;
        std::size_t left = letters;
        while (left > 0) {
            const std::size_t made = ours.drop(left);
            if (made == 0) break;
            left -= made;
            for (int f = 0; f < WAVE_FRAMES; ++f, ++rainFrames) {
                const auto t0 = Clock::now();
                ours.frame();
                rain += Clock::now() - t0;
            }
        }
        const double rainMs = milliseconds(rain) / rainFrames;
        const double classicMs = classicStepMs(size);
        state.counters["letters"] = static_cast<double>(ours.letters());
        state.counters["ours_rain_ms"] = rainMs;
        state.counters["classic_step_ms"] = classicMs;
        state.counters["ours_rain/classic"] = rainMs / classicMs;
        state.counters["ours_overlap_px"] = deepestOverlap(oursPlaced());
        state.counters["ours_asleep"] = static_cast<double>(oursAsleep());
    }
}

// args: letters, points.
void BM_PileAgainstBox2D(benchmark::State& state) {
    const auto letters = static_cast<std::size_t>(state.range(0));
    const int size = static_cast<int>(state.range(1));
    for (auto _ : state) {
        FirmScene ours(size);
        if (!ours.ok()) {
            state.SkipWithError("the test font is not installed");
            return;
        }
        Box2DPile peer;
        Clock::duration oursRain{}, peerRain{};
        int rainFrames = 0;
        std::size_t left = letters;
        while (left > 0) {
            const std::size_t from = ours.letters();
            const std::size_t made = ours.drop(left);
            if (made == 0) break;
            left -= made;
            peer.mirror(from);
            for (int f = 0; f < WAVE_FRAMES; ++f, ++rainFrames) {
                auto t0 = Clock::now();
                ours.frame();
                auto t1 = Clock::now();
                peer.step();
                auto t2 = Clock::now();
                oursRain += t1 - t0;
                peerRain += t2 - t1;
            }
        }
        for (int f = 0; f < SETTLE_FRAMES; ++f) {
            ours.frame();
            peer.step();
        }
        Clock::duration oursSettled{}, peerSettled{};
        double oursMove = 0, peerMove = 0;
        for (int f = 0; f < TIMED_SETTLED_FRAMES; ++f) {
            const std::vector<Placed> oursBefore = oursPlaced(), peerBefore = peer.placed();
            auto t0 = Clock::now();
            ours.frame();
            auto t1 = Clock::now();
            peer.step();
            auto t2 = Clock::now();
            oursSettled += t1 - t0;
            peerSettled += t2 - t1;
            oursMove = std::max(oursMove, largestMove(oursBefore, oursPlaced()));
            peerMove = std::max(peerMove, largestMove(peerBefore, peer.placed()));
        }
        const double oursSettledMs = milliseconds(oursSettled) / TIMED_SETTLED_FRAMES;
        const double peerSettledMs = milliseconds(peerSettled) / TIMED_SETTLED_FRAMES;
        state.counters["letters"] = static_cast<double>(ours.letters());
        state.counters["ours_rain_ms"] = milliseconds(oursRain) / rainFrames;
        state.counters["box2d_rain_ms"] = milliseconds(peerRain) / rainFrames;
        state.counters["ours_settled_ms"] = oursSettledMs;
        state.counters["box2d_settled_ms"] = peerSettledMs;
        state.counters["ours/box2d_settled"] = oursSettledMs / peerSettledMs;
        state.counters["ours_overlap_px"] = deepestOverlap(oursPlaced());
        state.counters["box2d_overlap_px"] = deepestOverlap(peer.placed());
        state.counters["ours_move_px"] = oursMove;
        state.counters["box2d_move_px"] = peerMove;
        state.counters["ours_asleep"] = static_cast<double>(oursAsleep());
        state.counters["box2d_asleep"] = static_cast<double>(peer.asleep());
        const double classicMs = classicStepMs(size);
        state.counters["classic_step_ms"] = classicMs;
        state.counters["ours_settled/classic"] = oursSettledMs / classicMs;
        state.counters["ours_rain/classic"] = milliseconds(oursRain) / rainFrames / classicMs;

        // A W thrown at the settled pile at 20,000 px/s, down and to the left.
        const std::size_t from = ours.letters();
        appState.pen = KORVEvector(560, 40, 0);
        spawnLetter('W', 0);
        KORVErigidBody& thrown = appState.letters.back().play->frame;
        thrown.velocity = {-16000, 12000};
        peer.mirror(from);
        Clock::duration oursThrow{}, peerThrow{};
        for (int f = 0; f < THROW_FRAMES; ++f) {
            auto t0 = Clock::now();
            ours.frame();
            auto t1 = Clock::now();
            peer.step();
            auto t2 = Clock::now();
            oursThrow += t1 - t0;
            peerThrow += t2 - t1;
        }
        state.counters["ours_throw_ms"] = milliseconds(oursThrow) / THROW_FRAMES;
        state.counters["box2d_throw_ms"] = milliseconds(peerThrow) / THROW_FRAMES;
        state.counters["ours_throw_overlap_px"] = deepestOverlap(oursPlaced());
        state.counters["box2d_throw_overlap_px"] = deepestOverlap(peer.placed());
        // How far below the pile's top the thrown letter ended: its centre against the highest
        // centre of the others, pixels (negative: above them).
        double top = HUGE_VAL;
        for (std::size_t i = 0; i + 1 < appState.letters.size(); ++i) {
            top = std::min(top, appState.letters[i].play->frame.position.y);
        }
        state.counters["ours_throw_depth_px"] = appState.letters.back().play->frame.position.y - top;
        double peerTop = HUGE_VAL;
        const std::vector<Placed> peerNow = peer.placed();
        for (std::size_t i = 0; i + 1 < peerNow.size(); ++i) peerTop = std::min(peerTop, peerNow[i].position.y);
        state.counters["box2d_throw_depth_px"] = peerNow.back().position.y - peerTop;
    }
}

BENCHMARK(BM_FirmRain)
    ->ArgNames({"letters", "points"})
    ->Args({500, 24})
    ->Args({2000, 12})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

BENCHMARK(BM_PileAgainstBox2D)
    ->ArgNames({"letters", "points"})
    ->Args({500, 24})
    ->Args({2000, 12})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace
