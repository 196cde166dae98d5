// The frame-tapping wrapper around a host.
#include "cli/display_host.h"

#include <utility>

namespace quillmote {

// Forwards each host call unchanged to the wrapped host, and adds one thing: after a frame is
// presented, the listener gets it too. The wrapped host is held by a plain pointer and not deleted
// here, so it must outlive this object.
FrameTapHost::FrameTapHost(platform::Host* inner, std::function<void(const platform::Frame&)> listener)
    : inner_(inner), listener_(std::move(listener)) {}

int FrameTapHost::screenWidth() const { return inner_->screenWidth(); }
int FrameTapHost::screenHeight() const { return inner_->screenHeight(); }
platform::Millis FrameTapHost::now() { return inner_->now(); }
void FrameTapHost::waitForInput(platform::Millis deadline) { inner_->waitForInput(deadline); }
void FrameTapHost::pollInput(platform::Millis due) { inner_->pollInput(due); }
bool FrameTapHost::windowCreated(const char* title, bool fullScreen, int width, int height) {
    return inner_->windowCreated(title, fullScreen, width, height);
}
void FrameTapHost::windowDestroyed() { inner_->windowDestroyed(); }
POINT FrameTapHost::clientOrigin() const { return inner_->clientOrigin(); }
HRESULT FrameTapHost::setDisplayMode(int width, int height, int bitsPerPixel) {
    return inner_->setDisplayMode(width, height, bitsPerPixel);
}
void FrameTapHost::present(const platform::Frame& frame) {
    // The wrapped host comes first, so the listener runs only once that call has returned. Both
    // get the same frame, and an empty listener is skipped.
    inner_->present(frame);
    if (listener_) listener_(frame);
}
void FrameTapHost::messageBox(const char* text, const char* caption) { inner_->messageBox(text, caption); }
void FrameTapHost::setCursor(bool crosshair) { inner_->setCursor(crosshair); }
void FrameTapHost::showCursor(bool visible) { inner_->showCursor(visible); }
void FrameTapHost::setScript(std::vector<platform::InputEvent> events) { inner_->setScript(std::move(events)); }

}  // namespace quillmote
