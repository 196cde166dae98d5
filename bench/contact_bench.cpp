// Benchmarks of the contacts of firm letters: the contact pass over a pile against the physics
// step of the same letters, and whole frames of many letters with and without contacts.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "glyphs/glyph_wire_font.h"
#include "physics/korve_contact_solver.h"
#include "physics/korve_force.h"
#include "physics/korve_outline.h"
#include "physics/korve_system.h"
#include "physics/korve_walls.h"
#include "tests/support/test_font.h"

namespace {

constexpr double DT = 0.01;  // seconds: one frame

// Firm letters built as the application builds them, in rows from the floor up, spread by their
// size so that the lower rows rest on the floor and on one another and the upper ones fall.
struct Letters {
    std::vector<std::unique_ptr<KORVEsystem>> bodies;
    std::vector<std::unique_ptr<KORVEparticleList>> corners;
    std::vector<KORVEoutline> outlines;
    KORVEcontactSolver contacts;

    Letters(int count, int size) {
        GlyphWireFont font;
        font.load(testFontPath().c_str(), size);
        const std::string characters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
        const double spacing = size * 1.3;
        const int perRow = static_cast<int>(620 / spacing);
        for (int i = 0; i < count; ++i) {
            auto body = std::make_unique<KORVEsystem>(0.4);
            auto list = std::make_unique<KORVEparticleList>();
            body->addForce(new KORVEforceGlobal(list.get(), KORVEvector(0, 100, 0), 0));
            font.glyphToBody(characters[static_cast<std::size_t>(i * 7) % characters.size()], body.get(), 30.0, 5.0,
                             5.0, 0.0, list.get());
            body->addForce(new KORVEforceShapeMatch(body->particles, 2000.0, 9.0));
            body->stepBound = KORVEstepBound::dampingAndStiffness;
            body->translate(KORVEvector(10 + (i % perRow) * spacing, 470 - (i / perRow) * spacing, 0));
            body->spin((i % 5) - 2.0);
            outlines.push_back(findOutline(*list));
            bodies.push_back(std::move(body));
            corners.push_back(std::move(list));
        }
    }

    void step() {
        for (auto& body : bodies) {
            body->step(DT);
            body->bounceFloor(0, 0, 640, 480);
        }
    }

    std::size_t collide() {
        const KORVEwalls walls{0, 640};
        contacts.clearBodies();
        for (std::size_t i = 0; i < bodies.size(); ++i) {
            walls.bounce(*bodies[i]);
            contacts.addBody(*corners[i], &outlines[i]);
        }
        return contacts.resolve();
    }

    void frame(bool withContacts) {
        step();
        if (withContacts) {
            collide();
        }
    }

    std::size_t particles() const {
        std::size_t total = 0;
        for (const auto& list : corners) total += list->size();
        return total;
    }
};

// A pile: the letters settle for a second, with contacts, before the timing starts.
std::unique_ptr<Letters> pile(int count, int size) {
    auto letters = std::make_unique<Letters>(count, size);
    for (int f = 0; f < 100; ++f) letters->frame(true);
    return letters;
}

// Frames of a pile of 500 letters at 24 points, on one thread: range 0 times the physics step
// (and floor) of every letter, range 1 the walls and the contact pass over them. Both run whole
// frames, so the pile stays a pile whichever part is timed.
void BM_Pile500(benchmark::State& state) {
    const std::unique_ptr<Letters> letters = pile(500, 24);
    const bool timeContacts = state.range(0) != 0;
    std::size_t contacts = 0;
    for (auto _ : state) {
        if (timeContacts) state.PauseTiming();
        letters->step();
        if (timeContacts) {
            state.ResumeTiming();
        } else {
            state.PauseTiming();
        }
        contacts = letters->collide();
        if (!timeContacts) state.ResumeTiming();
    }
    state.counters["particles"] = static_cast<double>(letters->particles());
    state.counters["contacts"] = static_cast<double>(contacts);
    state.SetLabel(timeContacts ? "contact pass" : "physics step");
}
BENCHMARK(BM_Pile500)->ArgName("contacts")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Whole frames of 2,000 letters at 12 points, in flight and in piles, without (0) and with (1)
// the walls and contacts; each starts from the same settled pile.
void BM_FrameOf2000(benchmark::State& state) {
    const std::unique_ptr<Letters> letters = pile(2000, 12);
    const bool withContacts = state.range(0) != 0;
    for (auto _ : state) {
        letters->frame(withContacts);
    }
    state.SetLabel(withContacts ? "with contacts" : "without contacts");
}
BENCHMARK(BM_FrameOf2000)->ArgName("contacts")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
