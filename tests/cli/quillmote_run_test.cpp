// End-to-end runs of the real quillmote executable, headless, driven by small scripts and checked
// through the trace, the pictures and the exit code.
#include <chrono>
#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gif_lib.h>
#include <png.h>

#include <gtest/gtest.h>

#include "platform/screen.h"
#include "tests/cli/run_program.h"
#include "tests/cli/temp_dir.h"
#include "tests/cli/trace_reader.h"

namespace {

struct RunResult {
    int exitCode = -1;
    std::string standardOutput;
    std::string standardError;
};

// Environment variables to set for a run, or to remove (no value).
using Environment = std::vector<std::pair<std::string, std::optional<std::string>>>;

// Runs quillmote with `args` in `directory`, its environment changed by `environment`.
RunResult runQuillmote(const std::vector<std::string>& args, const TempDir& directory,
                       const Environment& environment = {}) {
    ProgramRun run;
    run.program = QUILLMOTE_EXECUTABLE;
    run.args = args;
    run.directory = directory.path().string();
    run.standardOutput = directory.file("stdout.txt");
    run.standardError = directory.file("stderr.txt");
    run.environment = environment;
    // The longest runs here (a hundred frames and more, with pictures) take seconds even under the
    // sanitizers; the limit only turns a hang into a failure.
    run.timeLimit = std::chrono::minutes(2);
    const ProgramExit exit = runProgram(run);
    EXPECT_FALSE(exit.timedOut) << "quillmote ran past its time limit";
    RunResult result;
    result.exitCode = exit.exitCode;
    result.standardOutput = readFile(run.standardOutput);
    result.standardError = readFile(run.standardError);
    return result;
}

// A run folder with a word file of known words and a script; runs with the trace on.
class QuillmoteRun : public ::testing::Test {
protected:
    void SetUp() override { words = dir.write("words.txt", "Tollivane lamps, quill!\n"); }

    // Runs `script` for `frames` ticks; the trace is read into `traceFrames`.
    RunResult run(const std::string& script, int frames, std::vector<std::string> extra = {}) {
        std::vector<std::string> args{"--headless",
                                      "--frames",
                                      std::to_string(frames),
                                      "--words",
                                      words,
                                      "--script",
                                      dir.write("run.script", script),
                                      "--trace",
                                      dir.file("trace.jsonl")};
        args.insert(args.end(), extra.begin(), extra.end());
        RunResult result = runQuillmote(args, dir);
        std::string problem;
        traceFrames = readTrace(readFile(dir.file("trace.jsonl")), &problem);
        EXPECT_TRUE(problem.empty()) << problem;
        return result;
    }

