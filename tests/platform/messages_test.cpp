// The message queue: order of taking, timers and their coalescing, quit, send and post, destroy,
// activation, key translation and the recorder.
#include <gtest/gtest.h>

#include <vector>

#include "platform/detail/state.h"
#include "platform/screen.h"
#include "platform_fixture.h"

namespace {

using platform::InputEvent;
using platform::Millis;

// Messages of the program's own (WM_USER and up), which the stand-in passes on untouched.
constexpr UINT WM_USER_TEST_A = 0x0400;
constexpr UINT WM_USER_TEST_B = 0x0401;

// A host whose clock the test sets, and whose wait runs what the test says (by default: ask
// for the quit, so that a loop ends).
class ManualClockHost final : public platform::Host {
public:
    int screenWidth() const override { return SCREEN_WIDTH; }
    int screenHeight() const override { return SCREEN_HEIGHT; }
    Millis now() override { return clock; }
    void pollInput(Millis due) override {
        polls.push_back(due);
        if (onPoll) onPoll();
    }
    void waitForInput(Millis deadline) override {
        deadlines.push_back(deadline);
        if (onWait) {
            onWait(deadline);
        } else {
            platform::detail::requestQuit(0);
        }
    }
    bool windowCreated(const char*, bool, int, int) override { return true; }
    void windowDestroyed() override {}
    POINT clientOrigin() const override { return POINT{0, 0}; }
    HRESULT setDisplayMode(int, int, int) override { return DD_OK; }
    void present(const platform::Frame&) override { ++presents; }
    void messageBox(const char*, const char*) override {}
    void setCursor(bool) override {}
    void showCursor(bool) override {}
    void setScript(platform::EventList) override {}

    Millis clock = 0;
    std::vector<Millis> deadlines;
    std::function<void(Millis)> onWait;
    std::vector<Millis> polls;
    std::function<void()> onPoll;
    int presents = 0;
};

class MessagesTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        window = makeWindow();
        ASSERT_NE(window, nullptr);
    }

    MSG take() {
        MSG msg{};
        lastResult = GetMessageA(&msg, nullptr, 0, 0);
        return msg;
    }

    // A windowed program's display: the plain primary surface, which is the screen itself.
    void openWindowedScreen(IDirectDraw** directDraw, IDirectDrawSurface** screen) {
        ASSERT_EQ(DirectDrawCreate(nullptr, directDraw, nullptr), DD_OK);
        (*directDraw)->SetCooperativeLevel(window, DDSCL_NORMAL);
        DDSURFACEDESC description{};
        description.dwFlags = DDSD_CAPS;
        description.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
        ASSERT_EQ((*directDraw)->CreateSurface(&description, screen, nullptr), DD_OK);
    }

    HWND window = nullptr;
    BOOL lastResult = 0;
};

TEST_F(MessagesTest, PostedMessagesComeInOrderAndBeforeATimerThatIsDue) {
    SetTimer(window, 1, 16, nullptr);
    host.enqueue(InputEvent{});  // one tick: the clock reaches the timer
    PostMessageA(window, WM_USER_TEST_A, 0, 0);
    EXPECT_EQ(take().message, WM_USER_TEST_A);
    // Nothing queued: the tick comes.
    MSG timer = take();
    EXPECT_EQ(timer.message, WM_TIMER);
    EXPECT_EQ(timer.hwnd, window);
    EXPECT_EQ(timer.wParam, 1u);
    EXPECT_EQ(host.now(), 16u);

    // The next tick is due at 32; posted messages still go first, in the order posted.
    host.enqueue(InputEvent{});
    EXPECT_EQ(take().message, WM_TIMER);  // the second tick, at 32
    PostMessageA(window, WM_USER_TEST_A, 1, 0);
    PostMessageA(window, WM_USER_TEST_B, 2, 0);
    EXPECT_EQ(take().message, WM_USER_TEST_A);
    EXPECT_EQ(take().message, WM_USER_TEST_B);
}

