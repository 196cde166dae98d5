// How a frame deals its letters to threads: runs of letters handed round the team in turn, and
// the order in which one thread meets its letters, for a step to fetch the next ones ahead.
#pragma once

#include <cstddef>

// The letters are dealt in runs of this many: run r (letters r * LETTERS_PER_RUN on) goes to
// thread r mod team, and each thread takes its runs in order, as OpenMP's static schedule with
// this chunk size does. Small runs dealt in turn even out the letters' sizes, and the same
// letters go to the same thread frame after frame.
constexpr std::ptrdiff_t LETTERS_PER_RUN = 4;

// Calls visit(context, i, team) once for every letter i from 0 to letters - 1, dealt as above on
// a team of `threads` threads (one thread, the caller's, when threads <= 1); `team` is the size of
// the team that runs. Returns when every call has returned.
void forEachLetter(std::ptrdiff_t letters, int threads, void (*visit)(void* context, std::ptrdiff_t i, int team),
                   void* context);

// The same with a callable taking (i, team).
template <typename Visit>
void forEachLetter(std::ptrdiff_t letters, int threads, Visit& visit) {
    forEachLetter(
        letters, threads, [](void* context, std::ptrdiff_t i, int team) { (*static_cast<Visit*>(context))(i, team); },
        &visit);
}

// The letter that the thread visiting letter i visits next in forEachLetter on a team of `team`
// threads; `letters` when there is none.
std::ptrdiff_t nextOnThread(std::ptrdiff_t i, std::ptrdiff_t letters, int team);
