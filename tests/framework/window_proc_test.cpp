// The window procedure: activation, keys and characters, mouse codes, positions and the move budget.
#include "platform/screen.h"
#include "tests/framework/framework_fixture.h"

namespace {

// Messages are sent straight to the window procedure, and the tests then look at the callback log
// and at the shared state appActive, lastMousePosition and mouseMoveBudget. The budget links ticks
// with moves: a tick sets it to 1, a move that is passed on uses it up, and further moves are
// dropped until the next tick. Presses and passed moves store the position that a later release
// reports. The codes in the log are 0 and 1 for left press and release, 2 and 3 for right, and 4
// for a move.
class WindowProcTest : public FrameworkTest {
protected:
    void open(bool fullScreen) {
        setRecordingCallbacks(&pane());
        ASSERT_TRUE(createDisplay(fullScreen));
        callbackLog = {};
    }
    LRESULT send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
        return SendMessageA(pane().window, message, wParam, lParam);
    }
    void tick() { send(WM_TIMER, 1, 0); }
};

TEST_F(WindowProcTest, ShowingTheWindowActivatesTheApplication) {
    EXPECT_FALSE(appActive);
    open(true);
    EXPECT_TRUE(appActive);
    send(WM_ACTIVATEAPP, 0);
    EXPECT_FALSE(appActive);
    // Any value other than zero means active, not just 1.
    send(WM_ACTIVATEAPP, 7);
    EXPECT_TRUE(appActive);
}

TEST_F(WindowProcTest, MoveBeforeTheFirstTickIsDropped) {
    open(true);
    send(WM_MOUSEMOVE, 0, MAKELPARAM(5, 6));
    EXPECT_EQ(callbackLog.count("mouse"), 0);
    // A dropped move must not change the stored position either, or a later release would report a
    // place the application was not told about.
    EXPECT_EQ(lastMousePosition.x, 0.0);
    EXPECT_EQ(lastMousePosition.y, 0.0);
}

TEST_F(WindowProcTest, OnlyTheFirstMoveAfterATickIsPassedOn) {
    open(true);
    tick();
    send(WM_MOUSEMOVE, 0, MAKELPARAM(5, 6));
    send(WM_MOUSEMOVE, 0, MAKELPARAM(50, 60));
    // The bare prefix counts all mouse lines, so this shows that the second move left no trace;
    // the next check shows which one got through.
    EXPECT_EQ(callbackLog.count("mouse"), 1);
    EXPECT_EQ(callbackLog.count("mouse 4 5 6"), 1);
    EXPECT_EQ(lastMousePosition.x, 5.0);
    EXPECT_EQ(lastMousePosition.y, 6.0);
    EXPECT_EQ(mouseMoveBudget, 0);

    tick();
    send(WM_MOUSEMOVE, 0, MAKELPARAM(50, 60));
    EXPECT_EQ(callbackLog.count("mouse 4 50 60"), 1);
}

TEST_F(WindowProcTest, InactiveTickStillRefillsTheMoveBudget) {
    open(true);
    send(WM_ACTIVATEAPP, 0);
    tick();
    EXPECT_EQ(callbackLog.count("frame"), 0);
    EXPECT_EQ(mouseMoveBudget, 1);
    send(WM_MOUSEMOVE, 0, MAKELPARAM(1, 2));
    EXPECT_EQ(callbackLog.count("mouse 4 1 2"), 1);
}

TEST_F(WindowProcTest, ReleasesReportTheLastPressOrPassedMoveNotTheirOwnPosition) {
    open(true);
    // Nothing has been pressed or moved yet, so both releases report the initial position 0, 0 and
    // not 300, 300.
    send(WM_LBUTTONUP, 0, MAKELPARAM(300, 300));
    send(WM_RBUTTONUP, 0, MAKELPARAM(300, 300));
    send(WM_LBUTTONDOWN, 0, MAKELPARAM(10, 20));
    send(WM_LBUTTONUP, 0, MAKELPARAM(400, 400));
    send(WM_RBUTTONDOWN, 0, MAKELPARAM(30, 40));
    send(WM_RBUTTONUP, 0, MAKELPARAM(400, 400));
    // Refills the budget so that the move below is passed on; it is also the source of "frame" and
    // "draw" in the expected lines.
    tick();
    send(WM_MOUSEMOVE, 0, MAKELPARAM(70, 80));
    send(WM_RBUTTONUP, 0, MAKELPARAM(1, 1));
    EXPECT_EQ(callbackLog.lines,
              (std::vector<std::string>{"mouse 1 0 0", "mouse 3 0 0", "mouse 0 10 20", "mouse 1 10 20", "mouse 2 30 40",
                                        "mouse 3 30 40", "frame", "draw", "mouse 4 70 80", "mouse 3 70 80"}));
}