// One WM_TIMER for a tick taken at `takenAt` of a 16 ms timer due at 16, and the deadline of the
// next: the timer keeps its own beat, so a late wake-up does not lengthen the period, and the
// periods missed while the program was busy give no further WM_TIMER.
TEST_F(MessagesTest, OneTimerMessageAndTheNextOnTheTimersBeat) {
    struct Case {
        Millis takenAt;
        Millis nextDue;
    };
    const Case cases[] = {
        {16, 32},      // on time
        {19, 32},      // 3 ms late: the next still at 32, not 35
        {31, 32},      // late by less than a period
        {32, 48},      // late by a whole period: this tick stands for the beat at 32 too
        {1000, 1008},  // 62 periods went by while the program was busy
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("taken at " + std::to_string(c.takenAt));
        ManualClockHost manual;
        platform::setHost(&manual);
        SetTimer(window, 1, 16, nullptr);
        manual.clock = c.takenAt;

        EXPECT_EQ(take().message, WM_TIMER);
        const MSG msg = take();
        EXPECT_EQ(lastResult, FALSE);
        EXPECT_EQ(msg.message, WM_QUIT);
        EXPECT_EQ(manual.deadlines, std::vector<Millis>{c.nextDue});
        KillTimer(window, 1);
        platform::setHost(&host);
    }
}

TEST_F(MessagesTest, InputThatArrivedBeforeADueTickIsTakenFirst) {
    ManualClockHost manual;
    platform::setHost(&manual);
    SetTimer(window, 1, 16, nullptr);
    manual.clock = 20;
    InputEvent key;
    key.kind = InputEvent::Kind::KeyDown;
    key.virtualKey = 'Q';
    manual.onPoll = [&] {
        platform::postInput(key);
        manual.onPoll = nullptr;  // the input arrives once
    };
    EXPECT_EQ(take().message, WM_KEYDOWN);
    EXPECT_EQ(take().message, WM_TIMER);
    // Asked with the timer's due time each time the tick was about to be made.
    EXPECT_EQ(manual.polls, (std::vector<Millis>{16, 16}));
    EXPECT_TRUE(manual.deadlines.empty());  // no waiting: the tick was already due
    platform::setHost(&host);
}

TEST_F(MessagesTest, WaitsUntilTheEarliestTimerOrForeverWithoutOne) {
    ManualClockHost manual;
    platform::setHost(&manual);
    take();  // no timer yet
    SetTimer(window, 1, 50, nullptr);
    SetTimer(window, 2, 20, nullptr);
    take();
    KillTimer(window, 2);
    take();
    EXPECT_EQ(manual.deadlines, (std::vector<Millis>{platform::NO_DEADLINE, 20, 50}));
    platform::setHost(&host);
}

TEST_F(MessagesTest, SetTimerWithTheSameIdReplacesThePeriod) {
    EXPECT_EQ(SetTimer(window, 1, 16, nullptr), 1u);
    EXPECT_EQ(SetTimer(window, 1, 40, nullptr), 1u);
    const auto timers = platform::testing::timers();
    ASSERT_EQ(timers.size(), 1u);
    EXPECT_EQ(timers[0].periodMs, 40u);
    EXPECT_EQ(timers[0].due, 40u);
    EXPECT_TRUE(KillTimer(window, 1));
    EXPECT_FALSE(KillTimer(window, 1));
    EXPECT_TRUE(platform::testing::timers().empty());
}

TEST_F(MessagesTest, QuitComesAfterPostedMessagesAndBeforeADueTimer) {
    ManualClockHost manual;
    platform::setHost(&manual);
    SetTimer(window, 1, 16, nullptr);
    manual.clock = 16;
    PostMessageA(window, WM_USER_TEST_A, 0, 0);
    PostQuitMessage(7);
    EXPECT_EQ(take().message, WM_USER_TEST_A);
    MSG quit = take();
    EXPECT_EQ(lastResult, FALSE);
    EXPECT_EQ(quit.message, WM_QUIT);
    EXPECT_EQ(quit.wParam, 7u);
    EXPECT_FALSE(platform::testing::quitRequested());
    // The quit was taken once; the due timer comes next.
    EXPECT_EQ(take().message, WM_TIMER);
    platform::setHost(&host);
}

TEST_F(MessagesTest, WindowedScreenIsShownWhenTheQueueRunsDryAfterItChanged) {
    ManualClockHost manual;
    platform::setHost(&manual);
    IDirectDraw* directDraw = nullptr;
    IDirectDrawSurface* screen = nullptr;
    ASSERT_NO_FATAL_FAILURE(openWindowedScreen(&directDraw, &screen));

    take();  // nothing drawn yet: nothing shown
    EXPECT_EQ(manual.presents, 0);
    DDBLTFX fx{};
    fx.dwFillColor = 3;
    screen->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx);
    PostMessageA(window, WM_USER_TEST_A, 0, 0);
    take();  // a message was there: the screen waits
    EXPECT_EQ(manual.presents, 0);
    take();
    EXPECT_EQ(manual.presents, 1);
    take();  // unchanged since: not shown again
    EXPECT_EQ(manual.presents, 1);
    HDC dc = nullptr;
    ASSERT_EQ(screen->GetDC(&dc), DD_OK);
    screen->ReleaseDC(dc);
    take();
    EXPECT_EQ(manual.presents, 2);
    screen->Release();
    directDraw->Release();
    platform::setHost(&host);
}

