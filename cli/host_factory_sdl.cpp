// The display host of a build with SDL2: the SDL window.
#include "cli/display_host.h"
#include "hosts/sdl/sdl_host.h"

#include <utility>

namespace quillmote {

std::unique_ptr<platform::Host> makeDisplayHost(std::string* reason,
                                                std::function<void(const platform::Frame&)> screenshot) {
    return hosts::makeSdlHost(reason, std::move(screenshot));
}

}  // namespace quillmote
