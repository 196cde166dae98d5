// The arenas of the frame's threads, one per thread count, kept for the whole run.
#include "platform/task_arenas.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace platform {

tbb::task_arena& taskArena(int threads) {
    static std::vector<std::unique_ptr<tbb::task_arena>> arenas;
    const auto index = static_cast<std::size_t>(threads < 1 ? 1 : threads);
    if (arenas.size() <= index) arenas.resize(index + 1);
    if (!arenas[index]) arenas[index] = std::make_unique<tbb::task_arena>(static_cast<int>(index));
    return *arenas[index];
}

}  // namespace platform
