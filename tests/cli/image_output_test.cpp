// Tests of the picture outputs: the PNG reads back as the frame, and the animated GIF keeps every
// delay at 2 centiseconds or more while its delays add up to the time the frames were shown.
#include "cli/image_output.h"

#include <cstdio>
#include <numeric>
#include <string>
#include <vector>

#include <gif_lib.h>
#include <png.h>

#include <gtest/gtest.h>

#include "tests/cli/temp_dir.h"

namespace {

using platform::Frame;
using platform::Millis;
using quillmote::GifPacer;

// A small frame: a grey palette with entry 255 white, cleared to 255, with a black square of
// `size` pixels at (x, y).
Frame squareFrame(int x, int y, int size, int width = 40, int height = 30) {
    // x and y must not be negative: the loops below clip the square at the right and bottom edges
    // but start writing at whatever row and column they are given.
    Frame frame;
    frame.width = width;
    frame.height = height;
    // Each pixel is one byte, an index into the palette, so 0xFF picks entry 255.
    frame.pixels.assign(static_cast<std::size_t>(width * height), 0xFF);
    for (std::size_t i = 0; i < 256; ++i) {
        const BYTE level = static_cast<BYTE>(i);
        // Blue falls as red and green rise, so no entry has blue equal to red and a reader or
        // writer that swaps those two channels is caught. Entry 100 is (100, 100, 155), and entry
        // 0, used by the square, is (0, 0, 255).
        frame.palette[i] = {level, level, static_cast<BYTE>(255 - i), 0};
    }
    // This has to follow the loop, which leaves entry 255 as (255, 255, 0).
    frame.palette[255] = {255, 255, 255, 0};
    for (int row = y; row < y + size && row < height; ++row) {
        for (int column = x; column < x + size && column < width; ++column) {
            frame.pixels[static_cast<std::size_t>(row * width + column)] = 0;
        }
    }
    return frame;
}

TEST(PngOutputTest, TheWrittenImageReadsBackAsTheFramesColours) {
    TempDir dir;
    const std::string path = dir.file("frame.png");
    Frame frame = squareFrame(3, 4, 5);
    // A third colour besides the square and the background, with an index that is neither end of
    // the palette.
    frame.pixels[0] = 100;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(quillmote::writePng(file, frame));
    // The caller owns the stream. It must be closed before the file is read back, or bytes still
    // in its buffer would be missing.
    std::fclose(file);

    png_image image{};
    // libpng's simplified reader wants the structure zeroed and its version set before the first
    // call.
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str())) << image.message;
    EXPECT_EQ(image.width, 40u);
    EXPECT_EQ(image.height, 30u);
    // Set after the begin call, which fills in the file's own format. The buffer size depends on
    // it: 40 x 30 pixels at 3 bytes make 3600.
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means rows packed without padding, so pixel i starts at byte 3 * i in the
    // loop below.
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) << image.message;
    for (std::size_t i = 0; i < frame.pixels.size(); ++i) {
        const PALETTEENTRY& colour = frame.palette[frame.pixels[i]];
        ASSERT_EQ(rgb[3 * i], colour.peRed) << i;
        ASSERT_EQ(rgb[3 * i + 1], colour.peGreen) << i;
        ASSERT_EQ(rgb[3 * i + 2], colour.peBlue) << i;
    }
}

TEST(PngOutputTest, AFrameWithoutPixelsIsRefused) {
    TempDir dir;
    std::FILE* file = std::fopen(dir.file("empty.png").c_str(), "wb");
    ASSERT_NE(file, nullptr);
    // The stream itself is open and writable, so the refusal can come only from the frame.
    EXPECT_FALSE(quillmote::writePng(file, Frame{}));
    std::fclose(file);
}

// Runs the pacer over frames shown at `times` and returns the delays it gives out, in order.
std::vector<int> pace(const std::vector<Millis>& times, Millis lastFrameMs = 16) {
    GifPacer pacer(lastFrameMs);
    std::vector<int> delays;
    for (Millis time : times) {
        // A frame may yield no delay at all, so the result can be shorter than `times`.
        if (std::optional<int> delay = pacer.frameShown(time)) delays.push_back(*delay);
    }
    // The delay handed out at the end belongs to the total too. Left out, the sums checked below
    // would miss the end of the run.
    if (std::optional<int> delay = pacer.finish()) delays.push_back(*delay);
    return delays;
}

// Evenly spaced show times: everyTick(3) gives 16, 32 and 48.
std::vector<Millis> everyTick(int frames, Millis start = 16, Millis period = 16) {
    std::vector<Millis> times;
    for (int i = 0; i < frames; ++i) times.push_back(start + period * static_cast<Millis>(i));
    return times;
}

