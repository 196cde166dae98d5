// The program's screen: what every host provides and the application asks the display for.
#pragma once

constexpr int SCREEN_WIDTH = 640;
constexpr int SCREEN_HEIGHT = 480;
constexpr int SCREEN_BITS_PER_PIXEL = 8;
