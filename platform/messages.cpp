// The message queue of the program's one thread: GetMessageA, TranslateMessage, DispatchMessageA,
// PostMessageA, SendMessageA, PostQuitMessage and DefWindowProcA.
#include <string>

#include "platform/detail/ddraw_objects.h"
#include "platform/detail/log_text.h"
#include "platform/detail/observer.h"
#include "platform/detail/state.h"
#include "platform/win32.h"

using platform::detail::State;
using platform::detail::state;

namespace {

std::string messageArguments(UINT message, WPARAM wParam, LPARAM lParam) {
    return "message=" + platform::detail::hex(message) + " wParam=" + std::to_string(wParam) +
           " lParam=" + std::to_string(lParam);
}

}  // namespace

// Order of taking, as on Windows: posted messages first, then the quit request, then a timer
// whose time has come. WM_TIMER is never queued: it is made when nothing else is there, so
// however many periods went by while the program was busy, one WM_TIMER comes of them. Before it
// is made, the host posts the input that arrived meanwhile, which then goes first.
BOOL GetMessageA(MSG* msg, HWND /*window*/, UINT /*filterMin*/, UINT /*filterMax*/) {
    if (msg == nullptr) return -1;
    State& s = state();
    for (;;) {
        while (!s.queue.empty()) {
            const MSG next = s.queue.front();
            s.queue.pop_front();
            if (next.hwnd != nullptr && platform::detail::findLiveWindow(next.hwnd) == nullptr) continue;
            *msg = next;
            return TRUE;
        }
        if (s.quitRequested) {
            s.quitRequested = false;
            *msg = platform::detail::makeMessage(nullptr, WM_QUIT, static_cast<WPARAM>(s.quitCode), 0);
            return FALSE;
        }
        // The windowed screen is shown once the queue has run dry: a frame is then complete. This
        // comes before a due tick too, so a program whose frames overrun the timer still shows
        // every one of them.
        platform::detail::presentScreenIfChanged();
        platform::Host& host = platform::detail::requireHost();
        const platform::Millis now = host.now();
        if (const platform::detail::Timer* due = platform::detail::dueTimer(now)) {
            host.pollInput(due->due);
            if (!s.queue.empty() || s.quitRequested) continue;
        }
        if (platform::detail::Timer* timer = platform::detail::dueTimer(now)) {
            // The next tick stays on the timer's own beat: a wake-up a little late does not
            // lengthen the period, and periods missed while the program was busy are skipped.
            const platform::Millis period = timer->periodMs;
            timer->due += period;
            if (timer->due <= now) timer->due += (now - timer->due) / period * period + period;
            *msg = platform::detail::makeMessage(timer->window, WM_TIMER, timer->id, 0);
            if (s.recorder) s.recorder(platform::InputEvent{});
            return TRUE;
        }
        host.waitForInput(platform::detail::nextTimerDue());
    }
}

BOOL TranslateMessage(const MSG* msg) {
    if (msg == nullptr || msg->message != WM_KEYDOWN || msg->typedCharacter < 0) return FALSE;
    MSG character =
        platform::detail::makeMessage(msg->hwnd, WM_CHAR, static_cast<WPARAM>(msg->typedCharacter), msg->lParam);
    state().queue.push_front(character);
    return TRUE;
}

LRESULT DispatchMessageA(const MSG* msg) {
    if (msg == nullptr) return 0;
    if (msg->message == WM_TIMER) {
        // A timer made with a procedure calls it instead of the window procedure.
        for (const platform::detail::Timer& timer : state().timers) {
            if (timer.window == msg->hwnd && timer.id == msg->wParam && timer.procedure != nullptr) {
                timer.procedure(msg->hwnd, WM_TIMER, timer.id, msg->time);
                return 0;
            }
        }
    }
    return platform::detail::deliver(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM /*wParam*/, LPARAM /*lParam*/) {
    if (message == WM_CLOSE) DestroyWindow(window);
    return 0;
}

BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    platform::detail::logCall([&] { return "PostMessageA " + messageArguments(message, wParam, lParam); });
    if (window != nullptr && platform::detail::findLiveWindow(window) == nullptr) return FALSE;
    state().queue.push_back(platform::detail::makeMessage(window, message, wParam, lParam));
    return TRUE;
}

LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    platform::detail::logCall([&] { return "SendMessageA " + messageArguments(message, wParam, lParam); });
    return platform::detail::deliver(window, message, wParam, lParam);
}

void PostQuitMessage(int exitCode) {
    platform::detail::logCall([&] { return "PostQuitMessage exitCode=" + std::to_string(exitCode); });
    platform::detail::requestQuit(exitCode);
}

void platform::detail::requestQuit(int exitCode) {
    state().quitRequested = true;
    state().quitCode = exitCode;
}
