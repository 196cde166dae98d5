// Runs a program in a child process for a test: its arguments, folder, standard streams and
// environment, bounded in time, with a signal that can be sent while it runs.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct ProgramRun {
    std::string program;  // the path of the executable
    std::vector<std::string> args;
    std::string directory;  // the child's working directory; "" for this process's
    // The files the standard streams are read from and written to (created or emptied).
    std::string standardInput = "/dev/null";
    std::string standardOutput = "/dev/null";
    std::string standardError = "/dev/null";
    // Environment variables to set, or to remove (no value); the rest are this process's.
    std::vector<std::pair<std::string, std::optional<std::string>>> environment;
    // `signalNumber` is sent once, as soon as `signalWhen` says so; it is asked every 5 ms.
    int signalNumber = 0;
    std::function<bool()> signalWhen;
    // A run that takes longer is killed, so that a hang fails its test instead of stalling it.
    std::chrono::milliseconds timeLimit = std::chrono::seconds(30);
    // The most address space the child may take, in bytes (RLIMIT_AS), so that a run whose memory
    // runs away fails for want of it instead of pressing on the machine; none when not set.
    std::optional<std::uint64_t> addressSpaceLimit;
};

struct ProgramExit {
    int exitCode = -1;  // the exit status, or 128 plus the signal that ended the program
    bool timedOut = false;
    // The child's peak resident memory, in kilobytes (getrusage's ru_maxrss of the child).
    long peakResidentKilobytes = 0;
};

// Runs `run` to its end; a child that cannot be started is a test failure, with exitCode -1.
ProgramExit runProgram(const ProgramRun& run);
