// Benchmarks of the contacts of firm letters: the contact pass over a pile against the physics
// step of the same letters, and whole frames of many letters with and without contacts.
#include <benchmark/benchmark.h>

#include <memory>

#include "tests/support/firm_pile.h"

namespace {

// Frames of a pile of 500 letters at 24 points, dropped in two waves onto the floor and settled,
// on one thread: range 0 times the physics step (and floor) of every letter, range 1 the walls
// and the contact pass over them. Both run whole frames, letters that sank out of sight taken
// away untimed, so the pile stays a pile whichever part is timed. Building the pile takes 600
// frames, so each figure is the mean of one run of a fixed number of frames.
void BM_Pile500(benchmark::State& state) {
    FirmPile pile(24);
    if (!pile.ok()) {
        state.SkipWithError("Liberation Sans is not installed");
        return;
    }
    pile.pileUp(500);
    const bool timeContacts = state.range(0) != 0;
    std::size_t contacts = 0;
    for (auto _ : state) {
        if (timeContacts) state.PauseTiming();
        pile.step();
        if (timeContacts) {
            state.ResumeTiming();
        } else {
            state.PauseTiming();
        }
        contacts = pile.collide();
        if (!timeContacts) state.ResumeTiming();
        state.PauseTiming();
        pile.removeGone();
        state.ResumeTiming();
    }
    state.counters["letters"] = static_cast<double>(pile.letters());
    state.counters["particles"] = static_cast<double>(pile.particles());
    state.counters["contacts"] = static_cast<double>(contacts);
    state.SetLabel(timeContacts ? "contact pass" : "physics step");
}
BENCHMARK(BM_Pile500)->ArgName("contacts")->Arg(0)->Arg(1)->Iterations(200)->Unit(benchmark::kMillisecond);

// Whole frames of 2,000 letters at 12 points, in flight and in piles: as many as fit dropped in
// rows, a second the rest dropped above them, in flight while the first lands; without (0) and
// with (1) the walls and contacts. Each times the same number of frames from the second drop on.
void BM_FrameOf2000(benchmark::State& state) {
    FirmPile pile(12);
    if (!pile.ok()) {
        state.SkipWithError("Liberation Sans is not installed");
        return;
    }
    const bool withContacts = state.range(0) != 0;
    const std::size_t first = pile.drop(2000);
    for (int f = 0; f < 100; ++f) {
        pile.step();
        if (withContacts) pile.collide();
        pile.removeGone();
    }
    pile.drop(2000 - first);
    for (auto _ : state) {
        pile.step();
        if (withContacts) pile.collide();
        pile.removeGone();
    }
    state.counters["letters"] = static_cast<double>(pile.letters());
    state.SetLabel(withContacts ? "with contacts" : "without contacts");
}
BENCHMARK(BM_FrameOf2000)->ArgName("contacts")->Arg(0)->Arg(1)->Iterations(200)->Unit(benchmark::kMillisecond);

}  // namespace
