// Tests of the screenshot key's pictures: their names, their bytes, and a failure that only says so.
#include "cli/screenshot.h"

#include <stdlib.h>
#include <time.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "cli/image_output.h"
#include "platform/screen.h"
#include "tests/cli/temp_dir.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::system_clock;

// Checks a screenshot's name, its bytes and what is printed about it, using a picture filled with
// the white palette entry 0xFF except for one pixel of index 0. The fixture sets TZ to UTC before
// each test and restores the earlier setting afterwards. The tests that write files do so in a
// TempDir, and the last one also captures the standard streams.
platform::Frame aFrame() {
    platform::Frame frame;
    frame.width = SCREEN_WIDTH;
    frame.height = SCREEN_HEIGHT;
    frame.pixels.assign(SCREEN_WIDTH * SCREEN_HEIGHT, 0xFF);
    // Pixels are stored row by row, so this is column 320 of row 240.
    frame.pixels[SCREEN_WIDTH * 240 + 320] = 0;
    frame.palette[0xFF] = PALETTEENTRY{255, 255, 255, 0};
    return frame;
}

// The local clock of the test is UTC, so that the names are known.
class ScreenshotTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The text is copied before setenv runs, because setenv may invalidate the pointer that
        // getenv returned.
        const char* zone = std::getenv("TZ");
        if (zone != nullptr) savedZone = zone;
        // Tells an unset TZ from an empty one; both leave `savedZone` empty, but TearDown must
        // unset only the first.
        hadZone = zone != nullptr;
        ::setenv("TZ", "UTC", 1);
        ::tzset();
    }
    void TearDown() override {
        if (hadZone) {
            ::setenv("TZ", savedZone.c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
    }

private:
    std::string savedZone;
    bool hadZone = false;
};

TEST_F(ScreenshotTest, NameCarriesTheMomentToTheMillisecond) {
    // 2026-12-18 21:21:53 UTC.
    const system_clock::time_point moment = system_clock::from_time_t(1797628913);
    EXPECT_EQ(quillmote::screenshotName(moment + milliseconds(728)), "quillmote-20261218-212153-728.png");
    EXPECT_EQ(quillmote::screenshotName(moment), "quillmote-20261218-212153-000.png");
    // Milliseconds are padded to three digits: 7 becomes 007.
    EXPECT_EQ(quillmote::screenshotName(moment + milliseconds(7)), "quillmote-20261218-212153-007.png");
    EXPECT_EQ(quillmote::screenshotName(system_clock::from_time_t(0) + milliseconds(999)),
              "quillmote-19700101-000000-999.png");
}

TEST_F(ScreenshotTest, PictureHasTheBytesOfThePngOutput) {
    TempDir dir;
    const platform::Frame frame = aFrame();
    // writeScreenshot returns an error text, and an empty one means success.
    ASSERT_EQ(quillmote::writeScreenshot(frame, dir.file("shot.png")), "");
    std::FILE* file = std::fopen(dir.file("png.png").c_str(), "wb");
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(quillmote::writePng(file, frame));
    // Closing flushes the buffered bytes, which must be on file before readFile compares them.
    std::fclose(file);
    // Comparing inside EXPECT_TRUE keeps the binary contents out of a failure's output.
    EXPECT_TRUE(readFile(dir.file("shot.png")) == readFile(dir.file("png.png")));
}

TEST_F(ScreenshotTest, TakingOnePrintsItsPathOrOneLineOfFailure) {
    TempDir dir;
    const platform::Frame frame = aFrame();
    ::testing::internal::CaptureStdout();
    quillmote::takeScreenshot(frame, dir.path().string());
    const std::string printed = ::testing::internal::GetCapturedStdout();
    ASSERT_FALSE(printed.empty());
    ASSERT_EQ(printed.back(), '\n');
    // The newline checked above is cut off, since it would otherwise become part of the file name.
    const std::filesystem::path path = printed.substr(0, printed.size() - 1);
    EXPECT_EQ(path.parent_path(), dir.path());
    EXPECT_EQ(path.filename().string().rfind("quillmote-", 0), 0u) << path;
    EXPECT_TRUE(std::filesystem::is_regular_file(path)) << path;

    // The parents of this folder do not exist either, so the write must fail, and the last check
    // shows that no folder was created on the way.
    const std::string missing = dir.file("no/such/folder");
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    quillmote::takeScreenshot(frame, missing);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    const std::string error = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(error.rfind("quillmote: screenshot: cannot write '" + missing + "/quillmote-", 0), 0u) << error;
    // The first newline is also the last character, so the message is exactly one line. The check
    // above already demands some text.
    EXPECT_EQ(error.find('\n'), error.size() - 1) << error;
    EXPECT_FALSE(std::filesystem::exists(missing));
}

}  // namespace
