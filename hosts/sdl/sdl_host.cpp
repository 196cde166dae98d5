// The SDL2 host: the program's 640 by 480 palette-indexed screen in a real window, with the
// desktop's keyboard, mouse, clock and message boxes.
#include "hosts/sdl/sdl_host.h"

#include <SDL.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/parallel_for.h>

#include "hosts/crisp/scene_painter.h"
#include "hosts/screen_host.h"
#include "hosts/sdl/sdl_desktop.h"
#include "hosts/sdl/sdl_keys.h"
#include "hosts/sdl/sdl_mouse.h"
#include "hosts/sdl/sdl_overlay.h"
#include "hosts/sdl/x11_loss.h"
#include "platform/scene.h"
#include "platform/screen.h"
#include "platform/task_arenas.h"

namespace hosts {

namespace {

// The fewest rows of the crisp picture a task converts into the texture.
constexpr int CONVERTED_ROWS_PER_TASK = 32;
// The fewest pixels a thread converts: the pool's workers that a smaller share would wake look for
// more work before they sleep, at more cost than they save.
constexpr std::size_t CONVERTED_PIXELS_PER_THREAD = 500000;

// Whether `renderer` draws through an OpenGL that rasterises on the processor (Mesa's llvmpipe or
// softpipe, as on a virtual X server or a machine without a graphics driver).
bool glRastersInSoftware(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || SDL_strncmp(info.name, "opengl", 6) != 0) return false;
    using GetString = const unsigned char* (*)(unsigned int);
    constexpr unsigned int GL_RENDERER_NAME = 0x1F01;  // GL_RENDERER
    const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (getString == nullptr) return false;
    const auto* name = reinterpret_cast<const char*>(getString(GL_RENDERER_NAME));
    if (name == nullptr) return false;
    return SDL_strstr(name, "llvmpipe") != nullptr || SDL_strstr(name, "softpipe") != nullptr ||
           SDL_strstr(name, "Software Rasterizer") != nullptr;
}

// The window's renderer: SDL's first choice, unless that is an OpenGL rasterised on the processor.
// Such a GL wakes a team of its own threads for every present and scales the picture through its
// whole pipeline, several times the cost of SDL's software renderer, which scales the picture
// itself and hands it to the X server in shared memory. The user's SDL_RENDER_DRIVER is kept.
SDL_Renderer* makeRenderer(SDL_Window* window) {
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0);
    if (renderer == nullptr || SDL_GetHint(SDL_HINT_RENDER_DRIVER) != nullptr || !glRastersInSoftware(renderer)) {
        return renderer;
    }
    SDL_DestroyRenderer(renderer);
    // Without this, SDL would give the software renderer's window surface an OpenGL texture again.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    return renderer != nullptr ? renderer : SDL_CreateRenderer(window, -1, 0);
}

// Shows the screen in a window: full screen over the whole desktop (without changing the
// display's mode) or in a resizable window, always scaled to fit with its aspect kept (black bars
// fill the rest) and with crisp, unsmoothed pixels. Input is turned into the events of
// platform/host.h: keys as Windows key presses with the characters they type, the mouse in the
// screen's own pixels, focus as activation. Alt+Enter switches between full screen and a window
// without the program knowing. Where the desktop does not carry out full-screen requests (an X
// server without a window manager), full screen is a borderless window over the whole display,
// moved and sized by the host itself. F9 and Print Screen hand the frame on screen to the
// screenshot handler, when there is one, and never reach the program. Over the picture, in the
// window's own pixels, go the overlays; F1 shows and hides their keys table. In the crisp view
// the picture is the program's scene painted at the window's pixels instead of the frame, which
// the host then asks not to be drawn; F8 switches views and never reaches the program either.
class SdlHost final : public ScreenHost {
public:
    SdlHost(ScreenshotHandler screenshot, Overlays overlays, Views views)
        : screenshotHandler(std::move(screenshot)), overlays(std::move(overlays)), showingCrisp(views.crispFirst),
          paintThreads(std::max(views.paintThreads, 1)) {
        overlayPainter.setText(OverlayText{this->overlays.hint, this->overlays.pausedSign, this->overlays.keys});
    }
    SdlHost(const SdlHost&) = delete;
    SdlHost& operator=(const SdlHost&) = delete;
    ~SdlHost() override;

