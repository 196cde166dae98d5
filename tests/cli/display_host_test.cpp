// Tests of the command's host wrapper: the scale it says scenes are drawn at is the finest of the
// window's and the command's own pictures.
#include <gtest/gtest.h>

#include "cli/display_host.h"
#include "tests/support/scene_scale_host.h"

namespace {

struct ScaleCase {
    const char* name;
    double wrappedScale;  // the window's largest full-screen scale; the headless host's 1
    bool commandPaints;  // --smooth with --png or --gif
    double commandScale;
    double expected;
};

const ScaleCase CASES[] = {
    {"a window alone", 2.25, false, 1, 2.25},
    {"a window and finer pictures", 2.25, true, 4, 4},
    {"a window finer than the pictures", 2.25, true, 2, 2.25},
    {"headless pictures", 1, true, 3, 3},
    {"headless without crisp pictures", 1, false, 5, 1},
};

TEST(FrameTapHostTest, ScenesAreDrawnAtTheFinestScaleOfWhatDrawsThem) {
    for (const ScaleCase& c : CASES) {
        SCOPED_TRACE(c.name);
        SceneScaleHost wrapped(c.wrappedScale);
        quillmote::FrameTapHost tap(&wrapped, nullptr);
        const bool paints = c.commandPaints;
        tap.tapScenes([paints] { return paints; }, [](const platform::Scene&) {}, c.commandScale);
        EXPECT_DOUBLE_EQ(tap.sceneScale(), c.expected);
    }
}

}  // namespace
