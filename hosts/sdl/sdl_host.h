// The SDL2 host: the program's 640 by 480 8-bit screen shown in a real window, with the keyboard,
// the mouse, the real-time timer and message boxes of the desktop.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/host.h"

namespace hosts {

// Called with the frame on screen when the user presses the screenshot key (F9, or Print Screen
// where the desktop lets it through); what it does with it is the caller's.
using ScreenshotHandler = std::function<void(const platform::Frame&)>;

// Starts SDL's video and returns the host, or null with `reason` filled in when there is no
// display to open a window on. Without a screenshot handler the screenshot keys reach the program
// as any other key.
std::unique_ptr<platform::Host> makeSdlHost(std::string* reason, ScreenshotHandler screenshot = {});

}  // namespace hosts
