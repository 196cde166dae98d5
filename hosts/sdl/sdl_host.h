// The SDL2 host: the program's 640 by 480 8-bit screen shown in a real window, with the keyboard,
// the mouse, the real-time timer and message boxes of the desktop.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/host.h"

namespace hosts {

// Called with the picture on screen when the user presses the screenshot key (F9, or Print Screen
// where the desktop lets it through): the 640 by 480 frame in the designed view, the crisp
// picture at the window's pixels (in grey) in the crisp view; what it does with it is the caller's.
using ScreenshotHandler = std::function<void(const platform::Frame&)>;

// What the window shows over the picture, never in the frame: a hint while the program says so,
// a sign while its motion is paused, and the table of keys, which F1 shows and hides. The host
// asks the two questions whenever it shows the picture.
struct Overlays {
    std::string hint;
    std::string pausedSign;
    std::vector<std::pair<std::string, std::string>> keys;  // input, effect
    std::function<bool()> showHint;
    std::function<bool()> paused;
    // The bytes of the TrueType font to write in, asked for once, when the first frame is shown
    // (the program may find its font after the host starts); empty bytes: no overlays.
    std::function<std::string()> font;
};

// Which view the window shows first, and how the crisp view is painted. The designed view is the
// program's 640 by 480 frame scaled with its pixels; the crisp view paints the scene the program
// hands over (platform/scene.h) anti-aliased at the window's own pixels, letterboxed as the frame
// is. F8 switches between them.
struct Views {
    bool crispFirst = false;
    int paintThreads = 1;  // the most threads the crisp view's painter uses
};

// Starts SDL's video and returns the host, or null with `reason` filled in when there is no
// display to open a window on. Without a screenshot handler the screenshot keys reach the program
// as any other key; without overlays, so does F1.
std::unique_ptr<platform::Host> makeSdlHost(std::string* reason, ScreenshotHandler screenshot = {},
                                            Overlays overlays = {}, Views views = {});

}  // namespace hosts
