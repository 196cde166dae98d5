// Blitpane: the program's display framework object, its six application callbacks and the
// program-wide framework state.
#pragma once

#include <cstdint>

#include "platform/ddraw.h"
#include "platform/win32.h"

class Blitpane;

// Callbacks are plain functions whose first argument is the framework object; results are ignored.
using InitCallback = void (*)(Blitpane*);
using ShutdownCallback = void (*)(Blitpane*);
using FrameCallback = void (*)(Blitpane*);
using DrawCallback = void (*)(Blitpane*, HDC);
using MouseCallback = void (*)(Blitpane*, std::uint32_t event, double x, double y);
using KeyCallback = void (*)(Blitpane*, std::uint32_t character);

// Codes handed to the mouse callback.
enum MouseEvent : std::uint32_t {
    LeftDown = 0,
    LeftUp = 1,
    RightDown = 2,
    RightUp = 3,
    Move = 4,
};

// One per program: made by the entry, never destroyed. The window procedure reaches it through
// theBlitpane; the callbacks, background colour and size are read through the virtual accessors.
class Blitpane final {
public:
    Blitpane(HINSTANCE instance, int showCommand);

    // Opens the window and the DirectDraw display; false when a window already existed or a step
    // failed (display failures are shown in an "ERROR" box first).
    virtual bool create(const char* name, bool fullScreen, std::int32_t width, std::int32_t height,
                        std::int32_t bitsPerPixel);
    // Gives back the palette, the surfaces and the DirectDraw object; safe to call any number of times.
    virtual void release();
    // Timer identifier 1 on the window; nothing without a window.
    virtual void startTimer(std::uint32_t periodMs);
    virtual void stopTimer();
    // Runs one whole frame (or skips it while inactive) before returning; nothing without a window.
    virtual void triggerFrame();
    virtual std::uint32_t getBackgroundColor();
    virtual void setBackgroundColor(std::uint32_t color);
    // 256 colours as 0x00BBGGRR; makes an 8-bit palette and attaches it to the primary surface.
    virtual HRESULT setPalette(const std::uint32_t* colors);
    // Entry i has red, green and blue all i.
    virtual HRESULT setGreyPalette();
    virtual void setInitCallback(InitCallback callback);
    virtual InitCallback getInitCallback();
    virtual void setShutdownCallback(ShutdownCallback callback);
    virtual ShutdownCallback getShutdownCallback();
    virtual void setFrameCallback(FrameCallback callback);
    virtual FrameCallback getFrameCallback();
    virtual void setDrawCallback(DrawCallback callback);
    virtual DrawCallback getDrawCallback();
    virtual void setMouseCallback(MouseCallback callback);
    virtual MouseCallback getMouseCallback();
    virtual void setKeyCallback(KeyCallback callback);
    virtual KeyCallback getKeyCallback();
    virtual std::int32_t getWidth();
    virtual std::int32_t getHeight();

    IDirectDraw* directDraw = nullptr;
    IDirectDrawSurface* primary = nullptr;
    IDirectDrawSurface* backBuffer = nullptr;  // full-screen flipping chain only
    IDirectDrawPalette* palette = nullptr;
    bool isFullScreen = false;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t bitsPerPixel = 0;
    InitCallback initCallback = nullptr;
    ShutdownCallback shutdownCallback = nullptr;
    FrameCallback frameCallback = nullptr;
    DrawCallback drawCallback = nullptr;
    MouseCallback mouseCallback = nullptr;
    KeyCallback keyCallback = nullptr;
    HWND window = nullptr;
    HINSTANCE instance = nullptr;
    std::int32_t showCommand = 0;
    // Raw pixel value the frame is cleared to (a palette index at 8 bits per pixel).
    std::uint32_t backgroundColor = 0;

private:
    HRESULT attachPalette(PALETTEENTRY* entries);
};

struct MousePosition {
    double x;
    double y;
};

// Program-wide framework state, touched only on the message-loop thread.
extern Blitpane* theBlitpane;
extern bool appActive;
extern std::int32_t mouseMoveBudget;  // mouse moves that may still be passed on before the next tick
extern MousePosition lastMousePosition;

// Supplied by the application: sets the callbacks. The entry calls it once, right after making
// the framework object.
void registerCallbacks(Blitpane* blitpane);

// The window procedure named in the window class.
LRESULT windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The program's entry: makes the framework object, registers the callbacks, runs init, the
// message loop and shutdown. Returns the exit code: the quit message's parameter after a normal
// close, 0 when init left no window, 1 when the framework object could not be made.
int WinMain(HINSTANCE instance, HINSTANCE previousInstance, LPSTR commandLine, int showCommand);

// Puts the program-wide framework state back to its values at start, freeing the object the entry
// made, for tests that run the entry several times in one process. A running program never
// calls it: its framework object lives until the process ends.
void resetFrameworkState();
