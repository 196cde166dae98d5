// Window classes, windows, cursor, icons, message boxes, host input and the reset for tests.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/screen.h"
#include "platform_fixture.h"

namespace {

using platform::InputEvent;
using platform::testing::callsNamed;

// Each test calls the Win32 functions as a program would, then compares their results with what
// the headless host saw, what the test hooks report and what the call log holds. PlatformTest
// resets the platform around every test, so index 0 of callsNamed is the first such call of the
// test itself, and a test registers its own class and makes its own window before using one.
class WindowsTest : public PlatformTest {};

TEST_F(WindowsTest, RegisterClassStoresTheClassOnce) {
    WNDCLASSEXA windowClass{};
    // A literal, because sizeof WNDCLASSEXA changes with the pointer width while the log line
    // expected below spells out size=48.
    windowClass.cbSize = 48;
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = recordingWindowProc;
    windowClass.lpszClassName = "quillMote";
    windowClass.lpszMenuName = "quillMote";
    EXPECT_NE(RegisterClassExA(&windowClass), 0);
    EXPECT_EQ(RegisterClassExA(&windowClass), 0);  // the name is taken
    const auto stored = platform::testing::registeredClass("quillMote");
    ASSERT_TRUE(stored.has_value());
    // CS_VREDRAW is 1 and CS_HREDRAW is 2, so the stored style is 3 and the log shows 0x3.
    EXPECT_EQ(stored->style, 3u);
    EXPECT_STREQ(stored->lpszMenuName, "quillMote");
    EXPECT_EQ(stored->hIcon, nullptr);
    // Entry 0 belongs to the registration that succeeded; hasIcon=0 follows from the
    // zero-initialised hIcon.
    EXPECT_EQ(callsNamed("RegisterClassExA")[0],
              "RegisterClassExA size=48 style=0x3 className=\"quillMote\" menuName=\"quillMote\" hasIcon=0");

    // The name is a new one, so this refusal cannot come from the duplicate check tested above.
    WNDCLASSEXA withoutProcedure{};
    withoutProcedure.lpszClassName = "other";
    EXPECT_EQ(RegisterClassExA(&withoutProcedure), 0);
    EXPECT_EQ(RegisterClassExA(nullptr), 0);
}

TEST_F(WindowsTest, CreateWindowFailsForAnUnknownClassOrAnInjectedFault) {
    EXPECT_EQ(CreateWindowExA(0, "nobody", "x", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr), nullptr);
    // The fault lasts until it is switched off. makeWindow registers the class "test" before
    // creating the window, so the null here is the injected failure and not an unknown class, and
    // the host must not have been told to open a window.
    platform::testing::failCreateWindow(true);
    EXPECT_EQ(makeWindow(), nullptr);
    EXPECT_FALSE(host.windowOpen());
    platform::testing::failCreateWindow(false);
    EXPECT_NE(makeWindow(), nullptr);
}

// The class is registered as "test" and asked for as "TEST".
TEST_F(WindowsTest, ClassNamesMatchWithoutRegardToCase) {
    registerTestClass();
    EXPECT_NE(CreateWindowExA(0, "TEST", "x", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr), nullptr);
}

// One creation style and its expected outcome. clientOrigin is the screen position of the client
// area's top left corner; name becomes part of the test name, so it must keep to characters that
// GoogleTest accepts there.
struct WindowModeCase {
    const char* name;
    DWORD style;
    bool fullScreen;
    POINT clientOrigin;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// type; without it a failure would print the raw bytes of the case.
void PrintTo(const WindowModeCase& c, std::ostream* os) { *os << c.name; }

// WithParamInterface rather than TestWithParam, since the latter derives from testing::Test itself
// and would add a second Test base beside the one from PlatformTest.
class WindowModeTest : public WindowsTest, public ::testing::WithParamInterface<WindowModeCase> {};

TEST_P(WindowModeTest, PopupIsFullScreenAndOtherwiseTheSystemPlacesTheClientArea) {
    const WindowModeCase& mode = GetParam();
    // Set for both modes: the popup case expects its origin at 0,0 and so shows that a full-screen
    // window ignores this value.
    host.setDefaultClientOrigin(POINT{100, 50});
    registerTestClass();
    HWND window = CreateWindowExA(0, "test", "title", mode.style, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                  CW_USEDEFAULT, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(host.windowOpen());
    EXPECT_EQ(host.windowFullScreen(), mode.fullScreen);
    const auto info = platform::testing::windowInfo(window);
    EXPECT_EQ(info->title, "title");
    EXPECT_EQ(info->width, SCREEN_WIDTH);  // a size left to the system is the screen's
    EXPECT_EQ(info->height, SCREEN_HEIGHT);
    // With the overlapped window the client point 10,20 becomes 110,70 on the screen; with the
    // popup it stays 10,20.
    POINT point{10, 20};
    EXPECT_TRUE(ClientToScreen(window, &point));
    EXPECT_EQ(point.x, 10 + mode.clientOrigin.x);
    EXPECT_EQ(point.y, 20 + mode.clientOrigin.y);
}

INSTANTIATE_TEST_SUITE_P(Modes, WindowModeTest,
                         ::testing::Values(WindowModeCase{"popup", WS_POPUP, true, POINT{0, 0}},
                                           WindowModeCase{"overlapped", WS_OVERLAPPEDWINDOW, false, POINT{100, 50}}),
                         [](const auto& info) { return std::string(info.param.name); });

// A null module name means the program, whose handle must be the same at each call; the name of
// another module yields null.
TEST_F(WindowsTest, ScreenMetricsAndModuleComeFromTheHostAndTheProgram) {
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), SCREEN_WIDTH);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), SCREEN_HEIGHT);
    EXPECT_NE(GetModuleHandleA(nullptr), nullptr);
    EXPECT_EQ(GetModuleHandleA(nullptr), GetModuleHandleA(nullptr));
    EXPECT_EQ(GetModuleHandleA("other.dll"), nullptr);
}