    TempDir dir;
    std::string words;
    std::vector<TraceFrame> traceFrames;
};

TEST_F(QuillmoteRun, EveryFrameGetsOneTraceLineWithItsKeysInOrder) {
    RunResult result = run("tick 3\nkey a\ntick 4\n", 7);
    EXPECT_EQ(result.exitCode, 0) << result.standardError;
    ASSERT_EQ(traceFrames.size(), 7u);
    for (std::size_t i = 0; i < traceFrames.size(); ++i) EXPECT_EQ(traceFrames[i].frame, static_cast<double>(i + 1));
    EXPECT_EQ(traceFrames[0].keys,
              (std::vector<std::string>{"frame", "letters", "points", "pen", "typingSpin", "fontSize", "running",
                                        "outline", "wordIndex", "ink", "bodies"}));
    EXPECT_EQ(traceFrames[0].fontSize, 48);
    EXPECT_TRUE(traceFrames[0].running);
    EXPECT_FALSE(traceFrames[0].outline);
    EXPECT_EQ(traceFrames[0].penX, 0);
    EXPECT_EQ(traceFrames[0].penY, 240);
    EXPECT_EQ(traceFrames[0].ink, 0);  // a white screen
}

TEST_F(QuillmoteRun, TypedLettersAppearAndFall) {
    RunResult result = run("tick 2\ntype Hi\ntick 80\n", 82);
    EXPECT_EQ(result.exitCode, 0) << result.standardError;
    ASSERT_EQ(traceFrames.size(), 82u);
    EXPECT_EQ(traceFrames[1].letters, 0);
    const TraceFrame& first = traceFrames[2];
    const TraceFrame& last = traceFrames.back();
    ASSERT_EQ(first.letters, 2);
    ASSERT_EQ(last.letters, 2);
    EXPECT_GT(first.ink, 0);
    EXPECT_GT(first.points, 0);
    EXPECT_GT(first.penX, 0);  // the pen moved on by the two widths
    for (std::size_t letter = 0; letter < 2; ++letter) {
        SCOPED_TRACE(letter);
        EXPECT_GT(first.bodies[letter].particles, 0);
        // Near the line at 240 when spawned, lower after 0.8 s of falling.
        EXPECT_LT(std::abs(first.bodies[letter].cy - 240), 60);
        EXPECT_GT(last.bodies[letter].cy, first.bodies[letter].cy + 5);
    }
    // The second letter stands to the right of the first.
    EXPECT_GT(first.bodies[1].cx, first.bodies[0].cx);
}

TEST_F(QuillmoteRun, KeysBeforeTheFirstTickDoNothingWhileAClickSpawnsItsWord) {
    RunResult result = run("type abc\nkey enter\nclick 200 100\ntick 3\n", 3);
    EXPECT_EQ(result.exitCode, 0) << result.standardError;
    ASSERT_EQ(traceFrames.size(), 3u);
    EXPECT_EQ(traceFrames[0].letters, 9);  // "Tollivane", and nothing typed
    EXPECT_EQ(traceFrames[0].wordIndex, 1);
    EXPECT_GT(traceFrames[0].ink, 0);
}

TEST_F(QuillmoteRun, AClickedWordGivesOneLetterPerCharacterAndTheWordsComeRoundAgain) {
    RunResult result =
        run("tick\nclick 10 100\ntick\nclick 10 200\ntick\nclick 300 150\ntick\nclick 10 300\ntick\n", 5);
    EXPECT_EQ(result.exitCode, 0) << result.standardError;
    ASSERT_EQ(traceFrames.size(), 5u);
    // Tollivane, lamps, quill, then Tollivane again.
    const std::vector<double> letters{0, 9, 14, 19, 28};
    for (std::size_t frame = 0; frame < letters.size(); ++frame) {
        EXPECT_EQ(traceFrames[frame].letters, letters[frame]) << "frame " << frame + 1;
        EXPECT_EQ(traceFrames[frame].wordIndex, static_cast<double>(frame)) << "frame " << frame + 1;
    }
    // The pen follows the click and then the word.
    EXPECT_EQ(traceFrames[2].penY, 200);
    EXPECT_GT(traceFrames[2].penX, 10);
}

TEST_F(QuillmoteRun, ARightClickFreezesEveryPositionAndASecondOneResumes) {
    RunResult result = run("click 100 100\ntick 5\nrclick 1 1\ntick 20\nrclick 1 1\ntick 5\n", 30);
    EXPECT_EQ(result.exitCode, 0) << result.standardError;
    ASSERT_EQ(traceFrames.size(), 30u);
    const TraceFrame& paused = traceFrames[5];
    EXPECT_FALSE(paused.running);
    ASSERT_EQ(paused.bodies.size(), 9u);
    for (std::size_t frame = 6; frame < 25; ++frame) {
        ASSERT_EQ(traceFrames[frame].bodies.size(), paused.bodies.size());
        for (std::size_t b = 0; b < paused.bodies.size(); ++b) {
            const TraceBody& now = traceFrames[frame].bodies[b];
            const TraceBody& then = paused.bodies[b];
            EXPECT_EQ(now.cx, then.cx);
            EXPECT_EQ(now.cy, then.cy);
            EXPECT_EQ(now.minX, then.minX);
            EXPECT_EQ(now.maxY, then.maxY);
        }
    }
    EXPECT_TRUE(traceFrames.back().running);
    EXPECT_NE(traceFrames.back().bodies[0].cy, paused.bodies[0].cy);
}

TEST_F(QuillmoteRun, EnterClearsTheScreenAndPutsThePenBackAtTheLeft) {
    RunResult result = run("tick\ntype abc\ntick 3\nkey enter\ntick 2\n", 6);
    EXPECT_EQ(result.exitCode, 0) << result.standardError;
    ASSERT_EQ(traceFrames.size(), 6u);
    EXPECT_EQ(traceFrames[3].letters, 3);
    EXPECT_GT(traceFrames[3].penX, 0);
    EXPECT_EQ(traceFrames[4].letters, 0);
    EXPECT_EQ(traceFrames[4].points, 0);
    EXPECT_EQ(traceFrames[4].penX, 0);
    EXPECT_EQ(traceFrames[4].penY, 240);
    EXPECT_EQ(traceFrames[4].ink, 0);
}

TEST_F(QuillmoteRun, ControlKeysChangeTheStateTheTraceShows) {
    RunResult result =
        run("tick\nkey ctrl+w\nkey ctrl+c\nkey ctrl+z\ntick\nkey ctrl+v\nkey ctrl+v\nkey ctrl+z\ntick\n", 3);
    EXPECT_EQ(result.exitCode, 0) << result.standardError;
    ASSERT_EQ(traceFrames.size(), 3u);
    EXPECT_TRUE(traceFrames[1].outline);
    EXPECT_EQ(traceFrames[1].fontSize, 42);
    EXPECT_FALSE(traceFrames[1].running);
    EXPECT_EQ(traceFrames[2].fontSize, 54);
    EXPECT_TRUE(traceFrames[2].running);
}

// The diagonal of a body's bounding box, pixels.
double boxDiagonal(const TraceBody& body) { return std::hypot(body.maxX - body.minX, body.maxY - body.minY); }

TEST_F(QuillmoteRun, CtrlPSwitchesTheModeOfTheLettersSpawnedFromThenOn) {
    RunResult result = run("tick 2\ntype H\nkey ctrl+p\ntype H\ntick 60\nkey ctrl+p\ntype i\ntick 38\n", 100);
    EXPECT_EQ(result.exitCode, 0) << result.standardError;
    ASSERT_EQ(traceFrames.size(), 100u);
    EXPECT_FALSE(traceFrames[1].firm);
    const TraceFrame& spawned = traceFrames[2];
    EXPECT_TRUE(spawned.firm);
    ASSERT_EQ(spawned.letters, 2) << "Ctrl+P spawns no letter";
    EXPECT_FALSE(spawned.bodies[0].firm);
    EXPECT_TRUE(spawned.bodies[1].firm);
    for (std::size_t frame = 62; frame < traceFrames.size(); ++frame) {
        SCOPED_TRACE(frame + 1);
        EXPECT_FALSE(traceFrames[frame].firm);
        ASSERT_EQ(traceFrames[frame].letters, 3);
        EXPECT_FALSE(traceFrames[frame].bodies[0].firm);
        EXPECT_TRUE(traceFrames[frame].bodies[1].firm) << "a letter keeps the mode it was spawned in";
        EXPECT_FALSE(traceFrames[frame].bodies[2].firm);
    }
    // Turned by about a full turn in the second since, the firm H's box is at most the box of
    // its rest shape turned (up to the square root of 2 larger); the classic H has come apart.
    const TraceFrame& last = traceFrames.back();
    EXPECT_LT(boxDiagonal(last.bodies[1]), std::sqrt(2.0) * boxDiagonal(spawned.bodies[1]) + 2);
    EXPECT_GT(boxDiagonal(last.bodies[0]), 2 * boxDiagonal(spawned.bodies[0]));
}

TEST_F(QuillmoteRun, FirmStartsInFirmModeAndRunsTheSameEveryTime) {
    const std::string script = "tick 2\ntype Hi\nclick 300 100\ntick 60\n";
    std::string traces[2];
    for (std::string& trace : traces) {
        RunResult result = run(script, 62, {"--firm"});
        EXPECT_EQ(result.exitCode, 0) << result.standardError;
        trace = readFile(dir.file("trace.jsonl"));
    }
    EXPECT_TRUE(traces[0] == traces[1]) << "the same script gives the same trace";
    ASSERT_EQ(traceFrames.size(), 62u);
    EXPECT_EQ(traceFrames[0].keys,
              (std::vector<std::string>{"frame", "letters", "points", "pen", "typingSpin", "fontSize", "running",
                                        "outline", "firm", "wordIndex", "contacts", "ink", "bodies"}));
    for (const TraceFrame& frame : traceFrames) EXPECT_TRUE(frame.firm) << frame.frame;
    const TraceFrame& last = traceFrames.back();
    ASSERT_EQ(last.letters, 11);  // H, i and "Tollivane"
    for (const TraceBody& body : last.bodies) EXPECT_TRUE(body.firm);
}

TEST_F(QuillmoteRun, EscapeAndF12EndTheRunWithExitCodeZero) {
    for (const char* key : {"escape", "f12"}) {
        SCOPED_TRACE(key);
        RunResult result = run(std::string("tick 5\nkey ") + key + "\ntick 100\n", 200);
        EXPECT_EQ(result.exitCode, 0) << result.standardError;
        EXPECT_GE(traceFrames.size(), 5u);
        EXPECT_LE(traceFrames.size(), 6u);
    }
}

TEST_F(QuillmoteRun, TheTickLimitEndsALongerScript) {
    RunResult result = run("tick 50\n", 10);
    EXPECT_EQ(result.exitCode, 0) << result.standardError;
    EXPECT_EQ(traceFrames.size(), 10u);
}

TEST_F(QuillmoteRun, ThePngIsTheLastFrameAndTheGifPlaysAtRealSpeed) {
    RunResult result =
        run("click 50 200\ntick 100\n", 100, {"--png", dir.file("last.png"), "--gif", dir.file("run.gif")});
    EXPECT_EQ(result.exitCode, 0) << result.standardError;
    ASSERT_EQ(traceFrames.size(), 100u);

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, dir.file("last.png").c_str())) << image.message;
    EXPECT_EQ(image.width, 640u);
    EXPECT_EQ(image.height, 480u);
    image.format = PNG_FORMAT_GRAY;
    std::vector<png_byte> grey(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, grey.data(), 0, nullptr)) << image.message;
    double dark = 0;
    for (png_byte level : grey) dark += level < 128 ? 1 : 0;
    // Black letters on white: as many dark pixels as the trace counts ink in the last frame.
    EXPECT_GT(dark, 0);
    EXPECT_EQ(dark, traceFrames.back().ink);

    int error = 0;
    GifFileType* gif = DGifOpenFileName(dir.file("run.gif").c_str(), &error);
    ASSERT_NE(gif, nullptr) << GifErrorString(error);
    ASSERT_EQ(DGifSlurp(gif), GIF_OK);
    EXPECT_EQ(gif->SWidth, SCREEN_WIDTH);
    EXPECT_EQ(gif->SHeight, SCREEN_HEIGHT);
    int total = 0;
    for (int i = 0; i < gif->ImageCount; ++i) {
        GraphicsControlBlock control{};
        ASSERT_EQ(DGifSavedExtensionToGCB(gif, i, &control), GIF_OK);
        EXPECT_GE(control.DelayTime, 2);
        total += control.DelayTime;
    }
    EXPECT_NEAR(total * 10.0, 100 * 16.0, 16.0);
    DGifCloseFile(gif, &error);
}

