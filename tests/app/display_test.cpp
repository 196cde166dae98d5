// Tests of the callbacks that meet the display: drawing the triangles, start-up and shutdown, and
// whole runs of the program on the headless host.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/app_state.h"
#include "app/callbacks.h"
#include "app/letters.h"
#include "app/word_list.h"
#include "framework/blitpane.h"
#include "glyphs/glyph_wire_font.h"
#include "hosts/headless/headless_host.h"
#include "platform/screen.h"
#include "platform/testhooks/testhooks.h"
#include "tests/app/app_fixture.h"
#include "tests/support/test_font.h"

namespace {

using platform::InputEvent;
namespace hooks = platform::testing;

// Picks the pen, brush, fill mode and polygon lines out of the host's call log and keeps their
// order, so a test can check by position which state was set before which triangle.
std::vector<std::string> drawingCalls() {
    std::vector<std::string> calls;
    for (const std::string& line : hooks::callLog()) {
        // rfind with position 0 matches only at the start of the line, so this is a prefix test.
        if (line.rfind("SelectObject", 0) == 0 || line.rfind("SetPolyFillMode", 0) == 0 ||
            line.rfind("Polygon", 0) == 0) {
            calls.push_back(line);
        }
    }
    return calls;
}

// Builds the log line expected for the triangle whose corners start at k, so k + 2 must still be
// below pointCount. Corners (1,2), (3,4) and (5,6) give "Polygon count=3 points=1,2 3,4 5,6", with
// no space after the last pair.
std::string polygonLine(std::int32_t k) {
    std::string line = "Polygon count=3 points=";
    for (std::int32_t i = k; i < k + 3; ++i) {
        line += std::to_string(appState.trianglePoints[i].x) + "," + std::to_string(appState.trianglePoints[i].y);
        line += i < k + 2 ? " " : "";
    }
    return line;
}

// A full-screen display on the headless host and the device context of its back buffer.
class DrawTest : public LoadedFontTest {
protected:
    void SetUp() override {
        LoadedFontTest::SetUp();
        platform::setHost(&host);
        platform::resetForTesting();
        resetFrameworkState();
        pane.emplace(GetModuleHandleA(nullptr), SW_SHOWDEFAULT);
        theBlitpane = &*pane;
        ASSERT_TRUE(pane->create("quillMote", true, SCREEN_WIDTH, SCREEN_HEIGHT, 8));
        // The display is 8 bits deep, so 0xFF is a palette index here and not a colour.
        DDBLTFX white{sizeof(DDBLTFX), 0xFF};
        // The fill has to come before GetDC, because DirectDraw keeps a surface locked while its
        // device context is out.
        ASSERT_EQ(pane->backBuffer->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &white), DD_OK);
        ASSERT_EQ(pane->backBuffer->GetDC(&dc), DD_OK);
        // Cleared last, so that the calls made by this set-up are not counted as drawing.
        hooks::clearCallLog();
    }

    void TearDown() override {
        // A test that hands the context back itself sets dc to null, which keeps it from being
        // released twice here.
        if (dc != nullptr) {
            pane->backBuffer->ReleaseDC(dc);
        }
        pane->release();
        platform::resetForTesting();
        resetFrameworkState();
        LoadedFontTest::TearDown();
    }

    std::vector<BYTE> backBufferPixels() { return hooks::surfacePixels(pane->backBuffer, nullptr, nullptr); }

    // Declared ahead of the pane, so it is destroyed after it.
    hosts::HeadlessHost host;
    std::optional<Blitpane> pane;
    HDC dc = nullptr;
};

// Drawing is skipped altogether here, pen and brush included, both before the first frame and
// after a frame whose only letter is a space.
TEST_F(DrawTest, BeforeAnyLetterNeededPointsNothingIsDrawnOrSelected) {
    onDraw(&*pane, dc);
    EXPECT_TRUE(drawingCalls().empty());

    spawnLetter(' ', 0);  // a letter without points needs no buffer
    onFrame(&*pane);
    onDraw(&*pane, dc);
    EXPECT_TRUE(drawingCalls().empty());
}

// Three state calls come first, then one Polygon per three points, so 6 points make 5 calls. The
// null pen leaves out the edges, and fill mode 2 is GDI's WINDING.
TEST_F(DrawTest, FilledModePaintsEveryTriangleWithoutEdges) {
    spawnLetter('A', 0);
    spawnLetter('b', 0);
    onFrame(&*pane);
    ASSERT_GT(appState.pointCount, 0);
    // A copy taken while the surface is still plain white, to compare with the pixels after the
    // draw.
    const std::vector<BYTE> before = backBufferPixels();
    hooks::clearCallLog();

    onDraw(&*pane, dc);

    const std::vector<std::string> calls = drawingCalls();
    ASSERT_EQ(calls.size(), 3u + static_cast<std::size_t>(appState.pointCount / 3));
    EXPECT_EQ(calls[0], "SetPolyFillMode mode=2");
    EXPECT_EQ(calls[1], "SelectObject object=NULL_PEN");
    EXPECT_EQ(calls[2], "SelectObject object=BLACK_BRUSH");
    // k steps through points and k / 3 through triangles: the triangle at point 6 is the third,
    // logged in calls[5].
    for (std::int32_t k = 0; k < appState.pointCount; k += 3) {
        EXPECT_EQ(calls[3 + k / 3], polygonLine(k));
    }
    EXPECT_NE(backBufferPixels(), before) << "the triangles reached the surface";
}