TEST_F(MessagesTest, WindowedScreenIsShownEvenWhenEveryFrameOverrunsTheTimer) {
    ManualClockHost manual;
    platform::setHost(&manual);
    IDirectDraw* directDraw = nullptr;
    IDirectDrawSurface* screen = nullptr;
    ASSERT_NO_FATAL_FAILURE(openWindowedScreen(&directDraw, &screen));
    SetTimer(window, 1, 16, nullptr);

    // Each frame draws and takes longer than a period, so the next tick is always due at once.
    for (int frame = 1; frame <= 3; ++frame) {
        manual.clock += 40;
        DDBLTFX fx{};
        fx.dwFillColor = static_cast<DWORD>(frame);
        screen->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx);
        EXPECT_EQ(take().message, WM_TIMER);
        EXPECT_EQ(manual.presents, frame);
    }
    EXPECT_TRUE(manual.deadlines.empty()) << "never waited";
    screen->Release();
    directDraw->Release();
    platform::setHost(&host);
}

TEST_F(MessagesTest, SendMessageRunsTheProcedureBeforeItReturns) {
    windowReaction() = [](HWND, UINT message, WPARAM wParam, LPARAM) -> LRESULT {
        return message == WM_USER_TEST_A ? static_cast<LRESULT>(wParam * 2) : 0;
    };
    EXPECT_EQ(SendMessageA(window, WM_USER_TEST_A, 21, 0), 42);
    ASSERT_EQ(receivedMessages().size(), 1u);
    EXPECT_EQ(receivedMessages()[0].message, WM_USER_TEST_A);
    EXPECT_TRUE(platform::testing::queuedMessages().empty());
}

TEST_F(MessagesTest, DestroyWindowDeliversDestroyInsideTheCallAndEndsTheWindow) {
    SetTimer(window, 1, 16, nullptr);
    PostMessageA(window, WM_USER_TEST_A, 0, 0);
    bool destroyedDuringDestroy = true;
    windowReaction() = [&](HWND w, UINT message, WPARAM, LPARAM) -> LRESULT {
        if (message == WM_DESTROY) {
            destroyedDuringDestroy = platform::testing::windowInfo(w)->destroyed;
            PostQuitMessage(3);
        }
        return 0;
    };
    EXPECT_TRUE(DestroyWindow(window));
    EXPECT_EQ(receivedKinds(), std::vector<UINT>{WM_DESTROY});
    EXPECT_FALSE(destroyedDuringDestroy);
    EXPECT_TRUE(platform::testing::windowInfo(window)->destroyed);
    EXPECT_TRUE(platform::testing::timers().empty());
    EXPECT_FALSE(host.windowOpen());

    // The message posted before is dropped; the quit requested inside WM_DESTROY ends the loop.
    MSG msg = take();
    EXPECT_EQ(lastResult, FALSE);
    EXPECT_EQ(msg.wParam, 3u);

    // A destroyed window takes nothing more.
    EXPECT_FALSE(DestroyWindow(window));
    EXPECT_EQ(SendMessageA(window, WM_USER_TEST_A, 0, 0), 0);
    EXPECT_FALSE(PostMessageA(window, WM_USER_TEST_A, 0, 0));
    EXPECT_EQ(SetTimer(window, 1, 16, nullptr), 0u);
    EXPECT_EQ(receivedKinds(), std::vector<UINT>{WM_DESTROY});
    EXPECT_EQ(platform::testing::programWindow(), nullptr);
}

TEST_F(MessagesTest, DestroyWindowCalledAgainFromDestroyIsRefused) {
    BOOL nested = TRUE;
    windowReaction() = [&](HWND w, UINT message, WPARAM, LPARAM) -> LRESULT {
        if (message == WM_DESTROY) nested = DestroyWindow(w);
        return 0;
    };
    EXPECT_TRUE(DestroyWindow(window));
    EXPECT_FALSE(nested);
    EXPECT_EQ(receivedOf(WM_DESTROY).size(), 1u);
}