TEST_F(WindowsTest, OnlyTheSystemHasIconsAndCursors) {
    EXPECT_EQ(LoadIconA(GetModuleHandleA(nullptr), IDI_APPLICATION), nullptr);
    EXPECT_NE(LoadIconA(nullptr, IDI_APPLICATION), nullptr);
    const HCURSOR cross = LoadCursorA(nullptr, IDC_CROSS);
    const HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
    EXPECT_NE(cross, nullptr);
    EXPECT_NE(arrow, nullptr);
    EXPECT_NE(cross, arrow);
    EXPECT_EQ(LoadCursorA(GetModuleHandleA(nullptr), IDC_CROSS), nullptr);
    // Entry 0 is the first load of each kind: the icon was asked of the program, the cursor of the
    // system (null instance). The ids are the numeric values of IDI_APPLICATION and IDC_CROSS.
    EXPECT_EQ(callsNamed("LoadIconA")[0], "LoadIconA instance=program id=32512");
    EXPECT_EQ(callsNamed("LoadCursorA")[0], "LoadCursorA instance=null id=32515");
}

TEST_F(WindowsTest, SetCursorTellsTheHostAndReturnsThePreviousCursor) {
    const HCURSOR cross = LoadCursorA(nullptr, IDC_CROSS);
    const HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
    // Comparing with arrow works because loading the same system cursor gives the very handle that
    // is current after a reset.
    EXPECT_EQ(SetCursor(cross), arrow);  // the desktop's arrow at start
    EXPECT_TRUE(host.cursorIsCrosshair());
    EXPECT_EQ(SetCursor(arrow), cross);
    EXPECT_FALSE(host.cursorIsCrosshair());
    EXPECT_EQ(SetCursor(nullptr), arrow);  // no cursor: nothing shows
    EXPECT_FALSE(host.cursorVisible());
    EXPECT_EQ(SetCursor(cross), nullptr);
    EXPECT_TRUE(host.cursorVisible());
    EXPECT_EQ(callsNamed("SetCursor")[0], "SetCursor cursor=crosshair");
}

TEST_F(WindowsTest, ShowCursorKeepsTheDisplayCounter) {
    struct Step {
        BOOL show;
        int count;
        bool visible;
    };
    // The counter starts at 0 and the cursor shows while it is 0 or more. Two hides bring it to
    // -2, so the first show, reaching -1, still leaves the cursor hidden and the second brings it
    // back.
    const Step steps[] = {{FALSE, -1, false}, {FALSE, -2, false}, {TRUE, -1, false}, {TRUE, 0, true}, {TRUE, 1, true}};
    for (const Step& step : steps) {
        EXPECT_EQ(ShowCursor(step.show), step.count);
        EXPECT_EQ(host.cursorVisible(), step.visible) << "after count " << step.count;
    }
    EXPECT_EQ(platform::testing::cursorDisplayCount(), 1);
    EXPECT_EQ(callsNamed("ShowCursor").back(), "ShowCursor show=1 count=1");
}

