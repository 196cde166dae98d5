// The display host of a build with SDL2: the SDL window, with the overlays that tell what the
// program's state is.
#include "cli/display_host.h"

#include <utility>

#include "app/app_state.h"
#include "cli/controls.h"
#include "hosts/sdl/sdl_host.h"
#include "hosts/sdl/x11_loss.h"

namespace quillmote {

std::unique_ptr<platform::Host> makeDisplayHost(std::string* reason,
                                                std::function<void(const platform::Frame&)> screenshot,
                                                std::function<std::string()> overlayFont, bool pixels,
                                                int paintThreads) {
    hosts::Overlays overlays;
    overlays.hint = std::string(FIRST_HINT);
    overlays.pausedSign = std::string(PAUSED_SIGN);
    for (const Control& control : CONTROLS) overlays.keys.emplace_back(control.input, control.effect);
    // The point buffer is made by the first letter that has triangles, and kept from then on.
    overlays.showHint = [] { return appState.trianglePoints == nullptr; };
    overlays.paused = [] { return !appState.running; };
    overlays.font = std::move(overlayFont);
    hosts::Views views;
    views.crispFirst = !pixels;
    views.paintThreads = paintThreads;
    return hosts::makeSdlHost(reason, std::move(screenshot), std::move(overlays), views);
}

std::optional<std::string> lostDisplay() {
    if (hosts::x11DisplayLoss() != hosts::DisplayLoss::ConnectionLost) return std::nullopt;
    return hosts::x11DisplayName();
}

}  // namespace quillmote