    platform::Millis now() override { return SDL_GetTicks64(); }
    void waitForInput(platform::Millis deadline) override;
    void pollInput(platform::Millis due) override;
    bool windowCreated(const char* title, bool fullScreen, int width, int height) override;
    void windowDestroyed() override;
    POINT clientOrigin() const override { return POINT{0, 0}; }
    void present(const platform::Frame& frame) override;
    bool wantsScene() const override { return showingCrisp && renderer != nullptr; }
    // The crisp view shows scenes alone; the designed view, and the crisp one until its first
    // scene, show the frame.
    bool wantsFrame() const override { return !showsCrisp(); }
    void showScene(const platform::Scene& scene) override;
    // The crisp picture's scale full screen on the largest display present, whatever the view and
    // the window's size now; a window stretched past every display still paints, its curves only
    // less finely flattened than its pixels could show.
    double sceneScale() const override;
    void messageBox(const char* text, const char* caption) override;
    void setCursor(bool crosshair) override;
    void showCursor(bool visible) override;
    void setScript(platform::EventList events) override;

private:
    void handleEvent(const SDL_Event& event);
    void handleKeyDown(const SDL_KeyboardEvent& key);
    bool isScreenshotKey(const SDL_Keysym& keysym) const;
    void handleMouseButton(const SDL_MouseButtonEvent& button);
    void handleWindowEvent(const SDL_WindowEvent& windowEvent);
    // Sends the key press that waits for its text before input of another kind.
    void flushKeys();
    void deliver(const std::vector<platform::InputEvent>& events);
    void deliver(const platform::InputEvent& event);
    void activate(bool active);
    void requestClose();
    // Closes the run once the display went away (a close like the user's, at most once); true
    // from then on, when nothing may be drawn any more.
    bool displayLost();
    // Takes every event SDL has queued, without waiting.
    void drainEvents();
    // Counts the script's ticks: the timer's deadline moves on once the WM_TIMER of the one before
    // has been made, so a change of deadline after the old one was reached is one tick run.
    void observeDeadline(platform::Millis deadline);
    // Posts the script's events up to its next Tick, unless a Tick is still running; returns
    // whether anything was posted.
    bool playScript();
    bool prepareTexture(int width, int height);
    // Copies the shown frame into the texture through its palette.
    void uploadFrame();
    // The picture's place in the output, as the logical size letterboxes it: scaled to fit,
    // aspect kept, centred; empty when the output's size is unknown.
    SDL_Rect pictureRect() const;
    // Whether the crisp view is what the window shows: chosen, and a scene has come.
    bool showsCrisp() const { return showingCrisp && hasScene; }
    // Paints the scene at the picture's size into the crisp texture; false when it cannot.
    bool paintCrisp(const SDL_Rect& picture);
    // Shows the last frame again (after a resize, an exposure or a switch of mode).
    void redraw();
    // Which overlays are due now, as the program's state and the keys table's toggle say.
    OverlayShown overlaysDue() const;
    // Draws the overlays that are due over the picture, in the output's own pixels.
    void drawOverlays();
    // True when the window already shows `frame` with the overlays that are due: presenting it
    // again would change no pixel, so it is skipped. A frame is presented every tick even when
    // nothing moves, and converting, uploading and presenting an unchanged picture 60 times a
    // second is what an idle window would otherwise spend its time on.
    bool showsAlready(const platform::Frame& frame) const;
    bool hasKeysTable() const { return !overlays.keys.empty(); }
    void toggleFullScreen();
    // Shows the window full screen or as a window; false, changing nothing, when SDL refuses.
    bool showFullScreen(bool fullScreen);
    void destroyWindow();

    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;  // ARGB8888, streaming, the frame's size
    int textureWidth = 0;
    int textureHeight = 0;
    // shownFrame is the last frame presented, and it was drawn: presented while frames were wanted.
    bool hasFrame = false;
    bool frameUploaded = false;  // the texture holds shownFrame
    bool showingFullScreen = false;
    // False where full screen is the host's own borderless window over the display.
    bool desktopFullScreen = true;
    SDL_Rect windowedPlace{};  // the window's place and size before the host's own full screen
    SDL_Cursor* crosshairCursor = nullptr;

    ScreenshotHandler screenshotHandler;
    platform::Frame shownFrame;  // the last presented frame, for the screenshot handler and showsAlready
    // F8 brought the designed view back after frames that went undrawn: the next frame shows it,
    // and takes the screenshot pressed for meanwhile.
    bool awaitingFrame = false;
    bool screenshotDue = false;

    Overlays overlays;
    OverlayPainter overlayPainter;
    bool overlayFontAsked = false;
    bool showingKeys = false;  // F1 toggles it
    OverlayShown drawnOverlays;  // the overlays that were due when the picture was last drawn

    bool showingCrisp = false;  // the crisp view is chosen (F8 switches)
    int paintThreads = 1;
    platform::Scene scene;  // the last scene handed over
    bool hasScene = false;
    ScenePainter painter;                 // its picture: the scene as last painted, at crispWidth by crispHeight
    SDL_Texture* crispTexture = nullptr;  // RGB888, streaming, the painted picture's size
    // The ink of the picture the crisp texture shows, as the painter's picture holds it (empty
    // when the texture shows none yet), so that only the rows that changed are converted again.
    std::vector<std::uint8_t> textureInk;
    int crispWidth = 0;
    int crispHeight = 0;
    bool crispPainted = false;  // crispTexture shows `scene` at its size