TEST_F(WindowsTest, MessageBoxGoesToTheHostAndTheLog) {
    HWND window = makeWindow();
    ::testing::internal::CaptureStderr();
    // The capture has to be running before these calls, as the boxes are written to stderr at
    // once. The first text ends in a line break and the second does not, yet both must come out as
    // exactly one line.
    EXPECT_EQ(MessageBoxA(window, "Blitpane: Direct Draw Init Failed (887601c2)\n", "ERROR", MB_OK), IDOK);
    EXPECT_EQ(MessageBoxA(nullptr, "no line break", "Note", MB_OK), IDOK);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "ERROR: Blitpane: Direct Draw Init Failed (887601c2)\nNote: no line break\n");
    ASSERT_EQ(host.messageBoxes().size(), 2u);
    // The host gets the text unchanged, with its line break; the log below writes that break as a
    // backslash and n, keeping the entry on one line.
    EXPECT_EQ(host.messageBoxes()[0].text, "Blitpane: Direct Draw Init Failed (887601c2)\n");
    EXPECT_EQ(host.messageBoxes()[0].caption, "ERROR");
    const auto lines = callsNamed("MessageBoxA");
    EXPECT_EQ(
        lines[0],
        "MessageBoxA owner=window type=0x0 caption=\"ERROR\" text=\"Blitpane: Direct Draw Init Failed (887601c2)\\n\"");
    EXPECT_EQ(lines[1], "MessageBoxA owner=null type=0x0 caption=\"Note\" text=\"no line break\"");
}

// A host event and the window message it must turn into.
struct InputCase {
    const char* name;
    InputEvent event;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

void PrintTo(const InputCase& c, std::ostream* os) { *os << c.name; }

class InputTest : public WindowsTest, public ::testing::WithParamInterface<InputCase> {};

TEST_P(InputTest, HostInputBecomesTheWindowsMessage) {
    const InputCase& input = GetParam();
    HWND window = makeWindow();
    std::vector<InputEvent> recorded;
    // The recorder must be in place before postInput, which hands it the event during the call.
    platform::setRecorder([&](const InputEvent& event) { recorded.push_back(event); });
    platform::postInput(input.event);
    const auto queued = platform::testing::queuedMessages();
    // Exactly one message also means that creating the window left nothing in the queue.
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].hwnd, window);
    EXPECT_EQ(queued[0].message, input.message);
    EXPECT_EQ(queued[0].wParam, input.wParam);
    EXPECT_EQ(queued[0].lParam, input.lParam);
    // The recorder sees the event as the host gave it, before positions are cut to 16 bits: in the
    // moveOutside case y is still 70000 here.
    EXPECT_EQ(recorded, std::vector<InputEvent>{input.event});
}

using Kind = InputEvent::Kind;
using Button = InputEvent::Button;

