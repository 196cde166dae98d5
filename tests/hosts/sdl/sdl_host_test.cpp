// Tests of the SDL2 host on SDL's display-less video driver: SDL events pushed into its queue come
// out of the stand-in's message queue as the program would take them.
#include <SDL.h>
#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "hosts/sdl/sdl_host.h"
#include "hosts/sdl/sdl_keys.h"
#include "platform/host.h"
#include "platform/scene.h"
#include "platform/screen.h"
#include "platform/testhooks/testhooks.h"
#include "platform/win32.h"
#include "tests/support/test_font.h"

namespace hosts {
using namespace platform;
namespace {

LRESULT passToDefault(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

// The one window a host opened.
SDL_Window* hostWindow() {
    for (Uint32 id = 1; id < 1000; ++id) {
        if (SDL_Window* window = SDL_GetWindowFromID(id)) return window;
    }
    return nullptr;
}

// A host on the dummy driver with the program's window open, its input recorded.
class SdlHostTest : public ::testing::Test {
protected:
    void open(bool fullScreen, ScreenshotHandler screenshot = {}, Overlays overlays = {}, Views views = {}) {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        std::string reason;
        host = makeSdlHost(&reason, std::move(screenshot), std::move(overlays), views);
        ASSERT_NE(host, nullptr) << reason;
        resetForTesting();
        setHost(host.get());
        setRecorder([this](const InputEvent& event) {
            if (event.kind != InputEvent::Kind::Tick) received.push_back(event);
        });
        WNDCLASSEXA windowClass{};
        windowClass.cbSize = sizeof(windowClass);
        windowClass.lpfnWndProc = passToDefault;
        windowClass.lpszClassName = "sdl host test";
        RegisterClassExA(&windowClass);
        window = CreateWindowExA(0, "sdl host test", "sdl host test", fullScreen ? WS_POPUP : WS_OVERLAPPEDWINDOW, 0, 0,
                                 SCREEN_WIDTH, SCREEN_HEIGHT, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        sdlWindow = hostWindow();
        ASSERT_NE(sdlWindow, nullptr);
        // Whatever the window's opening queued (its first mouse position, say) is not the test's.
        host->pollInput(host->now());
        received.clear();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        messages();
    }

    void TearDown() override {
        setRecorder({});
        resetForTesting();
        host.reset();
        unsetenv("SDL_VIDEODRIVER");
    }

    // The messages the queue holds now, taken until a timer tick shows it is empty.
    std::vector<MSG> messages() {
        SetTimer(window, 7, 1, nullptr);
        std::vector<MSG> taken;
        MSG msg{};
        while (GetMessageA(&msg, nullptr, 0, 0) != 0 && msg.message != WM_TIMER) taken.push_back(msg);
        KillTimer(window, 7);
        return taken;
    }

    // Lets the host take what SDL has queued, without waiting.
    void pump() { host->waitForInput(host->now()); }

    void pushKey(SDL_Keycode key, SDL_Scancode scancode, Uint16 modifiers) {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.windowID = SDL_GetWindowID(sdlWindow);
        event.key.state = SDL_PRESSED;
        event.key.keysym.sym = key;
        event.key.keysym.scancode = scancode;
        event.key.keysym.mod = modifiers;
        SDL_PushEvent(&event);
    }

    void pushKeyRepeat(SDL_Keycode key, SDL_Scancode scancode) {
        pushKey(key, scancode, KMOD_NONE);
        SDL_Event event{};
        SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_KEYDOWN, SDL_KEYDOWN);
        event.key.repeat = 1;
        SDL_PushEvent(&event);
    }

    void pushText(const char* text) {
        SDL_Event event{};
        event.type = SDL_TEXTINPUT;
        event.text.windowID = SDL_GetWindowID(sdlWindow);
        SDL_strlcpy(event.text.text, text, sizeof(event.text.text));
        SDL_PushEvent(&event);
    }

    void pushButton(Uint32 type, Uint8 button, int x, int y) {
        SDL_Event event{};
        event.type = type;
        event.button.windowID = SDL_GetWindowID(sdlWindow);
        event.button.button = button;
        event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.button.x = x;
        event.button.y = y;
        SDL_PushEvent(&event);
    }

    void pushWindowEvent(SDL_WindowEventID id) {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.windowID = SDL_GetWindowID(sdlWindow);
        event.window.event = id;
        SDL_PushEvent(&event);
    }

    std::unique_ptr<Host> host;
    HWND window = nullptr;
    SDL_Window* sdlWindow = nullptr;
    std::vector<InputEvent> received;
};

// A whole screen of the palette index `index`, which shows `colour`.
Frame solidFrame(BYTE index, PALETTEENTRY colour) {
    Frame frame;
    frame.width = SCREEN_WIDTH;
    frame.height = SCREEN_HEIGHT;
    frame.pixels.assign(SCREEN_WIDTH * SCREEN_HEIGHT, index);
    frame.palette[index] = colour;
    return frame;
}

// A white frame, the program's empty screen.
Frame whiteFrame() { return solidFrame(255, PALETTEENTRY{0xFF, 0xFF, 0xFF, 0}); }

TEST_F(SdlHostTest, KeyPressAndItsTextBecomeOneKeyDownThatTypesTheCharacter) {
    ASSERT_NO_FATAL_FAILURE(open(false));
    pushKey(SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT);
    pushKey(SDLK_h, SDL_SCANCODE_H, KMOD_LSHIFT);
    pushText("H");
    pushKey(SDLK_c, SDL_SCANCODE_C, KMOD_LCTRL);
    pushKey(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, KMOD_NONE);
    pump();
    EXPECT_EQ(received,
              (std::vector<InputEvent>{InputEvent::keyDown(VK_SHIFT, NO_TYPED_CHARACTER), InputEvent::keyDown('H', 'H'),
                                       InputEvent::keyDown('C', 3), InputEvent::keyDown(VK_ESCAPE, 27)}));
    std::vector<UINT> kinds;
    for (const MSG& msg : messages()) {
        kinds.push_back(msg.message);
        TranslateMessage(&msg);
    }
    EXPECT_EQ(kinds, std::vector<UINT>(4, WM_KEYDOWN));
}

TEST_F(SdlHostTest, KeyWaitingForTextGoesAheadOfLaterInput) {
    ASSERT_NO_FATAL_FAILURE(open(false));
    pushKey(SDLK_a, SDL_SCANCODE_A, KMOD_NONE);
    pushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 20);
    pump();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0], InputEvent::keyDown('A', NO_TYPED_CHARACTER));
    EXPECT_EQ(received[1].kind, InputEvent::Kind::ButtonDown);
}

