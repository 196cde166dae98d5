// Runs of the real quillmote executable against hostile files: outputs that are devices, FIFOs or
// links, inputs that never end or arrive through pipes, files that are not what they claim, and
// signals in the middle of a run. Every run is bounded in time, so a hang fails instead of stalling.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gif_lib.h>

#include <gtest/gtest.h>

#include "tests/cli/run_program.h"
#include "tests/cli/temp_dir.h"
#include "tests/cli/trace_reader.h"
#include "tests/support/test_font.h"

namespace {

struct RunResult {
    int exitCode = -1;
    std::string standardError;
    bool timedOut = false;
};

struct RunRequest {
    RunRequest(std::vector<std::string> arguments, std::optional<std::string> input = std::nullopt)
        : args(std::move(arguments)), standardInput(std::move(input)) {}

    std::vector<std::string> args;
    std::optional<std::string> standardInput;  // bytes for standard input, else /dev/null
    // Variables set (or, without a value, removed) for the run.
    std::vector<std::pair<std::string, std::optional<std::string>>> environment;
    // Sent once a file in the run's folder whose name starts with `waitFor` holds something (an
    // output under way, in its temporary file): a signal in the middle of a run. Without `waitFor`
    // it is sent after SIGNAL_DELAY, when the run is waiting for what never comes.
    int signalNumber = 0;
    std::string waitFor;
};

// Files come and go while the run writes (a temporary file is renamed at the end): nothing here
// may throw for one that just went.
bool somethingWritten(const TempDir& directory, const std::string& prefix) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(directory.path(), error)) {
        if (entry.path().filename().string().rfind(prefix, 0) != 0) continue;
        const std::uintmax_t size = std::filesystem::file_size(entry.path(), error);
        if (!error && size > 0) return true;
    }
    return false;
}

constexpr auto RUN_TIME_LIMIT = std::chrono::seconds(30);
constexpr auto SIGNAL_DELAY = std::chrono::milliseconds(500);