    KeyTextPairer keys;
    bool delivered = false;      // input was posted during this waitForInput
    bool reportedActive = true;  // as last told to the program; showing the window makes it active
    bool closeSent = false;
    bool lossSeen = false;  // the display's loss has been turned into a close

    platform::EventList script;
    platform::EventList::Reader scriptNext;
    int scriptTicksLeft = 0;  // of the Tick step under way
    platform::Millis lastDeadline = platform::NO_DEADLINE;
};

SdlHost::~SdlHost() {
    destroyWindow();
    // SDL's X11 clean-up, which SDL_Quit runs for its windows too, waits for the server's answers;
    // without a connection it would wait for ever, so it is left to the process's end.
    if (x11DisplayLoss() == DisplayLoss::ConnectionLost) return;
    if (crosshairCursor != nullptr) SDL_FreeCursor(crosshairCursor);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
}

void SdlHost::waitForInput(platform::Millis deadline) {
    delivered = false;
    observeDeadline(deadline);
    if (displayLost() || playScript()) return;
    for (;;) {
        const platform::Millis current = now();
        const platform::Millis wakeAt = std::min(deadline, keys.heldUntil());
        SDL_Event event;
        int got = 0;
        if (wakeAt <= current) {
            got = SDL_PollEvent(&event);
        } else if (wakeAt == platform::NO_DEADLINE) {
            got = SDL_WaitEvent(&event);
        } else {
            got = SDL_WaitEventTimeout(&event, static_cast<int>(std::min<platform::Millis>(wakeAt - current, INT_MAX)));
        }
        if (got != 0) {
            handleEvent(event);
            drainEvents();
        } else {
            std::vector<platform::InputEvent> expired;
            keys.expire(now(), &expired);
            deliver(expired);
        }
        if (displayLost() || delivered || now() >= deadline) return;
    }
}

void SdlHost::pollInput(platform::Millis due) {
    delivered = false;
    observeDeadline(due);
    if (displayLost() || playScript()) return;
    drainEvents();
    displayLost();
}

bool SdlHost::displayLost() {
    if (x11DisplayLoss() == DisplayLoss::Intact) return false;
    if (!lossSeen) {
        lossSeen = true;
        requestClose();
    }
    return true;
}

void SdlHost::drainEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) handleEvent(event);
    std::vector<platform::InputEvent> expired;
    keys.expire(now(), &expired);
    deliver(expired);
}

bool SdlHost::windowCreated(const char* title, bool fullScreen, int width, int height) {
    if (window != nullptr) return false;
    if (width <= 0 || height <= 0) {
        width = SCREEN_WIDTH;
        height = SCREEN_HEIGHT;
    }
    // The window is resizable in both modes, so that it still is after Alt+Enter leaves full
    // screen; `width` by `height` is its size as a window. It is made hidden and shown once its
    // mode is set, which needs the window to find out what the desktop does with full screen.
    const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN;
    window = SDL_CreateWindow(title != nullptr ? title : "", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                              height, flags);
    if (window == nullptr) {
        std::fprintf(stderr, "SDL: cannot open a window: %s\n", SDL_GetError());
        return false;
    }
    renderer = makeRenderer(window);
    if (renderer == nullptr || !prepareTexture(SCREEN_WIDTH, SCREEN_HEIGHT)) {
        std::fprintf(stderr, "SDL: cannot draw in the window: %s\n", SDL_GetError());
        destroyWindow();
        return false;
    }
    watchX11Display(window);
    desktopFullScreen = desktopHonoursFullScreen(window);
    showingFullScreen = false;
    if (fullScreen) showFullScreen(true);
    SDL_ShowWindow(window);
    reportedActive = true;
    closeSent = false;
    SDL_StartTextInput();
    SDL_RaiseWindow(window);
    redraw();
    return true;
}

void SdlHost::windowDestroyed() { destroyWindow(); }

void SdlHost::destroyWindow() {
    overlayPainter.release();
    if (crispTexture != nullptr) SDL_DestroyTexture(crispTexture);
    crispTexture = nullptr;
    crispWidth = 0;
    crispHeight = 0;
    crispPainted = false;
    hasScene = false;
    if (texture != nullptr) SDL_DestroyTexture(texture);
    if (renderer != nullptr) SDL_DestroyRenderer(renderer);
    // Destroying a window hides it first, and SDL's X11 driver then waits for the server to say
    // that it is unmapped, for ever once the connection is broken (see ~SdlHost).
    if (window != nullptr && x11DisplayLoss() != DisplayLoss::ConnectionLost) SDL_DestroyWindow(window);
    texture = nullptr;
    renderer = nullptr;
    window = nullptr;
    textureWidth = 0;
    textureHeight = 0;
    hasFrame = false;
}

