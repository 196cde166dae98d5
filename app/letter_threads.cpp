// Dealing a frame's letters to threads, on oneTBB's worker pool.
#include "app/letter_threads.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/info.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/partitioner.h>

#include "platform/task_arenas.h"

void forEachLetter(std::ptrdiff_t letters, int threads,
                   void (*visit)(void* context, std::ptrdiff_t i, std::ptrdiff_t runEnd), void* context) {
    if (threads <= 1 || letters <= LETTERS_PER_RUN) {
        for (std::ptrdiff_t i = 0; i < letters; ++i) visit(context, i, letters);
        return;
    }
    platform::taskArena(threads).execute([&] {
        tbb::parallel_for(tbb::blocked_range<std::ptrdiff_t>(0, letters, LETTERS_PER_RUN),
                          [&](const tbb::blocked_range<std::ptrdiff_t>& run) {
                              for (std::ptrdiff_t i = run.begin(); i < run.end(); ++i) visit(context, i, run.end());
                          });
    });
}

int threadsFor(std::ptrdiff_t units, std::ptrdiff_t unitsPerThread, int most) {
    const std::ptrdiff_t paid = unitsPerThread > 0 ? units / unitsPerThread : units;
    return static_cast<int>(std::clamp<std::ptrdiff_t>(paid, 1, std::max(most, 1)));
}

int poolThreads() { return tbb::info::default_concurrency(); }

void onEveryThread(void (*run)(void* context), void* context) {
    const int threads = poolThreads();
    std::atomic<int> arrived{0};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    // Each of `threads` tasks waits until all have started, so that each runs on a thread of its
    // own: the arena holds `threads` of them, the caller and every worker of the pool.
    platform::taskArena(threads).execute([&] {
        tbb::parallel_for(
            0, threads,
            [&](int) {
                arrived.fetch_add(1);
                while (arrived.load() < threads && std::chrono::steady_clock::now() < deadline) {
                    std::this_thread::yield();
                }
                run(context);
            },
            tbb::simple_partitioner());
    });
}