TEST_F(QuillmoteRun, TheSameScriptTwiceGivesTheSameBytes) {
    const std::string script =
        "tick 2\ntype Quill\ntick 30\nclick 320 120\ntick 40\nkey ctrl+w\nrclick 5 5\ntick 10\n"
        "rclick 5 5\nkey backspace\ntick 40\n";
    std::vector<std::string> outputs[2];
    for (int i = 0; i < 2; ++i) {
        const std::string n = std::to_string(i);
        RunResult result = run(script, 122, {"--png", dir.file("a" + n + ".png"), "--gif", dir.file("a" + n + ".gif")});
        ASSERT_EQ(result.exitCode, 0) << result.standardError;
        outputs[i] = {readFile(dir.file("a" + n + ".png")), readFile(dir.file("a" + n + ".gif")),
                      readFile(dir.file("trace.jsonl"))};
    }
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_FALSE(outputs[0][k].empty()) << k;
        EXPECT_TRUE(outputs[0][k] == outputs[1][k]) << "output " << k << " differs between the runs";
    }
}

// Letters are stepped and drawn on several threads: one thread and eight give the same bytes,
// classic and firm letters alike, also while paused and stepped by Ctrl+F, filled and outlined.
TEST_F(QuillmoteRun, EveryThreadCountGivesTheSameBytes) {
    const std::string script =
        "tick 2\ntype Quill motes\nclick 320 120\nclick 40 300\ntick 20\nkey ctrl+p\n"
        "click 200 60\ntype firm ones\ntick 30\nkey ctrl+z\nkey ctrl+f\ntick 2\nkey ctrl+z\n"
        "click 500 200\nclick 100 90\nclick 300 330\nclick 450 30\nclick 20 200\nclick 250 160\n"
        "click 400 260\ntick 40\nkey ctrl+w\ntick 8\n";
    std::vector<std::string> outputs[2];
    const char* threads[] = {"1", "8"};
    for (int i = 0; i < 2; ++i) {
        const std::string gif = dir.file(std::string("t") + threads[i] + ".gif");
        RunResult result = run(script, 104, {"--threads", threads[i], "--gif", gif});
        ASSERT_EQ(result.exitCode, 0) << result.standardError;
        outputs[i] = {readFile(gif), readFile(dir.file("trace.jsonl"))};
    }
    ASSERT_GE(traceFrames.back().letters, 64) << "enough letters for all eight threads to step some";
    for (std::size_t k = 0; k < 2; ++k) {
        EXPECT_FALSE(outputs[0][k].empty()) << k;
        EXPECT_TRUE(outputs[0][k] == outputs[1][k]) << "output " << k << " differs between the thread counts";
    }
}

