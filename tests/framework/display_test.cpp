// Opening the window and display in both modes, the failure paths with their messages, and release.
#include "platform/screen.h"
#include "tests/framework/framework_fixture.h"

namespace {

using platform::testing::Call;
using platform::testing::callsNamed;

// Checks how Blitpane opens and releases its window and display by reading what it leaves behind:
// the log of platform calls, the host's message boxes, and its own handles and sizes. A test may
// first make a platform call fail, then runs create or release, then looks up logged calls by name
// and compares their arguments or their order. Where a test must show that a later call does
// nothing, or count only that call's entries, it clears the log just before it.
bool contains(const std::string& line, const std::string& part) { return line.find(part) != std::string::npos; }

// Expects exactly one logged call of that name and returns its line. With none it returns an empty
// string, so the caller's own check fails as well instead of indexing an empty list.
std::string onlyCall(const std::string& name) {
    const auto calls = callsNamed(name);
    EXPECT_EQ(calls.size(), 1u) << name;
    return calls.empty() ? std::string() : calls[0];
}

using DisplayTest = FrameworkTest;

TEST_F(DisplayTest, FullScreenOpensAPopupTheSizeOfTheScreenAndAFlippingChain) {
    ASSERT_TRUE(createDisplay(true));
    const Blitpane& blitpane = pane();
    EXPECT_TRUE(blitpane.isFullScreen);
    EXPECT_EQ(blitpane.width, SCREEN_WIDTH);
    EXPECT_EQ(blitpane.height, SCREEN_HEIGHT);
    EXPECT_EQ(blitpane.bitsPerPixel, 8);
    EXPECT_NE(blitpane.window, nullptr);
    EXPECT_NE(blitpane.directDraw, nullptr);
    EXPECT_NE(blitpane.primary, nullptr);
    EXPECT_NE(blitpane.backBuffer, nullptr);

    const std::string window = onlyCall("CreateWindowExA");
    // The space after the value ends the match, so a longer number such as 0x80 would not pass.
    EXPECT_TRUE(contains(window, "exStyle=0x8 ")) << window;
    EXPECT_TRUE(contains(window, "style=0x80000000")) << window;
    EXPECT_TRUE(contains(window, "x=0 y=0 width=640 height=480")) << window;
    EXPECT_TRUE(contains(onlyCall("RegisterClassExA"), "style=0x3")) << onlyCall("RegisterClassExA");
    EXPECT_TRUE(contains(onlyCall("SetCooperativeLevel"), "flags=0x11"));
    EXPECT_TRUE(contains(onlyCall("SetDisplayMode"), "width=640 height=480 bpp=8"));
    const auto surfaces = callsNamed("CreateSurface");
    ASSERT_EQ(surfaces.size(), 1u);
    EXPECT_TRUE(contains(surfaces[0], "flags=0x21 caps=0x218 backBuffers=1")) << surfaces[0];
    // One CreateSurface call with one back buffer makes the whole chain, and the back buffer is
    // then fetched from it rather than created by a second call.
    EXPECT_EQ(callsNamed("GetAttachedSurface").size(), 1u);
    EXPECT_TRUE(host.cursorIsCrosshair());
    EXPECT_TRUE(host.messageBoxes().empty());
}

TEST_F(DisplayTest, WindowedChangesNoModeAndPlacesAScreenSizedWindowWhereTheSystemWants) {
    ASSERT_TRUE(createDisplay(false));
    EXPECT_FALSE(pane().isFullScreen);
    // Without a flipping chain there is only the primary surface, so drawing code has to cope with
    // a null back buffer.
    EXPECT_EQ(pane().backBuffer, nullptr);
    EXPECT_NE(pane().primary, nullptr);
    const std::string window = onlyCall("CreateWindowExA");
    EXPECT_TRUE(contains(window, "exStyle=0x0 ")) << window;
    EXPECT_TRUE(contains(window, "style=0xcf0000")) << window;
    EXPECT_TRUE(contains(window, "width=640 height=480")) << window;
    EXPECT_TRUE(contains(onlyCall("SetCooperativeLevel"), "flags=0x8"));
    EXPECT_TRUE(callsNamed("SetDisplayMode").empty());
    EXPECT_TRUE(host.cursorIsCrosshair());
}

TEST_F(DisplayTest, WindowIsSizedFromTheScreenBeforeTheModeChange) {
    // The headless screen is 640 by 480 (and has no other mode): the window asked for a 320 by 240
    // mode is made screen-sized first, whatever the mode change then does.
    pane().create("quillMote", true, 320, 240, 8);
    // The result of create is left unchecked on purpose of the test's scope: only the arguments
    // and the order of the two calls matter here.
    EXPECT_TRUE(contains(onlyCall("CreateWindowExA"), "width=640 height=480"));
    EXPECT_TRUE(contains(onlyCall("SetDisplayMode"), "width=320 height=240 bpp=8"));
    // The two checks above also need both calls to be in the log, so a missing entry cannot make
    // this comparison hold by accident.
    EXPECT_LT(logIndex("CreateWindowExA"), logIndex("SetDisplayMode"));
}

TEST_F(DisplayTest, WindowFailureShowsItsMessageWithoutOwnerAndMakesNoDisplay) {
    platform::testing::failCreateWindow(true);
    EXPECT_FALSE(createDisplay(true));
    ASSERT_EQ(host.messageBoxes().size(), 1u);
    EXPECT_EQ(host.messageBoxes()[0].text, "Blitpane: Unable to create window\n");
    EXPECT_EQ(host.messageBoxes()[0].caption, "ERROR");
    EXPECT_TRUE(contains(onlyCall("MessageBoxA"), "owner=null")) << onlyCall("MessageBoxA");
    EXPECT_EQ(pane().window, nullptr);
    EXPECT_EQ(pane().directDraw, nullptr);
    EXPECT_TRUE(callsNamed("DirectDrawCreate").empty());
    // A window failure ends create before the cursor is set, while in the display failures of the
    // next test the cursor is set before the message.
    EXPECT_TRUE(callsNamed("SetCursor").empty());
}

// Each row makes one step fail with its own code and expects that code in hexadecimal in the
// message: DDERR_INVALIDMODE must show as 88760078.
TEST_F(DisplayTest, DisplayStepFailuresAreReportedWithTheirCodeThenReleasedAndDestroyed) {
    struct Case {
        Call call;
        HRESULT code;
        bool fullScreen;
        const char* text;
    };
    const Case cases[] = {
        {Call::DirectDrawCreate, DDERR_GENERIC, true, "Blitpane: Direct Draw Init Failed (80004005)\n"},
        {Call::SetCooperativeLevel, DDERR_INVALIDPARAMS, true, "Blitpane: Direct Draw Init Failed (80070057)\n"},
        {Call::SetDisplayMode, DDERR_INVALIDMODE, true, "Blitpane: Direct Draw Init Failed (88760078)\n"},
        {Call::GetAttachedSurface, DDERR_NOTFOUND, true, "Blitpane: Direct Draw Init Failed (887600ff)\n"},
        {Call::CreateSurfacePlain, DDERR_OUTOFMEMORY, false, "Blitpane: Direct Draw Init Failed (8007000e)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Every row starts afresh, since onlyCall needs a log in which the message box appears
        // once.
        platform::resetForTesting();
        resetFrameworkState();
        Blitpane blitpane(GetModuleHandleA(nullptr), SW_SHOWDEFAULT);
        theBlitpane = &blitpane;
        // The host is shared by all rows, so boxes are counted from here and only the newest one
        // is compared.
        const std::size_t boxesBefore = host.messageBoxes().size();
        if (c.call == Call::CreateSurfacePlain) {
            // The flipping chain fails with another code, one that would show as 80004005, so the
            // expected 8007000e can only come from the plain surface.
            platform::testing::failCall(Call::CreateSurfaceFlipping, DDERR_GENERIC);
        }
        platform::testing::failCall(c.call, c.code);

        EXPECT_FALSE(blitpane.create("quillMote", c.fullScreen, SCREEN_WIDTH, SCREEN_HEIGHT, 8));

        ASSERT_EQ(host.messageBoxes().size(), boxesBefore + 1);
        EXPECT_EQ(host.messageBoxes().back().text, c.text);
        EXPECT_EQ(host.messageBoxes().back().caption, "ERROR");
        // The window exists by this point, so the message has an owner, unlike the one shown when
        // the window itself cannot be made.
        EXPECT_FALSE(contains(onlyCall("MessageBoxA"), "owner=null"));
        // The cursor is set whatever happened, before the message.
        ASSERT_NE(logIndex("SetCursor"), -1);
        // A call that was not logged has index -1, which is below every real index. Without the
        // check before it, this line would pass even if the cursor had never been set.
        EXPECT_LT(logIndex("SetCursor"), logIndex("MessageBoxA"));
        // Released, then destroyed; whatever was made is given back.
        EXPECT_LT(logIndex("MessageBoxA"), logIndex("DestroyWindow"));
        EXPECT_EQ(platform::testing::liveDirectDrawObjects(), 0);
        EXPECT_EQ(blitpane.directDraw, nullptr);
        EXPECT_EQ(blitpane.primary, nullptr);
        EXPECT_EQ(blitpane.backBuffer, nullptr);
        // The window keeps its old handle, so another create refuses at once.
        EXPECT_NE(blitpane.window, nullptr);
        // With the log emptied here, an empty log after the second create shows that it gave up
        // before making any logged platform call.
        platform::testing::clearCallLog();
        EXPECT_FALSE(blitpane.create("quillMote", true, SCREEN_WIDTH, SCREEN_HEIGHT, 8));
        EXPECT_TRUE(platform::testing::callLog().empty());
        // The pane is local to this round of the loop, so the global pointer is cleared before the
        // pane goes out of scope.
        theBlitpane = nullptr;
    }
}

TEST_F(DisplayTest, FailedDirectDrawCreateReleasesNothing) {
    platform::testing::failCall(Call::DirectDrawCreate, DDERR_GENERIC);
    EXPECT_FALSE(createDisplay(true));
    // No DirectDraw object was made, so there is nothing to release, but the window already exists
    // and still has to be destroyed.
    EXPECT_TRUE(callsNamed("Release").empty());
    EXPECT_EQ(callsNamed("DestroyWindow").size(), 1u);
}

TEST_F(DisplayTest, FlippingChainFailureFallsBackToThePlainPrimaryWithoutAMessage) {
    platform::testing::failCall(Call::CreateSurfaceFlipping, DDERR_OUTOFMEMORY);
    EXPECT_TRUE(createDisplay(true));
    EXPECT_TRUE(host.messageBoxes().empty());
    EXPECT_NE(pane().primary, nullptr);
    // create succeeds here in full screen with no back buffer, so isFullScreen alone does not tell
    // whether there is a chain to flip.
    EXPECT_EQ(pane().backBuffer, nullptr);
    const auto surfaces = callsNamed("CreateSurface");
    // The first entry is the failed attempt at a chain and the second the fallback. The size must
    // be certain before index 1 is read.
    ASSERT_EQ(surfaces.size(), 2u);
    EXPECT_TRUE(contains(surfaces[1], "flags=0x1 caps=0x200")) << surfaces[1];
}

TEST_F(DisplayTest, SecondCreateReturnsFalseAndChangesNothing) {
    ASSERT_TRUE(createDisplay(true));
    IDirectDrawSurface* const primary = pane().primary;
    platform::testing::clearCallLog();
    // Name, mode, size and depth all differ from the first call, so a field overwritten before the
    // refusal would show up in the checks below.
    EXPECT_FALSE(pane().create("other", false, 320, 200, 16));
    EXPECT_TRUE(platform::testing::callLog().empty());
    EXPECT_TRUE(pane().isFullScreen);
    EXPECT_EQ(pane().width, SCREEN_WIDTH);
    EXPECT_EQ(pane().primary, primary);
}

TEST_F(DisplayTest, ReleaseGivesBackPrimaryThenPaletteThenDisplayAndIsSafeToRepeat) {
    pane().release();  // before create: nothing to do
    EXPECT_TRUE(callsNamed("Release").empty());

    ASSERT_TRUE(createDisplay(true));
    // A palette has to be set first, or the release below would have none to give back and its
    // place in the order would go untested.
    ASSERT_EQ(pane().setGreyPalette(), DD_OK);
    platform::testing::clearCallLog();
    pane().release();
    std::vector<std::string> released;
    for (const std::string& line : callsNamed("Release")) {
        // Keeps only the part before the arrow, so the comparison covers which objects are
        // released and in what order, not the logged results.
        released.push_back(line.substr(0, line.find(" ->")));
    }
    // The back buffer has no release of its own in this list, though its pointer must be null
    // afterwards like the others.
    EXPECT_EQ(released, (std::vector<std::string>{"Release Surface", "Release Palette", "Release DirectDraw"}));
    EXPECT_EQ(pane().primary, nullptr);
    EXPECT_EQ(pane().backBuffer, nullptr);
    EXPECT_EQ(pane().palette, nullptr);
    EXPECT_EQ(pane().directDraw, nullptr);
    EXPECT_EQ(platform::testing::liveDirectDrawObjects(), 0);

    platform::testing::clearCallLog();
    pane().release();
    EXPECT_TRUE(platform::testing::callLog().empty());
    // The window is not touched.
    EXPECT_TRUE(host.windowOpen());
}

}  // namespace
