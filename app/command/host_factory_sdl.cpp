// The display host of a build with SDL2: the SDL window.
#include "app/command/display_host.h"
#include "platform/sdl_host.h"

namespace quillmote {

std::unique_ptr<platform::Host> makeDisplayHost(std::string* reason) { return platform::makeSdlHost(reason); }

}  // namespace quillmote
