// Tests of how a frame deals its letters to threads: every letter visited once, and the order a
// step fetches ahead in is the order its thread really takes the letters.
#include <gtest/gtest.h>

#include <omp.h>

#include <cstddef>
#include <vector>

#include "app/letter_threads.h"

namespace {

// Each thread's letters in the order it visits them; index 0 alone when one thread runs.
struct Visits {
    std::vector<std::vector<std::ptrdiff_t>> byThread;
    std::vector<int> teams;
};

Visits visitAll(std::ptrdiff_t letters, int threads) {
    Visits visits;
    visits.byThread.resize(static_cast<std::size_t>(threads));
    visits.teams.assign(static_cast<std::size_t>(letters), 0);
    auto record = [&visits](std::ptrdiff_t i, int team) {
        visits.byThread[static_cast<std::size_t>(omp_get_thread_num())].push_back(i);
        visits.teams[static_cast<std::size_t>(i)] = team;
    };
    forEachLetter(letters, threads, record);
    return visits;
}

TEST(LetterThreadsTest, EachThreadMeetsItsLettersInTheOrderNextOnThreadGives) {
    for (const int threads : {1, 2, 3, 4, 8}) {
        for (const std::ptrdiff_t letters : {0, 1, 3, 4, 5, 16, 17, 45, 100}) {
            const Visits visits = visitAll(letters, threads);
            std::vector<int> seen(static_cast<std::size_t>(letters), 0);
            for (const std::vector<std::ptrdiff_t>& order : visits.byThread) {
                for (std::size_t k = 0; k < order.size(); ++k) {
                    const std::ptrdiff_t i = order[k];
                    ++seen[static_cast<std::size_t>(i)];
                    const std::ptrdiff_t expected = k + 1 < order.size() ? order[k + 1] : letters;
                    EXPECT_EQ(nextOnThread(i, letters, visits.teams[static_cast<std::size_t>(i)]), expected)
                        << threads << " threads, " << letters << " letters, after letter " << i;
                }
            }
            for (std::ptrdiff_t i = 0; i < letters; ++i) {
                EXPECT_EQ(seen[static_cast<std::size_t>(i)], 1) << threads << " threads, letter " << i;
            }
        }
    }
}

// The team really is as large as asked, and every thread takes letters: the order above is
// tested across threads, not on one alone.
TEST(LetterThreadsTest, SeveralThreadsShareTheLetters) {
    const Visits visits = visitAll(8 * LETTERS_PER_RUN, 4);
    ASSERT_EQ(visits.teams[0], 4);
    for (std::size_t thread = 0; thread < 4; ++thread) EXPECT_FALSE(visits.byThread[thread].empty()) << thread;
}

}  // namespace