bool SdlHost::prepareTexture(int width, int height) {
    if (texture != nullptr && textureWidth == width && textureHeight == height) return true;
    if (texture != nullptr) SDL_DestroyTexture(texture);
    hasFrame = false;
    frameUploaded = false;
    texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
    if (texture == nullptr) {
        textureWidth = 0;
        textureHeight = 0;
        return false;
    }
    textureWidth = width;
    textureHeight = height;
    // The logical size letterboxes the texture into the window, and makes SDL report mouse
    // positions in the texture's pixels.
    return SDL_RenderSetLogicalSize(renderer, width, height) == 0;
}

void SdlHost::present(const platform::Frame& frame) {
    if (renderer == nullptr || displayLost() || frame.width <= 0 || frame.height <= 0) return;
    const std::size_t count = static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height);
    if (frame.pixels.size() < count || !prepareTexture(frame.width, frame.height)) return;
    if (!wantsFrame()) {
        // The program may have left it undrawn; the one kept is no longer the screen's either.
        hasFrame = false;
        return;
    }
    if (showsAlready(frame)) return;
    hasFrame = true;
    shownFrame = frame;
    frameUploaded = false;
    awaitingFrame = false;
    if (screenshotDue) {
        screenshotDue = false;
        screenshotHandler(shownFrame);
    }
    // The crisp view shows the scene, redrawn as each one comes; the frame waits for F8.
    if (showsCrisp()) return;
    redraw();
}

void SdlHost::uploadFrame() {
    if (frameUploaded || !hasFrame) return;
    const platform::Frame& frame = shownFrame;
    Uint32 argb[256];
    for (std::size_t i = 0; i < 256; ++i) {
        const PALETTEENTRY& entry = frame.palette[i];
        argb[i] = 0xFF000000u | (Uint32{entry.peRed} << 16) | (Uint32{entry.peGreen} << 8) | Uint32{entry.peBlue};
    }
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) != 0) return;
    const BYTE* source = frame.pixels.data();
    for (int y = 0; y < frame.height; ++y) {
        auto* row =
            reinterpret_cast<Uint32*>(static_cast<unsigned char*>(pixels) + static_cast<std::ptrdiff_t>(y) * pitch);
        for (int x = 0; x < frame.width; ++x) row[x] = argb[*source++];
    }
    SDL_UnlockTexture(texture);
    frameUploaded = true;
}

void SdlHost::showScene(const platform::Scene& newScene) {
    if (!wantsScene() || displayLost()) return;
    // The points kept are the new ones up to the first that differs, so only the rest is copied,
    // and the search for it tells an unchanged scene, which at an unchanged size with the same
    // overlays would change no pixel.
    const std::size_t kept = static_cast<std::size_t>(
        std::mismatch(scene.points.begin(), scene.points.end(), newScene.points.begin(), newScene.points.end()).first -
        scene.points.begin());
    const bool samePoints = kept == scene.points.size() && kept == newScene.points.size();
    const SDL_Rect picture = pictureRect();
    const OverlayShown due = overlaysDue();
    if (hasScene && crispPainted && picture.w == crispWidth && picture.h == crispHeight && due.hint == drawnOverlays.hint &&
        due.paused == drawnOverlays.paused && due.keys == drawnOverlays.keys && samePoints &&
        newScene.shapes == scene.shapes && newScene.contourSizes == scene.contourSizes) {
        return;
    }
    scene.points.resize(newScene.points.size());
    std::copy(newScene.points.begin() + static_cast<std::ptrdiff_t>(kept), newScene.points.end(),
              scene.points.begin() + static_cast<std::ptrdiff_t>(kept));
    scene.shapes = newScene.shapes;
    scene.contourSizes = newScene.contourSizes;
    hasScene = true;
    crispPainted = false;
    redraw();
}

double SdlHost::sceneScale() const {
    double largest = 0;
    for (int display = 0; display < SDL_GetNumVideoDisplays(); ++display) {
        SDL_Rect bounds{};
        if (SDL_GetDisplayBounds(display, &bounds) != 0) continue;
        largest = std::max(largest, std::min(static_cast<double>(bounds.w) / SCREEN_WIDTH,
                                             static_cast<double>(bounds.h) / SCREEN_HEIGHT));
    }
    return largest > 0 ? std::clamp(largest, 1.0, platform::MAX_SCENE_SCALE) : platform::MAX_SCENE_SCALE;
}

