// Tests of how a frame deals its letters to threads: every letter visited once, the run a visit
// names is really its thread's next letters, no more threads than asked for, and the thread count
// each part's work pays for.
#include <gtest/gtest.h>

#include <oneapi/tbb/task_arena.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "app/app_state.h"
#include "app/callbacks.h"
#include "app/letter_threads.h"
#include "app/letters.h"
#include "tests/app/app_fixture.h"

namespace {

// Each thread's letters in the order it visits them, and the run end each visit was given.
struct Visits {
    std::map<int, std::vector<std::ptrdiff_t>> byThread;
    std::vector<std::ptrdiff_t> runEnds;
    std::vector<int> seen;
};

Visits visitAll(std::ptrdiff_t letters, int threads, std::chrono::microseconds pause = {}) {
    Visits visits;
    visits.runEnds.assign(static_cast<std::size_t>(letters), -1);
    visits.seen.assign(static_cast<std::size_t>(letters), 0);
    std::mutex lock;
    auto record = [&](std::ptrdiff_t i, std::ptrdiff_t runEnd) {
        if (pause.count() > 0) std::this_thread::sleep_for(pause);
        const std::lock_guard<std::mutex> held(lock);
        visits.byThread[oneapi::tbb::this_task_arena::current_thread_index()].push_back(i);
        visits.runEnds[static_cast<std::size_t>(i)] = runEnd;
        ++visits.seen[static_cast<std::size_t>(i)];
    };
    forEachLetter(letters, threads, record);
    return visits;
}

TEST(LetterThreadsTest, EveryLetterOnceAndEachRunInOrderOnOneThread) {
    for (const int threads : {1, 2, 3, 4, 8}) {
        for (const std::ptrdiff_t letters : {0, 1, 3, 4, 5, 16, 17, 45, 100, 1000}) {
            const Visits visits = visitAll(letters, threads);
            for (std::ptrdiff_t i = 0; i < letters; ++i) {
                EXPECT_EQ(visits.seen[static_cast<std::size_t>(i)], 1) << threads << " threads, letter " << i;
                const std::ptrdiff_t runEnd = visits.runEnds[static_cast<std::size_t>(i)];
                EXPECT_GT(runEnd, i) << threads << " threads, letter " << i;
                EXPECT_LE(runEnd, letters) << threads << " threads, letter " << i;
            }
            // Within a run, the thread's next letter is the next one.
            for (const auto& [thread, order] : visits.byThread) {
                for (std::size_t k = 0; k + 1 < order.size(); ++k) {
                    const std::ptrdiff_t i = order[k];
                    if (i + 1 < visits.runEnds[static_cast<std::size_t>(i)]) {
                        EXPECT_EQ(order[k + 1], i + 1) << threads << " threads, " << letters << " letters, after " << i;
                    }
                }
            }
        }
    }
}

// Letters that take a while are shared by several threads, never more than asked for: the checks
// above then hold across threads, and a part given n threads uses no more.
TEST(LetterThreadsTest, SeveralThreadsShareTheLettersAndNoMoreThanAsked) {
    if (std::thread::hardware_concurrency() < 2) GTEST_SKIP() << "one processor";
    for (const int threads : {2, 4}) {
        const Visits visits = visitAll(16 * LETTERS_PER_RUN, threads, std::chrono::microseconds(500));
        EXPECT_GT(visits.byThread.size(), 1U) << threads << " threads";
        EXPECT_LE(visits.byThread.size(), static_cast<std::size_t>(threads)) << threads << " threads";
    }
}

TEST(LetterThreadsTest, ThreadsForGivesOneThreadPerShareOfWorkWithinTheBounds) {
    struct Case {
        std::ptrdiff_t units, unitsPerThread;
        int most, threads;
    };
    const Case cases[] = {
        {0, 100, 15, 1},     {99, 100, 15, 1},  {100, 100, 15, 1}, {199, 100, 15, 1},   {200, 100, 15, 2},
        {2000, 100, 15, 15}, {2000, 100, 1, 1}, {2000, 100, 0, 1}, {2000, 1000, 15, 2}, {50, 0, 8, 8},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(threadsFor(c.units, c.unitsPerThread, c.most), c.threads)
            << c.units << " units, " << c.unitsPerThread << " per thread, at most " << c.most;
    }
}

using ManyLettersTest = LoadedFontTest;

// 2,000 letters for ten frames on one thread and on up to eight, where the step and the point
// refresh each run on several: the same points, bit for bit.
TEST_F(ManyLettersTest, EveryThreadCountGivesTheSamePoints) {
    std::vector<std::vector<std::int32_t>> points;
    for (const int threads : {1, 8}) {
        clearLetters();
        appState.threads = threads;
        for (int i = 0; i < 2000; ++i) {
            appState.pen = KORVEvector((i * 37) % 560, 60 + (i * 53) % 300, 0);
            spawnLetter("quillMote"[i % 9], 3.0 - (i % 7));
        }
        for (int frame = 0; frame < 10; ++frame) onFrame(nullptr);
        std::vector<std::int32_t>& these = points.emplace_back();
        for (std::int32_t k = 0; k < appState.pointCount; ++k) {
            these.push_back(appState.trianglePoints[static_cast<std::size_t>(k)].x);
            these.push_back(appState.trianglePoints[static_cast<std::size_t>(k)].y);
        }
    }
    ASSERT_GT(points[0].size(), 0U);
    EXPECT_TRUE(points[0] == points[1]);
}

}  // namespace