// The crisp view is painted in bands on the frame's threads, its scene built on them too: one
// thread and eight give the same bytes, classic and firm letters, filled and outlined.
TEST_F(QuillmoteRun, TheCrispViewIsTheSameOnEveryThreadCount) {
    const std::string script =
        "tick 2\ntype Quill motes\nclick 320 120\nclick 40 300\ntick 20\nkey ctrl+p\n"
        "click 200 60\ntype firm ones\nclick 500 200\nclick 100 90\nclick 300 330\nclick 450 30\n"
        "click 20 200\nclick 250 160\nclick 400 260\nclick 150 250\ntick 30\nkey ctrl+w\ntick 4\n";
    std::vector<std::string> outputs[2];
    const char* threads[] = {"1", "8"};
    for (int i = 0; i < 2; ++i) {
        const std::string gif = dir.file(std::string("t") + threads[i] + ".gif");
        const std::string png = dir.file(std::string("t") + threads[i] + ".png");
        RunResult result =
            run(script, 56, {"--threads", threads[i], "--smooth", "--scale", "2", "--gif", gif, "--png", png});
        ASSERT_EQ(result.exitCode, 0) << result.standardError;
        outputs[i] = {readFile(gif), readFile(png)};
    }
    ASSERT_GE(traceFrames.back().letters, 64) << "enough letters for all eight threads to paint some";
    for (std::size_t k = 0; k < 2; ++k) {
        EXPECT_FALSE(outputs[0][k].empty()) << k;
        EXPECT_TRUE(outputs[0][k] == outputs[1][k]) << "output " << k << " differs between the thread counts";
    }
}

