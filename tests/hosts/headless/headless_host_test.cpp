// The headless host driving a message loop: scripted steps, the virtual clock, the tick limit,
// the close and quit that end every run, windows, display modes, frames and message boxes.
#include <gtest/gtest.h>

#include <vector>

#include "platform/screen.h"
#include "tests/platform/platform_fixture.h"

namespace {

using platform::InputEvent;

// Runs small window programs on the headless host and checks the messages they got, the ticks run
// and the clock. Most tests open a window, give the host a script or queued events, then run the
// message loop until the host ends it, and only then look at what was recorded. Other tests call
// the host directly, with no loop, for window placement, display modes and shown frames. The
// script and any tick limit must be set before the loop starts, since the loop doesn't return
// until the run is over.
class HeadlessHostTest : public PlatformTest {
protected:
    // A program like the real one: a window with a 16 ms timer that quits when destroyed.
    void startProgram() {
        quitOnDestroy();
        window = makeWindow(true);
        ASSERT_NE(window, nullptr);
        // With no callback given, each period arrives as a WM_TIMER message, which the tests can
        // count.
        SetTimer(window, 1, 16, nullptr);
    }

    HWND window = nullptr;
};

TEST_F(HeadlessHostTest, ScriptStepsComeInOrderAndTheRunEndsWithAClose) {
    startProgram();
    InputEvent move;
    move.kind = InputEvent::Kind::MouseMove;
    host.setScript({InputEvent::keyDown('A', 'a'), InputEvent::tick(2), move});
    EXPECT_EQ(runMessageLoop(), 0);
    // One scripted key gives both WM_KEYDOWN and WM_CHAR. The script holds no close: the host adds
    // WM_CLOSE once the steps run out, and WM_DESTROY follows from it.
    EXPECT_EQ(receivedKinds(),
              (std::vector<UINT>{WM_KEYDOWN, WM_CHAR, WM_TIMER, WM_TIMER, WM_MOUSEMOVE, WM_CLOSE, WM_DESTROY}));
    EXPECT_EQ(host.ticksRun(), 2u);
    EXPECT_EQ(host.now(), 32u);  // each tick jumps the clock to the timer's next period
    EXPECT_FALSE(host.windowOpen());
}

TEST_F(HeadlessHostTest, TickLimitRunsTheTimerOnAfterTheScript) {
    startProgram();
    host.setScript({InputEvent::tick(2)});
    // The limit counts the script's ticks too: 2 scripted and 3 more make 5, not 7, and 5 periods
    // of 16 ms put the clock at 80.
    host.setTickLimit(5);
    runMessageLoop();
    EXPECT_EQ(receivedOf(WM_TIMER).size(), 5u);
    EXPECT_EQ(host.ticksRun(), 5u);
    EXPECT_EQ(host.now(), 80u);
    EXPECT_EQ(receivedKinds().back(), WM_DESTROY);
}

TEST_F(HeadlessHostTest, TickLimitCutsTheScriptAtTheTickThatWouldPassIt) {
    startProgram();
    host.setScript(
        {InputEvent::tick(2), InputEvent::keyDown('B', 'b'), InputEvent::tick(3), InputEvent::keyDown('C', 'c')});
    // The first step uses up the whole limit, so not even one of the next three ticks runs.
    host.setTickLimit(2);
    runMessageLoop();
    EXPECT_EQ(receivedOf(WM_TIMER).size(), 2u);
    // The key before the next tick still came; the one after it did not.
    const auto characters = receivedOf(WM_CHAR);
    ASSERT_EQ(characters.size(), 1u);
    EXPECT_EQ(characters[0].wParam, static_cast<WPARAM>('b'));
}

TEST_F(HeadlessHostTest, ProgramThatIgnoresTheCloseStillEnds) {
    window = makeWindow(true);
    // Answering 0 to everything keeps WM_CLOSE from the default handling that would destroy the
    // window. No WM_DESTROY comes and the window stays open, yet the loop must still return.
    windowReaction() = [](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; };
    SetTimer(window, 1, 16, nullptr);
    EXPECT_EQ(runMessageLoop(), 0);
    EXPECT_EQ(receivedKinds(), std::vector<UINT>{WM_CLOSE});
    EXPECT_TRUE(host.windowOpen());
}

TEST_F(HeadlessHostTest, WaitingWithoutWindowOrTimerEndsAtOnce) {
    // Nothing could ever wake this loop, so the host has to end it rather than wait forever.
    EXPECT_EQ(runMessageLoop(), 0);
    EXPECT_EQ(host.ticksRun(), 0u);
}

TEST_F(HeadlessHostTest, TicksWhileNoTimerRunsPassWithoutMovingTheClock) {
    quitOnDestroy();
    window = makeWindow(true);
    host.setScript({InputEvent::tick(3), InputEvent::keyDown('A', 'a')});
    host.setTickLimit(10);  // no timer: the limit cannot be reached, so the close comes at once
    runMessageLoop();
    // The three ticks yield no WM_TIMER, and the key behind them still arrives.
    EXPECT_EQ(receivedKinds(), (std::vector<UINT>{WM_KEYDOWN, WM_CHAR, WM_CLOSE, WM_DESTROY}));
    EXPECT_EQ(host.ticksRun(), 0u);
    EXPECT_EQ(host.now(), 0u);
}

TEST_F(HeadlessHostTest, QueuedCallsRunAtTheirPlace) {
    startProgram();
    std::vector<std::uint64_t> ticksSeen;
    host.enqueue(InputEvent::tick(1));
    host.enqueueCall([&] {
        ticksSeen.push_back(host.ticksRun());
        // The inner call joins the end of the queue, behind the two ticks enqueued before the loop
        // began, so it sees 1 + 2 = 3 ticks.
        host.enqueueCall([&] { ticksSeen.push_back(host.ticksRun()); });  // queued from a call
    });
    host.enqueue(InputEvent::tick(2));
    runMessageLoop();
    EXPECT_EQ(ticksSeen, (std::vector<std::uint64_t>{1, 3}));
}

TEST_F(HeadlessHostTest, RecorderSeesScriptInputAndTicksInOrder) {
    startProgram();
    std::vector<InputEvent> recorded;
    platform::setRecorder([&](const InputEvent& event) { recorded.push_back(event); });
    InputEvent press;
    press.kind = InputEvent::Kind::ButtonDown;
    press.button = InputEvent::Button::Right;
    press.x = 7;
    press.y = 9;
    host.setScript({InputEvent::tick(1), press, InputEvent::tick(1)});
    runMessageLoop();
    // A tick is recorded as a default InputEvent. The close that ends the run leaves no entry.
    EXPECT_EQ(recorded, (std::vector<InputEvent>{InputEvent{}, press, InputEvent{}}));
    // The recorder holds a reference to a local vector, so it must go before the test returns.
    platform::setRecorder(nullptr);
}

TEST_F(HeadlessHostTest, FullScreenWindowSitsAtTheOriginAndWindowedAtTheDefault) {
    host.setDefaultClientOrigin(POINT{100, 50});
    HWND fullScreen = makeWindow(true);
    EXPECT_TRUE(host.windowFullScreen());
    EXPECT_EQ(host.clientOrigin().x, 0);
    DestroyWindow(fullScreen);
    makeWindow(false);
    EXPECT_FALSE(host.windowFullScreen());
    EXPECT_EQ(host.clientOrigin().x, 100);
    EXPECT_EQ(host.clientOrigin().y, 50);
}

TEST_F(HeadlessHostTest, OnlyTheScreensOwnModeIsAccepted) {
    EXPECT_EQ(host.setDisplayMode(SCREEN_WIDTH, SCREEN_HEIGHT, 8), DD_OK);
    EXPECT_EQ(host.setDisplayMode(SCREEN_WIDTH, SCREEN_HEIGHT, 16), DDERR_INVALIDMODE);
    EXPECT_EQ(host.setDisplayMode(1024, 768, 8), DDERR_INVALIDMODE);
    // A refused mode is still remembered as the last one requested.
    EXPECT_EQ(host.requestedDisplayMode()->width, 1024);
}

TEST_F(HeadlessHostTest, ShownFramesAreCountedKeptAndHandedToTheListener) {
    std::vector<int> widths;
    host.setFrameListener([&](const platform::Frame& frame) { widths.push_back(frame.width); });
    platform::Frame frame;
    frame.width = 2;
    frame.height = 1;
    frame.pixels = {4, 5};
    host.present(frame);
    frame.pixels = {6, 7};
    host.present(frame);
    EXPECT_EQ(host.framesShown(), 2u);
    // The second frame replaced the first as the kept one, while the count and the listener saw
    // both.
    EXPECT_EQ(host.lastFrame()->pixels, (std::vector<BYTE>{6, 7}));
    EXPECT_EQ(widths, (std::vector<int>{2, 2}));

    host.setKeepLastFrame(false);
    EXPECT_FALSE(host.lastFrame().has_value()) << "the kept copy goes";
    host.present(frame);
    EXPECT_FALSE(host.lastFrame().has_value()) << "and none is made";
    EXPECT_EQ(host.framesShown(), 3u);
    EXPECT_EQ(widths.size(), 3u) << "the listener still sees every frame";
}

}  // namespace
