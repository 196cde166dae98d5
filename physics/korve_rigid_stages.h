// A step's work as a list of stages run in order, each cut into blocks that may run at once, by
// threads that enter once and take the blocks of the stage at hand from a shared counter.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <vector>

// A stage: `blocks` blocks of one kind of work; what `kind` and `what` mean is the caller's.
struct KORVEstage {
    int kind = 0;
    int what = 0;
    int blocks = 0;
};

// Every thread that enters runs the stages in order: it claims blocks of the current stage by an
// atomic counter until none is left, then waits until every claimed block of it is done, and goes
// on to the next. It never waits for a particular thread, only for blocks being run, so any
// number of threads may enter at any time: one alone runs every block, and one that comes late
// finds the stages done. Within a stage the blocks must not write what another reads or writes;
// what a block does must not depend on which thread runs it. Then the results are the same
// whatever the threads, as a stage begins only after every write of the stages before it.
class KORVEstages {
public:
    void clear() { list.clear(); }
    // Appends a stage; none when it has no blocks.
    void add(int kind, int what, int blocks);
    std::size_t size() const { return list.size(); }

    // Sets every stage's counters to none claimed, none done. Before the threads enter.
    void reset();
    // Runs the stages as a thread that has entered: block(stage, b) for each block b it claims.
    template <typename Block>
    void enter(const Block& block) {
        for (int s = passed.load(std::memory_order_acquire); s < static_cast<int>(list.size()); ++s) {
            const KORVEstage& stage = list[static_cast<std::size_t>(s)];
            Counters& counters = progress[s];
            if (counters.done.load(std::memory_order_acquire) < stage.blocks) {
                for (int b = counters.claimed.fetch_add(1, std::memory_order_relaxed); b < stage.blocks;
                     b = counters.claimed.fetch_add(1, std::memory_order_relaxed)) {
                    block(stage, b);
                    counters.done.fetch_add(1, std::memory_order_acq_rel);
                }
                waitFor(counters.done, stage.blocks);
            }
            passed.store(s + 1, std::memory_order_release);
        }
    }

private:
    // Each stage's counters on a cache line of their own, so that threads claiming blocks of one
    // stage do not slow those reading another's.
    struct alignas(64) Counters {
        std::atomic<int> claimed{0};
        std::atomic<int> done{0};
    };
    // Spins briefly, then yields, until `done` reaches `blocks`.
    static void waitFor(const std::atomic<int>& done, int blocks);

    std::vector<KORVEstage> list;
    std::unique_ptr<Counters[]> progress;  // one for each stage, made anew only to grow
    std::size_t room = 0;
    // Stages every block of which is done, as far as some thread has seen: where a thread that
    // enters late starts. Only ever a stage count some thread has passed, so never too far.
    std::atomic<int> passed{0};
};
