// Fault injection and observation of the Win32/DirectDraw/GDI stand-in, for tests: the test-hooks
// library, which only tests link.
//
// Faults stay in force until changed or until resetFaults (resetForTesting also resets them).
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "platform/ddraw.h"
#include "platform/detail/observer.h"
#include "platform/host.h"
#include "platform/win32.h"

namespace platform {

// Forgets every window, class, timer, queued message and DirectDraw object, resets the faults and
// empties the call log (turning it on), so that one test process can run several programs in a row.
void resetForTesting();

}  // namespace platform

namespace platform::testing {

// DirectDraw and GDI-on-surface calls whose result a test can dictate.
using Call = detail::DictatedCall;

// The call returns `result` and does nothing else (an out-parameter is set to null). DD_OK lifts
// the fault: the call does its work again.
void failCall(Call call, HRESULT result);
// Flip returns these results in turn (doing nothing for a failure, flipping as usual for DD_OK),
// then behaves normally again. The sequence goes before a failCall(Call::Flip) fault.
void setFlipResults(std::vector<HRESULT> results);
// CreateWindowExA returns null.
void failCreateWindow(bool fail);
void resetFaults();

// Every platform call the program made since the last clearCallLog, one line each, in order:
// the call's name, then its arguments as "name=value" with numbers in decimal except flags, styles,
// messages and result codes, which are 0x-prefixed lower-case hexadecimal; texts are in double
// quotes with \\ \" \n \r \t and \xNN escapes, or null. Each DirectDraw call ends with " -> " and
// its result code (Release: the references left, in decimal). The lines, exactly:
//   "RegisterClassExA size=48 style=0x3 className=\"quillMote\" menuName=\"quillMote\" hasIcon=0"
//       (a null class pointer: "RegisterClassExA class=null")
//   "CreateWindowExA exStyle=0x8 style=0x80000000 x=0 y=0 width=640 height=480"
//       (x and y of CW_USEDEFAULT print as -2147483648)
//   "ShowWindow cmd=10"
//   "UpdateWindow"
//   "DestroyWindow"                      (also when DefWindowProcA destroys on WM_CLOSE)
//   "GetSystemMetrics index=0"
//   "PostMessageA message=0x10 wParam=0 lParam=0"
//   "SendMessageA message=0x113 wParam=0 lParam=0"
//   "PostQuitMessage exitCode=0"
//   "SetTimer id=1 period=16"
//   "KillTimer id=1"
//   "LoadIconA instance=program id=32512"   (instance: null, program or other; a text name
//   "LoadCursorA instance=null id=32515"     prints as name="...")
//   "SetCursor cursor=crosshair"            (arrow, crosshair, none or invalid)
//   "ShowCursor show=1 count=1"             (count: the display counter after the call)
//   "MessageBoxA owner=null type=0x0 caption=\"ERROR\" text=\"Blitpane: Unable to create window\\n\""
//       (owner: null, window, or invalid for a handle that is no window)
//   "DirectDrawCreate -> 0x0"
//   "SetCooperativeLevel flags=0x11 -> 0x0"
//   "SetDisplayMode width=640 height=480 bpp=8 -> 0x0"
//   "CreateSurface flags=0x21 caps=0x218 backBuffers=1 -> 0x0"
//   "CreateSurface flags=0x1 caps=0x200 -> 0x0"   (backBuffers only with DDSD_BACKBUFFERCOUNT)
//   "GetAttachedSurface caps=0x4 -> 0x0"
//   "Blt flags=0x1000400 fill=0xffffff rect=0,0,640,480 -> 0x0"   (rect=null, fill=none without fx)
//   "GetDC -> 0x0"
//   "ReleaseDC -> 0x0"
//   "Flip flags=0x1 -> 0x887601c2"
//   "Restore -> 0x0"
//   "CreatePalette flags=0x4 -> 0x0"
//   "SetPalette -> 0x0"                  ("SetPalette palette=null -> 0x0" when detaching)
//   "Release DirectDraw -> 0"
//   "Release Surface -> 0"               (1 for the back buffer, which its chain keeps)
//   "Release Palette -> 1"               (a palette attached to a surface is held by it)
//   "SelectObject object=BLACK_PEN"      (WHITE_BRUSH, BLACK_BRUSH, NULL_BRUSH, WHITE_PEN,
//                                         BLACK_PEN, NULL_PEN, or invalid)
//   "SetPolyFillMode mode=2"
//   "Polygon count=3 points=0,0 10,0 10,10"
// GetMessageA, TranslateMessage, DispatchMessageA, DefWindowProcA, ClientToScreen,
// GetModuleHandleA, GetStockObject, wsprintfA and GetEntries are not logged, nor what hosts do.
// A run that reaches 200000 lines ends the log with "... call log full" and records no more.
const std::vector<std::string>& callLog();
void clearCallLog();
// The lines of the call log that start with `name` followed by a space or the end of the line.
std::vector<std::string> callsNamed(const std::string& name);
// Logging is off in a real run and on after every resetForTesting; a test may turn it off.
void setCallLogEnabled(bool enabled);

// Live DirectDraw objects (display objects, surfaces, palettes), for leak checks after Release.
// A flipping chain counts as two surfaces.
int liveDirectDrawObjects();

// The palette indices of a live surface, row by row, with its size; empty (and 0 by 0) for
// anything that is not a live surface. Either size pointer may be null.
std::vector<BYTE> surfacePixels(IDirectDrawSurface* surface, int* width, int* height);
// The entries of the palette attached to a live surface, or nothing when none is attached.
std::optional<std::array<PALETTEENTRY, 256>> attachedPalette(IDirectDrawSurface* surface);
// The palette the 8-bit display shows with when no palette is attached.
const std::array<PALETTEENTRY, 256>& defaultPalette();

struct WindowInfo {
    std::string className;
    std::string title;
    DWORD exStyle;
    DWORD style;
    int x;
    int y;
    int width;
    int height;
    HWND parent;
    HMENU menu;
    HINSTANCE instance;
    void* param;
    bool visible;
    bool active;
    bool destroyed;
};
// What CreateWindowExA made (also once destroyed), or nothing for a handle that is no window.
std::optional<WindowInfo> windowInfo(HWND window);
// The window input goes to: the newest window that is not destroyed, or null.
HWND programWindow();

// A registered class, with its text fields pointing at the stand-in's own copies.
std::optional<WNDCLASSEXA> registeredClass(const std::string& className);

struct TimerInfo {
    HWND window;
    UINT_PTR id;
    UINT periodMs;  // as used: held between 10 and 0x7FFFFFFF
    Millis due;     // on the host's clock
};
std::vector<TimerInfo> timers();

// Messages posted and not yet taken, in the order GetMessageA will take them.
std::vector<MSG> queuedMessages();
// Whether PostQuitMessage was called and GetMessageA has not yet taken the quit.
bool quitRequested();

// The ShowCursor display counter (the cursor shows while it is 0 or more).
int cursorDisplayCount();

}  // namespace platform::testing