TEST_F(DrawTest, OutlineModeDrawsBlackEdgesWithNothingInside) {
    spawnLetter('o', 0);
    onFrame(&*pane);
    // Switched on after the frame was built, so onDraw itself has to look at the mode.
    appState.outlineMode = true;
    hooks::clearCallLog();

    onDraw(&*pane, dc);

    const std::vector<std::string> calls = drawingCalls();
    ASSERT_EQ(calls.size(), 2u + static_cast<std::size_t>(appState.pointCount / 3));
    EXPECT_EQ(calls[0], "SelectObject object=BLACK_PEN");
    EXPECT_EQ(calls[1], "SelectObject object=NULL_BRUSH");
    EXPECT_TRUE(hooks::callsNamed("SetPolyFillMode").empty());
}

// Unlike the case where no points were ever needed, the state calls are still made here: fill
// mode, pen and brush, but no triangle.
TEST_F(DrawTest, OnceEveryLetterHasGoneOnlyThePenAndBrushAreSelected) {
    spawnLetter('x', 0);
    // Moves the letter up by more than ten times the screen's height of 480, so no part of it can
    // still be in view.
    appState.letters[0].system->translate(KORVEvector(0, -5000, 0));
    onFrame(&*pane);  // removes the letter, still counting its points
    // The first frame counted the letter before dropping it; only this second one brings
    // pointCount down to 0.
    onFrame(&*pane);
    ASSERT_EQ(appState.pointCount, 0);
    hooks::clearCallLog();

    onDraw(&*pane, dc);

    EXPECT_EQ(drawingCalls().size(), 3u);
    EXPECT_TRUE(hooks::callsNamed("Polygon").empty());
}

TEST_F(DrawTest, ShutdownGivesTheDisplayBack) {
    pane->backBuffer->ReleaseDC(dc);
    dc = nullptr;
    onShutdown(&*pane);
    EXPECT_EQ(pane->primary, nullptr);
    EXPECT_EQ(hooks::liveDirectDrawObjects(), 0);
}

// The pane is never created and has no instance handle, so registering must work without a
// display.
TEST(RegisterCallbacksTest, HandsAllSixCallbacksToTheFramework) {
    Blitpane pane(nullptr, SW_SHOWDEFAULT);
    registerCallbacks(&pane);
    EXPECT_EQ(pane.getInitCallback(), &onInit);
    EXPECT_EQ(pane.getShutdownCallback(), &onShutdown);
    EXPECT_EQ(pane.getFrameCallback(), &onFrame);
    EXPECT_EQ(pane.getDrawCallback(), &onDraw);
    EXPECT_EQ(pane.getMouseCallback(), &onMouse);
    EXPECT_EQ(pane.getKeyCallback(), &onKey);
}

// Whole runs of the program through the framework's entry on the headless host, with the test
// font and a small word file.
class ProgramRunTest : public ::testing::Test {
protected:
    // The font and word paths are set after resetAppState, which would otherwise undo them, and
    // before run, where onInit reads them.
    void SetUp() override {
        resetAppState();
        platform::setHost(&host);
        platform::resetForTesting();
        resetFrameworkState();
        appState.fontFile = testFontPath();
        ASSERT_FALSE(appState.fontFile.empty());
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the program opens it. It holds three words on two lines.
        std::ofstream(wordPath) << "Hello quill\nmote\n";
        appState.wordFile = wordPath;
    }

    void TearDown() override {
        platform::resetForTesting();
        resetFrameworkState();
        resetAppState();
        std::filesystem::remove(wordPath);
    }

    // Plays the queued input through the whole program and returns its exit code. Events must be
    // enqueued beforehand; no test queues a quit, and the run ends once the input is used up.
    int run() { return WinMain(GetModuleHandleA(nullptr), nullptr, nullptr, SW_SHOWDEFAULT); }

    // The key code of a letter is its upper-case character: 'a' is sent as key 65 with character
    // 97. The cast to unsigned char keeps toupper within its valid range.
    void press(char character) {
        host.enqueue(InputEvent::keyDown(static_cast<UINT>(std::toupper(static_cast<unsigned char>(character))),
                                         static_cast<unsigned char>(character)));
    }

    void button(InputEvent::Kind kind, InputEvent::Button which, int x, int y) {
        host.enqueue(InputEvent::mouse(kind, which, x, y));
    }

    void leftClick(int x, int y) {
        button(InputEvent::Kind::ButtonDown, InputEvent::Button::Left, x, y);
        button(InputEvent::Kind::ButtonUp, InputEvent::Button::Left, x, y);
    }

