// DirectDraw: display objects, the flipping chain and the plain primary, colour fill, device
// contexts, flips and their presentation, palettes, reference counts and injected faults.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "platform/screen.h"
#include "platform_fixture.h"

namespace {

using platform::testing::Call;
using platform::testing::callsNamed;

// Entry i is the grey of level i. This differs from the default palette, so a frame shows which of
// the two it was presented with.
std::array<PALETTEENTRY, 256> greyEntries() {
    std::array<PALETTEENTRY, 256> entries{};
    for (int i = 0; i < 256; ++i) {
        const auto level = static_cast<BYTE>(i);
        entries[i] = PALETTEENTRY{level, level, level, 0};
    }
    return entries;
}

// PALETTEENTRY is a plain C structure without an equality operator, so the fields are compared one
// by one, flags included.
bool sameEntries(const std::array<PALETTEENTRY, 256>& a, const std::array<PALETTEENTRY, 256>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), [](const PALETTEENTRY& x, const PALETTEENTRY& y) {
        return x.peRed == y.peRed && x.peGreen == y.peGreen && x.peBlue == y.peBlue && x.peFlags == y.peFlags;
    });
}

// Returns the result instead of checking it, so that tests with injected faults can use it too.
// Without a rectangle the whole surface is filled.
HRESULT fill(IDirectDrawSurface* surface, DWORD color, RECT* rect = nullptr) {
    DDBLTFX fx{};
    fx.dwSize = 100;
    fx.dwFillColor = color;
    return surface->Blt(rect, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx);
}

std::vector<BYTE> pixelsOf(IDirectDrawSurface* surface) {
    return platform::testing::surfacePixels(surface, nullptr, nullptr);
}

bool allPixelsAre(IDirectDrawSurface* surface, BYTE index) {
    const auto pixels = pixelsOf(surface);
    // all_of is true for an empty range, so a surface without pixels has to be turned down first
    // or it would match any index.
    return !pixels.empty() && std::all_of(pixels.begin(), pixels.end(), [index](BYTE p) { return p == index; });
}

class DirectDrawTest : public PlatformTest {
protected:
    // Counts the objects before the base fixture takes its part down. A test that forgets
    // closeDisplay or the release of a palette fails here, even if its own checks passed.
    void TearDown() override {
        // Every test gives back what it made.
        EXPECT_EQ(platform::testing::liveDirectDrawObjects(), 0);
        PlatformTest::TearDown();
    }

