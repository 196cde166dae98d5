// Tests of the command's host wrapper: the scale it says scenes are drawn at is the finest of the
// window's and the command's own pictures.
#include <gtest/gtest.h>

#include "cli/display_host.h"
#include "tests/support/scene_scale_host.h"

namespace {

struct ScaleCase {
    const char* name;
    bool wrappedDraws;   // the wrapped host is a window, not the headless host
    double wrappedScale;
    bool commandPaints;  // --smooth with --png or --gif
    double commandScale;
    double expected;
};

const ScaleCase CASES[] = {
    {"a window alone", true, 2.25, false, 1, 2.25},
    {"a window and finer pictures", true, 2.25, true, 4, 4},
    {"a window finer than the pictures", true, 2.25, true, 2, 2.25},
    {"headless pictures", false, 8, true, 3, 3},
    {"headless without crisp pictures", false, 8, false, 5, 1},
};

TEST(FrameTapHostTest, ScenesAreDrawnAtTheFinestScaleOfWhatDrawsThem) {
    for (const ScaleCase& c : CASES) {
        SCOPED_TRACE(c.name);
        SceneScaleHost wrapped(c.wrappedScale);
        quillmote::FrameTapHost tap(&wrapped, nullptr);
        tap.setWrappedDrawsScenes(c.wrappedDraws);
        const bool paints = c.commandPaints;
        tap.tapScenes([paints] { return paints; }, [](const platform::Scene&) {}, c.commandScale);
        EXPECT_DOUBLE_EQ(tap.sceneScale(), c.expected);
    }
}

}  // namespace