// --smooth --scale K writes both pictures at 640K x 480K in grey: anti-aliased edges give levels
// between black and white, which the designed picture never has.
TEST_F(QuillmoteRun, SmoothPicturesAreTheCrispViewAtTheirScale) {
    RunResult result = run("tick 2\ntype Og\nkey ctrl+p\ntype Og\ntick 20\n", 22,
                           {"--smooth", "--scale", "3", "--png", dir.file("last.png"), "--gif", dir.file("run.gif")});
    ASSERT_EQ(result.exitCode, 0) << result.standardError;

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, dir.file("last.png").c_str())) << image.message;
    EXPECT_EQ(image.width, 1920u);
    EXPECT_EQ(image.height, 1440u);
    image.format = PNG_FORMAT_GRAY;
    std::vector<png_byte> grey(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, grey.data(), 0, nullptr)) << image.message;
    std::size_t black = 0, between = 0;
    for (png_byte level : grey) {
        black += level == 0 ? 1 : 0;
        between += level > 0 && level < 255 ? 1 : 0;
    }
    EXPECT_GT(black, 1000u);
    EXPECT_GT(between, 100u);

    int error = 0;
    GifFileType* gif = DGifOpenFileName(dir.file("run.gif").c_str(), &error);
    ASSERT_NE(gif, nullptr) << GifErrorString(error);
    ASSERT_EQ(DGifSlurp(gif), GIF_OK);
    EXPECT_EQ(gif->SWidth, 1920);
    EXPECT_EQ(gif->SHeight, 1440);
    ASSERT_NE(gif->SColorMap, nullptr);
    ASSERT_EQ(gif->SColorMap->ColorCount, 256);
    for (int i = 0; i < 256; i += 51) {
        const GifColorType& color = gif->SColorMap->Colors[i];
        EXPECT_EQ(color.Red, i);
        EXPECT_EQ(color.Green, i);
        EXPECT_EQ(color.Blue, i);
    }
    DGifCloseFile(gif, &error);
}

TEST_F(QuillmoteRun, ARecordedRunReplaysExactly) {
    const std::string script =
        "key x\nclick 100 300\ntick 3\ntype Hello world \nmove 20 30\ntick 20\n"
        "press right 4 4\ntick\nrelease right 4 4\nkey ctrl+a\ntick 10\n";
    RunResult first = run(script, 34, {"--record", dir.file("recorded.script"), "--png", dir.file("first.png")});
    ASSERT_EQ(first.exitCode, 0) << first.standardError;
    const std::string firstTrace = readFile(dir.file("trace.jsonl"));
    const std::string recorded = readFile(dir.file("recorded.script"));
    EXPECT_NE(recorded.find("type Hello world"), std::string::npos) << recorded;

    RunResult replay =
        runQuillmote({"--headless", "--frames", "34", "--words", words, "--script", dir.file("recorded.script"),
                      "--trace", dir.file("replay.jsonl"), "--png", dir.file("replay.png")},
                     dir);
    ASSERT_EQ(replay.exitCode, 0) << replay.standardError;
    EXPECT_TRUE(readFile(dir.file("replay.jsonl")) == firstTrace);
    EXPECT_TRUE(readFile(dir.file("replay.png")) == readFile(dir.file("first.png")));
}

// Latin-1 letters: UTF-8 text in a script types them, each a letter with triangles; a character the
// font lacks (U+0080) leaves no letter and does not move the pen; the recording writes the text back
// as UTF-8 and replays the same run.
TEST_F(QuillmoteRun, AccentedLettersAreTypedAndRecordedAsUtf8) {
    const std::string script = "tick\ntype caf\xC3\xA9\ntick\nkeycode 0xE7 0x80\ntick 2\n";
    RunResult first = run(script, 4, {"--record", dir.file("recorded.script")});
    ASSERT_EQ(first.exitCode, 0) << first.standardError;
    ASSERT_EQ(traceFrames.size(), 4u);
    ASSERT_EQ(traceFrames[1].letters, 4);
    for (std::size_t letter = 0; letter < 4; ++letter) EXPECT_GT(traceFrames[1].bodies[letter].particles, 0) << letter;
    EXPECT_GT(traceFrames[1].bodies[3].cx, traceFrames[1].bodies[2].cx) << "the e acute follows the f";
    EXPECT_EQ(traceFrames[2].letters, 4) << "the letter of U+0080 is empty and gone after its frame";
    EXPECT_EQ(traceFrames[2].penX, traceFrames[1].penX);
    const std::string firstTrace = readFile(dir.file("trace.jsonl"));
    const std::string recorded = readFile(dir.file("recorded.script"));
    EXPECT_NE(recorded.find("\ntype caf\xC3\xA9\n"), std::string::npos) << recorded;

    RunResult replay = runQuillmote({"--headless", "--frames", "4", "--words", words, "--script",
                                     dir.file("recorded.script"), "--trace", dir.file("replay.jsonl")},
                                    dir);
    ASSERT_EQ(replay.exitCode, 0) << replay.standardError;
    EXPECT_TRUE(readFile(dir.file("replay.jsonl")) == firstTrace);
}

