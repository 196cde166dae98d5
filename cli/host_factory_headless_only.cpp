// The display host of a build without SDL2: there is none, and the reason says so.
#include "cli/display_host.h"

namespace quillmote {

std::unique_ptr<platform::Host> makeDisplayHost(std::string* reason, std::function<void(const platform::Frame&)>) {
    *reason = "this build of quillmote has no SDL2 display support";
    return nullptr;
}

}  // namespace quillmote