TEST(GifPacerTest, DelaysStayAtTwoCentisecondsOrMoreAndAddUpToTheTimeShown) {
    struct Case {
        const char* name;
        std::vector<Millis> times;
        Millis shownMs;  // from the first frame to the end of the last
    };
    // Gaps of 1 ms, far below the 20 ms a delay must last, next to gaps of almost half a second.
    std::vector<Millis> bursty = {0, 1, 2, 3, 500, 501, 502, 1000, 1030, 1031};
    // The time shown is the last time less the first, plus the 16 ms that pace() gives the last
    // frame. The slow timer runs from 0 to 49 * 45 = 2205 ms, so it is shown for 2221 ms.
    const std::vector<Case> cases = {
        {"one frame", {16}, 16},
        {"two frames", {16, 32}, 32},
        {"a second of ticks", everyTick(62), 62 * 16},
        {"six hundred ticks", everyTick(600), 600 * 16},
        {"a slow timer", everyTick(50, 0, 45), 50 * 45 - 45 + 16},
        {"bursts and pauses", bursty, 1031 + 16},
        {"an hour-long pause", {0, 3600000}, 3600000 + 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<int> delays = pace(c.times);
        ASSERT_FALSE(delays.empty());
        for (int delay : delays) EXPECT_GE(delay, GifPacer::MIN_DELAY_CS);
        // Delays are in centiseconds, hence the factor 10. The 0LL start value makes accumulate
        // add in long long.
        const long long totalMs = 10LL * std::accumulate(delays.begin(), delays.end(), 0LL);
        // True to within one frame of the time the frames were on the screen.
        EXPECT_NEAR(static_cast<double>(totalMs), static_cast<double>(c.shownMs), 16.0);
    }
}

TEST(GifPacerTest, SteadyTicksDropOnlyWhatTheyMust) {
    // 16 ms ticks against 20 ms minimum: 600 ticks (9.6 s) fit at most 480 frames.
    const std::vector<int> delays = pace(everyTick(600));
    EXPECT_LE(delays.size(), 480u);
    EXPECT_GE(delays.size(), 300u);  // never worse than every other frame
    // Dropping one tick leaves 32 ms between kept frames, 3.2 centiseconds, which may round up to
    // 4. Dropping two in a row would need 48 ms and break this bound.
    for (int delay : delays) EXPECT_LE(delay, 4);
}

TEST(GifPacerTest, NoFrameGivesNoDelay) {
    GifPacer pacer;
    EXPECT_FALSE(pacer.finish());
}

// What readGif found. After a failed read it holds the defaults, with no images. An image without
// a graphics control block adds no delay, so `delays` can be shorter than `images`.
struct ReadGif {
    int width = 0;
    int height = 0;
    int images = 0;
    std::vector<int> delays;
    bool loops = false;
    std::vector<std::vector<unsigned char>> canvases;  // RGB after each image
};

// Reads a GIF and composes its frames as a viewer would (every frame is left in place).
ReadGif readGif(const std::string& path) {
    ReadGif result;
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (gif == nullptr) {
        // ADD_FAILURE because the fatal ASSERT macros return without a value and cannot be used in
        // a function that returns one.
        ADD_FAILURE() << "cannot open GIF: " << GifErrorString(error);
        return result;
    }
    if (DGifSlurp(gif) != GIF_OK) {
        ADD_FAILURE() << "cannot read GIF: " << GifErrorString(gif->Error);
        DGifCloseFile(gif, &error);
        return result;
    }
    result.width = gif->SWidth;
    result.height = gif->SHeight;
    result.images = gif->ImageCount;
    // One canvas serves the whole loop, so an image that covers only part of the screen keeps what
    // earlier images drew around it.
    std::vector<unsigned char> canvas(static_cast<std::size_t>(3 * gif->SWidth * gif->SHeight), 0);
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& image = gif->SavedImages[i];
        GraphicsControlBlock control{};
        // If an image has no control block, `control` stays zeroed and the disposal check that
        // follows fails as well.
        if (DGifSavedExtensionToGCB(gif, i, &control) == GIF_OK) result.delays.push_back(control.DelayTime);
        EXPECT_EQ(control.DisposalMode, DISPOSE_DO_NOT);
        // An image's own colour map takes precedence over the one for the whole file.
        const ColorMapObject* map = image.ImageDesc.ColorMap != nullptr ? image.ImageDesc.ColorMap : gif->SColorMap;
        for (int y = 0; y < image.ImageDesc.Height; ++y) {
            for (int x = 0; x < image.ImageDesc.Width; ++x) {
                const GifColorType colour = map->Colors[image.RasterBits[y * image.ImageDesc.Width + x]];
                // Raster positions count within the image's rectangle, canvas positions within the
                // screen. On a screen 40 wide, the first pixel of an image at left 3, top 4 lands
                // at byte 3 * (4 * 40 + 3) = 489.
                const std::size_t at =
                    3 * static_cast<std::size_t>((image.ImageDesc.Top + y) * gif->SWidth + image.ImageDesc.Left + x);
                canvas[at] = colour.Red;
                canvas[at + 1] = colour.Green;
                canvas[at + 2] = colour.Blue;
            }
        }
        result.canvases.push_back(canvas);
    }
    for (int i = 0; i < gif->ImageCount && !result.loops; ++i) {
        const SavedImage& image = gif->SavedImages[i];
        // The loop count sits in the block after the application name, so the search stops one
        // block short of the end.
        for (int e = 0; e + 1 < image.ExtensionBlockCount; ++e) {
            const ExtensionBlock& block = image.ExtensionBlocks[e];
            if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
                std::string(reinterpret_cast<const char*>(block.Bytes), 11) == "NETSCAPE2.0") {
                const ExtensionBlock& loop = image.ExtensionBlocks[e + 1];
                // A repeat count of 0, stored in the last two bytes, means loop for ever.
                result.loops = loop.ByteCount == 3 && loop.Bytes[0] == 1 && loop.Bytes[1] == 0 && loop.Bytes[2] == 0;
            }
        }
    }
    DGifCloseFile(gif, &error);
    return result;
}

