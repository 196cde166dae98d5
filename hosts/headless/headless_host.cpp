// The headless host: a virtual 640 by 480 screen and clock, scripted input, kept frames and boxes.
#include "hosts/headless/headless_host.h"

#include <algorithm>
#include <utility>

namespace hosts {

// Runs a program against an imaginary screen, with no real window or real waiting. Each wait for
// input takes one action from a queue of steps, and once the queue is empty finish() takes over
// with ticks, a close and a quit. Steps are appended through addStep and left behind through
// passEvent, which together keep the script reader on the step that is next. The remaining methods
// record what the program showed or asked for, so that a caller can look at it afterwards.
HeadlessHost::HeadlessHost() = default;

platform::Millis HeadlessHost::now() { return virtualClock; }

// The clock never runs backwards: at 100, a deadline of 60 leaves it at 100, yet the tick still
// counts.
void HeadlessHost::runTick(platform::Millis deadline) {
    if (deadline == platform::NO_DEADLINE) return;
    virtualClock = std::max(virtualClock, deadline);
    ++tickCount;
}

bool HeadlessHost::tickLimitReached() const { return tickLimit.has_value() && tickCount >= *tickLimit; }

platform::InputEvent HeadlessHost::stepEvent(const Step& step) const {
    return step.script ? scriptAt.event() : step.event;
}

// A script step stays current until its reader is at the end; other steps pass at once. A
// following script gets its reader here, because addStep sets it only for a step that is already
// next when appended.
void HeadlessHost::passEvent(const Step& step) {
    if (step.script) {
        scriptAt.next();
        if (!scriptAt.atEnd()) return;
    }
    ++nextStep;
    if (nextStep < steps.size() && steps[nextStep].script) scriptAt = steps[nextStep].script->reader();
}

// Every call does one thing, so a program that waits again and again always moves on: a step, a
// tick, the close, and from then on the quit.
void HeadlessHost::waitForInput(platform::Millis deadline) {
    if (nextStep < steps.size()) {
        Step& step = steps[nextStep];
        if (step.call) {
            // Copied first: the call may queue further steps, which moves the list.
            const std::function<void()> call = step.call;
            // Moved past before the call runs, so a call that itself waits for input goes on to
            // the following step instead of running this one again.
            passEvent(step);
            call();
            return;
        }
        const platform::InputEvent event = stepEvent(step);
        if (event.kind != platform::InputEvent::Kind::Tick) {
            passEvent(step);
            platform::postInput(event);
            return;
        }
        // Zero means the Tick step has not begun, so its count is loaded once. A count of 3 takes
        // three waits, and the third one passes the step.
        if (pendingTicks == 0) {
            if (event.count <= 0) {
                passEvent(step);
                return;
            }
            pendingTicks = event.count;
        }
        // Without a timer a tick still uses up one of the step's count, though runTick does not
        // add it to tickCount.
        if (!tickLimitReached() || deadline == platform::NO_DEADLINE) {
            runTick(deadline);
            if (--pendingTicks == 0) passEvent(step);
            return;
        }
        // Steps queued after this point still run, and the cleared pendingTicks lets a later Tick
        // load its own count.
        nextStep = steps.size();
        pendingTicks = 0;
    }
    finish(deadline);
}

void HeadlessHost::finish(platform::Millis deadline) {
    // With a limit of 5 and 3 ticks already run by the script, two more run here. Without a timer
    // no tick could bring the limit nearer, so the close follows at once.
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
    // The default origin is read only here, so changing it later does not move a window already
    // open.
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
    // Called after the copy is made, so a listener that reads lastFrame() finds this same frame
    // while keeping is on.
    if (frameListener) frameListener(frame);
}

void HeadlessHost::messageBox(const char* text, const char* caption) {
    writeMessageBoxLine(text, caption);
    shownMessageBoxes.push_back(MessageBoxRecord{text != nullptr ? text : "", caption != nullptr ? caption : ""});
}

void HeadlessHost::setCursor(bool crosshair) { cursorCrosshair = crosshair; }
void HeadlessHost::showCursor(bool visible) { cursorShown = visible; }

void HeadlessHost::setScript(platform::EventList events) {
    // A script step must hold at least one event, since stepEvent reads from the reader without
    // checking for its end.
    if (events.empty()) return;
    addStep(Step{platform::InputEvent{}, nullptr, std::make_shared<const platform::EventList>(std::move(events))});
}

void HeadlessHost::enqueue(const platform::InputEvent& event) { addStep(Step{event, nullptr, nullptr}); }

void HeadlessHost::enqueueCall(std::function<void()> call) {
    addStep(Step{platform::InputEvent{}, std::move(call), nullptr});
}

void HeadlessHost::addStep(Step step) {
    steps.push_back(std::move(step));
    // True only when all earlier steps are done: with two steps passed, nextStep is 2 and the push
    // makes the size 3.
    if (nextStep == steps.size() - 1 && steps.back().script) scriptAt = steps.back().script->reader();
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
