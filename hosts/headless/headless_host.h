// The headless host: a virtual 640 by 480 screen, a virtual clock that jumps straight to every timer
// tick, input fed by the caller, shown frames kept for inspection, message boxes on standard error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hosts/screen_host.h"
#include "platform/host.h"

namespace hosts {

class HeadlessHost final : public ScreenHost {
public:
    struct MessageBoxRecord {
        std::string text;
        std::string caption;
    };

    HeadlessHost();

    platform::Millis now() override;
    // Delivers the next queued step: an input event is posted; a Tick moves the clock to
    // `deadline` (the timer's next tick) and counts it; a call runs. With nothing queued, ticks go on
    // until the tick limit, if one is set; then (or at once, without a limit) the window is closed as
    // Escape would close it, and if the program still waits after that, the quit is posted.
    // A Tick while no timer runs (deadline NO_DEADLINE) passes without moving the clock and is not
    // counted. The tick limit bounds the script's ticks too: once it is reached, the steps left
    // before the next Tick are still delivered, and the rest of the script is dropped.
    void waitForInput(platform::Millis deadline) override;
    bool windowCreated(const char* title, bool fullScreen, int width, int height) override;
    void windowDestroyed() override;
    POINT clientOrigin() const override;
    // Noted for requestedDisplayMode, and answered as every host of the screen answers it.
    HRESULT setDisplayMode(int width, int height, int bitsPerPixel) override;
    void present(const platform::Frame& frame) override;
    // It draws no scenes, so what is made for them needs no detail finer than the world's pixels.
    double sceneScale() const override { return 1.0; }
    // Written to standard error as "CAPTION: TEXT" (a line break added when the text has none),
    // kept, and closed at once.
    void messageBox(const char* text, const char* caption) override;
    void setCursor(bool crosshair) override;
    void showCursor(bool visible) override;
    void setScript(platform::EventList events) override;

    // Queue further steps after those already queued.
    void enqueue(const platform::InputEvent& event);
    void enqueueCall(std::function<void()> call);

    // Timer ticks to run in all (script ticks included) before the window is closed.
    void setTickLimit(std::optional<std::uint64_t> ticks);
    std::uint64_t ticksRun() const;

    // Where a window placed by the system (CW_USEDEFAULT) has its client area; (0, 0) by default.
    void setDefaultClientOrigin(POINT origin);

    // Shown frames: how many, the last one, and a listener called with each as it is shown.
    // The last frame is a copy kept for inspection, made only while keepLastFrame is on (the
    // default); the listener sees each frame without a copy.
    void setKeepLastFrame(bool keep);
    std::size_t framesShown() const;
    const std::optional<platform::Frame>& lastFrame() const;
    void setFrameListener(std::function<void(const platform::Frame&)> listener);

    const std::vector<MessageBoxRecord>& messageBoxes() const;
    bool cursorVisible() const;
    bool cursorIsCrosshair() const;
    bool windowOpen() const;
    bool windowFullScreen() const;

    struct DisplayMode {
        int width;
        int height;
        int bitsPerPixel;
    };
    // The last mode a program asked for (accepted or not), if any.
    const std::optional<DisplayMode>& requestedDisplayMode() const;

private:
    struct Step {
        platform::InputEvent event;
        std::function<void()> call;  // when set, the step runs this instead of delivering `event`
        // When set, the step delivers these events, one at a time, instead of `event`.
        std::shared_ptr<const platform::EventList> script;
    };

    // The event the current step delivers next, and the move past it.
    platform::InputEvent stepEvent(const Step& step) const;
    void passEvent(const Step& step);
    // Appends a step; a script that is next gets its reader.
    void addStep(Step step);

    // One tick of the timer due at `deadline`; nothing happens without a timer.
    void runTick(platform::Millis deadline);
    bool tickLimitReached() const;
    // After the script: ticks up to the limit, then the close, then the quit.
    void finish(platform::Millis deadline);

    std::vector<Step> steps;
    std::size_t nextStep = 0;
    // Where the script of steps[nextStep] is, when that step has one.
    platform::EventList::Reader scriptAt;
    int pendingTicks = 0;  // ticks left of the Tick step under way; 0 before it starts
    platform::Millis virtualClock = 0;
    std::optional<std::uint64_t> tickLimit;
    std::uint64_t tickCount = 0;
    bool closeSent = false;
    POINT defaultClientOrigin{0, 0};
    POINT windowClientOrigin{0, 0};
    bool windowIsOpen = false;
    bool windowIsFullScreen = false;
    std::optional<DisplayMode> lastRequestedMode;
    std::size_t shownFrameCount = 0;
    bool keepLastFrame = true;
    std::optional<platform::Frame> keptFrame;
    std::function<void(const platform::Frame&)> frameListener;
    std::vector<MessageBoxRecord> shownMessageBoxes;
    bool cursorShown = true;
    bool cursorCrosshair = false;
};

}  // namespace hosts