    // The display of a full-screen program: exclusive level, 640x480x8, flipping chain.
    void openFullScreen() {
        window = makeWindow(true);
        // A failed ASSERT leaves just this helper, not the test that called it.
        ASSERT_EQ(DirectDrawCreate(nullptr, &directDraw, nullptr), DD_OK);
        // The level has to be set before the surfaces are made, because a flipping chain is
        // refused without the exclusive level. The mode comes before them too, because it sets
        // their size.
        ASSERT_EQ(directDraw->SetCooperativeLevel(window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
        ASSERT_EQ(directDraw->SetDisplayMode(SCREEN_WIDTH, SCREEN_HEIGHT, 8), DD_OK);
        ASSERT_EQ(createFlipping(&primary), DD_OK);
        DDSCAPS caps{DDSCAPS_BACKBUFFER};
        ASSERT_EQ(primary->GetAttachedSurface(&caps, &backBuffer), DD_OK);
    }

    // The display of a windowed program: normal level, the plain primary.
    void openWindowed() {
        window = makeWindow(false);
        ASSERT_EQ(DirectDrawCreate(nullptr, &directDraw, nullptr), DD_OK);
        ASSERT_EQ(directDraw->SetCooperativeLevel(window, DDSCL_NORMAL), DD_OK);
        ASSERT_EQ(createPlain(&primary), DD_OK);
    }

    // dwFlags tells which fields of the description count: here the capabilities and the number of
    // back buffers. Flip and complex together with primary ask for a chain instead of a single
    // surface.
    HRESULT createFlipping(IDirectDrawSurface** surface) {
        DDSURFACEDESC description{};
        description.dwSize = 108;
        description.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
        description.dwBackBufferCount = 1;
        description.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
        return directDraw->CreateSurface(&description, surface, nullptr);
    }

    // The back buffer count is neither set nor flagged, which makes this a primary that cannot
    // flip.
    HRESULT createPlain(IDirectDrawSurface** surface) {
        DDSURFACEDESC description{};
        description.dwSize = 108;
        description.dwFlags = DDSD_CAPS;
        description.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
        return directDraw->CreateSurface(&description, surface, nullptr);
    }

    // Takes the entries by value because CreatePalette wants a pointer to non-constant data. The
    // caller gets the reference and has to release it. EXPECT instead of ASSERT, as ASSERT cannot
    // be used in a function that returns a value.
    IDirectDrawPalette* makePalette(std::array<PALETTEENTRY, 256> entries) {
        IDirectDrawPalette* palette = nullptr;
        EXPECT_EQ(directDraw->CreatePalette(DDPCAPS_8BIT, entries.data(), &palette, nullptr), DD_OK);
        return palette;
    }

    // Releasing the primary takes the back buffer with it, so that one is just forgotten. The null
    // checks let a test release either object itself, as long as it then sets the pointer to null;
    // otherwise it would be released twice.
    void closeDisplay() {
        if (primary != nullptr) primary->Release();
        if (directDraw != nullptr) directDraw->Release();
        primary = backBuffer = nullptr;
        directDraw = nullptr;
    }

    HWND window = nullptr;
    IDirectDraw* directDraw = nullptr;
    IDirectDrawSurface* primary = nullptr;
    // Borrowed from the chain: GetAttachedSurface hands it out without a reference of its own, and
    // it is valid while the primary lives.
    IDirectDrawSurface* backBuffer = nullptr;
};

TEST_F(DirectDrawTest, FullScreenSetUpLogsEachCallWithItsResult) {
    openFullScreen();
    closeDisplay();
    // The log prints the combined flags: 0x11 is exclusive 0x10 with full screen 0x1, 0x21 is the
    // capabilities 0x1 with the back buffer count 0x20, and 0x218 is primary 0x200 with flip 0x10
    // and complex 0x8.
    const std::vector<std::string> expected = {
        "DirectDrawCreate -> 0x0",
        "SetCooperativeLevel flags=0x11 -> 0x0",
        "SetDisplayMode width=640 height=480 bpp=8 -> 0x0",
        "CreateSurface flags=0x21 caps=0x218 backBuffers=1 -> 0x0",
        "GetAttachedSurface caps=0x4 -> 0x0",
        "Release Surface -> 0",
        "Release DirectDraw -> 0",
    };
    auto log = platform::testing::callLog();
    // Drops whatever was logged before the display was created. If DirectDrawCreate is missing,
    // find gives the end, the log becomes empty and the comparison fails.
    log.erase(log.begin(), std::find(log.begin(), log.end(), expected.front()));
    EXPECT_EQ(log, expected);
    // ASSERT, because the next line reads through the optional.
    ASSERT_TRUE(host.requestedDisplayMode().has_value());
    EXPECT_EQ(host.requestedDisplayMode()->bitsPerPixel, 8);
}

TEST_F(DirectDrawTest, FlippingChainHasTwoBuffersOfTheModesSize) {
    openFullScreen();
    int width = 0;
    int height = 0;
    // One byte per pixel at 8 bits, without padding at the ends of the rows.
    EXPECT_EQ(platform::testing::surfacePixels(primary, &width, &height).size(), 640u * 480u);
    EXPECT_EQ(width, SCREEN_WIDTH);
    EXPECT_EQ(height, SCREEN_HEIGHT);
    EXPECT_EQ(pixelsOf(backBuffer).size(), 640u * 480u);
    EXPECT_NE(primary, backBuffer);
    // Surfaces start black: index 0.
    EXPECT_TRUE(allPixelsAre(primary, 0));
    // The display object, the primary and its back buffer.
    EXPECT_EQ(platform::testing::liveDirectDrawObjects(), 3);
    closeDisplay();
}

TEST_F(DirectDrawTest, ReleasingThePrimaryGivesBackItsBackBuffer) {
    openFullScreen();
    // The back buffer came without a reference of its own: releasing it leaves the chain's.
    EXPECT_EQ(backBuffer->Release(), 1u);
    EXPECT_EQ(platform::testing::liveDirectDrawObjects(), 3);
    // The last reference to the primary frees both buffers: three live objects become one, the
    // display object.
    EXPECT_EQ(primary->Release(), 0u);
    // Keeps closeDisplay from releasing it a second time.
    primary = nullptr;
    EXPECT_EQ(platform::testing::liveDirectDrawObjects(), 1);
    // The pointer now names a surface that is gone. Asking for its pixels gives none, not the last
    // picture.
    EXPECT_TRUE(pixelsOf(backBuffer).empty());
    closeDisplay();
}

TEST_F(DirectDrawTest, WindowedProgramGetsThePlainPrimaryOnly) {
    openWindowed();
    EXPECT_EQ(pixelsOf(primary).size(), 640u * 480u);
    // A flipping chain needs the exclusive level.
    primary->Release();
    // The plain primary was released just above; with it still in place the refusal could have
    // come from there being a primary already, not from the level.
    IDirectDrawSurface* flipping = nullptr;
    EXPECT_EQ(createFlipping(&flipping), DDERR_NOEXCLUSIVEMODE);
    EXPECT_EQ(flipping, nullptr);
    ASSERT_EQ(createPlain(&primary), DD_OK);
    DDSCAPS caps{DDSCAPS_BACKBUFFER};
    // Starts out non-null, so the null found afterwards must have been written by the failing
    // call.
    IDirectDrawSurface* attached = primary;
    EXPECT_EQ(primary->GetAttachedSurface(&caps, &attached), DDERR_NOTFOUND);
    EXPECT_EQ(attached, nullptr);
    closeDisplay();
}

TEST_F(DirectDrawTest, ThereIsOnePrimaryAtATime) {
    openWindowed();
    IDirectDrawSurface* second = nullptr;
    EXPECT_EQ(createPlain(&second), DDERR_PRIMARYSURFACEALREADYEXISTS);
    EXPECT_EQ(second, nullptr);
    closeDisplay();
}

TEST_F(DirectDrawTest, CooperativeLevelsThatDoNotGoTogetherAreRefused) {
    window = makeWindow(true);
    ASSERT_EQ(DirectDrawCreate(nullptr, &directDraw, nullptr), DD_OK);
    // Exclusive and full screen are accepted just as a pair, normal does not go with them, and 0
    // names no level at all.
    for (DWORD flags : {0u, DDSCL_EXCLUSIVE, DDSCL_FULLSCREEN, DDSCL_NORMAL | DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN}) {
        EXPECT_EQ(directDraw->SetCooperativeLevel(window, flags), DDERR_INVALIDPARAMS) << flags;
    }
    // The right flags, but exclusive use needs a window to belong to.
    EXPECT_EQ(directDraw->SetCooperativeLevel(nullptr, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DDERR_INVALIDPARAMS);
    // The refusals before have not spoilt the object: a valid level is still accepted.
    EXPECT_EQ(directDraw->SetCooperativeLevel(window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
    closeDisplay();
}

TEST_F(DirectDrawTest, ModesTheScreenCannotShowAreRefused) {
    window = makeWindow(true);
    ASSERT_EQ(DirectDrawCreate(nullptr, &directDraw, nullptr), DD_OK);
    directDraw->SetCooperativeLevel(window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN);
    EXPECT_EQ(directDraw->SetDisplayMode(800, 600, 8), DDERR_INVALIDMODE);
    // The host was asked for 800 and turned it down, so the request is recorded although the call
    // failed.
    EXPECT_EQ(host.requestedDisplayMode()->width, 800);
    // Without a mode the chain takes the host's screen size.
    ASSERT_EQ(createFlipping(&primary), DD_OK);
    EXPECT_EQ(pixelsOf(primary).size(), 640u * 480u);
    closeDisplay();
}

TEST_F(DirectDrawTest, ColourFillStoresTheLowByteInTheClippedRectangle) {
    openWindowed();
    struct Case {
        RECT rect;
        int left, top, right, bottom;  // the pixels expected filled, right and bottom exclusive
    };
    // Rectangles are cut to the surface: of {-100, -5, 3, 2} the 3 by 2 pixels in the top left
    // corner remain. One that is inverted or wholly off the surface fills nothing, and the call
    // still succeeds.
    const Case cases[] = {
        {RECT{0, 0, SCREEN_WIDTH, SCREEN_HEIGHT}, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT},
        {RECT{10, 20, 30, 25}, 10, 20, 30, 25},
        {RECT{-100, -5, 3, 2}, 0, 0, 3, 2},
        {RECT{630, 470, 5000, 5000}, 630, 470, SCREEN_WIDTH, SCREEN_HEIGHT},
        {RECT{30, 30, 10, 10}, 0, 0, 0, 0},  // inverted: nothing
        {RECT{700, 10, 800, 20}, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // Clears what the case before has drawn, so each case is judged alone.
        ASSERT_EQ(fill(primary, 0), DD_OK);
        // A copy, since the table is constant and fill takes a pointer to a non-constant
        // rectangle.
        RECT rect = c.rect;
        // A pixel is one byte, so of 0x12345678 just 0x78 is stored.
        ASSERT_EQ(fill(primary, 0x12345678, &rect), DD_OK);
        const auto pixels = pixelsOf(primary);
        // Wrong pixels are counted and checked once per case; a check per pixel could print 307200
        // failures.
        int wrong = 0;
        for (int y = 0; y < SCREEN_HEIGHT; ++y) {
            for (int x = 0; x < SCREEN_WIDTH; ++x) {
                const bool inside = x >= c.left && x < c.right && y >= c.top && y < c.bottom;
                // Rows lie one after another: pixel (x, y) is at y * 640 + x.
                if (pixels[static_cast<std::size_t>(y) * SCREEN_WIDTH + x] != (inside ? 0x78 : 0)) ++wrong;
            }
        }
        EXPECT_EQ(wrong, 0) << c.rect.left << "," << c.rect.top << "," << c.rect.right << "," << c.rect.bottom;
    }
    // A null rectangle is the whole surface.
    ASSERT_EQ(fill(primary, 0xFFFFFF), DD_OK);
    EXPECT_TRUE(allPixelsAre(primary, 0xFF));
    // Only colour fills exist.
    DDBLTFX fx{};
    // Without the fill flag this would be a copy from a source surface, which is refused. So is a
    // fill without the effects structure, as the colour would be missing.
    EXPECT_EQ(primary->Blt(nullptr, primary, nullptr, DDBLT_WAIT, &fx), DDERR_INVALIDPARAMS);
    EXPECT_EQ(primary->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, nullptr), DDERR_INVALIDPARAMS);
    closeDisplay();
}

TEST_F(DirectDrawTest, OneDeviceContextAtATime) {
    openWindowed();
    HDC first = nullptr;
    ASSERT_EQ(primary->GetDC(&first), DD_OK);
    ASSERT_NE(first, nullptr);
    // Any non-null value will do; it shows that the failing GetDC sets its out-parameter to null.
    HDC second = reinterpret_cast<HDC>(&second);
    EXPECT_EQ(primary->GetDC(&second), DDERR_CANTCREATEDC);
    EXPECT_EQ(second, nullptr);
    // A handle that is not the one given out is refused, and the real one stays out: the next line
    // can still release it.
    EXPECT_EQ(primary->ReleaseDC(reinterpret_cast<HDC>(&second)), DDERR_INVALIDPARAMS);
    EXPECT_EQ(primary->ReleaseDC(first), DD_OK);
    // A different error from the one above: now no context is out at all.
    EXPECT_EQ(primary->ReleaseDC(first), DDERR_NODC);
    // After the release the surface can give out a context again.
    EXPECT_EQ(primary->GetDC(&second), DD_OK);
    primary->ReleaseDC(second);
    closeDisplay();
}

TEST_F(DirectDrawTest, FlipSwapsTheBuffersAndShowsTheNewFrontWithItsPalette) {
    openFullScreen();
    IDirectDrawPalette* grey = makePalette(greyEntries());
    ASSERT_EQ(primary->SetPalette(grey), DD_OK);
    ASSERT_EQ(fill(backBuffer, 5), DD_OK);
    EXPECT_EQ(host.framesShown(), 0u);  // drawing shows nothing

    // A null target means the back buffer of the chain.
    ASSERT_EQ(primary->Flip(nullptr, DDFLIP_WAIT), DD_OK);
    // The contents change places while the pointers keep their roles: primary is still the visible
    // surface, and what was visible before is now in backBuffer.
    EXPECT_TRUE(allPixelsAre(primary, 5));
    EXPECT_TRUE(allPixelsAre(backBuffer, 0));
    ASSERT_EQ(host.framesShown(), 1u);
    // Checked before the next flip, which shows a new frame.
    const platform::Frame& frame = *host.lastFrame();
    EXPECT_EQ(frame.width, SCREEN_WIDTH);
    EXPECT_EQ(frame.height, SCREEN_HEIGHT);
    EXPECT_EQ(frame.pixels, pixelsOf(primary));
    EXPECT_TRUE(sameEntries(frame.palette, greyEntries()));

    // Flipping back shows the other buffer.
    ASSERT_EQ(primary->Flip(backBuffer, DDFLIP_WAIT), DD_OK);
    // Naming the back buffer as the target does the same as null: the buffer holding index 0 is in
    // front again.
    EXPECT_TRUE(allPixelsAre(primary, 0));
    EXPECT_EQ(host.framesShown(), 2u);
    // Gives back the test's reference. The primary holds another, which goes when the display is
    // closed.
    grey->Release();
    closeDisplay();
}

TEST_F(DirectDrawTest, PaletteInForceWhenShownIsTheOneThatCounts) {
    openFullScreen();
    // Both frames are filled with the same index, so the palette is what differs between them.
    fill(backBuffer, 9);
    primary->Flip(nullptr, DDFLIP_WAIT);
    // With no palette attached, the frame shows with the default one.
    EXPECT_TRUE(sameEntries(host.lastFrame()->palette, platform::testing::defaultPalette()));
    // Attached after the drawing, before the flip: the frame shows with it.
    IDirectDrawPalette* grey = makePalette(greyEntries());
    fill(backBuffer, 9);
    primary->SetPalette(grey);
    primary->Flip(nullptr, DDFLIP_WAIT);
    EXPECT_TRUE(sameEntries(host.lastFrame()->palette, greyEntries()));
    grey->Release();
    closeDisplay();
}

TEST_F(DirectDrawTest, PlainPrimaryCannotFlip) {
    openWindowed();
    // Refused, and no frame is shown either: the plain primary has no second buffer to exchange
    // with.
    EXPECT_EQ(primary->Flip(nullptr, DDFLIP_WAIT), DDERR_NOTFLIPPABLE);
    EXPECT_EQ(host.framesShown(), 0u);
    closeDisplay();
}

TEST_F(DirectDrawTest, FlipResultSequenceComesInTurnThenFlipsAsUsual) {
    openFullScreen();
    fill(backBuffer, 7);
    // Each Flip takes the next result from this list. DD_OK in the list lets the flip really
    // happen.
    platform::testing::setFlipResults({DDERR_SURFACELOST, DDERR_WASSTILLDRAWING, DDERR_WASSTILLDRAWING, DD_OK});
    EXPECT_EQ(primary->Flip(nullptr, DDFLIP_WAIT), DDERR_SURFACELOST);
    // Restore takes nothing from the sequence: the next Flip still gets the second entry.
    EXPECT_EQ(primary->Restore(), DD_OK);
    EXPECT_EQ(primary->Flip(nullptr, DDFLIP_WAIT), DDERR_WASSTILLDRAWING);
    EXPECT_EQ(primary->Flip(nullptr, DDFLIP_WAIT), DDERR_WASSTILLDRAWING);
    EXPECT_EQ(host.framesShown(), 0u);
    EXPECT_TRUE(allPixelsAre(primary, 0));  // failed flips swap nothing
    EXPECT_EQ(primary->Flip(nullptr, DDFLIP_WAIT), DD_OK);
    EXPECT_TRUE(allPixelsAre(primary, 7));
    EXPECT_EQ(primary->Flip(nullptr, DDFLIP_WAIT), DD_OK);  // the sequence is spent
    EXPECT_EQ(host.framesShown(), 2u);
    // Failed flips are logged as well. 0x887601c2 is DDERR_SURFACELOST and 0x8876021c is
    // DDERR_WASSTILLDRAWING. The list is read before the faults below add more calls.
    EXPECT_EQ(
        callsNamed("Flip"),
        (std::vector<std::string>{"Flip flags=0x1 -> 0x887601c2", "Flip flags=0x1 -> 0x8876021c",
                                  "Flip flags=0x1 -> 0x8876021c", "Flip flags=0x1 -> 0x0", "Flip flags=0x1 -> 0x0"}));
    // A lasting fault after the sequence; DD_OK lifts it.
    platform::testing::failCall(Call::Flip, DDERR_SURFACELOST);
    // Asked twice, to show that this kind of fault is not used up by a call as the sequence is.
    EXPECT_EQ(primary->Flip(nullptr, DDFLIP_WAIT), DDERR_SURFACELOST);
    EXPECT_EQ(primary->Flip(nullptr, DDFLIP_WAIT), DDERR_SURFACELOST);
    platform::testing::failCall(Call::Flip, DD_OK);
    EXPECT_EQ(primary->Flip(nullptr, DDFLIP_WAIT), DD_OK);
    closeDisplay();
}

// Each injectable call, made as the framework makes it, returns the injected code and leaves its
// out-parameter null.
struct FaultCase {
    const char* name;
    Call call;
    // Cases whose call has no out-parameter leave out untouched, which the test recognises.
    std::function<HRESULT(IDirectDraw*, IDirectDrawSurface* primary, void** out)> make;
};

// GoogleTest finds this by the type of its argument, so it must stay in the namespace of
// FaultCase. Failure messages then show the name instead of the raw bytes of the structure.
void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class FaultTest : public DirectDrawTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(FaultTest, InjectedResultIsReturnedAndNothingIsMade) {
    openFullScreen();
    const FaultCase& fault = GetParam();
    // Taken after the display is open, so an object made by the faulted call would show as a
    // difference.
    const int liveBefore = platform::testing::liveDirectDrawObjects();
    platform::testing::failCall(fault.call, DDERR_GENERIC);
    // Points to itself, a non-null value that no call would write. Afterwards it tells three
    // outcomes apart: unchanged when the call has no out-parameter, null as wanted, or anything
    // else as an error.
    void* out = &out;
    EXPECT_EQ(fault.make(directDraw, primary, &out), DDERR_GENERIC);
    if (out != &out) {
        EXPECT_EQ(out, nullptr);
    }
    EXPECT_EQ(platform::testing::liveDirectDrawObjects(), liveBefore);
    const auto log = platform::testing::callLog();
    // 0x80004005 is DDERR_GENERIC. The faulted call must be logged with the injected result, like
    // a call that failed by itself.
    EXPECT_TRUE(std::any_of(log.begin(), log.end(),
                            [](const std::string& line) { return line.find(" -> 0x80004005") != std::string::npos; }));
    // Lifts the fault before the display is closed, so that it cannot reach into the clean-up.
    platform::testing::resetFaults();
    closeDisplay();
}

// Passes flags and capabilities on as given, so callers can also build descriptions that must be
// refused. The back buffer count is always filled in, but counts just when its flag is set.
HRESULT makeSurface(IDirectDraw* directDraw, DWORD flags, DWORD caps, void** out) {
    DDSURFACEDESC description{};
    description.dwFlags = flags;
    description.dwBackBufferCount = 1;
    description.ddsCaps.dwCaps = caps;
    return directDraw->CreateSurface(&description, reinterpret_cast<IDirectDrawSurface**>(out), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Calls, FaultTest,
    ::testing::Values(
        FaultCase{"DirectDrawCreate", Call::DirectDrawCreate,
                  [](IDirectDraw*, IDirectDrawSurface*, void** out) {
                      return DirectDrawCreate(nullptr, reinterpret_cast<IDirectDraw**>(out), nullptr);
                  }},
        FaultCase{"SetCooperativeLevel", Call::SetCooperativeLevel,
                  [](IDirectDraw* dd, IDirectDrawSurface*, void**) {
                      return dd->SetCooperativeLevel(nullptr, DDSCL_NORMAL);
                  }},
        FaultCase{"SetDisplayMode", Call::SetDisplayMode,
                  [](IDirectDraw* dd, IDirectDrawSurface*, void**) {
                      return dd->SetDisplayMode(SCREEN_WIDTH, SCREEN_HEIGHT, 8);
                  }},
        FaultCase{"CreateSurfaceFlipping", Call::CreateSurfaceFlipping,
                  [](IDirectDraw* dd, IDirectDrawSurface*, void** out) {
                      return makeSurface(dd, DDSD_CAPS | DDSD_BACKBUFFERCOUNT,
                                         DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX, out);
                  }},
        FaultCase{"CreateSurfacePlain", Call::CreateSurfacePlain,
                  [](IDirectDraw* dd, IDirectDrawSurface*, void** out) {
                      // The primary of openFullScreen still exists, and a second one is normally
                      // refused with an error of its own. Getting the injected code instead shows
                      // that the fault is answered before that check.
                      return makeSurface(dd, DDSD_CAPS, DDSCAPS_PRIMARYSURFACE, out);
                  }},
        FaultCase{"GetAttachedSurface", Call::GetAttachedSurface,
                  [](IDirectDraw*, IDirectDrawSurface* primary, void** out) {
                      DDSCAPS caps{DDSCAPS_BACKBUFFER};
                      return primary->GetAttachedSurface(&caps, reinterpret_cast<IDirectDrawSurface**>(out));
                  }},
        FaultCase{"CreatePalette", Call::CreatePalette,
                  [](IDirectDraw* dd, IDirectDrawSurface*, void** out) {
                      PALETTEENTRY entries[256] = {};
                      return dd->CreatePalette(DDPCAPS_8BIT, entries, reinterpret_cast<IDirectDrawPalette**>(out),
                                               nullptr);
                  }},
        FaultCase{"SurfaceSetPalette", Call::SurfaceSetPalette,
                  [](IDirectDraw*, IDirectDrawSurface* primary, void**) { return primary->SetPalette(nullptr); }},
        FaultCase{"Blt", Call::Blt, [](IDirectDraw*, IDirectDrawSurface* primary, void**) { return fill(primary, 1); }},
        FaultCase{"GetDC", Call::GetDC,
                  [](IDirectDraw*, IDirectDrawSurface* primary, void** out) {
                      return primary->GetDC(reinterpret_cast<HDC*>(out));
                  }},
        FaultCase{"ReleaseDC", Call::ReleaseDC,
                  [](IDirectDraw*, IDirectDrawSurface* primary, void**) {
                      // A context has to be out before its release can fail. The fault is on
                      // ReleaseDC alone, so this GetDC works.
                      HDC dc = nullptr;
                      primary->GetDC(&dc);
                      const HRESULT result = primary->ReleaseDC(dc);
                      // Must come before the second release, which would otherwise fail as well
                      // and leave the context out. The call log has to survive it, because the
                      // test looks there for the failed call afterwards.
                      platform::testing::resetFaults();
                      EXPECT_EQ(primary->ReleaseDC(dc), DD_OK);  // the context stayed out
                      return result;
                  }},
        FaultCase{
            "Flip", Call::Flip,
            [](IDirectDraw*, IDirectDrawSurface* primary, void**) { return primary->Flip(nullptr, DDFLIP_WAIT); }},
        FaultCase{"Restore", Call::Restore,
                  [](IDirectDraw*, IDirectDrawSurface* primary, void**) { return primary->Restore(); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DirectDrawTest, FaultedBlitChangesNoPixel) {
    openWindowed();
    platform::testing::failCall(Call::Blt, DDERR_SURFACELOST);
    EXPECT_EQ(fill(primary, 9), DDERR_SURFACELOST);
    // The surface still has the index 0 it started with: the fault is answered before anything is
    // drawn.
    EXPECT_TRUE(allPixelsAre(primary, 0));
    closeDisplay();
}

TEST_F(DirectDrawTest, AttachedPaletteIsHeldByTheSurface) {
    openFullScreen();
    IDirectDrawPalette* first = makePalette(greyEntries());
    ASSERT_EQ(primary->SetPalette(first), DD_OK);
    EXPECT_TRUE(sameEntries(*platform::testing::attachedPalette(primary), greyEntries()));
    // The palette belongs to the primary alone, not to the chain: its back buffer reports none.
    EXPECT_FALSE(platform::testing::attachedPalette(backBuffer).has_value());
    // Released by the program while attached: the surface still holds it.
    EXPECT_EQ(first->Release(), 1u);
    // The display object, two buffers and the palette.
    EXPECT_EQ(platform::testing::liveDirectDrawObjects(), 4);

    // Replacing it gives the surface's reference back, which frees it.
    auto redEntries = greyEntries();
    // Entry 0 of the grey palette has red 0, so the 255 read back further down can only come from
    // the second palette.
    redEntries[0] = PALETTEENTRY{255, 0, 0, 0};
    IDirectDrawPalette* second = makePalette(redEntries);
    ASSERT_EQ(primary->SetPalette(second), DD_OK);
    // Still four: the second palette has come and the first has gone. If the surface kept its old
    // reference, there would be five.
    EXPECT_EQ(platform::testing::liveDirectDrawObjects(), 4);
    EXPECT_EQ(platform::testing::attachedPalette(primary)->at(0).peRed, 255);

    // Releasing the primary gives back its palette reference too.
    EXPECT_EQ(second->Release(), 1u);
    closeDisplay();
    EXPECT_EQ(platform::testing::liveDirectDrawObjects(), 0);
}

TEST_F(DirectDrawTest, PaletteDetachesAndRefusesWhatIsNoPalette) {
    openWindowed();
    IDirectDrawPalette* grey = makePalette(greyEntries());
    primary->SetPalette(grey);
    // Null is a valid argument and takes the palette off the surface.
    EXPECT_EQ(primary->SetPalette(nullptr), DD_OK);
    EXPECT_FALSE(platform::testing::attachedPalette(primary).has_value());
    EXPECT_EQ(callsNamed("SetPalette").back(), "SetPalette palette=null -> 0x0");
    // The surface gave its reference back on detaching, so this one was the last.
    EXPECT_EQ(grey->Release(), 0u);
    // The address of a local variable is certainly no palette. It is refused with an error of its
    // own and must not be used as one.
    EXPECT_EQ(primary->SetPalette(reinterpret_cast<IDirectDrawPalette*>(&grey)), DDERR_INVALIDOBJECT);
    closeDisplay();
}

TEST_F(DirectDrawTest, PaletteEntriesAreCopiedAndReadBack) {
    openWindowed();
    auto entries = greyEntries();
    IDirectDrawPalette* palette = makePalette(entries);
    entries[3].peRed = 99;  // the palette took a copy
    PALETTEENTRY read[4] = {};
    // Reads entries 252 to 255, the last four. 252 + 4 = 256 just fits; 253 + 4 = 257 is refused
    // below as a whole instead of being cut short.
    ASSERT_EQ(palette->GetEntries(0, 252, 4, read), DD_OK);
    EXPECT_EQ(read[0].peRed, 252);
    EXPECT_EQ(read[3].peBlue, 255);
    ASSERT_EQ(palette->GetEntries(0, 3, 1, read), DD_OK);
    EXPECT_EQ(read[0].peRed, 3);
    EXPECT_EQ(palette->GetEntries(0, 253, 4, read), DDERR_INVALIDPARAMS);
    EXPECT_EQ(palette->GetEntries(0, 0, 1, nullptr), DDERR_INVALIDPARAMS);
    IDirectDrawPalette* refused = nullptr;
    // The entries are good, but without DDPCAPS_8BIT the kind of palette is not given.
    EXPECT_EQ(directDraw->CreatePalette(0, entries.data(), &refused, nullptr), DDERR_INVALIDPARAMS);
    EXPECT_EQ(refused, nullptr);
    palette->Release();
    closeDisplay();
}

TEST_F(DirectDrawTest, DefaultPaletteHoldsTheStaticColoursAndNoColourTwice) {
    const auto& palette = platform::testing::defaultPalette();
    // Colours as 0xRRGGBB for entries 0 to 9; the table after it is for entries 246 to 255. These
    // are the twenty static colours of a Windows palette.
    const std::uint32_t low[10] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080,
                                   0x800080, 0x008080, 0xC0C0C0, 0xC0DCC0, 0xA6CAF0};
    const std::uint32_t high[10] = {0xFFFBF0, 0xA0A0A4, 0x808080, 0xFF0000, 0x00FF00,
                                    0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    // Packs an entry into the same form as the tables: red A6, green CA and blue F0 give 0xA6CAF0.
    const auto rgb = [&](int i) {
        return static_cast<std::uint32_t>(palette[i].peRed) << 16 |
               static_cast<std::uint32_t>(palette[i].peGreen) << 8 | palette[i].peBlue;
    };
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(rgb(i), low[i]) << i;
        EXPECT_EQ(rgb(246 + i), high[i]) << 246 + i;
    }
    // A set keeps equal values once, so 256 colours in it mean that no two entries are alike and a
    // shown colour leads back to a single index.
    std::set<std::uint32_t> colours;
    for (int i = 0; i < 256; ++i) {
        colours.insert(rgb(i));
        EXPECT_EQ(palette[i].peFlags, 0);
    }
    EXPECT_EQ(colours.size(), 256u);
}

TEST_F(DirectDrawTest, SurfacesOutliveTheirDisplayObject) {
    openWindowed();
    // The count drops to 0 although a surface is alive, so surfaces hold no counted reference to
    // their display object. They must keep working without it.
    EXPECT_EQ(directDraw->Release(), 0u);
    directDraw = nullptr;
    EXPECT_EQ(fill(primary, 4), DD_OK);
    EXPECT_EQ(primary->Release(), 0u);
    primary = nullptr;
    // The log keeps the order of the calls: the display object went first, the surface after it.
    EXPECT_EQ(callsNamed("Release"), (std::vector<std::string>{"Release DirectDraw -> 0", "Release Surface -> 0"}));
}

TEST_F(DirectDrawTest, RefusedArgumentsMakeNothing) {
    IDirectDraw* made = nullptr;
    // Some non-null address: naming a driver at all is refused, and null stands for the default
    // one.
    GUID* someDriver = reinterpret_cast<GUID*>(&made);
    EXPECT_EQ(DirectDrawCreate(someDriver, &made, nullptr), DDERR_INVALIDPARAMS);
    EXPECT_EQ(DirectDrawCreate(nullptr, nullptr, nullptr), DDERR_INVALIDPARAMS);
    openWindowed();
    // The primary has to go first, or the refusals below could come from there being one already.
    primary->Release();
    primary = nullptr;
    void* out = nullptr;
    EXPECT_EQ(makeSurface(directDraw, DDSD_CAPS, 0, &out), DDERR_INVALIDPARAMS);  // not a primary
    // The capability is filled in, but the flag that makes the field count is missing.
    EXPECT_EQ(makeSurface(directDraw, 0, DDSCAPS_PRIMARYSURFACE, &out), DDERR_INVALIDPARAMS);
    EXPECT_EQ(directDraw->CreateSurface(nullptr, &primary, nullptr), DDERR_INVALIDPARAMS);
    // Just the display object: none of the refused calls has left a surface behind.
    EXPECT_EQ(platform::testing::liveDirectDrawObjects(), 1);
    closeDisplay();
}

}  // namespace
