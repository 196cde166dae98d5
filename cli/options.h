// The quillmote command line: the options a run is given, read and checked before anything runs.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/event_list.h"

namespace quillmote {

struct Options {
    bool windowed = false;
    bool firm = false;  // start with firm letters instead of classic ones
    std::optional<std::string> fontFile;
    std::optional<std::string> wordFile;
    bool headless = false;
    std::uint64_t frames = 0;  // timer ticks of a headless run; set whenever `headless` is
    std::optional<std::string> scriptFile;
    std::optional<std::string> pngFile;
    std::optional<std::string> gifFile;
    std::optional<std::string> traceFile;
    std::optional<std::string> recordFile;
    std::uint32_t threads = 0;  // the most threads a frame uses; 0 for the cores the process may use
    // --png and --gif show the crisp view, anti-aliased at 640 * smoothScale by 480 * smoothScale.
    bool smooth = false;
    int smoothScale = 1;
    bool pixels = false;  // the window starts with the designed 640x480 picture, not the crisp view
};

// The largest scale --scale takes.
constexpr int MAX_SMOOTH_SCALE = 8;

// The most threads --threads takes.
constexpr std::uint32_t MAX_THREADS = 1024;

// What the command line asks for: a run, or an exit with `exitCode` after printing `output` (the
// help or the version, for standard output) or `error` (one line, for standard error).
struct CommandLine {
    bool run = false;
    int exitCode = 0;
    std::string output;
    std::string error;
    Options options;
    platform::EventList script;  // the events of --script, read and checked
    // The bytes of --font (checked to be a font) and --words, read once; empty when not named.
    std::string fontData;
    std::string wordText;
    // Lines for standard error about a run that goes on all the same.
    std::vector<std::string> warnings;
};

// The command's exit codes, each with what it means as --help and the README say it.
constexpr int EXIT_OK = 0;
constexpr int RUN_FAILED = 1;
constexpr int USAGE_ERROR = 2;
// A run ended by a signal: 128 plus the signal's number, as shells report it.
constexpr int EXIT_SIGINT = 130;
constexpr int EXIT_SIGTERM = 143;

struct ExitStatus {
    int code;
    std::string_view meaning;
};

inline constexpr std::array EXIT_STATUSES{
    ExitStatus{EXIT_OK, "a normal end: Escape, F12, the window closed, or the last tick of --frames"},
    ExitStatus{RUN_FAILED, "no display to run on, the display went away, or an output that failed while it was written"},
    ExitStatus{USAGE_ERROR, "a bad command line or script, or a file it names that cannot be read or created"},
    ExitStatus{EXIT_SIGINT, "interrupted (SIGINT, Ctrl+C): the run ended as Escape ends it, outputs complete"},
    ExitStatus{EXIT_SIGTERM, "terminated (SIGTERM): the run ended as Escape ends it, outputs complete"},
};

// The largest tick count --frames takes: more than any run could show.
constexpr std::uint64_t MAX_FRAMES = 1'000'000'000'000'000'000;

// Reads the options; reads the files named by --font, --words and --script (each once, within its
// bound), checks that the font is one and parses the script. Nothing is written and nothing is
// started.
CommandLine parseCommandLine(int argc, const char* const* argv);

// The command's usage text, as --help prints it.
std::string usageText();

}  // namespace quillmote