TEST_F(WindowProcTest, WindowedPressesAreConvertedToScreenCoordinates) {
    host.setDefaultClientOrigin({100, 50});
    open(false);
    send(WM_LBUTTONDOWN, 0, MAKELPARAM(10, 20));
    // The client origin is added to the position in the message: 100 + 10 = 110 and 50 + 20 = 70.
    EXPECT_EQ(callbackLog.count("mouse 0 110 70"), 1);
    EXPECT_EQ(lastMousePosition.x, 110.0);
    EXPECT_EQ(lastMousePosition.y, 70.0);
}

TEST_F(WindowProcTest, FullScreenPressesAreNotConverted) {
    // The same origin as in the windowed test, so a conversion made by mistake would log 110 70 in
    // place of 10 20.
    host.setDefaultClientOrigin({100, 50});
    open(true);
    send(WM_RBUTTONDOWN, 0, MAKELPARAM(10, 20));
    EXPECT_EQ(callbackLog.count("mouse 2 10 20"), 1);
}

// A pointer captured during a drag can leave the screen: its position reaches the application
// negative, not wrapped to 65536 less.
TEST_F(WindowProcTest, PositionsAreReadAsSigned16BitHalves) {
    open(true);
    // 0xFFD5 is 65493 unsigned and 65493 - 65536 = -43 signed; 0x8000 is the lowest 16-bit value,
    // -32768. The second press covers the highest, 0x7FFF.
    send(WM_LBUTTONDOWN, 0, MAKELPARAM(0xFFD5, 0x8000));
    EXPECT_EQ(lastMousePosition.x, -43.0);
    EXPECT_EQ(lastMousePosition.y, -32768.0);
    send(WM_LBUTTONDOWN, 0, MAKELPARAM(0x7FFF, 200));
    EXPECT_EQ(lastMousePosition.x, 32767.0);
    EXPECT_EQ(lastMousePosition.y, 200.0);
}

TEST_F(WindowProcTest, EscapeAndF12PostACloseOtherKeysDoNothing) {
    struct Case {
        WPARAM key;
        bool closes;
    };
    // VK_F1 + 10 is F11, the direct neighbour of F12, which must not close anything.
    for (const Case& c : {Case{VK_ESCAPE, true}, Case{VK_F12, true}, Case{'A', false}, Case{VK_RETURN, false},
                          Case{VK_F1 + 10, false}}) {
        SCOPED_TRACE(c.key);
        platform::resetForTesting();
        resetFrameworkState();
        // A separate object for each case, because a closing key destroys the window and releases
        // the display. The resets above remove messages and state of the previous case.
        Blitpane blitpane(GetModuleHandleA(nullptr), SW_SHOWDEFAULT);
        theBlitpane = &blitpane;
        setRecordingCallbacks(&blitpane);
        ASSERT_TRUE(blitpane.create("quillMote", true, SCREEN_WIDTH, SCREEN_HEIGHT, 8));
        callbackLog = {};
        SendMessageA(blitpane.window, WM_KEYDOWN, c.key, 0);
        EXPECT_EQ(callbackLog.count("key"), 0);  // a key press alone is not a character

        // The close is handled later, from the loop: nothing is destroyed yet. A marker posted
        // after the key shows whether a close came before it.
        EXPECT_NE(blitpane.directDraw, nullptr);
        constexpr UINT marker = 0x0400;
        PostMessageA(blitpane.window, marker, 0, 0);
        MSG msg{};
        const BOOL got = GetMessageA(&msg, nullptr, 0, 0);
        // Posted messages come out in the order they went in, so a close posted by the key is
        // fetched ahead of the marker. For other keys the marker is the first message.
        if (c.closes) {
            ASSERT_NE(got, 0);
            EXPECT_EQ(msg.message, WM_CLOSE);
            DispatchMessageA(&msg);
            EXPECT_EQ(blitpane.directDraw, nullptr);  // WM_DESTROY released the display
            // GetMessageA returns 0 for WM_QUIT, so handling the close has also ended the message
            // loop.
            EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), 0);
        } else {
            EXPECT_EQ(msg.message, marker);
        }
        // The object is destroyed at the end of this pass, so the global pointer must not go on
        // pointing at it.
        theBlitpane = nullptr;
    }
}

TEST_F(WindowProcTest, CharactersReachTheKeyCallbackUnchanged) {
    open(true);
    send(WM_CHAR, 'a');
    send(WM_CHAR, 0x1234);
    // 0x1234 is 4660; a character cut down to its low byte would appear as 52.
    EXPECT_EQ(callbackLog.lines, (std::vector<std::string>{"key 97", "key 4660"}));
}

TEST_F(WindowProcTest, EmptyCallbacksAreSkipped) {
    // No recording callbacks are set here, so each message below meets an empty callback.
    ASSERT_TRUE(createDisplay(true));
    send(WM_CHAR, 'a');
    send(WM_LBUTTONDOWN, 0, MAKELPARAM(3, 4));
    send(WM_LBUTTONUP);
    tick();
    // The press is stored even with nobody to tell, and the release, sent with position 0, leaves
    // it alone. The flip below shows that the frame ran to its end as well.
    EXPECT_EQ(lastMousePosition.x, 3.0);
    EXPECT_NE(logIndex("Flip"), -1);
}

}  // namespace
