// The stages of a step run by the threads that enter: the counters, the blocks' marks, the
// threads' tickets and the wait between stages.
#include "physics/korve_rigid_stages.h"

#include <algorithm>
#include <thread>

namespace {

// Tells the core that this thread is spinning, so that it gives way to the other hardware
// thread of the core and waits without flooding the memory system.
inline void pause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

// Spins this many times before yielding: a stage's last blocks take microseconds, a thread
// descheduled by other programs on its core takes milliseconds.
constexpr int SPINS = 2000;

}  // namespace

void KORVEstages::add(int kind, int what, int blocks) {
    if (blocks > 0) list.push_back({kind, what, blocks});
}

void KORVEstages::reset() {
    if (room < list.size()) {
        room = list.size() + list.size() / 2;
        progress = std::make_unique<Counters[]>(room);
    }
    firstClaim.resize(list.size());
    std::size_t blocks = 0;
    for (std::size_t s = 0; s < list.size(); ++s) {
        progress[s].done.store(0, std::memory_order_relaxed);
        firstClaim[s] = blocks;
        blocks += static_cast<std::size_t>(list[s].blocks);
    }
    ++run;
    if (claimRoom < blocks || run == 0) {
        claimRoom = std::max(claimRoom, blocks + blocks / 2);
        claimed = std::make_unique<std::atomic<unsigned>[]>(claimRoom);
        for (std::size_t b = 0; b < claimRoom; ++b) claimed[b].store(0, std::memory_order_relaxed);
        run = 1;
    }
    shares = std::max(1, entered.load(std::memory_order_relaxed));
    entered.store(0, std::memory_order_relaxed);
    passed.store(0, std::memory_order_relaxed);
}

int KORVEstages::takeTicket() {
    // The run this thread last took a ticket in, and the ticket.
    thread_local const KORVEstages* owner = nullptr;
    thread_local unsigned ticketRun = 0;
    thread_local int ticket = 0;
    if (owner != this || ticketRun != run) {
        owner = this;
        ticketRun = run;
        ticket = entered.fetch_add(1, std::memory_order_relaxed);
    }
    return ticket;
}

void KORVEstages::waitFor(const std::atomic<int>& done, int blocks) {
    for (int spin = 0; done.load(std::memory_order_acquire) < blocks; ++spin) {
        if (spin < SPINS) {
            pause();
        } else {
            std::this_thread::yield();
        }
    }
}