// Reads the FIFO `path` as a reader that comes, takes at most `limit` bytes (or all until the
// writer closes) and goes. Bounded in time: it gives up on a writer that never comes.
std::string readFifo(const std::string& path, std::size_t limit) {
    std::string bytes;
    // Non-blocking, so that the open returns without a writer; poll then waits for one. Closed on
    // exec: a program started while this end is open must not inherit it, or it would stay a
    // reader of its own output after this one has gone.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) return bytes;
    const auto deadline = std::chrono::steady_clock::now() + RUN_TIME_LIMIT;
    while (bytes.size() < limit && std::chrono::steady_clock::now() < deadline) {
        pollfd ready{descriptor, POLLIN, 0};
        if (::poll(&ready, 1, 100) <= 0) continue;
        char buffer[4096];
        const ssize_t got = ::read(descriptor, buffer, std::min(sizeof buffer, limit - bytes.size()));
        if (got == 0) break;  // the writer closed
        if (got > 0) bytes.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(descriptor);
    return bytes;
}

bool isCharacterDevice(const std::string& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 && S_ISCHR(status.st_mode);
}

RunResult runQuillmote(const RunRequest& request, const TempDir& directory) {
    ProgramRun run;
    run.program = QUILLMOTE_EXECUTABLE;
    run.args = request.args;
    run.directory = directory.path().string();
    if (request.standardInput) run.standardInput = directory.write("stdin.bin", *request.standardInput);
    run.standardError = directory.file("stderr.txt");
    run.timeLimit = RUN_TIME_LIMIT;
    run.environment = request.environment;
    if (request.signalNumber != 0) {
        run.signalNumber = request.signalNumber;
        const auto start = std::chrono::steady_clock::now();
        run.signalWhen = [&, start] {
            if (request.waitFor.empty()) return std::chrono::steady_clock::now() - start > SIGNAL_DELAY;
            return somethingWritten(directory, request.waitFor);
        };
    }
    const ProgramExit exit = runProgram(run);
    RunResult result;
    result.exitCode = exit.exitCode;
    result.timedOut = exit.timedOut;
    result.standardError = readFile(run.standardError);
    return result;
}

std::vector<std::string> headless(int frames, std::vector<std::string> more) {
    std::vector<std::string> args{"--headless", "--frames", std::to_string(frames)};
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// A complete GIF: giflib reads every frame, and the last byte is the trailer.
bool isCompleteGif(const std::string& path, int* frames) {
    const std::string bytes = readFile(path);
    if (bytes.empty() || bytes.back() != ';') return false;
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (gif == nullptr) return false;
    const bool read = DGifSlurp(gif) == GIF_OK;
    *frames = gif->ImageCount;
    DGifCloseFile(gif, &error);
    return read;
}

class QuillmoteFaults : public ::testing::Test {
protected:
    TempDir dir;
};

// A failed or refused output leaves what its path named as it was: a device node, /dev/null, a
// symbolic link and the file it points to, a loop of links, an older file of the same name. Paths
// that cannot be told apart (empty, behind a loop, one file named twice) are refused before the
// run: no output is made at all.
TEST_F(QuillmoteFaults, AFailedOutputNeverRemovesWhatItsPathNames) {
    const std::string node = dir.file("full");
    const bool haveNode = ::mknod(node.c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0;  // /dev/full: writes fail
    const std::string older = dir.write("older.png", "older");
    const std::string target = dir.write("target.png", "target");
    std::filesystem::create_symlink(target, dir.file("link.png"));
    const std::string loop = dir.file("loop.jsonl");
    std::filesystem::create_symlink("loop.jsonl", loop);
    const std::string script = dir.write("run.script", "tick\n");
    const std::string fresh = dir.file("fresh.gif");  // made by no case
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int exitCode;
        std::string messageStart;
    };
    std::vector<Case> cases = {
        {"DevNullBesideAnOutputThatCannotBeMade", headless(3, {"--png", "/dev/null", "--gif", "no/such/x.gif"}), 2,
         "quillmote: --gif: cannot write"},
        {"OlderFileAndLinkBesideAnOutputThatCannotBeMade",
         headless(3, {"--png", older, "--trace", dir.file("link.png"), "--gif", "no/such/x.gif"}), 2,
         "quillmote: --gif: cannot write"},
        {"EmptyPath", headless(3, {"--gif", fresh, "--png", ""}), 2, "quillmote: --png: the path is empty\n"},
        {"LinkLoop", headless(3, {"--gif", fresh, "--trace", loop}), 2,
         "quillmote: --trace: cannot write '" + loop + "': Too many levels of symbolic links\n"},
        {"TwoOutputsNamingOneFile", headless(3, {"--gif", fresh, "--trace", "fresh.gif"}), 2,
         "quillmote: --gif and --trace name the same file 'fresh.gif'\n"},
        {"TwoOutputsNamingOneFileThroughALink", headless(3, {"--png", "link.png", "--trace", target}), 2,
         "quillmote: --png and --trace name the same file '" + target + "'\n"},
        {"AnInputAndAnOutputNamingOneFile", headless(3, {"--script", script, "--record", "./run.script"}), 2,
         "quillmote: --script and --record name the same file './run.script'\n"},
    };
    if (haveNode)
        cases.push_back(
            {"DeviceThatFailsEveryWrite", headless(3, {"--png", node}), 1, "quillmote: --png: write error"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RunResult result = runQuillmote(RunRequest(c.args), dir);
        ASSERT_FALSE(result.timedOut);
        EXPECT_EQ(result.exitCode, c.exitCode);
        EXPECT_EQ(result.standardError.rfind(c.messageStart, 0), 0u) << result.standardError;
        EXPECT_TRUE(isCharacterDevice("/dev/null"));
        if (haveNode) {
            EXPECT_TRUE(isCharacterDevice(node));
        }
        EXPECT_EQ(readFile(older), "older");
        EXPECT_TRUE(std::filesystem::is_symlink(dir.file("link.png")));
        EXPECT_EQ(readFile(target), "target");
        EXPECT_TRUE(std::filesystem::is_symlink(loop));
        EXPECT_EQ(readFile(script), "tick\n");
        EXPECT_FALSE(std::filesystem::exists(fresh));
        // No temporary file is left beside the outputs.
        for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
            EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
        }
    }
}

// A successful output through a symbolic link writes the link's target and keeps the link.
TEST_F(QuillmoteFaults, AnOutputThroughALinkWritesItsTarget) {
    const std::string target = dir.write("target.jsonl", "old");
    std::filesystem::create_symlink("target.jsonl", dir.file("link.jsonl"));
    const RunResult result =
        runQuillmote(RunRequest(headless(4, {"--trace", "link.jsonl", "--png", "/dev/null"})), dir);
    EXPECT_EQ(result.exitCode, 0) << result.standardError;
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("link.jsonl")));
    std::string problem;
    EXPECT_EQ(readTrace(readFile(target), &problem).size(), 4u) << problem;
}