TEST_F(SdlHostTest, KeyWhoseTextNeverComesArrivesWithinTheWait) {
    ASSERT_NO_FATAL_FAILURE(open(false));
    pushKey(SDLK_QUOTE, SDL_SCANCODE_APOSTROPHE, KMOD_NONE);
    const Millis start = host->now();
    // The deadline is far off: the host must wake up by itself once the key's wait is over.
    host->waitForInput(start + 5000);
    EXPECT_EQ(received, std::vector<InputEvent>{InputEvent::keyDown(VK_OEM_7, NO_TYPED_CHARACTER)});
    EXPECT_GE(host->now() - start, KeyTextPairer::TEXT_WAIT_MS);
    EXPECT_LT(host->now() - start, 5000u);
}

TEST_F(SdlHostTest, AltEnterSwitchesFullScreenWithoutTheProgramKnowing) {
    ASSERT_NO_FATAL_FAILURE(open(true));
    ASSERT_NE(SDL_GetWindowFlags(sdlWindow) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
    pushKey(SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT);
    pump();
    EXPECT_EQ(SDL_GetWindowFlags(sdlWindow) & SDL_WINDOW_FULLSCREEN, 0u);
    pushKey(SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_RALT);
    pump();
    EXPECT_NE(SDL_GetWindowFlags(sdlWindow) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
    EXPECT_TRUE(received.empty());
    EXPECT_TRUE(messages().empty());
}

// F9 and Print Screen hand the frame on screen to the screenshot handler, once per press, and the
// program never sees them; without a handler they are keys like any other.
TEST_F(SdlHostTest, ScreenshotKeysHandOverTheFrameOnScreen) {
    std::vector<Frame> taken;
    ASSERT_NO_FATAL_FAILURE(open(false, [&taken](const Frame& frame) { taken.push_back(frame); }));
    pushKey(SDLK_F9, SDL_SCANCODE_F9, KMOD_NONE);
    pump();
    EXPECT_TRUE(taken.empty()) << "no frame shown yet";
    Frame frame = solidFrame(5, PALETTEENTRY{});
    frame.pixels[SCREEN_WIDTH * 10 + 20] = 6;
    frame.palette[6] = PALETTEENTRY{1, 2, 3, 0};
    host->present(frame);
    pushKey(SDLK_F9, SDL_SCANCODE_F9, KMOD_NONE);
    pushKeyRepeat(SDLK_F9, SDL_SCANCODE_F9);
    pushKey(SDLK_PRINTSCREEN, SDL_SCANCODE_PRINTSCREEN, KMOD_NONE);
    pump();
    ASSERT_EQ(taken.size(), 2u);
    for (const Frame& shot : taken) {
        EXPECT_EQ(shot.width, SCREEN_WIDTH);
        EXPECT_EQ(shot.height, SCREEN_HEIGHT);
        EXPECT_TRUE(shot.pixels == frame.pixels);
        EXPECT_EQ(shot.palette[6].peBlue, 3);
    }
    EXPECT_TRUE(received.empty());
    EXPECT_TRUE(messages().empty());
}

// The red, green and blue of the window's pixel (x, y), as 0xRRGGBB; 1 when it cannot be read.
Uint32 shownColour(SDL_Window* window, int x, int y) {
    SDL_Surface* shown = SDL_GetWindowSurface(window);
    if (shown == nullptr || x >= shown->w || y >= shown->h) return 1;
    const auto* row = static_cast<const Uint8*>(shown->pixels) + static_cast<std::ptrdiff_t>(y) * shown->pitch;
    Uint8 red = 0, green = 0, blue = 0;
    SDL_GetRGB(reinterpret_cast<const Uint32*>(row)[x], shown->format, &red, &green, &blue);
    return (Uint32{red} << 16) | (Uint32{green} << 8) | blue;
}

// The crisp view asks for scenes and shows them; F9 then hands over the crisp picture at the
// window's pixels, in grey with anti-aliased edges. F8 switches to the designed frame, whose F9
// is the frame itself, and back; the program never sees F8. While the crisp view shows, the host
// needs no frame, and one presented then (which the program may have left undrawn) is never
// shown: after F8 the crisp picture stays until the next frame, which also takes the screenshot
// pressed for meanwhile.
TEST_F(SdlHostTest, F8SwitchesBetweenTheCrispViewAndTheFrameAndF9SavesEither) {
    std::vector<Frame> taken;
    Views views;
    views.crispFirst = true;
    ASSERT_NO_FATAL_FAILURE(open(false, [&taken](const Frame& frame) { taken.push_back(frame); }, {}, views));
    EXPECT_TRUE(host->wantsScene());
    EXPECT_TRUE(host->wantsFrame()) << "the frame shows until the first scene comes";
    Scene scene;
    scene.points = {{100.3, 100.7}, {300.1, 120.2}, {200.6, 300.9}};
    scene.shapes = {SceneShape{SceneShape::Kind::triangles, false, 0, 3, 0, 0}};
    host->showScene(scene);
    EXPECT_FALSE(host->wantsFrame());
    Frame undrawn = solidFrame(7, PALETTEENTRY{255, 0, 0, 0});
    host->present(undrawn);
    Frame frame = whiteFrame();
    int outputWidth = 0, outputHeight = 0;
    SDL_GetWindowSize(sdlWindow, &outputWidth, &outputHeight);

    pushKey(SDLK_F9, SDL_SCANCODE_F9, KMOD_NONE);
    pump();
    ASSERT_EQ(taken.size(), 1u);
    const Frame& crisp = taken[0];
    const double scale = std::min(outputWidth / 640.0, outputHeight / 480.0);
    EXPECT_EQ(crisp.width, static_cast<int>(640 * scale));
    EXPECT_EQ(crisp.height, static_cast<int>(480 * scale));
    int black = 0, grey = 0;
    for (BYTE level : crisp.pixels) {
        black += level == 0 ? 1 : 0;
        grey += level > 0 && level < 255 ? 1 : 0;
    }
    EXPECT_GT(black, 1000);
    EXPECT_GT(grey, 50) << "anti-aliased edges";

    // A point inside the triangle, in the window's pixels: ink in the crisp view.
    const int insideX = static_cast<int>((outputWidth - 640 * scale) / 2 + 200 * scale);
    const int insideY = static_cast<int>((outputHeight - 480 * scale) / 2 + 170 * scale);
    // And one on paper, outside it.
    const int paperX = static_cast<int>((outputWidth - 640 * scale) / 2 + 500 * scale);
    const int paperY = static_cast<int>((outputHeight - 480 * scale) / 2 + 400 * scale);
    EXPECT_EQ(shownColour(sdlWindow, insideX, insideY), 0x000000u);
    EXPECT_EQ(shownColour(sdlWindow, paperX, paperY), 0xFFFFFFu);

    pushKey(SDLK_F8, SDL_SCANCODE_F8, KMOD_NONE);
    pump();
    EXPECT_FALSE(host->wantsScene());
    EXPECT_TRUE(host->wantsFrame());
    EXPECT_EQ(shownColour(sdlWindow, insideX, insideY), 0x000000u) << "the crisp picture stays";
    EXPECT_EQ(shownColour(sdlWindow, paperX, paperY), 0xFFFFFFu) << "the crisp picture stays, not the undrawn frame";
    pushKey(SDLK_F9, SDL_SCANCODE_F9, KMOD_NONE);
    pump();
    EXPECT_EQ(taken.size(), 1u) << "the designed view has no frame yet";
    host->present(frame);
    EXPECT_EQ(shownColour(sdlWindow, insideX, insideY), 0xFFFFFFu) << "the next frame shows the designed view";
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_TRUE(taken[1].pixels == frame.pixels) << "the designed view saves the frame on screen";
    pushKey(SDLK_F9, SDL_SCANCODE_F9, KMOD_NONE);
    pump();
    ASSERT_EQ(taken.size(), 3u);
    EXPECT_TRUE(taken[2].pixels == frame.pixels);
    pushKey(SDLK_F8, SDL_SCANCODE_F8, KMOD_NONE);
    pump();
    EXPECT_TRUE(host->wantsScene());
    EXPECT_TRUE(received.empty());
    EXPECT_TRUE(messages().empty());
}

// The finest crisp picture of the run is the one full screen on the largest display (the dummy
// driver's only one is 1024x768, so 1.6 picture pixels per world pixel), in either view and at
// any window size: a letter made while the window is small or shows the frame still looks smooth
// after F8 or full screen.
TEST_F(SdlHostTest, ScenesMayBeDrawnAtTheScaleOfTheLargestDisplay) {
    ASSERT_NO_FATAL_FAILURE(open(false));
    EXPECT_FALSE(host->wantsScene());
    EXPECT_DOUBLE_EQ(host->sceneScale(), 1.6);
    SDL_SetWindowSize(sdlWindow, 320, 240);
    pump();
    EXPECT_DOUBLE_EQ(host->sceneScale(), 1.6);
    pushKey(SDLK_F8, SDL_SCANCODE_F8, KMOD_NONE);
    pump();
    EXPECT_TRUE(host->wantsScene());
    EXPECT_DOUBLE_EQ(host->sceneScale(), 1.6);
}

// F8 and F8 again before any frame came: neither view has a picture of its own (the frames went
// undrawn, the crisp view awaits its next scene), so the crisp picture stays on screen.
TEST_F(SdlHostTest, TwoF8sBetweenFramesKeepTheCrispPicture) {
    Views views;
    views.crispFirst = true;
    ASSERT_NO_FATAL_FAILURE(open(false, {}, {}, views));
    Scene scene;
    scene.points = {{100, 100}, {300, 100}, {200, 300}};
    scene.shapes = {SceneShape{SceneShape::Kind::triangles, false, 0, 3, 0, 0}};
    host->showScene(scene);
    Frame undrawn = solidFrame(7, PALETTEENTRY{255, 0, 0, 0});
    host->present(undrawn);
    ASSERT_EQ(shownColour(sdlWindow, 200, 200), 0x000000u);
    ASSERT_EQ(shownColour(sdlWindow, 500, 400), 0xFFFFFFu);
    pushKey(SDLK_F8, SDL_SCANCODE_F8, KMOD_NONE);
    pushKey(SDLK_F8, SDL_SCANCODE_F8, KMOD_NONE);
    pump();
    EXPECT_TRUE(host->wantsScene());
    EXPECT_TRUE(host->wantsFrame()) << "until the next scene";
    EXPECT_EQ(shownColour(sdlWindow, 200, 200), 0x000000u);
    EXPECT_EQ(shownColour(sdlWindow, 500, 400), 0xFFFFFFu);
    host->showScene(scene);
    EXPECT_FALSE(host->wantsFrame());
    EXPECT_EQ(shownColour(sdlWindow, 200, 200), 0x000000u);
}

// Each scene the crisp view shows is the whole picture, however little of it changed since the
// last (the host converts only the rows that did): ink comes and goes where the scenes say, and
// the bars beside the picture stay black, also over a frame shown before.
TEST_F(SdlHostTest, TheCrispViewShowsEachSceneWholeBetweenBlackBars) {
    Views views;
    views.crispFirst = true;
    ASSERT_NO_FATAL_FAILURE(open(false, {}, {}, views));
    // 800 by 480 shows the picture at 640 by 480 between bars 80 wide.
    SDL_SetWindowSize(sdlWindow, 800, SCREEN_HEIGHT);
    pump();
    Frame frame = whiteFrame();
    host->present(frame);
    ASSERT_EQ(shownColour(sdlWindow, 400, 240), 0xFFFFFFu) << "the frame shows until the first scene";

    // Triangles near the top and near the bottom of the world, and a point inside each, in the
    // window's pixels.
    const std::vector<ScenePoint> top = {{100, 20}, {300, 20}, {200, 120}};
    const std::vector<ScenePoint> bottom = {{300, 360}, {500, 360}, {400, 460}};
    const int topX = 80 + 200, topY = 50, bottomX = 80 + 400, bottomY = 390;
    const auto sceneOf = [](const std::vector<std::vector<ScenePoint>>& triangles) {
        Scene scene;
        for (const std::vector<ScenePoint>& triangle : triangles) {
            scene.shapes.push_back(SceneShape{SceneShape::Kind::triangles, false,
                                              static_cast<std::uint32_t>(scene.points.size()), 3, 0, 0});
            scene.points.insert(scene.points.end(), triangle.begin(), triangle.end());
        }
        return scene;
    };
    struct Step {
        const char* what;
        std::vector<std::vector<ScenePoint>> triangles;
        Uint32 atTop, atBottom;
    };
    const Step steps[] = {
        {"the top triangle", {top}, 0x000000u, 0xFFFFFFu},
        {"a bottom triangle added", {top, bottom}, 0x000000u, 0x000000u},
        {"the top triangle gone", {bottom}, 0xFFFFFFu, 0x000000u},
        {"no triangle", {}, 0xFFFFFFu, 0xFFFFFFu},
    };
    for (const Step& step : steps) {
        host->showScene(sceneOf(step.triangles));
        EXPECT_EQ(shownColour(sdlWindow, topX, topY), step.atTop) << step.what;
        EXPECT_EQ(shownColour(sdlWindow, bottomX, bottomY), step.atBottom) << step.what;
        EXPECT_EQ(shownColour(sdlWindow, 40, 240), 0x000000u) << step.what << ": the left bar";
        EXPECT_EQ(shownColour(sdlWindow, 760, 100), 0x000000u) << step.what << ": the right bar";
        EXPECT_EQ(shownColour(sdlWindow, 600, 240), 0xFFFFFFu) << step.what << ": paper";
    }
}

TEST_F(SdlHostTest, WithoutAScreenshotHandlerF9IsAKeyOfTheProgram) {
    ASSERT_NO_FATAL_FAILURE(open(false));
    pushKey(SDLK_F9, SDL_SCANCODE_F9, KMOD_NONE);
    pump();
    EXPECT_EQ(received, std::vector<InputEvent>{InputEvent::keyDown(VK_F1 + 8, NO_TYPED_CHARACTER)});
}

// Pixels of the window, in a box of its own pixels, that are grey (the overlay's small text) and
// dark (the keys table's panel); the frame shown is white.
struct Shades {
    long grey = 0;
    long dark = 0;
};
Shades shadesIn(SDL_Window* window, int left, int top, int right, int bottom) {
    Shades shades;
    SDL_Surface* shown = SDL_GetWindowSurface(window);
    if (shown == nullptr) return shades;
    for (int y = top; y < bottom && y < shown->h; ++y) {
        const auto* row = static_cast<const Uint8*>(shown->pixels) + static_cast<std::ptrdiff_t>(y) * shown->pitch;
        for (int x = left; x < right && x < shown->w; ++x) {
            Uint8 red = 0, green = 0, blue = 0;
            SDL_GetRGB(reinterpret_cast<const Uint32*>(row)[x], shown->format, &red, &green, &blue);
            const int sum = red + green + blue;
            if (sum < 3 * 96) {
                ++shades.dark;
            } else if (sum <= 3 * 200) {
                ++shades.grey;
            }
        }
    }
    return shades;
}

// The hint shows while the program says so, the pause sign while it is paused, the keys table
// from one F1 to the next, which never reaches the program; all over the picture in the window,
// none in the frame the screenshot key hands over.
TEST_F(SdlHostTest, OverlaysShowOverThePictureAndNeverInTheFrame) {
    if (testFontPath().empty()) GTEST_SKIP() << "no test font";
    bool hint = true;
    bool paused = false;
    std::vector<Frame> taken;
    Overlays overlays;
    overlays.hint = "type to make letters \u00B7 click to drop words \u00B7 F1 for keys";
    overlays.pausedSign = "paused";
    overlays.keys = {{"any character", "a new letter at the pen"}, {"F1", "shows and hides this table"}};
    overlays.showHint = [&hint] { return hint; };
    overlays.paused = [&paused] { return paused; };
    overlays.font = [] {
        std::ifstream file(testFontPath(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    };
    ASSERT_NO_FATAL_FAILURE(open(false, [&taken](const Frame& frame) { taken.push_back(frame); }, overlays));
    const Frame frame = whiteFrame();
    const auto hintShades = [this] { return shadesIn(sdlWindow, 0, SCREEN_HEIGHT - 40, SCREEN_WIDTH, SCREEN_HEIGHT); };
    const auto signShades = [this] { return shadesIn(sdlWindow, SCREEN_WIDTH - 100, 0, SCREEN_WIDTH, 40); };
    const auto middleShades = [this] { return shadesIn(sdlWindow, 200, 180, 440, 300); };

    host->present(frame);
    EXPECT_GT(hintShades().grey, 100);
    EXPECT_EQ(signShades().grey, 0);
    EXPECT_EQ(middleShades().dark, 0);

    hint = false;
    paused = true;
    host->present(frame);
    EXPECT_EQ(hintShades().grey, 0);
    EXPECT_GT(signShades().grey, 10);

    pushKey(SDLK_F1, SDL_SCANCODE_F1, KMOD_NONE);
    pump();
    EXPECT_GT(middleShades().dark, 240 * 40);
    pushKeyRepeat(SDLK_F1, SDL_SCANCODE_F1);  // held: the table stays
    pushKey(SDLK_F9, SDL_SCANCODE_F9, KMOD_NONE);
    pump();
    EXPECT_GT(middleShades().dark, 240 * 40);
    pushKey(SDLK_F1, SDL_SCANCODE_F1, KMOD_NONE);
    pump();
    EXPECT_EQ(middleShades().dark, 0);

    paused = false;
    host->present(frame);
    EXPECT_EQ(signShades().grey, 0);
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_TRUE(taken[0].pixels == frame.pixels);
    EXPECT_TRUE(received.empty());
    EXPECT_TRUE(messages().empty());
}

TEST_F(SdlHostTest, WithoutOverlaysF1IsAKeyOfTheProgram) {
    ASSERT_NO_FATAL_FAILURE(open(false));
    pushKey(SDLK_F1, SDL_SCANCODE_F1, KMOD_NONE);
    pump();
    EXPECT_EQ(received, std::vector<InputEvent>{InputEvent::keyDown(VK_F1, NO_TYPED_CHARACTER)});
}

struct LetterboxCase {
    const char* name;
    int windowWidth, windowHeight;
    int x, y;              // in the window
    int screenX, screenY;  // expected, on the 640 by 480 screen
};

// Test names and failure messages show the case by its name.
void PrintTo(const LetterboxCase& c, std::ostream* os) { *os << c.name; }

class SdlHostMouseTest : public SdlHostTest, public ::testing::WithParamInterface<LetterboxCase> {};

TEST_P(SdlHostMouseTest, ClickLandsOnTheScreenPixelUnderThePointer) {
    const LetterboxCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(open(false));
    SDL_SetWindowSize(sdlWindow, c.windowWidth, c.windowHeight);
    pump();
    pushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, c.x, c.y);
    pump();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].x, c.screenX);
    EXPECT_EQ(received[0].y, c.screenY);
}

// A 1280 by 480 window shows the screen 640 wide in the middle (bars 320 wide left and right);
// 640 by 960 shows it 480 high in the middle (bars 240 high); 1280 by 960 doubles every pixel.
const LetterboxCase letterboxCases[] = {
    {"SameSize", SCREEN_WIDTH, SCREEN_HEIGHT, 17, 33, 17, 33},
    {"WideWindowMiddle", 1280, SCREEN_HEIGHT, SCREEN_WIDTH, 240, 320, 240},
    {"WideWindowScreenLeftEdge", 1280, SCREEN_HEIGHT, 320, 0, 0, 0},
    {"WideWindowLeftBar", 1280, SCREEN_HEIGHT, 100, 50, 0, 50},
    {"WideWindowScreenRightEdge", 1280, SCREEN_HEIGHT, 959, 479, 639, 479},
    {"WideWindowRightBar", 1280, SCREEN_HEIGHT, 1200, 10, 639, 10},
    {"TallWindowMiddle", SCREEN_WIDTH, 960, 320, SCREEN_HEIGHT, 320, 240},
    {"TallWindowTopBar", SCREEN_WIDTH, 960, 5, 100, 5, 0},
    {"TallWindowBottomBar", SCREEN_WIDTH, 960, 5, 900, 5, 479},
    {"DoubleSize", 1280, 960, 3, 5, 1, 2},
    {"DoubleSizeLastPixel", 1280, 960, 1279, 959, 639, 479},
};

INSTANTIATE_TEST_SUITE_P(Letterbox, SdlHostMouseTest, ::testing::ValuesIn(letterboxCases),
                         [](const ::testing::TestParamInfo<LetterboxCase>& info) { return info.param.name; });

TEST_F(SdlHostTest, ButtonsAndMovesKeepTheirKindAndOrder) {
    ASSERT_NO_FATAL_FAILURE(open(false));
    pushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 1, 2);
    pushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 3, 4);
    pushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 5, 6);
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.windowID = SDL_GetWindowID(sdlWindow);
    move.motion.x = 7;
    move.motion.y = 8;
    SDL_PushEvent(&move);
    pushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 9, 10);
    pump();
    std::vector<UINT> kinds;
    std::vector<LPARAM> positions;
    for (const MSG& msg : messages()) {
        kinds.push_back(msg.message);
        positions.push_back(msg.lParam);
    }
    EXPECT_EQ(kinds, (std::vector<UINT>{WM_RBUTTONDOWN, WM_RBUTTONUP, WM_MOUSEMOVE, WM_LBUTTONUP}));
    EXPECT_EQ(positions,
              (std::vector<LPARAM>{MAKELPARAM(1, 2), MAKELPARAM(3, 4), MAKELPARAM(7, 8), MAKELPARAM(9, 10)}));
}