SDL_Rect SdlHost::pictureRect() const {
    SDL_Rect picture{};
    int outputWidth = 0;
    int outputHeight = 0;
    if (renderer == nullptr || SDL_GetRendererOutputSize(renderer, &outputWidth, &outputHeight) != 0) return picture;
    const double scale =
        std::min(static_cast<double>(outputWidth) / SCREEN_WIDTH, static_cast<double>(outputHeight) / SCREEN_HEIGHT);
    picture.w = static_cast<int>(SCREEN_WIDTH * scale);
    picture.h = static_cast<int>(SCREEN_HEIGHT * scale);
    picture.x = (outputWidth - picture.w) / 2;
    picture.y = (outputHeight - picture.h) / 2;
    return picture;
}

bool SdlHost::paintCrisp(const SDL_Rect& picture) {
    if (picture.w <= 0 || picture.h <= 0) return false;
    if (crispTexture == nullptr || crispWidth != picture.w || crispHeight != picture.h) {
        if (crispTexture != nullptr) SDL_DestroyTexture(crispTexture);
        // Without alpha and without blending, the copy into the window is a plain copy of pixels
        // where the window has the same format (as SDL's software renderer's mostly has).
        crispTexture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, picture.w,
                                         picture.h);
        crispWidth = crispTexture != nullptr ? picture.w : 0;
        crispHeight = crispTexture != nullptr ? picture.h : 0;
        textureInk.clear();
        if (crispTexture == nullptr) return false;
        SDL_SetTextureBlendMode(crispTexture, SDL_BLENDMODE_NONE);
    }
    const InkPicture& ink = painter.paint(scene, picture.w, picture.h, paintThreads);
    const auto stride = static_cast<std::size_t>(ink.stride);
    const auto width = static_cast<std::size_t>(ink.width);
    const auto rowInk = [&ink, stride](int y) { return ink.ink.data() + static_cast<std::size_t>(y) * stride; };
    const auto shownInk = [this, stride](int y) { return textureInk.data() + static_cast<std::size_t>(y) * stride; };
    // Rows [first, end) differ from what the texture shows; the rest are left as they are.
    int first = 0;
    int end = ink.height;
    if (textureInk.size() == ink.ink.size()) {
        while (first < end && std::memcmp(rowInk(first), shownInk(first), width) == 0) ++first;
        while (end > first && std::memcmp(rowInk(end - 1), shownInk(end - 1), width) == 0) --end;
    } else {
        textureInk.assign(ink.ink.size(), 0);
    }
    if (first < end) {
        const SDL_Rect rows{0, first, ink.width, end - first};
        void* pixels = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(crispTexture, &rows, &pixels, &pitch) != 0) {
            textureInk.clear();
            return false;
        }
        const auto convert = [&](int from, int to) {
            for (int y = from; y < to; ++y) {
                auto* out = reinterpret_cast<Uint32*>(static_cast<unsigned char*>(pixels) +
                                                      static_cast<std::ptrdiff_t>(y - first) * pitch);
                const std::uint8_t* source = rowInk(y);
                for (std::size_t x = 0; x < width; ++x) out[x] = (255u - source[x]) * 0x010101u;
                std::memcpy(shownInk(y), source, width);
            }
        };
        const std::size_t changed = static_cast<std::size_t>(end - first) * width;
        const int converting = static_cast<int>(
            std::min<std::size_t>(static_cast<std::size_t>(paintThreads), std::max<std::size_t>(changed / CONVERTED_PIXELS_PER_THREAD, 1)));
        if (converting == 1 || end - first <= CONVERTED_ROWS_PER_TASK) {
            convert(first, end);
        } else {
            platform::taskArena(converting).execute([&] {
                tbb::parallel_for(tbb::blocked_range<int>(first, end, CONVERTED_ROWS_PER_TASK),
                                  [&](const tbb::blocked_range<int>& range) { convert(range.begin(), range.end()); });
            });
        }
        SDL_UnlockTexture(crispTexture);
    }
    crispPainted = true;
    return true;
}

bool SdlHost::showsAlready(const platform::Frame& frame) const {
    if (!hasFrame || frame.width != shownFrame.width || frame.height != shownFrame.height) return false;
    if (frame.pixels != shownFrame.pixels) return false;
    if (std::memcmp(frame.palette.data(), shownFrame.palette.data(), sizeof frame.palette) != 0) return false;
    const OverlayShown due = overlaysDue();
    return due.hint == drawnOverlays.hint && due.paused == drawnOverlays.paused && due.keys == drawnOverlays.keys;
}

