// Window timers: SetTimer and KillTimer, and the due times GetMessageA turns into WM_TIMER.
#include <algorithm>
#include <string>

#include "platform/detail/observer.h"
#include "platform/detail/state.h"
#include "platform/win32.h"

using platform::detail::state;
using platform::detail::Timer;

namespace {

// Periods are held between these bounds, in milliseconds, as Windows holds them.
constexpr UINT SHORTEST_PERIOD_MS = 10;
constexpr UINT LONGEST_PERIOD_MS = 0x7FFFFFFF;

}  // namespace

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT periodMs, TIMERPROC procedure) {
    platform::detail::logCall(
        [&] { return "SetTimer id=" + std::to_string(id) + " period=" + std::to_string(periodMs); });
    // Only window timers exist here; a timer without a live window is refused.
    if (platform::detail::findLiveWindow(window) == nullptr) return 0;
    const UINT period = std::clamp(periodMs, SHORTEST_PERIOD_MS, LONGEST_PERIOD_MS);
    const platform::Millis due = platform::detail::requireHost().now() + period;
    for (Timer& timer : state().timers) {
        if (timer.window == window && timer.id == id) {
            timer.periodMs = period;
            timer.due = due;
            timer.procedure = procedure;
            return id;
        }
    }
    state().timers.push_back(Timer{window, id, period, due, procedure});
    return id;
}

BOOL KillTimer(HWND window, UINT_PTR id) {
    platform::detail::logCall([&] { return "KillTimer id=" + std::to_string(id); });
    auto& timers = state().timers;
    const auto found = std::find_if(timers.begin(), timers.end(),
                                    [&](const Timer& timer) { return timer.window == window && timer.id == id; });
    if (found == timers.end()) return FALSE;
    timers.erase(found);
    return TRUE;
}

void platform::detail::killWindowTimers(HWND window) {
    auto& timers = state().timers;
    timers.erase(
        std::remove_if(timers.begin(), timers.end(), [window](const Timer& timer) { return timer.window == window; }),
        timers.end());
}

platform::Millis platform::detail::nextTimerDue() {
    Millis earliest = NO_DEADLINE;
    for (const Timer& timer : state().timers) earliest = std::min(earliest, timer.due);
    return earliest;
}

// Of several timers that are due, the one due first goes first (the first made, on a tie).
Timer* platform::detail::dueTimer(Millis now) {
    Timer* earliest = nullptr;
    for (Timer& timer : state().timers) {
        if (timer.due <= now && (earliest == nullptr || timer.due < earliest->due)) earliest = &timer;
    }
    return earliest;
}
