// Window classes and windows: RegisterClassExA, CreateWindowExA, ShowWindow, UpdateWindow,
// DestroyWindow, ClientToScreen, GetSystemMetrics and GetModuleHandleA.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>

#include "platform/detail/log_text.h"
#include "platform/detail/observer.h"
#include "platform/detail/state.h"
#include "platform/win32.h"

using platform::detail::State;
using platform::detail::state;

namespace {

// Class names compare without regard to case, as on Windows.
bool sameClassName(const std::string& a, const char* b) {
    // The name b must not be null, because its length is found by reading up to the terminating
    // zero; findClass turns null away before it calls this.
    const std::size_t length = std::char_traits<char>::length(b);
    if (a.size() != length) return false;
    for (std::size_t i = 0; i < length; ++i) {
        // tolower is undefined for negative values other than EOF, and a plain char may be
        // negative from 0x80 up, so both sides go through unsigned char.
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

// Searches in registration order. RegisterClassExA refuses a name that is already found here, so
// at most one class can match. The object stays owned by the list.
platform::detail::WindowClass* findClass(const char* name) {
    if (name == nullptr) return nullptr;
    for (const auto& windowClass : state().classes) {
        if (sameClassName(windowClass->className, name)) return windowClass.get();
    }
    return nullptr;
}

// The first class gets atom 0xC000, as the first registered class on Windows does.
constexpr ATOM FIRST_CLASS_ATOM = 0xC000;

}  // namespace

// The static object gives the program one module address for its whole run. Only the address
// matters, as a handle.
HINSTANCE platform::detail::programModule() {
    static ModuleObject module;
    return &module;
}

ATOM RegisterClassExA(const WNDCLASSEXA* windowClass) {
    if (windowClass == nullptr) {
        platform::detail::logCall([&] { return "RegisterClassExA class=null"; });
        return 0;
    }
    platform::detail::logCall([&] {
        return "RegisterClassExA size=" + std::to_string(windowClass->cbSize) +
               " style=" + platform::detail::hex(windowClass->style) +
               " className=" + platform::detail::quoted(windowClass->lpszClassName) +
               " menuName=" + platform::detail::quoted(windowClass->lpszMenuName) +
               " hasIcon=" + (windowClass->hIcon != nullptr ? "1" : "0");
    });
    // A name and a procedure are the only fields a class must have; cbSize is logged but not
    // checked. 0 is no valid atom here and means failure.
    if (windowClass->lpszClassName == nullptr || windowClass->lpfnWndProc == nullptr) return 0;
    if (findClass(windowClass->lpszClassName) != nullptr) return 0;
    auto stored = std::make_unique<platform::detail::WindowClass>();
    // The copied structure still points at the caller's text, so the names are copied as well and
    // the two pointers are then turned to those copies.
    stored->fields = *windowClass;
    stored->className = windowClass->lpszClassName;
    // The flag keeps a null menu name apart from an empty one, and keeps null from being assigned
    // to a std::string, which is undefined.
    stored->hasMenuName = windowClass->lpszMenuName != nullptr;
    if (stored->hasMenuName) stored->menuName = windowClass->lpszMenuName;
    // These pointers reach into the stored object's own strings, so the object must keep its
    // address. It does: push_back moves only the unique_ptr that holds it.
    stored->fields.lpszClassName = stored->className.c_str();
    stored->fields.lpszMenuName = stored->hasMenuName ? stored->menuName.c_str() : nullptr;
    // The count is read before the class is added: the first gets 0xC000, the third 0xC002. Atoms
    // stay distinct as long as classes are only ever added.
    stored->atom = static_cast<ATOM>(FIRST_CLASS_ATOM + state().classes.size());
    const ATOM atom = stored->atom;
    state().classes.push_back(std::move(stored));
    return atom;
}

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, void* param) {
    platform::detail::logCall([&] {
        return "CreateWindowExA exStyle=" + platform::detail::hex(exStyle) + " style=" + platform::detail::hex(style) +
               " x=" + std::to_string(x) + " y=" + std::to_string(y) + " width=" + std::to_string(width) +
               " height=" + std::to_string(height);
    });
    if (platform::detail::windowCreationRefused()) return nullptr;
    const platform::detail::WindowClass* windowClass = findClass(className);
    if (windowClass == nullptr) return nullptr;
    platform::Host& host = platform::detail::requireHost();
    auto window = std::make_unique<WindowObject>();
    window->className = windowClass->className;
    window->title = windowName != nullptr ? windowName : "";
    window->procedure = windowClass->fields.lpfnWndProc;
    window->exStyle = exStyle;
    window->style = style;
    window->x = x;
    window->y = y;
    // A size left to the system is the screen's.
    window->width = width == CW_USEDEFAULT ? host.screenWidth() : width;
    // Only the sizes have a default; x and y are stored as given, even when they are
    // CW_USEDEFAULT.
    window->height = height == CW_USEDEFAULT ? host.screenHeight() : height;
    window->parent = parent;
    window->menu = menu;
    window->instance = instance;
    window->param = param;
    // WS_POPUP is the top bit, which WS_OVERLAPPEDWINDOW (0x00CF0000) does not have, so an
    // ordinary framed window is not full screen.
    window->fullScreen = (style & WS_POPUP) != 0;
    // The host is asked before the window joins the state. If it refuses, the unique_ptr frees the
    // object and no handle to it has been given out.
    if (!host.windowCreated(window->title.c_str(), window->fullScreen, window->width, window->height)) {
        return nullptr;
    }
    const HWND handle = window.get();
    state().windows.push_back(std::move(window));
    return handle;
}

BOOL ShowWindow(HWND window, int showCommand) {
    platform::detail::logCall([&] { return "ShowWindow cmd=" + std::to_string(showCommand); });
    WindowObject* target = platform::detail::findLiveWindow(window);
    if (target == nullptr) return FALSE;
    // The result is the visibility before the call, not success: a window shown for the first time
    // gives FALSE, just as a dead handle does.
    const BOOL wasVisible = target->visible ? TRUE : FALSE;
    if (showCommand == SW_HIDE) {
        target->visible = false;
        return wasVisible;
    }
    target->visible = true;
    if (!target->everShown) {
        // Shown for the first time, the window becomes the active one and the program is told
        // that it is the active application before ShowWindow returns.
        target->everShown = true;
        // everShown and activeWindow are both set before the procedure runs, so a ShowWindow call
        // made from inside it does not send WM_ACTIVATEAPP a second time.
        state().activeWindow = window;
        platform::detail::deliver(window, WM_ACTIVATEAPP, 1, 0);
    }
    return wasVisible;
}

BOOL UpdateWindow(HWND window) {
    platform::detail::logCall([&] { return "UpdateWindow"; });
    return platform::detail::findLiveWindow(window) != nullptr ? TRUE : FALSE;
}

BOOL DestroyWindow(HWND window) {
    platform::detail::logCall([&] { return "DestroyWindow"; });
    WindowObject* target = platform::detail::findLiveWindow(window);
    // The destroying mark stops recursion: a procedure that calls DestroyWindow while it handles
    // WM_DESTROY gets FALSE instead of a second WM_DESTROY.
    if (target == nullptr || target->destroying) return FALSE;
    target->destroying = true;
    platform::detail::deliver(window, WM_DESTROY, 0, 0);
    // Timers and messages the procedure made while handling WM_DESTROY go with the window too.
    platform::detail::killWindowTimers(window);
    // The object is marked, not freed, and remains in the window list, so the pointer behind an
    // old handle still leads to an object.
    target->destroyed = true;
    State& s = state();
    if (s.activeWindow == window) s.activeWindow = nullptr;
    // Only messages addressed to this window go; those for other windows or for none stay, in
    // their order.
    s.queue.erase(
        std::remove_if(s.queue.begin(), s.queue.end(), [window](const MSG& msg) { return msg.hwnd == window; }),
        s.queue.end());
    platform::detail::requireHost().windowDestroyed();
    return TRUE;
}

BOOL ClientToScreen(HWND window, POINT* point) {
    if (point == nullptr || platform::detail::findLiveWindow(window) == nullptr) return FALSE;
    const POINT origin = platform::detail::requireHost().clientOrigin();
    // The sum is made in 64 bits because overflow of a signed 32-bit addition is undefined. With
    // the client origin at x = 160, a point at x = 10 becomes 170.
    point->x = static_cast<LONG>(static_cast<std::int64_t>(point->x) + origin.x);
    point->y = static_cast<LONG>(static_cast<std::int64_t>(point->y) + origin.y);
    return TRUE;
}

int GetSystemMetrics(int index) {
    platform::detail::logCall([&] { return "GetSystemMetrics index=" + std::to_string(index); });
    platform::Host& host = platform::detail::requireHost();
    switch (index) {
    case SM_CXSCREEN: return host.screenWidth();
    case SM_CYSCREEN: return host.screenHeight();
    default: return 0;
    }
}

HINSTANCE GetModuleHandleA(LPCSTR moduleName) {
    return moduleName == nullptr ? platform::detail::programModule() : nullptr;
}