// A mouse message packs x into the low word of lParam and y into the high word. For moveOutside,
// -1 becomes 0xFFFF and 70000 becomes 70000 - 65536 = 4464, or 0x1170, giving 0x1170FFFF. The key
// case carries the virtual key in wParam and a repeat count of 1 in lParam.
INSTANTIATE_TEST_SUITE_P(
    Events, InputTest,
    ::testing::Values(InputCase{"leftDown", InputEvent::mouse(Kind::ButtonDown, Button::Left, 10, 20), WM_LBUTTONDOWN,
                                0, MAKELPARAM(10, 20)},
                      InputCase{"leftUp", InputEvent::mouse(Kind::ButtonUp, Button::Left, 639, 479), WM_LBUTTONUP, 0,
                                MAKELPARAM(639, 479)},
                      InputCase{"rightDown", InputEvent::mouse(Kind::ButtonDown, Button::Right, 1, 2), WM_RBUTTONDOWN,
                                0, MAKELPARAM(1, 2)},
                      InputCase{"rightUp", InputEvent::mouse(Kind::ButtonUp, Button::Right, 0, 0), WM_RBUTTONUP, 0, 0},
                      // Positions travel as 16-bit values: -1 becomes 0xFFFF.
                      InputCase{"moveOutside", InputEvent::mouse(Kind::MouseMove, Button::Left, -1, 70000),
                                WM_MOUSEMOVE, 0,
                                static_cast<LPARAM>(0xFFFFu | (static_cast<DWORD>(70000 & 0xFFFF) << 16))},
                      InputCase{"key", InputEvent::keyDown(VK_ESCAPE, 27), WM_KEYDOWN, VK_ESCAPE, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// With no window there is nobody to address, so input, activation and close are dropped, and the
// dropped input does not reach the recorder either. Once a window exists, the messages queue in
// the order they were posted.
TEST_F(WindowsTest, InputActivationAndCloseNeedALiveWindow) {
    std::vector<InputEvent> recorded;
    platform::setRecorder([&](const InputEvent& event) { recorded.push_back(event); });
    platform::postInput(InputEvent::mouse(Kind::ButtonDown, Button::Left, 1, 1));
    platform::postActivation(true);
    platform::postClose();
    EXPECT_TRUE(platform::testing::queuedMessages().empty());
    EXPECT_TRUE(recorded.empty());

    HWND window = makeWindow();
    platform::postActivation(false);
    platform::postClose();
    const auto queued = platform::testing::queuedMessages();
    ASSERT_EQ(queued.size(), 2u);
    EXPECT_EQ(queued[0].message, WM_ACTIVATEAPP);
    EXPECT_EQ(queued[0].wParam, 0u);
    EXPECT_EQ(queued[1].message, WM_CLOSE);
    EXPECT_EQ(queued[1].hwnd, window);
}

TEST_F(WindowsTest, ResetForgetsEverythingButTheHost) {
    // The calls from here to the reset each leave some state behind, which the checks after it
    // look for piece by piece.
    HWND window = makeWindow();
    SetTimer(window, 1, 16, nullptr);
    PostMessageA(window, WM_CLOSE, 0, 0);
    PostQuitMessage(4);
    ShowCursor(FALSE);
    SetCursor(nullptr);
    IDirectDraw* directDraw = nullptr;
    DirectDrawCreate(nullptr, &directDraw, nullptr);
    platform::testing::failCreateWindow(true);

    platform::resetForTesting();
    EXPECT_EQ(platform::host(), &host);
    EXPECT_FALSE(platform::testing::windowInfo(window).has_value());
    EXPECT_FALSE(platform::testing::registeredClass("test").has_value());
    EXPECT_TRUE(platform::testing::timers().empty());
    EXPECT_TRUE(platform::testing::queuedMessages().empty());
    EXPECT_FALSE(platform::testing::quitRequested());
    EXPECT_EQ(platform::testing::liveDirectDrawObjects(), 0);
    // This check must come before the SetCursor, LoadCursorA and makeWindow calls below, which
    // write to the log again.
    EXPECT_TRUE(platform::testing::callLog().empty());
    EXPECT_EQ(platform::testing::cursorDisplayCount(), 0);
    // SetCursor returns the previous cursor, so getting the arrow shows that the null cursor set
    // earlier was forgotten.
    EXPECT_EQ(SetCursor(nullptr), LoadCursorA(nullptr, IDC_ARROW));
    EXPECT_NE(makeWindow(), nullptr);  // the class registers again and the fault is gone
}

// Three UpdateWindow and ShowCursor calls are made and two are logged, the middle one falling in
// the time the log was off. "Update" finds nothing although it is the start of a logged name.
TEST_F(WindowsTest, CallLogCanBeTurnedOffAndNamesMatchWholeWords) {
    UpdateWindow(nullptr);
    platform::testing::setCallLogEnabled(false);
    UpdateWindow(nullptr);
    platform::testing::setCallLogEnabled(true);
    ShowCursor(TRUE);
    EXPECT_EQ(platform::testing::callLog(), (std::vector<std::string>{"UpdateWindow", "ShowCursor show=1 count=1"}));
    EXPECT_EQ(callsNamed("Update").size(), 0u);
    EXPECT_EQ(callsNamed("UpdateWindow").size(), 1u);
    platform::testing::clearCallLog();
    EXPECT_TRUE(platform::testing::callLog().empty());
}

// The log holds at most 200000 entries, the last being the notice. Of 200005 calls the first
// 199999 are kept, at indexes 0 to 199998, the notice takes index 199999, and the remaining 6
// calls leave no entry.
TEST_F(WindowsTest, CallLogOfALongRunStopsGrowingAndSaysSo) {
    for (int i = 0; i < 200005; ++i) UpdateWindow(nullptr);
    const auto& log = platform::testing::callLog();
    EXPECT_EQ(log.size(), 200000u);
    EXPECT_EQ(log[199998], "UpdateWindow");
    EXPECT_EQ(log.back(), "... call log full");
    platform::testing::clearCallLog();
    // Clearing also lifts the full state: the next call is logged as the first entry.
    UpdateWindow(nullptr);
    EXPECT_EQ(platform::testing::callLog().size(), 1u);
}

}  // namespace
