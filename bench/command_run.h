// The built quillmote command run as a child process by the benchmarks, its output thrown away.
// QUILLMOTE_EXECUTABLE is the command's path, set by the benchmark's build.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

struct CommandRun {
    int exitCode = -1;        // -1 when it did not run or did not end normally
    long peakKilobytes = -1;  // its peak resident memory, as the kernel reports it
};

inline CommandRun runQuillmoteCommand(const std::vector<std::string>& args) {
    std::vector<std::string> copies{QUILLMOTE_EXECUTABLE};
    copies.insert(copies.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : copies) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    CommandRun run;
    if (spawned != 0) return run;
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status)) return run;
    run.exitCode = WEXITSTATUS(status);
    run.peakKilobytes = usage.ru_maxrss;
    return run;
}
