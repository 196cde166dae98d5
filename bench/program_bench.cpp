// The whole headless program as the user runs it: the built quillmote command, as a process, with
// --headless --frames N --script FILE, the script clicking words onto the screen until about
// 2,000 letters are on it and then letting the frames run. Each timing runs the command twice,
// with 20 and with 120 frames after the clicks, and reports their difference per frame: what one
// frame of 2,000 letters costs inside the whole program, start-up, font and spawning taken out,
// for comparison with frame_bench's whole frame. `whole_ms` is the longer run from start to exit.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/command_run.h"

namespace {

constexpr int WANTED_LETTERS = 2000;
constexpr int SHORT_FRAMES = 20;
constexpr int LONG_FRAMES = 120;

using Clock = std::chrono::steady_clock;

std::string temporaryPath(const char* name) {
    const char* folder = std::getenv("TMPDIR");
    return std::string(folder != nullptr ? folder : "/tmp") + "/quillmote_program_bench_" +
           std::to_string(getpid()) + "_" + name;
}

// A script that clicks `clicks` words over the upper left of the screen (where they do not run
// past the right margin and scroll) after the first tick, then lets `frames` ticks pass.
std::string clickScript(int clicks, int frames) {
    std::ostringstream script;
    script << "tick\n";
    for (int i = 0; i < clicks; ++i) script << "click " << 20 + (i * 37) % 260 << ' ' << 60 + (i * 53) % 300 << '\n';
    script << "tick " << frames << '\n';
    return script.str();
}

// Runs quillmote with `args`; returns its exit status, -1 if it did not run.
int runCommand(const std::vector<std::string>& args) { return runQuillmoteCommand(args).exitCode; }

void writeFile(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

// The letters on the screen in the last line of a trace.
int lastTracedLetters(const std::string& path) {
    std::ifstream trace(path);
    std::string line;
    std::string last;
    while (std::getline(trace, line)) last = line;
    const std::size_t at = last.find("\"letters\":");
    return at == std::string::npos ? 0 : std::atoi(last.c_str() + at + 10);
}

// The clicks that put about WANTED_LETTERS letters on the screen, found from the letters that a
// first guess puts there.
int clicksForWantedLetters(int* letters) {
    const std::string script = temporaryPath("probe.script");
    const std::string trace = temporaryPath("probe.trace");
    int clicks = WANTED_LETTERS / 6;
    for (int round = 0; round < 3; ++round) {
        writeFile(script, clickScript(clicks, 1));
        if (runCommand({"--headless", "--frames", "2", "--script", script, "--trace", trace}) != 0) return 0;
        *letters = lastTracedLetters(trace);
        if (*letters <= 0) return 0;
        clicks = static_cast<int>(static_cast<long long>(clicks) * WANTED_LETTERS / *letters);
    }
    writeFile(script, clickScript(clicks, 1));
    runCommand({"--headless", "--frames", "2", "--script", script, "--trace", trace});
    *letters = lastTracedLetters(trace);
    std::remove(script.c_str());
    std::remove(trace.c_str());
    return clicks;
}

double secondsOf(const std::vector<std::string>& args) {
    const Clock::time_point start = Clock::now();
    if (runCommand(args) != 0) return -1;
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Arguments: threads (0: the command's default), trace (0 or 1).
void BM_HeadlessProgram(benchmark::State& state) {
    int letters = 0;
    const int clicks = clicksForWantedLetters(&letters);
    if (clicks == 0) {
        state.SkipWithError("quillmote did not run, or put no letters on the screen");
        return;
    }
    const std::string shortScript = temporaryPath("short.script");
    const std::string longScript = temporaryPath("long.script");
    const std::string trace = temporaryPath("run.trace");
    writeFile(shortScript, clickScript(clicks, SHORT_FRAMES));
    writeFile(longScript, clickScript(clicks, LONG_FRAMES));
    std::vector<std::string> common;
    if (state.range(0) > 0) common = {"--threads", std::to_string(state.range(0))};
    if (state.range(1) != 0) common.insert(common.end(), {"--trace", trace});
    auto run = [&common](const std::string& script, int frames) {
        std::vector<std::string> args = {"--headless", "--frames", std::to_string(frames + 1), "--script", script};
        args.insert(args.end(), common.begin(), common.end());
        return secondsOf(args);
    };
    double whole = 0;
    for (auto _ : state) {
        const double shorter = run(shortScript, SHORT_FRAMES);
        const double longer = run(longScript, LONG_FRAMES);
        if (shorter < 0 || longer < 0) {
            state.SkipWithError("quillmote failed");
            break;
        }
        state.SetIterationTime((longer - shorter) / (LONG_FRAMES - SHORT_FRAMES));
        whole += longer;
    }
    state.counters["letters"] = letters;
    state.counters["whole_ms"] = benchmark::Counter(whole * 1000, benchmark::Counter::kAvgIterations);
    std::remove(shortScript.c_str());
    std::remove(longScript.c_str());
    std::remove(trace.c_str());
}
BENCHMARK(BM_HeadlessProgram)
    ->ArgNames({"threads", "trace"})
    ->ArgsProduct({{1, 0}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