    // Queues a single Tick event carrying the count, not one event per tick.
    void ticks(int count) {
        InputEvent event;
        event.kind = InputEvent::Kind::Tick;
        event.count = count;
        host.enqueue(event);
    }

    static bool logHas(const std::string& line) {
        const auto& log = hooks::callLog();
        return std::find(log.begin(), log.end(), line) != log.end();
    }

    hosts::HeadlessHost host;
    // One file per test process: CTest runs the cases of this suite in parallel.
    std::string wordPath =
        (std::filesystem::path(::testing::TempDir()) / ("program_run_words_" + std::to_string(::getpid()) + ".txt"))
            .string();
};

TEST_F(ProgramRunTest, InitOpensTheDisplayAndLoadsTheFontAndTheWords) {
    // Stays empty if the queued call never runs, which a plain bool could not tell apart from
    // false.
    std::optional<bool> fullScreenShown;
    host.enqueueCall([&] { fullScreenShown = host.windowFullScreen(); });
    ticks(1);

    EXPECT_EQ(run(), 0);

    ASSERT_NE(theBlitpane, nullptr);
    const std::optional<hooks::WindowInfo> window = hooks::windowInfo(theBlitpane->window);
    ASSERT_TRUE(window.has_value());
    EXPECT_EQ(window->title, "quillMote");
    EXPECT_EQ(fullScreenShown, std::optional<bool>(true));
    EXPECT_TRUE(logHas("SetDisplayMode width=640 height=480 bpp=8 -> 0x0"));
    EXPECT_EQ(theBlitpane->getBackgroundColor(), 0xFFFFFFu);
    // The flags are DDBLT_WAIT (0x1000000) and DDBLT_COLORFILL (0x400) together.
    EXPECT_TRUE(logHas("Blt flags=0x1000400 fill=0xffffff rect=0,0,640,480 -> 0x0"));
    EXPECT_EQ(hooks::callsNamed("SetTimer"), std::vector<std::string>{"SetTimer id=1 period=16"});
    EXPECT_EQ(hooks::callsNamed("ShowCursor").size(), 1u);
    EXPECT_EQ(hooks::callsNamed("ShowCursor")[0].rfind("ShowCursor show=1", 0), 0u);
    ASSERT_NE(appState.glyphFont, nullptr);
    EXPECT_EQ(appState.glyphFont->currentSize(), 48);
    ASSERT_NE(appState.words, nullptr);
    ASSERT_EQ(appState.words->count(), 3u);
    EXPECT_EQ(appState.words->word(2), "mote");
    // Checks reserved room, not letters: none has been spawned in this run.
    EXPECT_GE(appState.letters.capacity(), 10u);
    EXPECT_EQ(hooks::liveDirectDrawObjects(), 0) << "released at the end";
}

TEST_F(ProgramRunTest, WindowedWhenAskedFor) {
    appState.fullScreen = false;
    std::optional<bool> fullScreenShown;
    host.enqueueCall([&] { fullScreenShown = host.windowFullScreen(); });
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(fullScreenShown, std::optional<bool>(false));
}

// The events are handled in queue order. The 'a' precedes the first tick and is dropped, the click
// spawns the five letters of "Hello" and moves wordIndex to 1, and 'b' follows a frame, which
// makes six.
TEST_F(ProgramRunTest, KeysWaitForTheFirstFrameButAClickDoesNot) {
    press('a');
    leftClick(100, 200);
    ticks(1);
    press('b');
    ticks(2);

    EXPECT_EQ(run(), 0);

    EXPECT_EQ(appState.wordIndex, 1);
    ASSERT_EQ(appState.letters.size(), 6u) << "Hello, then b; the a came before the first frame";
    ASSERT_TRUE(host.lastFrame().has_value());
    const platform::Frame& frame = *host.lastFrame();
    // Counts the pixels whose palette index differs from the white background's.
    const std::size_t ink = static_cast<std::size_t>(
        std::count_if(frame.pixels.begin(), frame.pixels.end(), [](BYTE index) { return index != 0xFF; }));
    EXPECT_GT(ink, 500u) << "black letters on the white screen";
}

TEST_F(ProgramRunTest, RunsOnWithoutTheFontAndTheWordFile) {
    // Suffixes on this process's own word path name files that do not exist, so both loads fail.
    appState.fontFile = wordPath + ".no-font.ttf";
    appState.wordFile = wordPath + ".no-words.txt";
    // One frame has to pass first, or the 'a' would be dropped for coming too early and the empty
    // letter never tried.
    ticks(1);
    press('a');
    leftClick(300, 100);
    ticks(1);

    EXPECT_EQ(run(), 0);

    ASSERT_NE(appState.words, nullptr);
    EXPECT_EQ(appState.words->count(), 0u);
    EXPECT_EQ(appState.pen.x, 300) << "the click moved the pen and spawned nothing";
    EXPECT_TRUE(appState.letters.empty()) << "the letter typed without a font was empty and is gone";
    const platform::Frame& frame = *host.lastFrame();
    EXPECT_TRUE(std::all_of(frame.pixels.begin(), frame.pixels.end(), [](BYTE index) { return index == 0xFF; }));
}

}  // namespace