TEST_F(SdlHostTest, FocusBecomesActivationOncePerChange) {
    ASSERT_NO_FATAL_FAILURE(open(false));
    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);  // already active since the window was shown
    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    pump();
    std::vector<std::pair<UINT, WPARAM>> taken;
    for (const MSG& msg : messages()) taken.emplace_back(msg.message, msg.wParam);
    EXPECT_EQ(taken, (std::vector<std::pair<UINT, WPARAM>>{{WM_ACTIVATEAPP, 0}, {WM_ACTIVATEAPP, 1}}));
}

TEST_F(SdlHostTest, CloseButtonAsksOnceToClose) {
    ASSERT_NO_FATAL_FAILURE(open(false));
    pushWindowEvent(SDL_WINDOWEVENT_CLOSE);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    pump();
    std::vector<UINT> kinds;
    for (const MSG& msg : messages()) kinds.push_back(msg.message);
    EXPECT_EQ(kinds, std::vector<UINT>{WM_CLOSE});
}

TEST_F(SdlHostTest, ScriptEventsWaitForTheirTicksOnTheRealTimer) {
    ASSERT_NO_FATAL_FAILURE(open(false));
    host->setScript({InputEvent::keyDown('Q', 'q'), InputEvent::tick(2),
                     InputEvent::mouse(InputEvent::Kind::ButtonDown, InputEvent::Button::Left, 40, 50)});
    SetTimer(window, 1, 20, nullptr);
    std::vector<UINT> kinds;
    MSG msg{};
    while (kinds.size() < 5 && GetMessageA(&msg, nullptr, 0, 0) != 0) kinds.push_back(msg.message);
    EXPECT_EQ(kinds, (std::vector<UINT>{WM_KEYDOWN, WM_TIMER, WM_TIMER, WM_LBUTTONDOWN, WM_TIMER}));
}

