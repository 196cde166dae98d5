// Tests of the SDL2 host's mouse positions: logical coordinates to screen pixels.
#include "hosts/sdl/sdl_mouse.h"
#include "platform/screen.h"

#include <gtest/gtest.h>

#include <ostream>

namespace hosts {
namespace {

// Rows are filled by position, so the order of the fields must match the initialisers in the table
// below.
struct MouseCase {
    const char* name;
    int x, y;
    // When false, the expected point is held to the screen; when true, it may lie outside it.
    bool captured;
    int expectedX, expectedY;
};

// Test names and failure messages show the case by its name.
void PrintTo(const MouseCase& c, std::ostream* os) { *os << c.name; }

class ScreenPointTest : public testing::TestWithParam<MouseCase> {};

TEST_P(ScreenPointTest, StaysOnTheScreenUnlessCaptured) {
    const MouseCase& c = GetParam();
    const POINT point = screenPointFromLogical(c.x, c.y, SCREEN_WIDTH, SCREEN_HEIGHT, c.captured);
    EXPECT_EQ(point.x, c.expectedX);
    EXPECT_EQ(point.y, c.expectedY);
}

// Uncaptured, each coordinate is clamped on its own: (-7, 100) gives (0, 100), and x =
// SCREEN_WIDTH, the first column off the screen, gives 639. The literals 639 and 479 assume a 640
// by 480 screen. Captured points pass unchanged until they leave the signed 16-bit range, so
// -100000 gives -32768.
const MouseCase mouseCases[] = {
    {"TopLeft", 0, 0, false, 0, 0},
    {"BottomRight", 639, 479, false, 639, 479},
    {"Middle", 320, 240, false, 320, 240},
    {"LeftBar", -7, 100, false, 0, 100},
    {"RightBar", 700, 100, false, 639, 100},
    {"JustPastTheRightEdge", SCREEN_WIDTH, 5, false, 639, 5},
    {"TopBar", 50, -1, false, 50, 0},
    {"BottomBar", 50, SCREEN_HEIGHT, false, 50, 479},
    {"CapturedOnTheScreen", 320, 240, true, 320, 240},
    {"CapturedLeftOfTheWindow", -100, 300, true, -100, 300},
    {"CapturedBelowTheWindow", 50, 900, true, 50, 900},
    {"CapturedFarOutside", -100000, 100000, true, -32768, 32767},
};

// Each case's name becomes part of its test's name, so it must be unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Mouse, ScreenPointTest, testing::ValuesIn(mouseCases),
                         [](const testing::TestParamInfo<MouseCase>& info) { return info.param.name; });

}  // namespace
}  // namespace hosts
