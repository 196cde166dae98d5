// The quillmote command line: the options a run is given, read and checked before anything runs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/host.h"

namespace quillmote {

struct Options {
    bool windowed = false;
    std::optional<std::string> fontFile;
    std::optional<std::string> wordFile;
    bool headless = false;
    std::uint64_t frames = 0;  // timer ticks of a headless run; set whenever `headless` is
    std::optional<std::string> scriptFile;
    std::optional<std::string> pngFile;
    std::optional<std::string> gifFile;
    std::optional<std::string> traceFile;
    std::optional<std::string> recordFile;
};

// What the command line asks for: a run, or an exit with `exitCode` after printing `output` (the
// help or the version, for standard output) or `error` (one line, for standard error).
struct CommandLine {
    bool run = false;
    int exitCode = 0;
    std::string output;
    std::string error;
    Options options;
    std::vector<platform::InputEvent> script;  // the events of --script, read and checked
};

// Exit code of a bad command line or script.
constexpr int USAGE_ERROR = 2;

// Reads the options, checks that the files named by --font and --words can be read, and reads and
// parses the --script file. Nothing is written and nothing is started.
CommandLine parseCommandLine(int argc, const char* const* argv);

// The command's usage text, as --help prints it.
std::string usageText();

}  // namespace quillmote