// Errors stop the run before anything is written: exit code 2 and one line naming the culprit.
TEST_F(QuillmoteRun, BadInputStopsTheRunBeforeAnythingIsWritten) {
    const std::string badScript = dir.write("bad.script", "tick 3\nclick 10\n");
    struct Case {
        std::vector<std::string> args;
        std::string named;
    };
    const std::vector<Case> cases = {
        {{"--headless", "--frames", "5", "--font", dir.file("missing.ttf")}, "--font"},
        {{"--headless", "--frames", "5", "--words", dir.file("missing.txt")}, "--words"},
        {{"--headless", "--frames", "5", "--script", badScript}, badScript + ":2:"},
        {{"--headless", "--frames", "5", "--script", dir.write("euro.script", "tick\ntype 5 \xE2\x82\xAC\n")},
         "euro.script:2: type cannot type the character U+20AC"},
        {{"--headless", "--png", dir.file("out.png")}, "--frames"},
        {{"--headless", "--frames", "5", "--png", dir.file("no/such/folder/out.png")}, "--png"},
        {{"--headless", "--frames", "5", "--colour", "blue"}, "--colour"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.named);
        std::vector<std::string> args = c.args;
        for (const char* output : {"--gif", "--trace", "--record"}) {
            args.push_back(output);
            args.push_back(dir.file(std::string("out") + output));
        }
        RunResult result = runQuillmote(args, dir);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_NE(result.standardError.find(c.named), std::string::npos) << result.standardError;
        EXPECT_EQ(result.standardError.find('\n'), result.standardError.size() - 1) << result.standardError;
        for (const char* output : {"out.png", "out--gif", "out--trace", "out--record"}) {
            EXPECT_FALSE(std::filesystem::exists(dir.file(output))) << output;
        }
    }
}

// Every bad command line ends before anything runs, with the exit code --help gives for it and one
// line on standard error that starts by saying what is wrong.
TEST_F(QuillmoteRun, ABadCommandLineExitsWithItsCodeAndOneLine) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int exitCode;
        std::string messageStart;
    };
    const std::vector<Case> cases = {
        {"UnknownOption", {"--bogus"}, 2, "quillmote: unknown option '--bogus'"},
        {"UnknownOptionWithVersion", {"--version", "--bogus"}, 2, "quillmote: unknown option '--bogus'"},
        {"StrayArgument", {"--windowed", "stray"}, 2, "quillmote: unexpected argument 'stray'"},
        {"WindowedAndHeadless",
         {"--windowed", "--headless", "--frames", "5"},
         2,
         "quillmote: --windowed and --headless exclude each other"},
        {"HeadlessWithoutFrames", {"--headless"}, 2, "quillmote: --headless requires --frames"},
        {"NoFrames",
         {"--headless", "--frames", "0"},
         2,
         "quillmote: --frames: N must be a whole number of ticks from 1 to 10^18, not '0'"},
        {"TooManyFrames",
         {"--headless", "--frames", "1000000000000000001"},
         2,
         "quillmote: --frames: N must be a whole number of ticks from 1 to 10^18"},
        {"OutputInAMissingFolder",
         {"--headless", "--frames", "5", "--png", "no/such/folder/out.png"},
         2,
         "quillmote: --png: cannot write"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunResult result = runQuillmote(c.args, dir);
        EXPECT_EQ(result.exitCode, c.exitCode);
        EXPECT_EQ(result.standardError.rfind(c.messageStart, 0), 0u) << result.standardError;
        EXPECT_EQ(result.standardError.find('\n'), result.standardError.size() - 1) << result.standardError;
        EXPECT_TRUE(result.standardOutput.empty()) << result.standardOutput;
    }
}

TEST_F(QuillmoteRun, HelpAndVersionExitWithZero) {
    RunResult help = runQuillmote({"--help"}, dir);
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.standardOutput.find("--headless"), std::string::npos);
    RunResult version = runQuillmote({"--version"}, dir);
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.standardOutput.rfind("quillmote ", 0), 0u);
}

TEST_F(QuillmoteRun, WithoutADisplayOrHeadlessTheRunExitsWithOne) {
    RunResult result =
        runQuillmote({"--trace", dir.file("never.jsonl")}, dir,
                     {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}, {"SDL_VIDEODRIVER", std::nullopt}});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.standardError.rfind("quillmote: no display available (", 0), 0u) << result.standardError;
    EXPECT_NE(result.standardError.find("); use --headless to run without one\n"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir.file("never.jsonl")));
}

TEST_F(QuillmoteRun, WithoutAnyFontTheRunSaysWhatItTriedAndGoesOn) {
    // A fontconfig that knows no fonts, and no arial.ttf here.
    const std::string config = dir.write(
        "fonts.conf", "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig><cachedir>" +
                          dir.file("cache") + "</cachedir></fontconfig>\n");
    RunResult result = runQuillmote({"--headless", "--frames", "4", "--script",
                                     dir.write("k.script", "tick\ntype ab\ntick 3\n"), "--trace", dir.file("t.jsonl")},
                                    dir, {{"FONTCONFIG_FILE", config}});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.standardError,
              "quillmote: no font found (tried arial.ttf in the working directory and fontconfig's font for the family "
              "Arial); letters will not appear\n");
    std::string problem;
    const std::vector<TraceFrame> trace = readTrace(readFile(dir.file("t.jsonl")), &problem);
    ASSERT_EQ(trace.size(), 4u) << problem;
    EXPECT_EQ(trace.back().ink, 0);
}

