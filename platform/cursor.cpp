// Icons and cursors: LoadIconA, LoadCursorA, SetCursor and ShowCursor with its display counter.
#include <cstdint>
#include <string>

#include "platform/detail/log_text.h"
#include "platform/detail/observer.h"
#include "platform/detail/state.h"
#include "platform/win32.h"

using platform::detail::state;

namespace {

IconObject applicationIcon;
CursorObject arrow{false};
CursorObject crosshair{true};

// Integer resource identifiers travel in the name pointer (MAKEINTRESOURCEA); anything above
// 0xFFFF is a real text.
bool isResourceId(LPCSTR name) { return reinterpret_cast<std::uintptr_t>(name) <= 0xFFFF; }

std::string resourceName(LPCSTR name) {
    if (isResourceId(name)) return "id=" + std::to_string(reinterpret_cast<std::uintptr_t>(name));
    return "name=" + platform::detail::quoted(name);
}

std::string cursorName(HCURSOR cursor) {
    if (cursor == nullptr) return "none";
    if (cursor == &arrow) return "arrow";
    if (cursor == &crosshair) return "crosshair";
    return "invalid";
}

// The cursor shows while the display counter is not negative and a cursor is set.
void tellHostVisibility() {
    platform::detail::State& s = state();
    const bool visible = s.cursorDisplayCount >= 0 && s.cursor != nullptr;
    if (visible == s.cursorShownToHost) return;
    s.cursorShownToHost = visible;
    platform::detail::requireHost().showCursor(visible);
}

}  // namespace

HCURSOR platform::detail::arrowCursor() { return &arrow; }

// The program has no resources of its own, so only the system's stock icon (no instance) exists.
HICON LoadIconA(HINSTANCE instance, LPCSTR name) {
    platform::detail::logCall(
        [&] { return "LoadIconA instance=" + platform::detail::instanceName(instance) + " " + resourceName(name); });
    if (instance != nullptr || name != IDI_APPLICATION) return nullptr;
    return &applicationIcon;
}

HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name) {
    platform::detail::logCall(
        [&] { return "LoadCursorA instance=" + platform::detail::instanceName(instance) + " " + resourceName(name); });
    if (instance != nullptr) return nullptr;
    if (name == IDC_ARROW) return &arrow;
    if (name == IDC_CROSS) return &crosshair;
    return nullptr;
}

HCURSOR SetCursor(HCURSOR cursor) {
    platform::detail::logCall([&] { return "SetCursor cursor=" + cursorName(cursor); });
    platform::detail::State& s = state();
    if (cursor != nullptr && cursor != &arrow && cursor != &crosshair) return nullptr;
    const HCURSOR previous = s.cursor;
    s.cursor = cursor;
    if (cursor != nullptr) platform::detail::requireHost().setCursor(cursor->crosshair);
    tellHostVisibility();
    return previous;
}

int ShowCursor(BOOL show) {
    platform::detail::State& s = state();
    s.cursorDisplayCount += show ? 1 : -1;
    platform::detail::logCall([&] {
        return "ShowCursor show=" + std::to_string(show ? 1 : 0) + " count=" + std::to_string(s.cursorDisplayCount);
    });
    // The host hears of every call, also when the visibility stays as it was.
    s.cursorShownToHost = s.cursorDisplayCount >= 0 && s.cursor != nullptr;
    platform::detail::requireHost().showCursor(s.cursorShownToHost);
    return s.cursorDisplayCount;
}
