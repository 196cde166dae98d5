// The entry: registration, init, the message loop, shutdown and the exit code.
#include "platform/screen.h"
#include "tests/framework/framework_fixture.h"

namespace {

// Each test chooses what registration does, scripts the host's input where it needs any, runs
// WinMain to its end inside the test process, and then reads what is left behind: the callback
// log, the platform call log, the host's message boxes and theBlitpane. Registration reaches the
// test through registerCallbacks, which calls registerForTest, so the hook and the script have to
// be in place before runEntry. A test that sets no hook runs the entry with no callbacks at all,
// because SetUp clears it.
int runEntry() { return WinMain(GetModuleHandleA(nullptr), nullptr, const_cast<LPSTR>(""), SW_SHOWDEFAULT); }

// Stands in for recordInit, so it adds the "init" line itself. The result of create is not looked
// at: startTimer runs after a failed create too, and the display failure test depends on that.
void createFullScreenAndStartTimer(Blitpane* blitpane) {
    callbackLog.add("init");
    blitpane->create("quillMote", true, SCREEN_WIDTH, SCREEN_HEIGHT, 8);
    blitpane->startTimer(16);
}

// Shutdown that, as the application does, releases the display again.
void releasingShutdown(Blitpane* blitpane) {
    callbackLog.add("shutdown");
    blitpane->release();
}

}  // namespace

using EntryTest = FrameworkTest;

TEST_F(EntryTest, WithNoCallbackCallsNothingFindsNoWindowAndEnds) {
    EXPECT_EQ(runEntry(), 0);
    EXPECT_TRUE(callbackLog.lines.empty());
    EXPECT_EQ(logIndex("CreateWindowExA"), -1);
    EXPECT_EQ(logIndex("GetMessageA"), -1);
    // An assert, because the next check reads through the pointer; the framework object is still
    // expected to be there after WinMain has returned.
    ASSERT_NE(theBlitpane, nullptr);
    EXPECT_EQ(theBlitpane->window, nullptr);
}

TEST_F(EntryTest, InitWithoutWindowSkipsTheLoopAndRunsShutdownAtOnce) {
    registerForTest = setRecordingCallbacks;
    EXPECT_EQ(runEntry(), 0);
    EXPECT_EQ(callbackLog.lines, (std::vector<std::string>{"init", "shutdown"}));
}

TEST_F(EntryTest, RunsTicksThenEscapeClosesAndShutdownFindsNothingToRelease) {
    registerForTest = [](Blitpane* blitpane) {
        setRecordingCallbacks(blitpane);
        blitpane->setInitCallback(createFullScreenAndStartTimer);
        blitpane->setShutdownCallback(releasingShutdown);
    };
    using platform::InputEvent;
    // The second argument of keyDown is the character, logged as "key 27". The three ticks after
    // Escape must not become frames, so the frame count stays at 3 and does not reach 6.
    host.setScript({InputEvent::tick(3), InputEvent::keyDown(VK_ESCAPE, 27), InputEvent::tick(3)});

    EXPECT_EQ(runEntry(), 0);

    // Three frames, then Escape: its character still reaches the application, the close
    // destroys the window before another tick runs.
    EXPECT_EQ(callbackLog.count("frame"), 3);
    EXPECT_EQ(callbackLog.count("draw"), 3);
    EXPECT_EQ(callbackLog.lines.front(), "init");
    EXPECT_EQ(callbackLog.lines.back(), "shutdown");
    EXPECT_EQ(callbackLog.count("key 27"), 1);
    // WM_DESTROY released everything once; shutdown's release found nothing.
    EXPECT_EQ(platform::testing::callsNamed("Release").size(), 2u);  // primary, display object
    EXPECT_EQ(platform::testing::liveDirectDrawObjects(), 0);
    EXPECT_EQ(theBlitpane->directDraw, nullptr);
}

TEST_F(EntryTest, F12EndsTheProgramLikeEscape) {
    registerForTest = [](Blitpane* blitpane) {
        setRecordingCallbacks(blitpane);
        blitpane->setInitCallback(createFullScreenAndStartTimer);
    };
    using platform::InputEvent;
    host.setScript({InputEvent::tick(), InputEvent::keyDown(VK_F12)});
    host.setTickLimit(1000);

    EXPECT_EQ(runEntry(), 0);
    EXPECT_EQ(callbackLog.count("frame"), 1);
    EXPECT_EQ(host.ticksRun(), 1u);
}

TEST_F(EntryTest, DisplayFailureAfterTheWindowExistedEndsThroughTheQuitWithExitCodeZero) {
    // Set before the entry runs, since create is called from inside the init callback.
    platform::testing::failCall(platform::testing::Call::DirectDrawCreate, DDERR_GENERIC);
    registerForTest = [](Blitpane* blitpane) {
        setRecordingCallbacks(blitpane);
        blitpane->setInitCallback(createFullScreenAndStartTimer);
    };
    host.setScript({platform::InputEvent::tick(5)});

    EXPECT_EQ(runEntry(), 0);
    // The timer started after the failure has no effect: no frame ever runs.
    EXPECT_EQ(callbackLog.count("frame"), 0);
    EXPECT_EQ(callbackLog.lines.back(), "shutdown");
    ASSERT_EQ(host.messageBoxes().size(), 1u);
    // DDERR_GENERIC has the value 0x80004005, and the message shows it in hexadecimal.
    EXPECT_EQ(host.messageBoxes()[0].text, "Blitpane: Direct Draw Init Failed (80004005)\n");
}

TEST_F(EntryTest, ScriptInputBeforeTheFirstTickArrivesBeforeTheFirstFrame) {
    registerForTest = [](Blitpane* blitpane) {
        setRecordingCallbacks(blitpane);
        blitpane->setInitCallback(createFullScreenAndStartTimer);
    };
    using platform::InputEvent;
    host.setScript({InputEvent::keyDown('A', 'a'), InputEvent::tick()});

    EXPECT_EQ(runEntry(), 0);
    ASSERT_GE(callbackLog.lines.size(), 3u);
    EXPECT_EQ(callbackLog.lines[1], "key 97");
    EXPECT_EQ(callbackLog.lines[2], "frame");
}
