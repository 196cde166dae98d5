// The host that shows the program on a real display, and a wrapper that lets the command see each
// frame a host shows.
#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/host.h"

namespace quillmote {

// The desktop window host, or null with `reason` filled in when there is no display (or this build
// has no display support). Its screenshot key hands the frame on screen to `screenshot`. Over the
// picture it shows the hint until the first letter is made, a sign while the motion is paused,
// and on F1 the keys table, written in the font whose bytes `overlayFont` gives when the first
// frame is shown. It starts with the crisp view, painted on up to `paintThreads` threads, unless
// `pixels` asks for the designed 640x480 picture.
std::unique_ptr<platform::Host> makeDisplayHost(std::string* reason,
                                                std::function<void(const platform::Frame&)> screenshot,
                                                std::function<std::string()> overlayFont, bool pixels,
                                                int paintThreads);

// The name of the display host's display when its connection was lost during the run (the X
// server went away); nothing when it was not, also when only the window was destroyed from
// outside, which closes the run as the user's close does.
std::optional<std::string> lostDisplay();

// Passes every call to `inner`, and hands each presented frame to a listener afterwards (and,
// when tapped, each scene).
class FrameTapHost : public platform::Host {
public:
    FrameTapHost(platform::Host* inner, std::function<void(const platform::Frame&)> listener)
        : wrapped(inner), frameListener(std::move(listener)) {}

    int screenWidth() const override { return wrapped->screenWidth(); }
    int screenHeight() const override { return wrapped->screenHeight(); }
    platform::Millis now() override { return wrapped->now(); }
    void waitForInput(platform::Millis deadline) override { wrapped->waitForInput(deadline); }
    void pollInput(platform::Millis due) override { wrapped->pollInput(due); }
    bool windowCreated(const char* title, bool fullScreen, int width, int height) override {
        return wrapped->windowCreated(title, fullScreen, width, height);
    }
    void windowDestroyed() override { wrapped->windowDestroyed(); }
    POINT clientOrigin() const override { return wrapped->clientOrigin(); }
    HRESULT setDisplayMode(int width, int height, int bitsPerPixel) override {
        return wrapped->setDisplayMode(width, height, bitsPerPixel);
    }
    void present(const platform::Frame& frame) override {
        wrapped->present(frame);
        if (frameListener) frameListener(frame);
    }
    bool wantsFrame() const override { return listenerNeedsFrames || wrapped->wantsFrame(); }
    bool wantsScene() const override { return wrapped->wantsScene() || (sceneWanted && sceneWanted()); }
    // The finer of the wrapped host's pictures and the command's own.
    double sceneScale() const override {
        const double own = sceneWanted && sceneWanted() ? tappedScale : 1.0;
        return std::max(wrapped->sceneScale(), own);
    }
    void showScene(const platform::Scene& scene) override {
        if (wrapped->wantsScene()) wrapped->showScene(scene);
        if (sceneListener) sceneListener(scene);
    }
    void messageBox(const char* text, const char* caption) override { wrapped->messageBox(text, caption); }
    void setCursor(bool crosshair) override { wrapped->setCursor(crosshair); }
    void showCursor(bool visible) override { wrapped->showCursor(visible); }
    void setScript(platform::EventList events) override { wrapped->setScript(std::move(events)); }

    // Whether the listener looks at what the frames show (an output of them); if not, a frame the
    // wrapped host has no need of may go undrawn.
    void setListenerNeedsFrames(bool needs) { listenerNeedsFrames = needs; }

    // Scenes for the command itself: asked for while `wanted` says so, each handed to `listener`,
    // drawn at `scale` picture pixels per world pixel.
    void tapScenes(std::function<bool()> wanted, std::function<void(const platform::Scene&)> listener,
                   double scale) {
        sceneWanted = std::move(wanted);
        sceneListener = std::move(listener);
        tappedScale = scale;
    }

private:
    platform::Host* wrapped;
    std::function<void(const platform::Frame&)> frameListener;
    bool listenerNeedsFrames = true;
    std::function<bool()> sceneWanted;
    std::function<void(const platform::Scene&)> sceneListener;
    double tappedScale = 1.0;
};

}  // namespace quillmote
