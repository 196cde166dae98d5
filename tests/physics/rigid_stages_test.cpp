// The stages of a step: whatever the threads that enter, and however late, each block of each
// stage runs exactly once, and a stage's blocks only after every block of the stages before it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <thread>
#include <vector>

#include "physics/korve_rigid_stages.h"

namespace {

struct StagesCase {
    const char* name;
    int threads;
    std::vector<int> blocks;  // of each stage
    int lateThreads;          // of the threads, entering a while after the others
};

// Runs the stages `runs` times on the same list (the block marks of earlier runs left in place),
// counting each block's runs and, per block, whether a block of an earlier stage was still
// unfinished when it began.
void runStages(const StagesCase& c, int runs) {
    KORVEstages stages;
    std::size_t total = 0;
    std::vector<std::size_t> first;
    for (int blocks : c.blocks) {
        first.push_back(total);
        total += static_cast<std::size_t>(blocks);
    }
    for (int run = 0; run < runs; ++run) {
        // Every other run drops the last stage, so that the marks move to other places.
        const std::size_t used = run % 2 == 1 && c.blocks.size() > 1 ? c.blocks.size() - 1 : c.blocks.size();
        stages.clear();
        for (std::size_t s = 0; s < used; ++s) stages.add(0, static_cast<int>(s), c.blocks[s]);
        std::vector<std::atomic<int>> ran(total);
        std::vector<std::atomic<int>> stageDone(c.blocks.size());
        std::atomic<int> early{0};
        const auto block = [&](const KORVEstage& stage, int b) {
            for (int s = 0; s < stage.what; ++s) {
                if (stageDone[static_cast<std::size_t>(s)].load() < c.blocks[static_cast<std::size_t>(s)]) ++early;
            }
            ++ran[first[static_cast<std::size_t>(stage.what)] + static_cast<std::size_t>(b)];
            ++stageDone[static_cast<std::size_t>(stage.what)];
        };
        stages.reset();
        std::vector<std::thread> threads;
        for (int t = 0; t < c.threads; ++t) {
            threads.emplace_back([&, t] {
                if (t >= c.threads - c.lateThreads) std::this_thread::sleep_for(std::chrono::milliseconds(2));
                stages.enter(block);
            });
        }
        for (std::thread& thread : threads) thread.join();
        for (std::size_t s = 0; s < c.blocks.size(); ++s) {
            for (int b = 0; b < c.blocks[s]; ++b) {
                ASSERT_EQ(ran[first[s] + static_cast<std::size_t>(b)].load(), s < used ? 1 : 0)
                    << c.name << ": run " << run << ", stage " << s << ", block " << b;
            }
        }
        EXPECT_EQ(early.load(), 0) << c.name << ": run " << run;
    }
}

TEST(RigidStagesTest, EveryBlockRunsOnceAfterTheStagesBeforeIt) {
    const StagesCase cases[] = {
        {"one thread", 1, {3, 1, 7, 2}, 0},
        {"three threads, uneven shares", 3, {5, 1, 1, 64, 2, 9, 1, 31}, 0},
        {"eight threads, fewer blocks than threads", 8, {1, 2, 3, 1, 5, 7, 1}, 0},
        {"eight threads, many small stages", 8, std::vector<int>(200, 3), 0},
        {"eight threads, long stages", 8, {500, 1000, 257, 3}, 0},
        {"five threads, two of them late", 5, {40, 1, 13, 100, 2}, 2},
    };
    for (const StagesCase& c : cases) runStages(c, 6);
}

}  // namespace
