// The host that shows the program on a real display, and a wrapper that lets the command see each
// frame that host shows.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/host.h"

namespace quillmote {

// The desktop window host, or null with `reason` filled in when there is no display (or this build
// has no display support). Its screenshot key hands the frame on screen to `screenshot`.
std::unique_ptr<platform::Host> makeDisplayHost(std::string* reason,
                                                std::function<void(const platform::Frame&)> screenshot);

// Passes every call to `inner`, and hands each presented frame to a listener afterwards.
class FrameTapHost : public platform::Host {
public:
    FrameTapHost(platform::Host* inner, std::function<void(const platform::Frame&)> listener);

    int screenWidth() const override;
    int screenHeight() const override;
    platform::Millis now() override;
    void waitForInput(platform::Millis deadline) override;
    void pollInput(platform::Millis due) override;
    bool windowCreated(const char* title, bool fullScreen, int width, int height) override;
    void windowDestroyed() override;
    POINT clientOrigin() const override;
    HRESULT setDisplayMode(int width, int height, int bitsPerPixel) override;
    void present(const platform::Frame& frame) override;
    void messageBox(const char* text, const char* caption) override;
    void setCursor(bool crosshair) override;
    void showCursor(bool visible) override;
    void setScript(std::vector<platform::InputEvent> events) override;

private:
    platform::Host* inner_;
    std::function<void(const platform::Frame&)> listener_;
};

}  // namespace quillmote