TEST_F(SdlHostTest, ScriptEventsBeforeTheFirstTickComeFirstEvenWhenTheTimerIsAlreadyDue) {
    ASSERT_NO_FATAL_FAILURE(open(false));
    host->setScript({InputEvent::keyDown('Q', 'q'), InputEvent::tick()});
    SetTimer(window, 1, 1, nullptr);
    SDL_Delay(10);
    MSG msg{};
    ASSERT_NE(GetMessageA(&msg, nullptr, 0, 0), 0);
    EXPECT_EQ(msg.message, WM_KEYDOWN);
}

TEST_F(SdlHostTest, InputGoesAheadOfATickThatIsAlreadyDue) {
    // A program busier than its timer finds a tick due whenever it asks for a message; the
    // keyboard must still get through.
    ASSERT_NO_FATAL_FAILURE(open(false));
    SetTimer(window, 1, 1, nullptr);
    pushKey(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, KMOD_NONE);
    SDL_Delay(10);
    MSG msg{};
    ASSERT_NE(GetMessageA(&msg, nullptr, 0, 0), 0);
    EXPECT_EQ(msg.message, WM_KEYDOWN);
    EXPECT_EQ(msg.wParam, VK_ESCAPE);
}

TEST_F(SdlHostTest, WaitEndsAtTheDeadlineWithoutInput) {
    ASSERT_NO_FATAL_FAILURE(open(false));
    const Millis start = host->now();
    host->waitForInput(start + 30);
    EXPECT_GE(host->now(), start + 30);
    EXPECT_TRUE(received.empty());
}

