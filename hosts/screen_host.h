// What every host of the program's one screen answers alike: the screen's size, its one display
// mode, and a message box's line on standard error.
#pragma once

#include <cstdio>
#include <cstring>

#include "platform/host.h"
#include "platform/screen.h"

namespace hosts {

class ScreenHost : public platform::Host {
public:
    int screenWidth() const override { return SCREEN_WIDTH; }
    int screenHeight() const override { return SCREEN_HEIGHT; }
    // The screen has one mode, 640 by 480 at 8 bits per pixel (a display that has another keeps
    // it, and the host scales the screen into it); any other mode is DDERR_INVALIDMODE.
    HRESULT setDisplayMode(int width, int height, int bitsPerPixel) override {
        const bool supported =
            width == SCREEN_WIDTH && height == SCREEN_HEIGHT && bitsPerPixel == SCREEN_BITS_PER_PIXEL;
        return supported ? DD_OK : DDERR_INVALIDMODE;
    }

protected:
    // Writes "CAPTION: TEXT" to standard error, with a line break added when the text has none; a
    // null text or caption is written as empty.
    static void writeMessageBoxLine(const char* text, const char* caption) {
        const char* shownText = text != nullptr ? text : "";
        const std::size_t length = std::strlen(shownText);
        const bool endsLine = length > 0 && shownText[length - 1] == '\n';
        std::fprintf(stderr, "%s: %s%s", caption != nullptr ? caption : "", shownText, endsLine ? "" : "\n");
        std::fflush(stderr);
    }
};

}  // namespace hosts