TEST_F(QuillmoteRun, WithoutWordsTheShippedWordFileIsUsedAndAWordlessOneDropsNothing) {
    // No --words, no Tollivane.txt here: the copy that comes with the program is found.
    RunResult result = runQuillmote({"--headless", "--frames", "2", "--script",
                                     dir.write("c.script", "click 5 100\ntick 2\n"), "--trace", dir.file("t.jsonl")},
                                    dir);
    EXPECT_EQ(result.exitCode, 0) << result.standardError;
    std::string problem;
    std::vector<TraceFrame> trace = readTrace(readFile(dir.file("t.jsonl")), &problem);
    ASSERT_EQ(trace.size(), 2u) << problem;
    EXPECT_GT(trace[0].letters, 0);

    // An empty word file: the click moves the pen and spawns nothing.
    dir.write("Tollivane.txt", "  12 34 \n");
    result = runQuillmote(
        {"--headless", "--frames", "2", "--script", dir.file("c.script"), "--trace", dir.file("t.jsonl")}, dir);
    EXPECT_EQ(result.exitCode, 0) << result.standardError;
    trace = readTrace(readFile(dir.file("t.jsonl")), &problem);
    ASSERT_EQ(trace.size(), 2u) << problem;
    EXPECT_EQ(trace[0].letters, 0);
    EXPECT_EQ(trace[0].penY, 100);
}

// Firm letters are played with: a paused letter pressed, moved and let go stays where it was put
// (moved exactly as the pointer moved), marked grabbed while held, and pressing it drops no word.
TEST_F(QuillmoteRun, AFirmLetterGrabbedWhilePausedStaysWhereItIsPut) {
    const std::string start = "tick 2\ntype I\ntick 1\nrclick 600 20\ntick 2\n";
    ASSERT_EQ(run(start, 5, {"--firm"}).exitCode, 0);
    ASSERT_EQ(traceFrames.size(), 5u);
    const TraceBody before = traceFrames.back().bodies.at(0);
    const int x = static_cast<int>(std::lround(before.cx));
    const int y = static_cast<int>(std::lround(before.cy));
    const std::string to = std::to_string(x + 100) + " " + std::to_string(y - 60);
    const std::string script = start + "press left " + std::to_string(x) + " " + std::to_string(y) + "\nmove " + to +
                               "\ntick 3\nrelease left " + to + "\ntick 3\n";
    RunResult result = run(script, 11, {"--firm"});
    ASSERT_EQ(result.exitCode, 0) << result.standardError;
    ASSERT_EQ(traceFrames.size(), 11u);
    for (std::size_t f = 5; f < 8; ++f) EXPECT_TRUE(traceFrames[f].bodies.at(0).grabbed) << f;
    const TraceFrame& last = traceFrames.back();
    EXPECT_FALSE(last.bodies.at(0).grabbed);
    EXPECT_EQ(last.letters, 1);
    EXPECT_EQ(last.wordIndex, 0);
    EXPECT_NEAR(last.bodies[0].cx, before.cx + 100, 1e-9);
    EXPECT_NEAR(last.bodies[0].cy, before.cy - 60, 1e-9);
}

// Enter and Backspace while a letter is held take it away and let it go: the button's release and
// later presses find nothing held, and the run ends normally.
TEST_F(QuillmoteRun, ALetterHeldWhenItIsClearedOrDeletedIsLetGo) {
    const std::string start = "tick 2\ntype I\ntick 1\nrclick 600 20\ntick 2\n";
    ASSERT_EQ(run(start, 5, {"--firm"}).exitCode, 0);
    const TraceBody before = traceFrames.back().bodies.at(0);
    const std::string at = std::to_string(std::lround(before.cx)) + " " + std::to_string(std::lround(before.cy));
    for (const char* key : {"enter", "backspace"}) {
        SCOPED_TRACE(key);
        const std::string script = start + "press left " + at + "\ntick\nkey " + key + "\nmove 300 300\ntick\n" +
                                   "release left 300 300\nrclick 600 20\ntype I\ntick 3\n";
        RunResult result = run(script, 10, {"--firm"});
        ASSERT_EQ(result.exitCode, 0) << result.standardError;
        ASSERT_EQ(traceFrames.size(), 10u);
        EXPECT_EQ(traceFrames[6].letters, 0);
        ASSERT_EQ(traceFrames.back().letters, 1);
        EXPECT_FALSE(traceFrames.back().bodies[0].grabbed);
    }
}

