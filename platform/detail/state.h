// Private state of the Win32 stand-in: windows, classes, the message queue, timers and the cursor,
// one set for the program's one thread.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/win32.h"

struct ModuleObject {};
struct IconObject {};
struct CursorObject {
    bool crosshair;
};

struct WindowObject {
    std::string className;
    std::string title;
    WNDPROC procedure = nullptr;
    DWORD exStyle = 0;
    DWORD style = 0;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    HWND parent = nullptr;
    HMENU menu = nullptr;
    HINSTANCE instance = nullptr;
    void* param = nullptr;
    bool fullScreen = false;
    bool visible = false;
    bool everShown = false;   // the first show activates the window
    bool destroying = false;  // inside DestroyWindow, while WM_DESTROY is delivered
    bool destroyed = false;
};

namespace platform::detail {

struct WindowClass {
    WNDCLASSEXA fields{};  // the text pointers in `fields` point into the two strings below
    std::string className;
    std::string menuName;
    bool hasMenuName = false;
    ATOM atom = 0;
};

struct Timer {
    HWND window = nullptr;
    UINT_PTR id = 0;
    UINT periodMs = 0;
    Millis due = 0;
    TIMERPROC procedure = nullptr;
};

struct State {
    Host* host = nullptr;
    std::vector<std::unique_ptr<WindowClass>> classes;
    // Every window made since the last reset, destroyed ones included, so that a stale handle is
    // still recognised (and refused) rather than followed.
    std::vector<std::unique_ptr<WindowObject>> windows;
    HWND activeWindow = nullptr;
    std::deque<MSG> queue;
    bool quitRequested = false;
    int quitCode = 0;
    std::vector<Timer> timers;
    HCURSOR cursor = nullptr;  // set to the arrow by resetForTesting and at start
    int cursorDisplayCount = 0;
    bool cursorShownToHost = true;
    POINT cursorPosition{0, 0};  // screen coordinates of the last mouse message
    std::function<void(const InputEvent&)> recorder;
};

State& state();
// The installed host; a missing host is a programming error and ends the program with a message.
Host& requireHost();

// A window made since the last reset (destroyed or not), or null for anything else.
WindowObject* findWindow(HWND window);
// As findWindow, but null once the window is destroyed.
WindowObject* findLiveWindow(HWND window);
// The most recently made window that is not destroyed: where host input goes.
HWND programWindow();

// Calls the window procedure of a live window (no call-log line); 0 when the window is not live.
LRESULT deliver(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
MSG makeMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// PostQuitMessage without a call-log line, for hosts.
void requestQuit(int exitCode);

// The system's arrow, the cursor before any SetCursor.
HCURSOR arrowCursor();
HINSTANCE programModule();

// Timers (timers.cpp).
void killWindowTimers(HWND window);
// The due time of the earliest live timer, or NO_DEADLINE.
Millis nextTimerDue();
// The earliest timer whose due time has come at `now`, or null.
Timer* dueTimer(Millis now);

}  // namespace platform::detail
