// A step's work as a list of stages run in order, each cut into blocks that may run at once, by
// threads that enter once and share out the blocks of the stage at hand.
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

// Every thread that enters runs the stages in order: it claims blocks of the current stage until
// none is left, then waits until every claimed block of it is done, and goes on to the next. It
// never waits for a particular thread, only for blocks being run, so any number of threads may
// enter at any time: one alone runs every block, and one that comes late finds the stages done.
// Within a stage the blocks must not write what another reads or writes; what a block does must
// not depend on which thread runs it. Then the results are the same whatever the threads, as a
// stage begins only after every write of the stages before it.
//
// Each thread that enters a run takes a ticket, and of every stage first claims the blocks of the
// share its ticket names (the stage's blocks cut into as many runs in order as threads entered
// the last run), forward from the first until it meets one claimed, and then the blocks before
// its share, backward, until it meets one claimed: those of the share before, from its end, which
// its own thread reaches last. So a thread runs the same share of every stage of a run (stages
// over the same items in the same order touch the same memory), and blocks left by a thread held
// up are taken by the others. Every block is claimed: a thread's claimed blocks are a run in
// order that ends, on both sides, at a block claimed before it tried.
class KORVEstages {
public:
    void clear() { list.clear(); }
    // Appends a stage; none when it has no blocks.
    void add(int kind, int what, int blocks);
    std::size_t size() const { return list.size(); }

    // Sets every stage to none claimed, none done. Before the threads enter.
    void reset();
    // Runs the stages as a thread that has entered: block(stage, b) for each block b it claims.
    template <typename Block>
    void enter(const Block& block) {
        int s = passed.load(std::memory_order_acquire);
        if (s >= static_cast<int>(list.size())) return;
        const int ticket = takeTicket();
        for (; s < static_cast<int>(list.size()); ++s) {
            const KORVEstage& stage = list[static_cast<std::size_t>(s)];
            std::atomic<int>& done = progress[s].done;
            if (done.load(std::memory_order_acquire) < stage.blocks) {
                std::atomic<unsigned>* claims = claimed.get() + firstClaim[static_cast<std::size_t>(s)];
                const int start = static_cast<int>(static_cast<long long>(ticket % shares) * stage.blocks / shares);
                int ran = 0;
                for (int b = start; b < stage.blocks && claim(claims[b]); ++b, ++ran) block(stage, b);
                for (int b = start - 1; b >= 0 && claim(claims[b]); --b, ++ran) block(stage, b);
                if (ran > 0) done.fetch_add(ran, std::memory_order_acq_rel);
                waitFor(done, stage.blocks);
            }
            passed.store(s + 1, std::memory_order_release);
        }
    }

private:
    // Each stage's count of blocks done on a cache line of its own, so that threads finishing
    // blocks of one stage do not slow those reading another's.
    struct alignas(64) Counters {
        std::atomic<int> done{0};
    };
    // Claims a block for this thread: whether it was unclaimed in this run (marked with an older
    // run's number).
    bool claim(std::atomic<unsigned>& mark) const {
        return mark.load(std::memory_order_relaxed) != run && mark.exchange(run, std::memory_order_acq_rel) != run;
    }
    // This thread's ticket in this run: 0 for the first to enter, then 1, 2 ...
    int takeTicket();
    // Spins briefly, then yields, until `done` reaches `blocks`.
    static void waitFor(const std::atomic<int>& done, int blocks);

    std::vector<KORVEstage> list;
    std::unique_ptr<Counters[]> progress;  // one for each stage, made anew only to grow
    std::size_t room = 0;
    // Every stage's blocks' marks, stage after stage: stage s's from firstClaim[s]. A mark holds
    // the number of the run that claimed the block, so that a new run need not clear them.
    std::vector<std::size_t> firstClaim;
    std::unique_ptr<std::atomic<unsigned>[]> claimed;  // made anew, all unclaimed, only to grow
    std::size_t claimRoom = 0;
    unsigned run = 0;  // this run's number, never 0 (the mark of a block never claimed)
    int shares = 1;    // the threads that entered the last run, at least 1
    std::atomic<int> entered{0};
    // Stages every block of which is done, as far as some thread has seen: where a thread that
    // enters late starts. Only ever a stage count some thread has passed, so never too far.
    std::atomic<int> passed{0};
};
