// The headless host: a virtual 640 by 480 screen and clock, scripted input, kept frames and boxes.
#include "hosts/headless/headless_host.h"

#include <algorithm>
#include <utility>

namespace hosts {

HeadlessHost::HeadlessHost() = default;

platform::Millis HeadlessHost::now() { return virtualClock; }

void HeadlessHost::runTick(platform::Millis deadline) {
    if (deadline == platform::NO_DEADLINE) return;
    virtualClock = std::max(virtualClock, deadline);
    ++tickCount;
}

bool HeadlessHost::tickLimitReached() const { return tickLimit.has_value() && tickCount >= *tickLimit; }

// Every call does one thing, so a program that waits again and again always moves on: a step, a
// tick, the close, and from then on the quit.
void HeadlessHost::waitForInput(platform::Millis deadline) {
    if (nextStep < steps.size()) {
        Step& step = steps[nextStep];
        if (step.call) {
            // Copied first: the call may queue further steps, which moves the list.
            const std::function<void()> call = step.call;
            ++nextStep;
            call();
            return;
        }
        if (step.event.kind != platform::InputEvent::Kind::Tick) {
            const platform::InputEvent event = step.event;
            ++nextStep;
            platform::postInput(event);
            return;
        }
        if (pendingTicks == 0) {
            if (step.event.count <= 0) {
                ++nextStep;
                return;
            }
            pendingTicks = step.event.count;
        }
        if (!tickLimitReached() || deadline == platform::NO_DEADLINE) {
            runTick(deadline);
            if (--pendingTicks == 0) ++nextStep;
            return;
        }
        nextStep = steps.size();
        pendingTicks = 0;
    }
    finish(deadline);
}

void HeadlessHost::finish(platform::Millis deadline) {
    if (tickLimit.has_value() && !tickLimitReached() && deadline != platform::NO_DEADLINE && !closeSent) {
        runTick(deadline);
        return;
    }
    if (!closeSent) {
        closeSent = true;
        platform::postClose();
        return;
    }
    platform::postQuit(0);
}

bool HeadlessHost::windowCreated(const char* /*title*/, bool fullScreen, int /*width*/, int /*height*/) {
    windowIsOpen = true;
    windowIsFullScreen = fullScreen;
    windowClientOrigin = fullScreen ? POINT{0, 0} : defaultClientOrigin;
    return true;
}

void HeadlessHost::windowDestroyed() { windowIsOpen = false; }

POINT HeadlessHost::clientOrigin() const { return windowClientOrigin; }

HRESULT HeadlessHost::setDisplayMode(int width, int height, int bitsPerPixel) {
    lastRequestedMode = DisplayMode{width, height, bitsPerPixel};
    return ScreenHost::setDisplayMode(width, height, bitsPerPixel);
}

void HeadlessHost::present(const platform::Frame& frame) {
    ++shownFrameCount;
    // Assigned into the kept frame, whose pixels are reused from the second frame on.
    if (keepLastFrame) keptFrame = frame;
    if (frameListener) frameListener(frame);
}

void HeadlessHost::messageBox(const char* text, const char* caption) {
    writeMessageBoxLine(text, caption);
    shownMessageBoxes.push_back(MessageBoxRecord{text != nullptr ? text : "", caption != nullptr ? caption : ""});
}

void HeadlessHost::setCursor(bool crosshair) { cursorCrosshair = crosshair; }
void HeadlessHost::showCursor(bool visible) { cursorShown = visible; }

void HeadlessHost::setScript(std::vector<platform::InputEvent> events) {
    for (platform::InputEvent& event : events) steps.push_back(Step{std::move(event), nullptr});
}

void HeadlessHost::enqueue(const platform::InputEvent& event) { steps.push_back(Step{event, nullptr}); }

void HeadlessHost::enqueueCall(std::function<void()> call) {
    steps.push_back(Step{platform::InputEvent{}, std::move(call)});
}

void HeadlessHost::setTickLimit(std::optional<std::uint64_t> ticks) { tickLimit = ticks; }
std::uint64_t HeadlessHost::ticksRun() const { return tickCount; }

void HeadlessHost::setDefaultClientOrigin(POINT origin) { defaultClientOrigin = origin; }

void HeadlessHost::setKeepLastFrame(bool keep) {
    keepLastFrame = keep;
    if (!keep) keptFrame.reset();
}
std::size_t HeadlessHost::framesShown() const { return shownFrameCount; }
const std::optional<platform::Frame>& HeadlessHost::lastFrame() const { return keptFrame; }
void HeadlessHost::setFrameListener(std::function<void(const platform::Frame&)> listener) {
    frameListener = std::move(listener);
}

const std::vector<HeadlessHost::MessageBoxRecord>& HeadlessHost::messageBoxes() const { return shownMessageBoxes; }
bool HeadlessHost::cursorVisible() const { return cursorShown; }
bool HeadlessHost::cursorIsCrosshair() const { return cursorCrosshair; }
bool HeadlessHost::windowOpen() const { return windowIsOpen; }
bool HeadlessHost::windowFullScreen() const { return windowIsFullScreen; }
const std::optional<HeadlessHost::DisplayMode>& HeadlessHost::requestedDisplayMode() const { return lastRequestedMode; }

}  // namespace hosts
