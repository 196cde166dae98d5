// The frame on every timer tick: callback order, clearing, drawing, flipping and its failure paths.
#include "platform/screen.h"
#include "tests/framework/framework_fixture.h"

#include <algorithm>

namespace {

using platform::testing::Call;
using platform::testing::callsNamed;

// Frames are driven by WM_TIMER messages or by triggerFrame, and checked from two sides: the
// callback log shows what the application was asked to do, the platform call log which surface
// calls were made and in what order. Tests steer a frame by making a platform call fail or by
// listing the results that Flip gives. FrameTest::open clears both logs once the display exists,
// so counts start from the first tick of the test; failures meant for create have to be set before
// it, the others after it.
bool contains(const std::string& line, const std::string& part) { return line.find(part) != std::string::npos; }

// The names of the surface calls in the call log, in order.
std::vector<std::string> callNames() {
    static const std::vector<std::string> surfaceCalls = {"Blt", "GetDC", "ReleaseDC", "Flip", "Restore"};
    std::vector<std::string> names;
    for (const std::string& line : platform::testing::callLog()) {
        // The name is the text before the first space, so "Flip flags=0x1" gives "Flip". In a line
        // without a space find returns npos and substr keeps the whole line.
        const std::string name = line.substr(0, line.find(' '));
        if (std::find(surfaceCalls.begin(), surfaceCalls.end(), name) != surfaceCalls.end()) {
            names.push_back(name);
        }
    }
    return names;
}

class FrameTest : public FrameworkTest {
protected:
    // Returns void because ASSERT_TRUE can only be used in such a function. The background colour
    // is set here so that the fill is a known value in the Blt line and in the pixels.
    void open(bool fullScreen) {
        setRecordingCallbacks(&pane());
        ASSERT_TRUE(createDisplay(fullScreen));
        pane().setBackgroundColor(0xFFFFFF);
        callbackLog = {};
        platform::testing::clearCallLog();
    }
    // SendMessageA calls the window procedure directly, so the frame is complete when this returns
    // and no message loop or running timer is needed. The 1 is the identifier that startTimer
    // gives its timer.
    void tick() { SendMessageA(pane().window, WM_TIMER, 1, 0); }
};

TEST_F(FrameTest, FullScreenFrameCallsFrameClearsDrawsReleasesAndFlipsInThatOrder) {
    open(true);
    tick();
    EXPECT_EQ(callbackLog.lines, (std::vector<std::string>{"frame", "draw"}));
    EXPECT_EQ(callNames(), (std::vector<std::string>{"Blt", "GetDC", "ReleaseDC", "Flip"}));
    const auto blts = callsNamed("Blt");
    ASSERT_EQ(blts.size(), 1u);
    // The flags are DDBLT_WAIT (0x1000000) together with DDBLT_COLORFILL (0x400); the 0x1 of the
    // flip below is DDFLIP_WAIT.
    EXPECT_TRUE(contains(blts[0], "flags=0x1000400")) << blts[0];
    EXPECT_TRUE(contains(blts[0], "fill=0xffffff")) << blts[0];
    EXPECT_TRUE(contains(blts[0], "rect=0,0,640,480")) << blts[0];
    EXPECT_TRUE(contains(callsNamed("Flip")[0], "flags=0x1")) << callsNamed("Flip")[0];
    EXPECT_EQ(mouseMoveBudget, 1);

    // What was shown is the cleared back buffer: the fill keeps the low 8 bits of the colour.
    ASSERT_TRUE(host.lastFrame().has_value());
    const auto& pixels = host.lastFrame()->pixels;
    EXPECT_TRUE(std::all_of(pixels.begin(), pixels.end(), [](BYTE p) { return p == 0xFF; }));
}

TEST_F(FrameTest, ClearUsesTheSizeGivenToCreate) {
    setRecordingCallbacks(&pane());
    // A size other than 640 by 480, so that a clear using the screen constants would fail the
    // rectangle check.
    ASSERT_TRUE(pane().create("quillMote", false, 320, 200, 8));
    platform::testing::clearCallLog();
    tick();
    ASSERT_EQ(callsNamed("Blt").size(), 1u);
    EXPECT_TRUE(contains(callsNamed("Blt")[0], "rect=0,0,320,200")) << callsNamed("Blt")[0];
}

TEST_F(FrameTest, InactiveTickCallsNothingAndTouchesNoSurface) {
    open(true);
    SendMessageA(pane().window, WM_ACTIVATEAPP, 0, 0);
    // Emptied by hand, so that the 1 at the end can only come from this tick.
    mouseMoveBudget = 0;
    tick();
    EXPECT_TRUE(callbackLog.lines.empty());
    EXPECT_TRUE(callNames().empty());
    EXPECT_EQ(mouseMoveBudget, 1);
}

TEST_F(FrameTest, FailedDeviceContextSkipsDrawButStillClearsAndFlips) {
    open(true);
    platform::testing::failCall(Call::GetDC, DDERR_CANTCREATEDC);
    tick();
    EXPECT_EQ(callbackLog.lines, (std::vector<std::string>{"frame"}));
    // ReleaseDC is absent because no device context was obtained, while the flip still follows.
    EXPECT_EQ(callNames(), (std::vector<std::string>{"Blt", "GetDC", "Flip"}));
}

TEST_F(FrameTest, FailedClearIsIgnored) {
    open(true);
    platform::testing::failCall(Call::Blt, DDERR_SURFACELOST);
    tick();
    EXPECT_EQ(callbackLog.lines, (std::vector<std::string>{"frame", "draw"}));
    EXPECT_EQ(callsNamed("Flip").size(), 1u);
}

TEST_F(FrameTest, FlipResultsDecideWhetherToRestoreOrFlipAgain) {
    struct Case {
        const char* name;
        std::vector<HRESULT> results;
        std::size_t flips;
        std::size_t restores;
    };
    // Each Flip takes the next result in the list. Two "still drawing" results and then DD_OK make
    // three flips and no restore. A lost surface is restored and ends the frame, so the DD_OK
    // after it is left unused and the flip count stays at 1.
    const Case cases[] = {
        {"ok", {DD_OK}, 1, 0},
        {"lost: restore once, no second flip", {DDERR_SURFACELOST, DD_OK}, 1, 1},
        {"still drawing: flip until something else", {DDERR_WASSTILLDRAWING, DDERR_WASSTILLDRAWING, DD_OK}, 3, 0},
        {"still drawing then lost", {DDERR_WASSTILLDRAWING, DDERR_SURFACELOST}, 2, 1},
        {"other failure: stop", {DDERR_GENERIC, DD_OK}, 1, 0},
    };
    open(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::testing::setFlipResults(c.results);
        platform::testing::clearCallLog();
        tick();
        EXPECT_EQ(callsNamed("Flip").size(), c.flips);
        EXPECT_EQ(callsNamed("Restore").size(), c.restores);
        // Drops results that the case left unused, such as the DD_OK behind a lost surface, so
        // that they do not outlive their case.
        platform::testing::setFlipResults({});
    }
}

TEST_F(FrameTest, RestoreFailureStillEndsTheFrame) {
    open(true);
    platform::testing::setFlipResults({DDERR_SURFACELOST});
    platform::testing::failCall(Call::Restore, DDERR_SURFACELOST);
    tick();
    EXPECT_EQ(callsNamed("Flip").size(), 1u);
    EXPECT_EQ(callsNamed("Restore").size(), 1u);
    // The move budget is refilled even when both the flip and the restore have failed.
    EXPECT_EQ(mouseMoveBudget, 1);
}

TEST_F(FrameTest, WindowedFrameDrawsOnThePrimaryAndNeverFlips) {
    open(false);
    EXPECT_EQ(pane().backBuffer, nullptr);
    pane().setBackgroundColor(0x1234);  // raw value: the surface keeps 0x34
    tick();
    EXPECT_EQ(callbackLog.lines, (std::vector<std::string>{"frame", "draw"}));
    EXPECT_TRUE(callsNamed("Flip").empty());
    int width = 0;
    int height = 0;
    const auto pixels = platform::testing::surfacePixels(pane().primary, &width, &height);
    // Lower bounds only, as the primary may be larger than the window's area; they also keep the
    // two pixel indexes below in range.
    ASSERT_GE(width, SCREEN_WIDTH);
    ASSERT_GE(height, SCREEN_HEIGHT);
    EXPECT_EQ(pixels[0], 0x34);
    // The bottom right pixel of the 640 by 480 area, row 479 and column 639. Rows are as long as
    // the surface is wide, so the row is multiplied by width and not by 640.
    EXPECT_EQ(pixels[static_cast<std::size_t>(479) * width + 639], 0x34);
}

TEST_F(FrameTest, FullScreenWithoutFlippingChainDrawsOnThePrimaryWithoutFlipping) {
    // Has to come before open, because the surfaces are made during create. The create call itself
    // is still expected to succeed, with a primary but no back buffer.
    platform::testing::failCall(Call::CreateSurfaceFlipping, DDERR_OUTOFMEMORY);
    open(true);
    EXPECT_EQ(pane().backBuffer, nullptr);
    ASSERT_NE(pane().primary, nullptr);
    tick();
    EXPECT_EQ(callbackLog.lines, (std::vector<std::string>{"frame", "draw"}));
    EXPECT_EQ(callNames(), (std::vector<std::string>{"Blt", "GetDC", "ReleaseDC"}));
}

TEST_F(FrameTest, FrameWithoutAnyDisplayOnlyRunsTheFrameCallbackAndRefillsTheBudget) {
    open(true);
    // The display goes but the window stays, so the tick still reaches the window procedure.
    pane().release();
    platform::testing::clearCallLog();
    mouseMoveBudget = 0;
    tick();
    EXPECT_EQ(callbackLog.lines, (std::vector<std::string>{"frame"}));
    EXPECT_TRUE(callNames().empty());
    EXPECT_EQ(mouseMoveBudget, 1);
}

TEST_F(FrameTest, TriggerFrameRunsAWholeFrameBeforeReturning) {
    open(true);
    // No message is fetched between this call and the checks, so a frame that was merely posted
    // would leave the log empty.
    pane().triggerFrame();
    EXPECT_EQ(callbackLog.lines, (std::vector<std::string>{"frame", "draw"}));
    EXPECT_EQ(callsNamed("Flip").size(), 1u);
}

TEST_F(FrameTest, TriggerFrameWhileInactiveOnlyRefillsTheBudget) {
    open(true);
    SendMessageA(pane().window, WM_ACTIVATEAPP, 0, 0);
    mouseMoveBudget = 0;
    pane().triggerFrame();
    EXPECT_TRUE(callbackLog.lines.empty());
    EXPECT_EQ(mouseMoveBudget, 1);
}

TEST_F(FrameTest, TimerAndTriggerWithoutWindowDoNothing) {
    setRecordingCallbacks(&pane());
    pane().startTimer(16);
    pane().triggerFrame();
    pane().stopTimer();
    EXPECT_TRUE(callbackLog.lines.empty());
    EXPECT_TRUE(platform::testing::callLog().empty());
    // Without a window the budget is not refilled either, unlike in the inactive case, where
    // triggerFrame sets it to 1.
    EXPECT_EQ(mouseMoveBudget, 0);
}

TEST_F(FrameTest, StartTimerUsesIdentifierOneAndReplacesTheEarlierPeriod) {
    open(true);
    pane().startTimer(16);
    pane().startTimer(40);
    // SetTimer with the same window and identifier replaces the running timer, so one KillTimer is
    // enough after two starts.
    pane().stopTimer();
    const auto sets = callsNamed("SetTimer");
    ASSERT_EQ(sets.size(), 2u);
    EXPECT_TRUE(contains(sets[0], "id=1")) << sets[0];
    EXPECT_TRUE(contains(sets[1], "40")) << sets[1];
    ASSERT_EQ(callsNamed("KillTimer").size(), 1u);
    EXPECT_TRUE(contains(callsNamed("KillTimer")[0], "id=1"));
}

TEST_F(FrameTest, CallbackCanNestAWholeFrameWithTriggerFrame) {
    setRecordingCallbacks(&pane());
    pane().setFrameCallback([](Blitpane* blitpane) {
        callbackLog.add("frame");
        // Stops the nesting after one level. The outer frame logs "frame", sees a count of 1 and
        // triggers the inner one; that logs the second "frame", sees 2 and goes on to draw. The
        // outer draw follows, which gives frame, frame, draw, draw.
        if (callbackLog.count("frame") == 1) {
            blitpane->triggerFrame();
        }
    });
    ASSERT_TRUE(createDisplay(true));
    // Clearing after create makes the frame of the tick below the first one counted, and so the
    // one that nests.
    callbackLog = {};
    tick();
    EXPECT_EQ(callbackLog.lines, (std::vector<std::string>{"frame", "frame", "draw", "draw"}));
}

}  // namespace
