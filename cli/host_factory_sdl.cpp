// The display host of a build with SDL2: the SDL window.
#include "cli/display_host.h"
#include "hosts/sdl/sdl_host.h"

namespace quillmote {

std::unique_ptr<platform::Host> makeDisplayHost(std::string* reason) { return hosts::makeSdlHost(reason); }

}  // namespace quillmote