void SdlHost::redraw() {
    if (renderer == nullptr || displayLost()) return;
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, SDL_ALPHA_OPAQUE);
    const SDL_Rect picture = showsCrisp() ? pictureRect() : SDL_Rect{};
    if (showsCrisp() && ((crispPainted && picture.w == crispWidth && picture.h == crispHeight) || paintCrisp(picture))) {
        // Copied pixel for pixel, in the output's own pixels, over which only the bars around it
        // need black; the logical size, which maps the mouse into the screen's pixels, is back
        // before anything else happens.
        SDL_RenderSetLogicalSize(renderer, 0, 0);
        int outputWidth = 0;
        int outputHeight = 0;
        SDL_GetRendererOutputSize(renderer, &outputWidth, &outputHeight);
        const int below = picture.y + picture.h;
        const int right = picture.x + picture.w;
        const SDL_Rect bars[4] = {{0, 0, outputWidth, picture.y},
                                  {0, below, outputWidth, outputHeight - below},
                                  {0, picture.y, picture.x, picture.h},
                                  {right, picture.y, outputWidth - right, picture.h}};
        for (const SDL_Rect& bar : bars) {
            if (bar.w > 0 && bar.h > 0) SDL_RenderFillRect(renderer, &bar);
        }
        SDL_RenderCopy(renderer, crispTexture, nullptr, &picture);
        SDL_RenderSetLogicalSize(renderer, textureWidth, textureHeight);
        drawOverlays();
    } else {
        SDL_RenderClear(renderer);
        if (hasFrame) {
            uploadFrame();
            SDL_RenderCopy(renderer, texture, nullptr, nullptr);
            drawOverlays();
        }
    }
    SDL_RenderPresent(renderer);
}

OverlayShown SdlHost::overlaysDue() const {
    OverlayShown shown;
    shown.hint = overlays.showHint && overlays.showHint();
    shown.paused = overlays.paused && overlays.paused();
    shown.keys = showingKeys;
    return shown;
}

void SdlHost::drawOverlays() {
    const OverlayShown shown = overlaysDue();
    drawnOverlays = shown;
    if (!shown.any()) return;
    if (!overlayFontAsked) {
        overlayFontAsked = true;
        if (overlays.font) overlayPainter.setFont(overlays.font());
    }
    if (!overlayPainter.hasFont()) return;
    const SDL_Rect picture = pictureRect();
    if (picture.w <= 0 || picture.h <= 0) return;
    // Text is drawn in the output's pixels, crisp at any scale; the logical size, which also maps
    // the mouse into the screen's pixels, is back before anything else happens.
    SDL_RenderSetLogicalSize(renderer, 0, 0);
    overlayPainter.draw(renderer, picture, shown);
    SDL_RenderSetLogicalSize(renderer, textureWidth, textureHeight);
}

void SdlHost::toggleFullScreen() {
    if (window == nullptr) return;
    if (showFullScreen(!showingFullScreen)) redraw();
}

bool SdlHost::showFullScreen(bool fullScreen) {
    if (desktopFullScreen) {
        if (SDL_SetWindowFullscreen(window, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) return false;
    } else if (fullScreen) {
        // SDL stays in its windowed mode, in which it follows the size the window really has, so
        // the picture is letterboxed into that and the mouse mapped back through the same scaling.
        SDL_Rect display{};
        if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window), &display) != 0) return false;
        SDL_GetWindowPosition(window, &windowedPlace.x, &windowedPlace.y);
        SDL_GetWindowSize(window, &windowedPlace.w, &windowedPlace.h);
        SDL_SetWindowBordered(window, SDL_FALSE);
        SDL_SetWindowPosition(window, display.x, display.y);
        SDL_SetWindowSize(window, display.w, display.h);
        SDL_RaiseWindow(window);
    } else {
        SDL_SetWindowBordered(window, SDL_TRUE);
        SDL_SetWindowSize(window, windowedPlace.w, windowedPlace.h);
        SDL_SetWindowPosition(window, windowedPlace.x, windowedPlace.y);
    }
    showingFullScreen = fullScreen;
    return true;
}

void SdlHost::messageBox(const char* text, const char* caption) {
    writeMessageBoxLine(text, caption);
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption != nullptr ? caption : "", text != nullptr ? text : "",
                             window);
}

void SdlHost::setCursor(bool crosshair) {
    if (!crosshair) {
        SDL_SetCursor(SDL_GetDefaultCursor());
        return;
    }
    if (crosshairCursor == nullptr) crosshairCursor = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_CROSSHAIR);
    if (crosshairCursor != nullptr) SDL_SetCursor(crosshairCursor);
}

void SdlHost::showCursor(bool visible) { SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE); }

void SdlHost::setScript(platform::EventList events) {
    script = std::move(events);
    scriptNext = script.reader();
    scriptTicksLeft = 0;
}

