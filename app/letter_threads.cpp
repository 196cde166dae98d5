// Dealing a frame's letters to threads, and the order one thread meets them in.
#include "app/letter_threads.h"

#include <algorithm>
#include <cstdlib>

#include <omp.h>

namespace {

// The team's threads sleep while they wait for the next loop, and at the end of one for the rest,
// rather than spin: a spinning thread keeps a core from other programs, and from the team's own
// threads that those programs have pushed off theirs. GCC's OpenMP runtime reads its wait policy
// from the environment once, in its initialiser; linked into the executable, that comes after
// this one of higher priority. A policy already in the environment is kept.
[[gnu::constructor(101)]] void waitPassively() { setenv("OMP_WAIT_POLICY", "passive", 0); }

}  // namespace

void forEachLetter(std::ptrdiff_t letters, int threads, void (*visit)(void* context, std::ptrdiff_t i, int team),
                   void* context) {
#pragma omp parallel for schedule(static, LETTERS_PER_RUN) num_threads(threads) if (threads > 1)
    for (std::ptrdiff_t i = 0; i < letters; ++i) {
        visit(context, i, omp_get_num_threads());
    }
}

std::ptrdiff_t nextOnThread(std::ptrdiff_t i, std::ptrdiff_t letters, int team) {
    // The next letter of the same run, or the first of the thread's next run, team runs on.
    const std::ptrdiff_t next = (i + 1) % LETTERS_PER_RUN != 0 ? i + 1 : i + 1 + LETTERS_PER_RUN * (team - 1);
    return std::min(next, letters);
}