std::vector<unsigned char> rgbOf(const Frame& frame) {
    std::vector<unsigned char> rgb;
    for (BYTE pixel : frame.pixels) {
        rgb.push_back(frame.palette[pixel].peRed);
        rgb.push_back(frame.palette[pixel].peGreen);
        rgb.push_back(frame.palette[pixel].peBlue);
    }
    return rgb;
}

TEST(GifOutputTest, AMovingSquareLoopsAtTrueSpeedAndEndsOnTheLastFrame) {
    TempDir dir;
    const std::string path = dir.file("run.gif");
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    const int frames = 40;
    Frame last;
    {
        quillmote::GifWriter writer(file);
        for (int i = 0; i < frames; ++i) {
            // Still for a while in the middle: frames that change nothing still carry their time.
            const int position = i < 15 ? i : (i < 25 ? 15 : i - 10);
            // Frames 15 to 25 are identical, since i - 10 is 15 again at frame 25. The last frame
            // has its square at (29, 14), wholly inside the picture.
            last = squareFrame(position, position / 2, 6);
            writer.addFrame(last, 16 * static_cast<Millis>(i + 1));
        }
        EXPECT_TRUE(writer.finish());
    }
    std::fclose(file);

    const ReadGif gif = readGif(path);
    EXPECT_EQ(gif.width, 40);
    EXPECT_EQ(gif.height, 30);
    EXPECT_TRUE(gif.loops);
    ASSERT_EQ(gif.delays.size(), static_cast<std::size_t>(gif.images));
    EXPECT_GT(gif.images, 1);
    // 40 ticks last 640 ms, room for about 32 images of 20 ms, so some frames have to be dropped.
    EXPECT_LT(gif.images, frames);
    for (int delay : gif.delays) EXPECT_GE(delay, 2);
    const int total = std::accumulate(gif.delays.begin(), gif.delays.end(), 0);
    // With 640 ms shown, the total must be 63, 64 or 65 centiseconds.
    EXPECT_NEAR(10.0 * total, 16.0 * frames, 16.0);
    ASSERT_FALSE(gif.canvases.empty());
    // Whichever frames were dropped on the way, the picture left standing must be the last one
    // added.
    EXPECT_EQ(gif.canvases.back(), rgbOf(last));
}

TEST(GifOutputTest, APaletteChangeShowsInTheNewColours) {
    TempDir dir;
    const std::string path = dir.file("palette.gif");
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    Frame first = squareFrame(2, 2, 4);
    // A writer that compared pixel indexes alone would see no change between these two frames.
    Frame recoloured = first;
    recoloured.palette[0] = {200, 10, 10, 0};  // the same pixels, the square now red
    Frame moved = recoloured;
    moved.pixels = squareFrame(10, 10, 4).pixels;
    {
        quillmote::GifWriter writer(file);
        writer.addFrame(first, 0);
        writer.addFrame(recoloured, 100);
        writer.addFrame(moved, 200);
        EXPECT_TRUE(writer.finish());
    }
    std::fclose(file);

    const ReadGif gif = readGif(path);
    ASSERT_EQ(gif.canvases.size(), 3u);
    EXPECT_EQ(gif.canvases[0], rgbOf(first));
    EXPECT_EQ(gif.canvases[1], rgbOf(recoloured));
    EXPECT_EQ(gif.canvases[2], rgbOf(moved));
    // The gaps of 100 ms are 10 centiseconds each. The last frame has no successor to end it and
    // gets the minimum of 2.
    EXPECT_EQ(gif.delays, (std::vector<int>{10, 10, 2}));
}

TEST(GifOutputTest, NoFrameShownIsAFailure) {
    TempDir dir;
    std::FILE* file = std::fopen(dir.file("none.gif").c_str(), "wb");
    ASSERT_NE(file, nullptr);
    quillmote::GifWriter writer(file);
    EXPECT_FALSE(writer.finish());
    std::fclose(file);
}

}  // namespace