TEST_F(MessagesTest, DefaultHandlingOfCloseDestroysTheWindow) {
    EXPECT_EQ(DefWindowProcA(window, WM_USER_TEST_A, 0, 0), 0);
    EXPECT_FALSE(platform::testing::windowInfo(window)->destroyed);
    PostMessageA(window, WM_CLOSE, 0, 0);
    MSG msg = take();
    DispatchMessageA(&msg);
    EXPECT_EQ(receivedKinds(), (std::vector<UINT>{WM_CLOSE, WM_DESTROY}));
    EXPECT_TRUE(platform::testing::windowInfo(window)->destroyed);
}

TEST_F(MessagesTest, FirstShowActivatesTheWindowInsideTheCall) {
    EXPECT_FALSE(ShowWindow(window, SW_SHOWDEFAULT));
    ASSERT_EQ(receivedMessages().size(), 1u);
    EXPECT_EQ(receivedMessages()[0].message, WM_ACTIVATEAPP);
    EXPECT_EQ(receivedMessages()[0].wParam, 1u);
    EXPECT_TRUE(platform::testing::windowInfo(window)->active);
    // Shown again: already active, nothing more.
    EXPECT_TRUE(ShowWindow(window, SW_SHOW));
    EXPECT_EQ(receivedMessages().size(), 1u);
    EXPECT_TRUE(UpdateWindow(window));
}

TEST_F(MessagesTest, HidingDoesNotActivate) {
    EXPECT_FALSE(ShowWindow(window, SW_HIDE));
    EXPECT_TRUE(receivedMessages().empty());
    EXPECT_FALSE(platform::testing::windowInfo(window)->active);
}

TEST_F(MessagesTest, TranslatedKeyPressMakesTheNextMessageItsCharacter) {
    InputEvent key;
    key.kind = InputEvent::Kind::KeyDown;
    key.virtualKey = 'A';
    key.character = 'a';
    platform::postInput(key);
    InputEvent move;
    move.kind = InputEvent::Kind::MouseMove;
    platform::postInput(move);

    MSG press = take();
    EXPECT_EQ(press.message, WM_KEYDOWN);
    EXPECT_EQ(press.wParam, static_cast<WPARAM>('A'));
    EXPECT_EQ(press.typedCharacter, 'a');
    EXPECT_TRUE(TranslateMessage(&press));
    MSG character = take();
    EXPECT_EQ(character.message, WM_CHAR);
    EXPECT_EQ(character.wParam, static_cast<WPARAM>('a'));
    EXPECT_EQ(character.typedCharacter, NO_TYPED_CHARACTER);
    EXPECT_FALSE(TranslateMessage(&character));
    EXPECT_EQ(take().message, WM_MOUSEMOVE);
}

TEST_F(MessagesTest, KeyThatTypesNothingMakesNoCharacter) {
    InputEvent key;
    key.kind = InputEvent::Kind::KeyDown;
    key.virtualKey = VK_F12;
    platform::postInput(key);
    MSG press = take();
    EXPECT_EQ(press.typedCharacter, NO_TYPED_CHARACTER);
    EXPECT_FALSE(TranslateMessage(&press));
    EXPECT_TRUE(platform::testing::queuedMessages().empty());
}

TEST_F(MessagesTest, TimerWithAProcedureCallsItOnDispatch) {
    static int procedureCalls;
    procedureCalls = 0;
    SetTimer(window, 5, 16, [](HWND, UINT, UINT_PTR id, DWORD) { procedureCalls += static_cast<int>(id); });
    host.enqueue(InputEvent{});
    MSG msg = take();
    ASSERT_EQ(msg.message, WM_TIMER);
    DispatchMessageA(&msg);
    EXPECT_EQ(procedureCalls, 5);
    EXPECT_TRUE(receivedMessages().empty());
}

TEST_F(MessagesTest, RecorderSeesEveryInputAndEveryTickInOrder) {
    std::vector<InputEvent> recorded;
    platform::setRecorder([&](const InputEvent& event) { recorded.push_back(event); });
    SetTimer(window, 1, 16, nullptr);
    InputEvent press;
    press.kind = InputEvent::Kind::ButtonDown;
    press.x = 3;
    press.y = 4;
    host.setScript({press, InputEvent{}});
    take();  // the press
    take();  // the tick
    InputEvent tick;
    ASSERT_EQ(recorded.size(), 2u);
    EXPECT_EQ(recorded[0], press);
    EXPECT_EQ(recorded[1], tick);
    // A Tick handed to postInput is not input: the timer makes ticks.
    platform::postInput(tick);
    EXPECT_EQ(recorded.size(), 2u);
    platform::setRecorder(nullptr);
}

}  // namespace