// A drag of a falling firm letter throws it: it follows the pointer and flies on after the
// release; the recording of the run replays it to the same trace.
TEST_F(QuillmoteRun, AFirmLetterDraggedAndThrownReplaysFromItsRecording) {
    const std::string start = "tick 2\ntype I\ntick 20\n";
    ASSERT_EQ(run(start, 22, {"--firm"}).exitCode, 0);
    const TraceBody before = traceFrames.back().bodies.at(0);
    const int x = static_cast<int>(std::lround(before.cx));
    const int y = static_cast<int>(std::lround(before.cy));
    const std::string script = start + "drag " + std::to_string(x) + " " + std::to_string(y) + " " +
                               std::to_string(x + 150) + " " + std::to_string(y - 100) + " 10\ntick 20\n";
    RunResult first = run(script, 52, {"--firm", "--record", dir.file("recorded.script")});
    ASSERT_EQ(first.exitCode, 0) << first.standardError;
    const std::string firstTrace = readFile(dir.file("trace.jsonl"));
    ASSERT_EQ(traceFrames.size(), 52u);
    EXPECT_TRUE(traceFrames[25].bodies.at(0).grabbed);
    EXPECT_FALSE(traceFrames[40].bodies.at(0).grabbed);
    EXPECT_GT(traceFrames.back().bodies[0].cx, before.cx + 150);

    RunResult replay = runQuillmote({"--headless", "--frames", "52", "--firm", "--words", words, "--script",
                                     dir.file("recorded.script"), "--trace", dir.file("replay.jsonl")},
                                    dir);
    ASSERT_EQ(replay.exitCode, 0) << replay.standardError;
    EXPECT_TRUE(readFile(dir.file("replay.jsonl")) == firstTrace);
}

// Classic letters pass through one another and the walls: the same word dropped twice at one place
// falls as two copies whose first letters stay within a few pixels of each other, a spinning W at
// the left edge swings past it, and the trace has no contacts. A firm W stays right of the wall.
TEST_F(QuillmoteRun, ClassicLettersPassThroughLettersAndWallsWhereFirmOnesDoNot) {
    words = dir.write("one-word.txt", "Tollivane\n");
    ASSERT_EQ(run("tick 2\nclick 300 100\nclick 300 100\ntick 60\n", 62).exitCode, 0);
    const TraceFrame& last = traceFrames.back();
    ASSERT_EQ(last.letters, 18);  // "Tollivane" twice
    EXPECT_EQ(last.wordIndex, 2);
    EXPECT_NEAR(last.bodies[0].cx, last.bodies[9].cx, 5);
    EXPECT_NEAR(last.bodies[0].cy, last.bodies[9].cy, 5);
    for (const std::string& key : last.keys) EXPECT_NE(key, "contacts");

    struct Case {
        const char* name;
        std::vector<std::string> options;
        bool pastTheWall;
    };
    // A firm letter's skin may bend a fraction of a pixel past the wall its frame rests on.
    const Case cases[] = {{"Classic", {}, true}, {"Firm", {"--firm"}, false}};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        ASSERT_EQ(run("tick 2\ntype W\ntick 40\n", 42, test.options).exitCode, 0);
        double leftmost = 1e9;
        for (const TraceFrame& frame : traceFrames) {
            if (!frame.bodies.empty()) leftmost = std::min(leftmost, frame.bodies[0].minX);
        }
        EXPECT_EQ(leftmost < -1, test.pastTheWall) << leftmost;
    }
}

// Firm letters come to rest on the floor and fall asleep, and the trace says so with each one's
// frame; Ctrl+D then opens the floor and they sink out of sight.
TEST_F(QuillmoteRun, FirmLettersSleepOnTheFloorUntilCtrlDOpensIt) {
    ASSERT_EQ(run("tick 2\ntype Hi\ntick 1500\nkey ctrl+d\ntick 300\n", 1802, {"--firm"}).exitCode, 0);
    ASSERT_EQ(traceFrames.size(), 1802u);
    const TraceFrame& resting = traceFrames[1501];
    ASSERT_EQ(resting.letters, 2);
    for (const TraceBody& body : resting.bodies) {
        EXPECT_TRUE(body.asleep);
        EXPECT_NEAR(body.frameX, body.cx, 1);
        EXPECT_NEAR(body.frameY, body.cy, 1);
        EXPECT_LE(body.maxY, 480.5);
    }
    EXPECT_EQ(traceFrames.back().letters, 0);
}

// A line typed past the right margin scrolls the first letters off the left edge. They go, firm
// ones as classic ones: the wall does not gather them at the edge, inside one another.
TEST_F(QuillmoteRun, FirmLettersScrolledOffTheLeftEdgeGoAsClassicOnesDo) {
    const std::string script =
        "tick 1\ntype The quick brown fox jumps over the lazy dog and keeps on running\ntick 4\n";
    ASSERT_EQ(run(script, 5).exitCode, 0);
    const double classicLetters = traceFrames.back().letters;
    ASSERT_EQ(run(script, 5, {"--firm"}).exitCode, 0);
    const TraceFrame& last = traceFrames.back();
    EXPECT_LT(classicLetters, 30);
    EXPECT_EQ(last.letters, classicLetters);
}

}  // namespace