bool SdlHost::playScript() {
    bool posted = false;
    while (scriptTicksLeft == 0 && !scriptNext.atEnd()) {
        const platform::InputEvent event = scriptNext.event();
        scriptNext.next();
        if (event.kind == platform::InputEvent::Kind::Tick) {
            scriptTicksLeft = std::max(event.count, 0);
        } else {
            platform::postInput(event);
            posted = true;
        }
    }
    return posted;
}

void SdlHost::observeDeadline(platform::Millis deadline) {
    if (deadline == lastDeadline) return;
    if (lastDeadline != platform::NO_DEADLINE && lastDeadline <= now() && scriptTicksLeft > 0) --scriptTicksLeft;
    lastDeadline = deadline;
}

void SdlHost::handleEvent(const SDL_Event& event) {
    switch (event.type) {
    case SDL_KEYDOWN: handleKeyDown(event.key); break;
    case SDL_TEXTINPUT: {
        std::vector<platform::InputEvent> typed;
        keys.text(event.text.text, now(), &typed);
        deliver(typed);
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: handleMouseButton(event.button); break;
    case SDL_MOUSEMOTION: {
        flushKeys();
        const bool captured = (event.motion.state & (SDL_BUTTON_LMASK | SDL_BUTTON_RMASK)) != 0;
        const POINT point =
            screenPointFromLogical(event.motion.x, event.motion.y, textureWidth, textureHeight, captured);
        deliver(platform::InputEvent::mouse(platform::InputEvent::Kind::MouseMove, platform::InputEvent::Button::Left,
                                            point.x, point.y));
        break;
    }
    case SDL_WINDOWEVENT: handleWindowEvent(event.window); break;
    case SDL_QUIT: requestClose(); break;
    case SDL_SYSWMEVENT: noteX11Event(event); break;
    default: break;
    }
}

void SdlHost::handleKeyDown(const SDL_KeyboardEvent& key) {
    const SDL_Keysym& keysym = key.keysym;
    const bool enter = keysym.sym == SDLK_RETURN || keysym.sym == SDLK_KP_ENTER;
    if (enter && (keysym.mod & KMOD_ALT) != 0) {
        if (key.repeat == 0) toggleFullScreen();
        return;
    }
    if (keysym.sym == SDLK_F1 && hasKeysTable()) {
        flushKeys();
        if (key.repeat == 0) {
            showingKeys = !showingKeys;
            redraw();
        }
        return;
    }
    if (keysym.sym == SDLK_F8) {
        flushKeys();
        if (key.repeat == 0) {
            showingCrisp = !showingCrisp;
            // The scene kept may be old by the time the crisp view comes back: the next is awaited.
            if (!showingCrisp) hasScene = false;
            // While the crisp view showed, the frames went undrawn. Without a picture of the view
            // switched to, what is on screen stays until the next frame brings one: the designed
            // view's frame is drawn again, the crisp view's scene comes with it.
            awaitingFrame = !showingCrisp && !hasFrame;
            if (showsCrisp() || hasFrame) redraw();
        }
        return;
    }
    if (isScreenshotKey(keysym)) {
        // One picture per press, however long the key is held.
        flushKeys();
        if (key.repeat != 0) return;
        if (showsCrisp() && crispPainted) {
            platform::Frame picture;
            toGreyFrame(painter.picture(), &picture);
            screenshotHandler(picture);
        } else if (hasFrame) {
            screenshotHandler(shownFrame);
        } else if (awaitingFrame) {
            screenshotDue = true;
        }
        return;
    }
    std::vector<platform::InputEvent> pressed;
    keys.keyDown(keysym.sym, keysym.scancode, keysym.mod, now(), &pressed);
    deliver(pressed);
}

bool SdlHost::isScreenshotKey(const SDL_Keysym& keysym) const {
    return screenshotHandler && (keysym.sym == SDLK_F9 || keysym.sym == SDLK_PRINTSCREEN);
}

void SdlHost::handleMouseButton(const SDL_MouseButtonEvent& button) {
    if (button.button != SDL_BUTTON_LEFT && button.button != SDL_BUTTON_RIGHT) return;
    flushKeys();
    // A release ends the capture that its press began, so it may lie off the screen.
    const POINT point =
        screenPointFromLogical(button.x, button.y, textureWidth, textureHeight, button.type == SDL_MOUSEBUTTONUP);
    deliver(platform::InputEvent::mouse(
        button.type == SDL_MOUSEBUTTONDOWN ? platform::InputEvent::Kind::ButtonDown
                                           : platform::InputEvent::Kind::ButtonUp,
        button.button == SDL_BUTTON_LEFT ? platform::InputEvent::Button::Left : platform::InputEvent::Button::Right,
        point.x, point.y));
}

void SdlHost::handleWindowEvent(const SDL_WindowEvent& windowEvent) {
    switch (windowEvent.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED: activate(true); break;
    case SDL_WINDOWEVENT_FOCUS_LOST: activate(false); break;
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SIZE_CHANGED: redraw(); break;
    case SDL_WINDOWEVENT_CLOSE: requestClose(); break;
    default: break;
    }
}

void SdlHost::flushKeys() {
    std::vector<platform::InputEvent> held;
    keys.flush(&held);
    deliver(held);
}

void SdlHost::deliver(const std::vector<platform::InputEvent>& events) {
    for (const platform::InputEvent& event : events) deliver(event);
}

void SdlHost::deliver(const platform::InputEvent& event) {
    postInput(event);
    delivered = true;
}

void SdlHost::activate(bool active) {
    flushKeys();
    if (active == reportedActive || window == nullptr) return;
    reportedActive = active;
    platform::postActivation(active);
    delivered = true;
}

void SdlHost::requestClose() {
    flushKeys();
    if (closeSent || window == nullptr) return;
    closeSent = true;
    platform::postClose();
    delivered = true;
}

// SDL's drivers that need no display: they would open a window nobody can see.
bool isDisplaylessDriver(const char* name) {
    return SDL_strcmp(name, "offscreen") == 0 || SDL_strcmp(name, "dummy") == 0 || SDL_strcmp(name, "evdev") == 0;
}

bool isSet(const char* variable) {
    const char* value = SDL_getenv(variable);
    return value != nullptr && *value != '\0';
}

// Why the video driver `name` did not start, in the user's terms where SDL's own words ("x11 not
// available") leave the cause out.
std::string whyDriverFailed(const char* name) {
    if (SDL_strcmp(name, "x11") == 0) {
        if (!isSet("DISPLAY")) return "no X display: DISPLAY is not set";
        return std::string("cannot open display '") + SDL_getenv("DISPLAY") + "'";
    }
    return SDL_GetError();
}

// Why the Wayland driver is not worth trying, or "" when it is: without WAYLAND_DISPLAY there is
// no compositor to find, and without XDG_RUNTIME_DIR (where its socket lives, unless
// WAYLAND_DISPLAY is a path) none can be reached; looking anyway makes the Wayland library print a
// complaint of its own.
std::string whyNotWayland() {
    if (!isSet("WAYLAND_DISPLAY")) return "no Wayland display: WAYLAND_DISPLAY is not set";
    if (SDL_getenv("WAYLAND_DISPLAY")[0] != '/' && !isSet("XDG_RUNTIME_DIR")) {
        return "no Wayland display: XDG_RUNTIME_DIR is not set";
    }
    return {};
}

}  // namespace

