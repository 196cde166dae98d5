// The host under the Win32/DirectDraw/GDI stand-in: where input, time, the screen and message boxes
// really come from. One host is installed per run: the headless one (hosts/headless/) or the SDL2 window
// (hosts/sdl/).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include "platform/ddraw.h"
#include "platform/event_list.h"
#include "platform/input_event.h"
#include "platform/scene.h"
#include "platform/win32.h"

namespace platform {

// A frame as the screen showed it: palette indices, row by row, and the palette in force.
struct Frame {
    int width = 0;
    int height = 0;
    std::vector<BYTE> pixels;  // width * height indices
    std::array<PALETTEENTRY, 256> palette{};
};

// Time in milliseconds on the host's clock.
using Millis = std::uint64_t;
constexpr Millis NO_DEADLINE = std::numeric_limits<Millis>::max();

class Host {
public:
    virtual ~Host() = default;

    // The screen's size in pixels, as GetSystemMetrics reports it.
    virtual int screenWidth() const = 0;
    virtual int screenHeight() const = 0;
    virtual Millis now() = 0;

    // Called by GetMessageA when the queue is empty: deliver input with postInput, or let the
    // clock run on to `deadline` (the next timer tick), whichever comes first. Returns after
    // either; it may also return early with nothing done.
    virtual void waitForInput(Millis deadline) = 0;

    // Called by GetMessageA when a timer's time (`due`) has come, before it makes the WM_TIMER:
    // post the input that arrived meanwhile, without waiting, so that input is taken ahead of the
    // tick even when the program is too busy ever to find its queue empty. A host whose input
    // only arrives in waitForInput does nothing.
    virtual void pollInput(Millis due) { static_cast<void>(due); }

    // The window the program made: its style, size and the client area's screen origin. The host
    // opens whatever it shows the screen in. Returns false when the window cannot be made.
    virtual bool windowCreated(const char* title, bool fullScreen, int width, int height) = 0;
    virtual void windowDestroyed() = 0;
    virtual POINT clientOrigin() const = 0;

    // The display mode asked for by a full-screen program (SetDisplayMode).
    virtual HRESULT setDisplayMode(int width, int height, int bitsPerPixel) = 0;

    // A finished frame, shown with its palette: after Flip, or, in windowed mode, when the message
    // queue runs dry and the screen changed since it was last shown.
    virtual void present(const Frame& frame) = 0;

    // Whether the host draws scenes now; while it does, the program hands it each frame's scene
    // (showScene, platform/scene.h) before it draws the frame. A host that never does keeps these.
    virtual bool wantsScene() const { return false; }
    virtual void showScene(const Scene& scene) { static_cast<void>(scene); }
    // The most picture pixels per world pixel at which this run's scenes may be drawn from now on,
    // from 1 to MAX_SCENE_SCALE (platform/scene.h): shapes made for the scene need no finer detail
    // than that picture shows. A host that does not know says the largest.
    virtual double sceneScale() const { return MAX_SCENE_SCALE; }
    // Whether anything needs the frame's picture now (a host that shows only scenes may not); while
    // nothing does, the program may present a frame it left undrawn, which the host must not show.
    // The answer changes only while the host takes input (waitForInput, pollInput) or a scene
    // (showScene, which comes before the drawing), so it holds from a frame's drawing to its present.
    virtual bool wantsFrame() const { return true; }

    // A modal message box; returns once the user has closed it.
    virtual void messageBox(const char* text, const char* caption) = 0;

    // The cursor: crosshair or arrow, shown or hidden.
    virtual void setCursor(bool crosshair) = 0;
    virtual void showCursor(bool visible) = 0;

    // Scripted input: events to deliver as if the user made them, ticks counted on the timer.
    // Events before the first Tick reach the program before its first frame.
    virtual void setScript(EventList events) = 0;
};

// Installs the host for the rest of the run (the caller keeps ownership). Must precede every other
// platform call.
void setHost(Host* host);
Host* host();

// Hosts deliver input through these: the message goes to the queue of the program's window, in
// client coordinates; a key press carries the character it types. Messages are taken in the order
// they were posted. A Tick event is ignored here: ticks come from the timer.
void postInput(const InputEvent& event);
void postActivation(bool active);
void postClose();
// Ends the message loop once the queue is empty, as PostQuitMessage does (without a call-log line).
void postQuit(int exitCode);

// Receives every input event the program is given (through postInput) and one Tick event for every
// WM_TIMER that GetMessageA produces, in order, as they happen; empty to stop recording.
void setRecorder(std::function<void(const InputEvent&)> recorder);

}  // namespace platform
