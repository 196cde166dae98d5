// The stand-in's program-wide state: the installed host and window lookup.
#include "platform/detail/state.h"

#include <cstdio>
#include <cstdlib>

namespace platform {
namespace detail {

// Built on the first call, so code running during static initialisation can use it too. The lambda
// sets the arrow cursor before any caller sees the state.
State& state() {
    static State instance = [] {
        State fresh;
        fresh.cursor = arrowCursor();
        return fresh;
    }();
    return instance;
}

Host& requireHost() {
    Host* installed = state().host;
    if (installed == nullptr) {
        std::fputs("platform: a platform call was made before platform::setHost\n", stderr);
        std::abort();
    }
    return *installed;
}

// Compares the handle with the listed addresses without reading through it, so a stale or invented
// handle just gives null. Destroyed windows still in the list are found; findLiveWindow filters
// them out.
WindowObject* findWindow(HWND window) {
    if (window == nullptr) return nullptr;
    for (const auto& candidate : state().windows) {
        if (candidate.get() == window) return candidate.get();
    }
    return nullptr;
}

WindowObject* findLiveWindow(HWND window) {
    WindowObject* found = findWindow(window);
    return found != nullptr && !found->destroyed ? found : nullptr;
}

HWND programWindow() {
    const auto& windows = state().windows;
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        if (!(*it)->destroyed) return it->get();
    }
    return nullptr;
}

// Runs the procedure at once, bypassing the queue. A result of 0 may mean no live window, no
// procedure, or the procedure's own answer.
LRESULT deliver(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    WindowObject* target = findLiveWindow(window);
    if (target == nullptr || target->procedure == nullptr) return 0;
    return target->procedure(window, message, wParam, lParam);
}

MSG makeMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    MSG msg{};
    msg.hwnd = window;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    Host* installed = state().host;
    // Does not go through requireHost, so a message can be made before a host is installed; its
    // time is then 0.
    msg.time = installed != nullptr ? static_cast<DWORD>(installed->now()) : 0;
    msg.pt = state().cursorPosition;
    msg.typedCharacter = NO_TYPED_CHARACTER;
    return msg;
}

}  // namespace detail

// Keeps only the pointer: the host must outlive its installation.
void setHost(Host* newHost) { detail::state().host = newHost; }

Host* host() { return detail::state().host; }

}  // namespace platform
