// Fault injection and observation of the Win32/DirectDraw/GDI stand-in, for tests.
//
// Faults stay in force until changed or until resetFaults (resetForTesting also resets them).
#pragma once

#include <string>
#include <vector>

#include "platform/ddraw.h"
#include "platform/win32.h"

namespace platform::testing {

// DirectDraw and GDI-on-surface calls whose result a test can dictate.
enum class Call {
    DirectDrawCreate,
    SetCooperativeLevel,
    SetDisplayMode,
    CreateSurfaceFlipping,  // CreateSurface asked for a flipping primary (DDSCAPS_FLIP)
    CreateSurfacePlain,     // CreateSurface asked for a plain primary
    GetAttachedSurface,
    CreatePalette,
    SurfaceSetPalette,
    Blt,
    GetDC,
    ReleaseDC,
    Flip,
    Restore,
};

// The call returns `result` and does nothing else (an out-parameter is set to null).
void failCall(Call call, HRESULT result);
// Flip returns these results in turn (doing nothing for a failure, swapping for DD_OK), then
// behaves normally again.
void setFlipResults(std::vector<HRESULT> results);
// CreateWindowExA returns null.
void failCreateWindow(bool fail);
void resetFaults();

// Every platform call the program made since the last clearCallLog, one line each, in order:
// the call's name, then its arguments as "name=value" with numbers in decimal except flags, styles
// and result codes, which are 0x-prefixed lower-case hexadecimal, for example
//   "CreateWindowExA exStyle=0x8 style=0x80000000 x=0 y=0 width=640 height=480"
//   "SetCooperativeLevel flags=0x11"
//   "SetDisplayMode width=640 height=480 bpp=8"
//   "CreateSurface flags=0x21 caps=0x218 backBuffers=1 -> 0x0"
//   "Blt flags=0x1000400 fill=0xffffff rect=0,0,640,480 -> 0x0"
//   "Flip flags=0x1 -> 0x887601c2"
// Each DirectDraw call ends with " -> " and its result code.
const std::vector<std::string>& callLog();
void clearCallLog();
// The lines of the call log that start with `name` followed by a space or the end of the line.
std::vector<std::string> callsNamed(const std::string& name);

// Live DirectDraw objects (display objects, surfaces, palettes), for leak checks after Release.
int liveDirectDrawObjects();

}  // namespace platform::testing