// An output FIFO waits for its reader, as the shell's `>` does, and a stop signal ends the wait. A
// reader that leaves early ends the run with one line naming the output; the other outputs are
// complete and no temporary file is left.
TEST_F(QuillmoteFaults, AnOutputFifoWaitsForItsReaderAndMayLoseIt) {
    const std::string fifo = dir.file("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    constexpr std::size_t NO_READER = 0;
    constexpr std::size_t TO_THE_END = SIZE_MAX;
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::size_t readerTakes;  // bytes the reader reads before it goes
        int signalNumber;
        int exitCode;
        std::string message;        // all of standard error
        const char* startOfOutput;  // what the reader must have received first
    };
    const std::vector<Case> cases = {
        {"TerminatedWhileNobodyReads", headless(3, {"--png", fifo}), NO_READER, SIGTERM, 143, "", ""},
        {"InterruptedWhileNobodyReads", headless(3, {"--trace", fifo}), NO_READER, SIGINT, 130, "", ""},
        {"ReadToTheEnd", headless(3, {"--png", fifo}), TO_THE_END, 0, 0, "", "\x89PNG"},
        {"ReaderThatLeaves", headless(1'000'000'000, {"--trace", fifo, "--gif", "run.gif", "--record", "run.script"}),
         100, 0, 1, "quillmote: --trace: the reader of '" + fifo + "' went away before the end\n", "{\"frame\":1,"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(dir.file("run.gif"));
        std::string received;
        std::thread reader;
        if (c.readerTakes != NO_READER) reader = std::thread([&] { received = readFifo(fifo, c.readerTakes); });
        RunRequest request(c.args);
        request.signalNumber = c.signalNumber;
        const RunResult result = runQuillmote(request, dir);
        if (reader.joinable()) reader.join();
        ASSERT_FALSE(result.timedOut);
        EXPECT_EQ(result.exitCode, c.exitCode);
        EXPECT_EQ(result.standardError, c.message);
        EXPECT_EQ(received.rfind(c.startOfOutput, 0), 0u) << received.substr(0, 40);
        if (c.readerTakes == 100) {
            int gifFrames = 0;
            EXPECT_TRUE(isCompleteGif(dir.file("run.gif"), &gifFrames));
            EXPECT_GT(gifFrames, 0);
            const std::string recording = readFile(dir.file("run.script"));
            EXPECT_NE(recording.find("\ntick"), std::string::npos) << recording;
        }
        for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
            EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
        }
    }
}

// Inputs that could hang the program or flood its memory, and inputs through pipes, whose first
// byte a probe for readability would take: each run ends in time with the right result.
TEST_F(QuillmoteFaults, InputsAreReadOnceWithinTheirBoundsAndNeverHang) {
    const std::string fifo = dir.file("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const std::string trace = dir.file("t.jsonl");
    const std::string clickAndTick = dir.write("click.script", "click 20 100\ntick 3\n");
    const std::string typeAndTick = dir.write("type.script", "tick\ntype A\ntick 2\n");
    struct Case {
        const char* name;
        RunRequest request;
        int exitCode;
        std::string messageStart;  // of standard error; "" for none at all
        int letters;               // in the last trace line; -1 when no trace is looked at
        bool ink;                  // the last frame shows something
    };
    const std::vector<Case> cases = {
        {"WordsFromAFifoWithoutWriter",
         {headless(2, {"--words", fifo})},
         0,
         "quillmote: no words in " + fifo,
         -1,
         false},
        {"ScriptFromAFifoWithoutWriter", {headless(2, {"--script", fifo})}, 0, "", -1, false},
        {"FontFromAFifoWithoutWriter",
         {headless(2, {"--font", fifo})},
         2,
         "quillmote: --font: '" + fifo + "' is empty",
         -1,
         false},
        {"EndlessWords",
         {headless(2, {"--words", "/dev/zero"})},
         2,
         "quillmote: --words: cannot read '/dev/zero': too large: more than 64 MiB",
         -1,
         false},
        {"EndlessScript",
         {headless(2, {"--script", "/dev/zero"})},
         2,
         "quillmote: --script: cannot read '/dev/zero': too large: more than 64 MiB",
         -1,
         false},
        {"BadScriptThroughAPipe",
         {headless(2, {"--script", "-"}), "bogus\n"},
         2,
         "quillmote: standard input:1: unknown command 'bogus'",
         -1,
         false},
        {"WordsThroughAPipe",
         {headless(3, {"--words", "-", "--script", clickAndTick, "--trace", trace}), "hello world\n"},
         0,
         "",
         5,
         true},
        {"FontThroughAPipe",
         {headless(3, {"--font", "-", "--script", typeAndTick, "--trace", trace}), readFile(testFontPath())},
         0,
         "",
         1,
         true},
        {"TwoInputsFromStandardInput",
         {headless(2, {"--words", "-", "--script", "-"}), ""},
         2,
         "quillmote: only one of --font, --words and --script can read standard input",
         -1,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(trace);
        const RunResult result = runQuillmote(c.request, dir);
        ASSERT_FALSE(result.timedOut);
        EXPECT_EQ(result.exitCode, c.exitCode) << result.standardError;
        if (c.messageStart.empty()) {
            EXPECT_EQ(result.standardError, "");
        } else {
            EXPECT_EQ(result.standardError.rfind(c.messageStart, 0), 0u) << result.standardError;
            EXPECT_EQ(result.standardError.find('\n'), result.standardError.size() - 1) << result.standardError;
        }
        if (c.letters >= 0) {
            std::string problem;
            const std::vector<TraceFrame> frames = readTrace(readFile(trace), &problem);
            ASSERT_FALSE(frames.empty()) << problem;
            EXPECT_EQ(frames.back().letters, c.letters);
            EXPECT_EQ(frames.back().ink > 0, c.ink);
        }
    }
}

// Fonts and word files that are not what they claim, options without their value, a display that
// cannot be opened, keys that come too early, a bad script line: the one line that names the
// cause, the exit code, and whether the run goes on.
TEST_F(QuillmoteFaults, EachMessageNamesItsCause) {
    const std::string notes = dir.write("notes.txt", "a note, not a font\n");
    const std::string empty = dir.write("empty.txt", "");
    const std::string digits = dir.write("digits.txt", "12 34 -- 56\n");
    const std::string binary = dir.write("binary.bin", std::string("\x7f"
                                                                   "ELF\0\0\0 ",
                                                                   8) +
                                                           "words inside\n");
    const std::string type = dir.write("type.script", "tick\ntype A\ntick 2\n");
    const std::string early = dir.write("early.script", "click 20 100\n# a comment\ntype abc\nkey ctrl+w\ntick 2\n");
    const std::string escapeFirst = dir.write("escape.script", "key escape\ntick 2\n");
    const std::string latin = dir.write("latin.script", "tick\nbad caf\xC3\xA9 \x01 \xFF\n");
    const std::string trace = dir.file("t.jsonl");
    const std::string earlyTrace = dir.file("early.jsonl");
    const std::string oneWord = dir.write("one.txt", "Quill\n");
    const std::string farClick = dir.write("far.script", "tick\nclick 32768 5\n");
    // A font whose every glyph is 50 crossing contours, more than a letter may be cut into.
    const std::string hostileFont = std::string(QUILLMOTE_FONT_CORPUS) + "/hostile-crossing.ttf";
    const std::string typeTwice = dir.write("twice.script", "tick\ntype AA\ntick 2\n");
    using Environment = std::vector<std::pair<std::string, std::optional<std::string>>>;
    // A display nobody serves: no X server listens on so high a number. In a sanitizer build the
    // leak check is off there: SDL's start loads the D-Bus library, whose heap looks leaked at exit.
    const Environment deadDisplay = {{"DISPLAY", ":4987"},
                                     {"WAYLAND_DISPLAY", std::nullopt},
                                     {"SDL_VIDEODRIVER", std::nullopt},
                                     {"LSAN_OPTIONS", "detect_leaks=0"}};
    const Environment deadDisplayAndWayland = {{"DISPLAY", ":4987"},
                                               {"WAYLAND_DISPLAY", "wayland-0"},
                                               {"XDG_RUNTIME_DIR", std::nullopt},
                                               {"SDL_VIDEODRIVER", std::nullopt},
                                               {"LSAN_OPTIONS", "detect_leaks=0"}};
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int exitCode;
        std::string messageStart;
        Environment environment = {};
        std::optional<std::string> localArial = std::nullopt;  // written as arial.ttf first
    };
    const std::vector<Case> cases = {
        {"TextAsFont", headless(2, {"--font", notes}), 2, "quillmote: --font: '" + notes + "' is not a font: "},
        {"EmptyFont", headless(2, {"--font", empty}), 2, "quillmote: --font: '" + empty + "' is empty\n"},
        {"EmptyWordFile", headless(2, {"--words", empty}), 0,
         "quillmote: no words in " + empty + ": a click drops nothing"},
        {"WordFileWithoutLetters", headless(2, {"--words", digits}), 0,
         "quillmote: no words in " + digits + ": a click drops nothing"},
        {"BinaryWordFile", headless(2, {"--words", binary}), 0, "quillmote: " + binary + " does not look like text"},
        {"FontWithoutItsFile", {"--headless", "--frames", "2", "--font"}, 2,
         "quillmote: --font needs a FILE (see quillmote --help)\n"},
        {"FontFollowedByAnotherOption", {"--font", "--headless", "--frames", "2"}, 2,
         "quillmote: --font needs a FILE (see quillmote --help)\n"},
        {"FramesWithoutItsCount", {"--headless", "--frames"}, 2,
         "quillmote: --frames needs an N (see quillmote --help)\n"},
        {"ScriptFollowedByAnotherOption", {"--script", "--png=x.png"}, 2,
         "quillmote: --script needs a FILE (see quillmote --help)\n"},
        {"DisplayThatCannotBeOpened", {}, 1, "quillmote: no display available (cannot open display ':4987'",
         deadDisplay},
        // Wayland without the runtime folder that holds its socket is not probed, so its library
        // prints nothing of its own.
        {"DisplayThatCannotBeOpenedBesideAnUnreachableWayland", {}, 1,
         "quillmote: no display available (cannot open display ':4987'; no Wayland display: XDG_RUNTIME_DIR is not "
         "set",
         deadDisplayAndWayland},
        {"KeysBeforeTheFirstTick", headless(3, {"--script", early, "--words", oneWord, "--trace", earlyTrace}), 0,
         "quillmote: " + early +
             ":3: keys before the first frame are ignored, as typed keys are; put a tick first\n"},
        {"EscapeBeforeTheFirstTickIsNoMistake", headless(3, {"--script", escapeFirst}), 0, ""},
        {"ScriptLineWithUtf8AndBadBytes", headless(2, {"--script", latin}), 2,
         "quillmote: " + latin +
             ":2: unknown command 'bad' (tick, type, key, keycode, click, rclick, press, release, move or drag): "
             "\"bad caf\xC3\xA9 \\x01 \\xFF\"\n"},
        {"CoordinateOutOfRange", headless(2, {"--script", farClick}), 2,
         "quillmote: " + farClick +
             ":2: click: X must be a whole number from -32768 to 32767, not '32768': \"click 32768 5\"\n"},
        // One warning for the character, however often it is typed; the run goes on.
        {"GlyphTooLargeForALetter", headless(3, {"--script", typeTwice, "--font", hostileFont}), 0,
         "quillmote: warning: '" + hostileFont +
             "': the glyph of 'A' could make more than 4096 triangles; its letters are left empty\n"},
        // Last: the arial.ttf they leave in the working directory stays for the cases after them.
        {"LocalArialThatIsEmpty", headless(2, {}), 0, "quillmote: skipping the font 'arial.ttf': it is empty\n", {},
         ""},
        {"LocalArialThatIsNoFont", headless(3, {"--script", type, "--trace", trace}), 0,
         "quillmote: skipping the font 'arial.ttf': ", {}, "not a font either"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.localArial) dir.write("arial.ttf", *c.localArial);
        RunRequest request(c.args);
        request.environment = c.environment;
        const RunResult result = runQuillmote(request, dir);
        ASSERT_FALSE(result.timedOut);
        EXPECT_EQ(result.exitCode, c.exitCode);
        if (c.messageStart.empty()) {
            EXPECT_EQ(result.standardError, "");
            continue;
        }
        EXPECT_EQ(result.standardError.rfind(c.messageStart, 0), 0u) << result.standardError;
        EXPECT_EQ(result.standardError.find('\n'), result.standardError.size() - 1) << result.standardError;
    }
    // The skipped arial.ttf gave way to the system's font: the typed letter shows.
    std::string problem;
    const std::vector<TraceFrame> frames = readTrace(readFile(trace), &problem);
    ASSERT_EQ(frames.size(), 3u) << problem;
    EXPECT_GT(frames.back().ink, 0);
    // The early keys were ignored, as the warning says; the click before them dropped its word.
    const std::vector<TraceFrame> earlyFrames = readTrace(readFile(earlyTrace), &problem);
    ASSERT_EQ(earlyFrames.size(), 3u) << problem;
    EXPECT_FALSE(earlyFrames.back().outline);
    EXPECT_EQ(earlyFrames.back().letters, 5);
}

// Negative script coordinates reach the program as they are: a word clicked left of the screen
// starts there and shows, and a letter dragged off the left edge is thrown left, not far right.
TEST_F(QuillmoteFaults, NegativeCoordinatesAreNotWrapped) {
    const std::string trace = dir.file("t.jsonl");
    const std::string click = dir.write("click.script", "click -43 200\ntick\n");
    // The firm A's left leg is under (72, 272) after 60 ticks: the press grabs it.
    const std::string drag = dir.write("drag.script", "tick\ntype A\ntick 60\ndrag 72 272 -100 272 3\ntick 20\n");
    std::string problem;

    ASSERT_EQ(runQuillmote(RunRequest(headless(1, {"--script", click, "--trace", trace})), dir).exitCode, 0);
    const std::vector<TraceFrame> clicked = readTrace(readFile(trace), &problem);
    ASSERT_EQ(clicked.size(), 1u) << problem;
    EXPECT_LT(clicked[0].penX, 100);
    EXPECT_GT(clicked[0].ink, 0);

    ASSERT_EQ(runQuillmote(RunRequest(headless(84, {"--firm", "--script", drag, "--trace", trace})), dir).exitCode, 0);
    const std::vector<TraceFrame> dragged = readTrace(readFile(trace), &problem);
    ASSERT_EQ(dragged.size(), 84u) << problem;
    ASSERT_EQ(dragged[61].bodies.size(), 1u);
    EXPECT_TRUE(dragged[61].bodies[0].grabbed);
    // Thrown left into the wall, it comes back off it slowly, nowhere near a wrapped x.
    const double start = dragged[61].bodies[0].cx;
    EXPECT_LT(dragged[62].bodies.at(0).cx, start - 20);
    for (std::size_t frame = 62; frame < dragged.size(); ++frame) {
        SCOPED_TRACE(frame + 1);
        ASSERT_EQ(dragged[frame].bodies.size(), 1u);
        EXPECT_LE(dragged[frame].bodies[0].cx, start + 20);
    }
}

// SIGTERM and SIGINT end a run as Escape would: every output complete, the exit code 128 + signal.
TEST_F(QuillmoteFaults, AStopSignalLeavesCompleteOutputs) {
    const std::string script = dir.write("long.script", "tick\ntype abc\ntick 5\nclick 100 100\n");
    for (const auto& [signalNumber, exitCode] : {std::pair{SIGTERM, 143}, std::pair{SIGINT, 130}}) {
        SCOPED_TRACE(signalNumber);
        const std::string trace = dir.file("t.jsonl");
        std::filesystem::remove(trace);
        RunRequest request(headless(
            1'000'000'000, {"--script", script, "--gif", "run.gif", "--trace", trace, "--record", "run.script"}));
        request.signalNumber = signalNumber;
        request.waitFor = ".t.jsonl.";
        const RunResult result = runQuillmote(request, dir);
        ASSERT_FALSE(result.timedOut);
        EXPECT_EQ(result.exitCode, exitCode) << result.standardError;
        EXPECT_EQ(result.standardError, "");
        int gifFrames = 0;
        EXPECT_TRUE(isCompleteGif(dir.file("run.gif"), &gifFrames));
        EXPECT_GT(gifFrames, 0);
        std::string problem;
        const std::vector<TraceFrame> frames = readTrace(readFile(trace), &problem);
        EXPECT_FALSE(frames.empty()) << problem;
        // The recording holds the input and its last ticks: "tick N", or a bare "tick" when the
        // signal came one frame after the click.
        const std::string recording = readFile(dir.file("run.script"));
        EXPECT_NE(recording.find("type abc\n"), std::string::npos) << recording;
        EXPECT_GT(recording.rfind("\ntick"), recording.rfind("\nclick 100 100\n")) << recording;
    }
}

}  // namespace
