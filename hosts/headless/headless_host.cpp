// The headless host: a virtual 640 by 480 screen and clock, scripted input, kept frames and boxes.
#include "hosts/headless/headless_host.h"

#include "platform/screen.h"

#include <algorithm>
#include <utility>

namespace hosts {
namespace {}  // namespace

HeadlessHost::HeadlessHost() = default;

platform::Millis HeadlessHost::now() { return clock_; }

void HeadlessHost::runTick(platform::Millis deadline) {
    if (deadline == platform::NO_DEADLINE) return;
    clock_ = std::max(clock_, deadline);
    ++ticksRun_;
}

bool HeadlessHost::tickLimitReached() const { return tickLimit_.has_value() && ticksRun_ >= *tickLimit_; }

// Every call does one thing, so a program that waits again and again always moves on: a step, a
// tick, the close, and from then on the quit.
void HeadlessHost::waitForInput(platform::Millis deadline) {
    if (nextStep_ < steps_.size()) {
        Step& step = steps_[nextStep_];
        if (step.call) {
            // Copied first: the call may queue further steps, which moves the list.
            const std::function<void()> call = step.call;
            ++nextStep_;
            call();
            return;
        }
        if (step.event.kind != platform::InputEvent::Kind::Tick) {
            const platform::InputEvent event = step.event;
            ++nextStep_;
            platform::postInput(event);
            return;
        }
        if (pendingTicks_ == 0) {
            if (step.event.count <= 0) {
                ++nextStep_;
                return;
            }
            pendingTicks_ = step.event.count;
        }
        if (!tickLimitReached() || deadline == platform::NO_DEADLINE) {
            runTick(deadline);
            if (--pendingTicks_ == 0) ++nextStep_;
            return;
        }
        nextStep_ = steps_.size();
        pendingTicks_ = 0;
    }
    finish(deadline);
}

void HeadlessHost::finish(platform::Millis deadline) {
    if (tickLimit_.has_value() && !tickLimitReached() && deadline != platform::NO_DEADLINE && !closeSent_) {
        runTick(deadline);
        return;
    }
    if (!closeSent_) {
        closeSent_ = true;
        platform::postClose();
        return;
    }
    platform::postQuit(0);
}

bool HeadlessHost::windowCreated(const char* /*title*/, bool fullScreen, int /*width*/, int /*height*/) {
    windowOpen_ = true;
    windowFullScreen_ = fullScreen;
    clientOrigin_ = fullScreen ? POINT{0, 0} : defaultClientOrigin_;
    return true;
}

void HeadlessHost::windowDestroyed() { windowOpen_ = false; }

POINT HeadlessHost::clientOrigin() const { return clientOrigin_; }

HRESULT HeadlessHost::setDisplayMode(int width, int height, int bitsPerPixel) {
    requestedDisplayMode_ = DisplayMode{width, height, bitsPerPixel};
    return ScreenHost::setDisplayMode(width, height, bitsPerPixel);
}

void HeadlessHost::present(const platform::Frame& frame) {
    ++framesShown_;
    // Assigned into the kept frame, whose pixels are reused from the second frame on.
    if (keepLastFrame_) lastFrame_ = frame;
    if (frameListener_) frameListener_(frame);
}

void HeadlessHost::messageBox(const char* text, const char* caption) {
    writeMessageBoxLine(text, caption);
    messageBoxes_.push_back(MessageBoxRecord{text != nullptr ? text : "", caption != nullptr ? caption : ""});
}

void HeadlessHost::setCursor(bool crosshair) { cursorCrosshair_ = crosshair; }
void HeadlessHost::showCursor(bool visible) { cursorVisible_ = visible; }

void HeadlessHost::setScript(std::vector<platform::InputEvent> events) {
    for (platform::InputEvent& event : events) steps_.push_back(Step{std::move(event), nullptr});
}

void HeadlessHost::enqueue(const platform::InputEvent& event) { steps_.push_back(Step{event, nullptr}); }

void HeadlessHost::enqueueCall(std::function<void()> call) {
    steps_.push_back(Step{platform::InputEvent{}, std::move(call)});
}

void HeadlessHost::setTickLimit(std::optional<std::uint64_t> ticks) { tickLimit_ = ticks; }
std::uint64_t HeadlessHost::ticksRun() const { return ticksRun_; }

void HeadlessHost::setDefaultClientOrigin(POINT origin) { defaultClientOrigin_ = origin; }

void HeadlessHost::setKeepLastFrame(bool keep) {
    keepLastFrame_ = keep;
    if (!keep) lastFrame_.reset();
}
std::size_t HeadlessHost::framesShown() const { return framesShown_; }
const std::optional<platform::Frame>& HeadlessHost::lastFrame() const { return lastFrame_; }
void HeadlessHost::setFrameListener(std::function<void(const platform::Frame&)> listener) {
    frameListener_ = std::move(listener);
}

const std::vector<HeadlessHost::MessageBoxRecord>& HeadlessHost::messageBoxes() const { return messageBoxes_; }
bool HeadlessHost::cursorVisible() const { return cursorVisible_; }
bool HeadlessHost::cursorIsCrosshair() const { return cursorCrosshair_; }
bool HeadlessHost::windowOpen() const { return windowOpen_; }
bool HeadlessHost::windowFullScreen() const { return windowFullScreen_; }
const std::optional<HeadlessHost::DisplayMode>& HeadlessHost::requestedDisplayMode() const {
    return requestedDisplayMode_;
}

}  // namespace hosts
