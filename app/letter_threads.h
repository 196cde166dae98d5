// How a frame deals its letters to threads: runs of consecutive letters on a pool of threads that
// sleep between frames, as many threads as each part of the frame asks for.
#pragma once

#include <cstddef>

// The fewest letters a run holds, short of the last: a run is one thread's, visited in order, so
// that a step can fetch the data of the run's next letters while it works on one.
constexpr std::ptrdiff_t LETTERS_PER_RUN = 4;

// Calls visit(context, i, runEnd) once for every letter i from 0 to letters - 1, on up to
// `threads` threads (the caller's alone when threads <= 1). The letters come in runs [begin,
// runEnd) of consecutive letters, each run visited in order on one thread; which thread takes a
// run changes from call to call. Returns when every call has returned.
void forEachLetter(std::ptrdiff_t letters, int threads,
                   void (*visit)(void* context, std::ptrdiff_t i, std::ptrdiff_t runEnd), void* context);

// The same with a callable taking (i, runEnd).
template <typename Visit>
void forEachLetter(std::ptrdiff_t letters, int threads, Visit& visit) {
    forEachLetter(
        letters, threads,
        [](void* context, std::ptrdiff_t i, std::ptrdiff_t runEnd) { (*static_cast<Visit*>(context))(i, runEnd); },
        &visit);
}

// The threads a part of the frame gives `units` units of work (letters, triangles): one for every
// `unitsPerThread` of them, at least 1 and at most `most`. A thread's share of less work costs
// more to wake and wait for than it saves.
int threadsFor(std::ptrdiff_t units, std::ptrdiff_t unitsPerThread, int most);

// The threads the pool may run at once: the cores this process may run on.
int poolThreads();

// Calls run(context) on every thread of the pool and on the caller's, poolThreads() calls at
// once (giving up waiting for threads that have not come within a second: a thread may then run
// it twice). For what each thread keeps of its own, to be set up before the frames use it.
void onEveryThread(void (*run)(void* context), void* context);

// The same with a callable.
template <typename Run>
void onEveryThread(Run& run) {
    onEveryThread([](void* context) { (*static_cast<Run*>(context))(); }, &run);
}
