// Dealing a frame's letters to threads, and the order one thread meets them in.
#include "app/letter_threads.h"

#include <algorithm>

#include <omp.h>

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
