// The fork and exec behind runProgram.
#include "tests/cli/run_program.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include <gtest/gtest.h>

// Starts a program in a forked child, polls until it ends and turns how it ended into a
// ProgramExit. The parent builds the argument and environment arrays first; the child then changes
// folder, redirects its streams, applies the memory limit and calls execve, leaving through _exit
// when a step fails. Between polls the parent sends the requested signal, or SIGKILL once the
// deadline has passed. A failed set-up step reaches the caller as exit code 126 and a failed
// execve as 127, without a test failure from here.
extern char** environ;

namespace {

// This process's environment with `changes` made to it, as NAME=VALUE strings.
std::vector<std::string> changedEnvironment(
    const std::vector<std::pair<std::string, std::optional<std::string>>>& changes) {
    std::vector<std::string> entries;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        bool changed = false;
        // The "=" makes the whole name match: a change to PATH drops "PATH=/bin" but keeps
        // "PATHS=x".
        for (const auto& change : changes) changed = changed || text.rfind(change.first + "=", 0) == 0;
        if (!changed) entries.push_back(text);
    }
    for (const auto& [name, value] : changes) {
        if (value) entries.push_back(name + "=" + *value);
    }
    return entries;
}

// The pointers lead into the strings' own buffers, so `strings` must outlive them unchanged. The
// closing null is how execve finds the end.
std::vector<char*> pointersTo(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& text : strings) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

ProgramExit runProgram(const ProgramRun& run) {
    // Everything the child needs is made before the fork: after it, only async-signal-safe calls
    // until exec.
    std::vector<std::string> argvStrings{run.program};
    argvStrings.insert(argvStrings.end(), run.args.begin(), run.args.end());
    std::vector<char*> argv = pointersTo(argvStrings);
    std::vector<std::string> environmentStrings = changedEnvironment(run.environment);
    std::vector<char*> envp = pointersTo(environmentStrings);

    const pid_t child = ::fork();
    if (child == 0) {
        // Changing folder comes first, so relative stream paths and a relative program path are
        // resolved in the new folder.
        if (!run.directory.empty() && ::chdir(run.directory.c_str()) != 0) ::_exit(126);
        const int inFd = ::open(run.standardInput.c_str(), O_RDONLY);
        const int outFd = ::open(run.standardOutput.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int errFd = ::open(run.standardError.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (inFd < 0 || outFd < 0 || errFd < 0 || ::dup2(inFd, 0) < 0 || ::dup2(outFd, 1) < 0 || ::dup2(errFd, 2) < 0) {
            ::_exit(126);
        }
        if (run.addressSpaceLimit) {
            // Soft and hard limits are equal, so an unprivileged child cannot raise its limit
            // again.
            const rlimit limit{static_cast<rlim_t>(*run.addressSpaceLimit),
                               static_cast<rlim_t>(*run.addressSpaceLimit)};
            if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(126);
        }
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    ProgramExit result;
    if (child < 0) {
        ADD_FAILURE() << "could not run " << run.program;
        return result;
    }
    const auto deadline = std::chrono::steady_clock::now() + run.timeLimit;
    // With no signal to send this starts true, and `signalWhen` is never asked.
    bool signalled = run.signalNumber == 0;
    int status = 0;
    rusage usage{};
    for (;;) {
        // WNOHANG makes wait4 return 0 while the child still runs.
        const pid_t waited = ::wait4(child, &status, WNOHANG, &usage);
        if (waited == child) break;
        if (waited < 0) {
            ADD_FAILURE() << "lost the child running " << run.program << ": " << std::strerror(errno);
            return result;
        }
        if (!signalled && run.signalWhen && run.signalWhen()) {
            ::kill(child, run.signalNumber);
            signalled = true;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            // SIGKILL cannot be caught, so the blocking wait that follows ends and reaps the
            // child; the exit code is then normally 128 + 9 = 137.
            result.timedOut = true;
            ::kill(child, SIGKILL);
            ::wait4(child, &status, 0, &usage);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Exit status 3 gives 3; death by SIGTERM (15) gives 143.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.peakResidentKilobytes = usage.ru_maxrss;
    return result;
}
