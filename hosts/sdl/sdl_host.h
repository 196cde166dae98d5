// The SDL2 host: the program's 640 by 480 8-bit screen shown in a real window, with the keyboard,
// the mouse, the real-time timer and message boxes of the desktop.
#pragma once

#include <memory>
#include <string>

#include "platform/host.h"

namespace hosts {

// Starts SDL's video and returns the host, or null with `reason` filled in when there is no
// display to open a window on.
std::unique_ptr<platform::Host> makeSdlHost(std::string* reason);

}  // namespace hosts
