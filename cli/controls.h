// The keys and mouse buttons quillmote answers to, in the one table that --help prints and the
// README shows; a test holds the README to it.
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
    Control{"Backspace", "removes the newest letter"},
    Control{"Enter", "clears the screen; typing starts again at the left edge"},
    Control{"Alt+Enter", "switches between full screen and a window"},
    Control{"F9, Print Screen", "saves the screen in the working directory (quillmote-YYYYMMDD-HHMMSS-mmm.png)"},
    Control{"Escape, F12", "ends the program"},
};

}  // namespace quillmote
