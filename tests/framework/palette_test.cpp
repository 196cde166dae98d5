// The grey and colour-table palettes attached to the primary surface.
#include "tests/framework/framework_fixture.h"

#include <cstdint>

namespace {

using platform::testing::Call;

// The tests set a palette through the framework object and read it back in two ways: entry asks
// the DirectDraw palette that the object holds, and the last frame at the host shows which palette
// came with the pixels. The count of live DirectDraw objects shows whether palettes are given
// back. A palette needs the primary surface, so apart from the test of that very case each one
// creates the display first.
class PaletteTest : public FrameworkTest {
protected:
    // Uses EXPECT and a null check because ASSERT cannot be used in a function that returns a
    // value. With no palette the failure is recorded and a zeroed entry comes back.
    PALETTEENTRY entry(int index) {
        PALETTEENTRY result{};
        EXPECT_NE(pane().palette, nullptr);
        if (pane().palette != nullptr) {
            EXPECT_EQ(pane().palette->GetEntries(0, static_cast<DWORD>(index), 1, &result), DD_OK);
        }
        return result;
    }
};

void expectEntry(const PALETTEENTRY& e, int red, int green, int blue) {
    EXPECT_EQ(e.peRed, red);
    EXPECT_EQ(e.peGreen, green);
    EXPECT_EQ(e.peBlue, blue);
    EXPECT_EQ(e.peFlags, 0);
}

TEST_F(PaletteTest, GreyRampRunsFromBlackToWhite) {
    ASSERT_TRUE(createDisplay(true));
    ASSERT_EQ(pane().setGreyPalette(), DD_OK);
    expectEntry(entry(0), 0, 0, 0);
    expectEntry(entry(128), 128, 128, 128);
    expectEntry(entry(255), 255, 255, 255);
}

TEST_F(PaletteTest, ColourTableTakesRedGreenBlueFromTheLowBytes) {
    ASSERT_TRUE(createDisplay(true));
    std::uint32_t colors[256] = {};
    colors[1] = 0x00FF8040u;
    colors[2] = 0xFF000000u;  // only the ignored top byte
    // The lowest byte is red: 0x12345678 gives red 0x78, green 0x56 and blue 0x34, and the 0x12 is
    // dropped.
    colors[3] = 0x12345678u;
    ASSERT_EQ(pane().setPalette(colors), DD_OK);
    expectEntry(entry(1), 0x40, 0x80, 0xFF);
    expectEntry(entry(2), 0, 0, 0);
    expectEntry(entry(3), 0x78, 0x56, 0x34);
}

TEST_F(PaletteTest, PaletteIsAppliedToWhatIsShown) {
    ASSERT_TRUE(createDisplay(true));
    std::uint32_t colors[256] = {};
    colors[0xFF] = 0x00336699u;
    ASSERT_EQ(pane().setPalette(colors), DD_OK);
    // The clear fills the back buffer with index 0xFF, the one colour set above. Its value
    // 0x00336699 must come out as red 0x99, green 0x66 and blue 0x33.
    pane().setBackgroundColor(0xFF);
    pane().triggerFrame();
    ASSERT_TRUE(host.lastFrame().has_value());
    expectEntry(host.lastFrame()->palette[0xFF], 0x99, 0x66, 0x33);
}

TEST_F(PaletteTest, ReplacingAPaletteGivesTheEarlierOneBack) {
    ASSERT_TRUE(createDisplay(true));
    // The display has live objects of its own, so the palettes are counted relative to this
    // number.
    const int before = platform::testing::liveDirectDrawObjects();
    ASSERT_EQ(pane().setGreyPalette(), DD_OK);
    EXPECT_EQ(platform::testing::liveDirectDrawObjects(), before + 1);
    ASSERT_EQ(pane().setGreyPalette(), DD_OK);
    // Still one more than before, not two: setting the second palette released the first.
    EXPECT_EQ(platform::testing::liveDirectDrawObjects(), before + 1);
    pane().release();
    EXPECT_EQ(platform::testing::liveDirectDrawObjects(), 0);
}

TEST_F(PaletteTest, BeforeCreateBothReturnAnErrorAndChangeNothing) {
    std::uint32_t colors[256] = {};
    EXPECT_NE(pane().setGreyPalette(), DD_OK);
    EXPECT_NE(pane().setPalette(colors), DD_OK);
    EXPECT_EQ(pane().palette, nullptr);
    // Both calls must give up before they reach the platform, so not even a failed CreatePalette
    // is logged.
    EXPECT_TRUE(platform::testing::callLog().empty());
}

TEST_F(PaletteTest, CreatePaletteFailureIsReturnedAndNothingIsAttached) {
    ASSERT_TRUE(createDisplay(true));
    platform::testing::failCall(Call::CreatePalette, DDERR_OUTOFMEMORY);
    EXPECT_EQ(pane().setGreyPalette(), DDERR_OUTOFMEMORY);
    EXPECT_EQ(pane().palette, nullptr);
    EXPECT_TRUE(platform::testing::callsNamed("SetPalette").empty());
}

TEST_F(PaletteTest, SetPaletteFailureIsReturnedAndTheNewPaletteIsKept) {
    ASSERT_TRUE(createDisplay(true));
    platform::testing::failCall(Call::SurfaceSetPalette, DDERR_SURFACELOST);
    EXPECT_EQ(pane().setGreyPalette(), DDERR_SURFACELOST);
    // The palette is held although attaching it failed, and its entries are the full grey ramp, so
    // index 200 reads as 200 in all three colours.
    ASSERT_NE(pane().palette, nullptr);
    expectEntry(entry(200), 200, 200, 200);
}

}  // namespace
