// The keys and mouse buttons quillmote answers to, in the one table that --help prints, F1 shows
// over the window and the README shows (a test holds the README to it); and the window's hint.
#pragma once

#include <array>
#include <string_view>

namespace quillmote {

struct Control {
    std::string_view input;   // the key, keys or button, as a user names them
    std::string_view effect;  // what it does, in one short line
};

inline constexpr std::array CONTROLS{
    Control{"any character", "a new letter at the pen"},
    Control{"left click", "the next word of the word file, dropped at the pointer"},
    Control{"left drag on a firm letter", "grabs the letter, drags it and, let go, throws it"},
    Control{"right click, Ctrl+Z", "pause and resume the motion"},
    Control{"Ctrl+F", "while paused: one step of the newest letter"},
    Control{"Ctrl+A, Ctrl+S", "less, more spin for the next typed letter"},
    Control{"Ctrl+C, Ctrl+V", "smaller, larger letters (steps of 6 points)"},
    Control{"Ctrl+W", "outlined or filled triangles"},
    Control{"Ctrl+P", "firm or classic letters from now on (firm ones keep their shape)"},
    Control{"Ctrl+D", "opens the floor under the firm letters, or closes it again"},
    Control{"Backspace", "removes the newest letter"},
    Control{"Enter", "clears the screen; typing starts again at the left edge"},
    Control{"Alt+Enter", "switches between full screen and a window"},
    Control{"F1", "shows and hides this table of keys over the window"},
    Control{"F8", "switches between the crisp view and the designed 640x480 picture"},
    Control{"F9, Print Screen", "saves the screen in the working directory (quillmote-YYYYMMDD-HHMMSS-mmm.png)"},
    Control{"Escape, F12", "ends the program"},
};

// The line the window shows along its bottom until the first letter is made.
inline constexpr std::string_view FIRST_HINT = "type to make letters \u00B7 click to drop words \u00B7 F1 for keys";

// The sign in the window's corner while the motion is paused.
inline constexpr std::string_view PAUSED_SIGN = "paused";

}  // namespace quillmote
