// The frame's threads: one arena of oneTBB's worker pool per thread count, shared by every part
// of the program that runs a frame's work on several threads.
#pragma once

#include <oneapi/tbb/task_arena.h>

namespace platform {

// The arena of `threads` threads (at least 1), made the first time it is asked for: n - 1 of the
// pool's workers join the calling thread in it, take work from one another when one is held up
// (by other programs on its core), and sleep when there is nothing to take. Only the thread that
// runs the frames makes and uses arenas.
tbb::task_arena& taskArena(int threads);

}  // namespace platform