TEST_F(SdlHostTest, PresentConvertsThroughThePaletteAndGrantsOnlyTheScreensMode) {
    ASSERT_NO_FATAL_FAILURE(open(true));
    Frame frame = solidFrame(3, PALETTEENTRY{0x12, 0x34, 0x56, 0});
    host->present(frame);
    // The dummy driver's window is drawn by SDL's software renderer straight into its surface.
    SDL_Surface* shown = SDL_GetWindowSurface(sdlWindow);
    ASSERT_NE(shown, nullptr) << SDL_GetError();
    ASSERT_EQ(shown->format->BytesPerPixel, 4);
    const auto* row = static_cast<const Uint8*>(shown->pixels) + 240 * shown->pitch;
    Uint8 red = 0, green = 0, blue = 0;
    SDL_GetRGB(reinterpret_cast<const Uint32*>(row)[320], shown->format, &red, &green, &blue);
    EXPECT_EQ(red, 0x12);
    EXPECT_EQ(green, 0x34);
    EXPECT_EQ(blue, 0x56);
    EXPECT_EQ(host->setDisplayMode(SCREEN_WIDTH, SCREEN_HEIGHT, 8), DD_OK);
    EXPECT_EQ(host->setDisplayMode(800, 600, 8), DDERR_INVALIDMODE);
    EXPECT_EQ(host->setDisplayMode(SCREEN_WIDTH, SCREEN_HEIGHT, 32), DDERR_INVALIDMODE);
}

TEST(SdlHostStart, WithoutADisplayThereIsNoHostAndAReason) {
    unsetenv("SDL_VIDEODRIVER");
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((display != nullptr && *display != '\0') || (wayland != nullptr && *wayland != '\0')) {
        GTEST_SKIP() << "a display is available";
    }
    std::string reason;
    std::unique_ptr<Host> host = makeSdlHost(&reason);
    if (host != nullptr) {
        // A console's own graphics device (KMSDRM) is a display too; SDL's display-less drivers
        // are not.
        const std::string driver = SDL_GetCurrentVideoDriver();
        EXPECT_TRUE(driver != "offscreen" && driver != "dummy" && driver != "evdev") << driver;
        GTEST_SKIP() << "SDL found a display device: " << driver;
    }
    EXPECT_FALSE(reason.empty());
}

}  // namespace
}  // namespace hosts