std::unique_ptr<platform::Host> makeSdlHost(std::string* reason, ScreenshotHandler screenshot, Overlays overlays,
                                            Views views) {
    // Nearest-neighbour scaling keeps the screen's pixels crisp at any size.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    installX11ErrorHandlers();
    std::string failures;
    const auto addFailure = [&failures](const std::string& failure) {
        if (!failures.empty()) failures += "; ";
        failures += failure;
    };
    if (isSet("SDL_VIDEODRIVER")) {
        // The user's choice of driver, displayless ones included, is taken as it is.
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
            return std::make_unique<SdlHost>(std::move(screenshot), std::move(overlays), views);
        }
        addFailure(whyDriverFailed(SDL_getenv("SDL_VIDEODRIVER")));
    } else {
        // Where DISPLAY is set, X11 goes first: a session with both an X server and a Wayland
        // compositor shows the window either way, and Wayland is then never probed.
        std::vector<const char*> drivers;
        for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) drivers.push_back(SDL_GetVideoDriver(i));
        if (isSet("DISPLAY")) {
            std::stable_partition(drivers.begin(), drivers.end(),
                                  [](const char* name) { return SDL_strcmp(name, "x11") == 0; });
        }
        for (const char* name : drivers) {
            if (isDisplaylessDriver(name)) continue;
            if (SDL_strcmp(name, "wayland") == 0) {
                if (std::string why = whyNotWayland(); !why.empty()) {
                    // Named only where WAYLAND_DISPLAY says that a Wayland session was meant.
                    if (isSet("WAYLAND_DISPLAY")) addFailure(why);
                    continue;
                }
            }
            SDL_SetHint(SDL_HINT_VIDEODRIVER, name);
            if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
            return std::make_unique<SdlHost>(std::move(screenshot), std::move(overlays), views);
        }
            addFailure(whyDriverFailed(name));
        }
    }
    SDL_Quit();
    if (reason != nullptr) *reason = failures.empty() ? "SDL has no video driver" : failures;
    return nullptr;
}

}  // namespace hosts
