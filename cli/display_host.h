// The host that shows the program on a real display, and a wrapper that lets the command see each
// frame a host shows.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/host.h"

namespace quillmote {

// The desktop window host, or null with `reason` filled in when there is no display (or this build
// has no display support). Its screenshot key hands the frame on screen to `screenshot`.
std::unique_ptr<platform::Host> makeDisplayHost(std::string* reason,
                                                std::function<void(const platform::Frame&)> screenshot);

// Passes every call to `inner`, and hands each presented frame to a listener afterwards.
class FrameTapHost : public platform::Host {
public:
    FrameTapHost(platform::Host* inner, std::function<void(const platform::Frame&)> listener)
        : inner(inner), listener(std::move(listener)) {}

    int screenWidth() const override { return inner->screenWidth(); }
    int screenHeight() const override { return inner->screenHeight(); }
    platform::Millis now() override { return inner->now(); }
    void waitForInput(platform::Millis deadline) override { inner->waitForInput(deadline); }
    void pollInput(platform::Millis due) override { inner->pollInput(due); }
    bool windowCreated(const char* title, bool fullScreen, int width, int height) override {
        return inner->windowCreated(title, fullScreen, width, height);
    }
    void windowDestroyed() override { inner->windowDestroyed(); }
    POINT clientOrigin() const override { return inner->clientOrigin(); }
    HRESULT setDisplayMode(int width, int height, int bitsPerPixel) override {
        return inner->setDisplayMode(width, height, bitsPerPixel);
    }
    void present(const platform::Frame& frame) override {
        inner->present(frame);
        if (listener) listener(frame);
    }
    void messageBox(const char* text, const char* caption) override { inner->messageBox(text, caption); }
    void setCursor(bool crosshair) override { inner->setCursor(crosshair); }
    void showCursor(bool visible) override { inner->showCursor(visible); }
    void setScript(std::vector<platform::InputEvent> events) override { inner->setScript(std::move(events)); }

private:
    platform::Host* inner;
    std::function<void(const platform::Frame&)> listener;
};

}  // namespace quillmote
