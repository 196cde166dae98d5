// The whole headless program as the user runs it: the built quillmote command, as a process, with
// --headless --frames N --script FILE, the script clicking the words of bench/clicked_words.h onto
// the screen (about 2,000 letters) and then letting the frames run. Each timing runs the command
// twice, with FRAMES_BEFORE_TIMING and with FRAMES_BEFORE_TIMING + TIMED_FRAMES frames after the
// clicks, and reports their difference per frame: what one frame costs inside the whole program,
// start-up, font and spawning taken out, beside frame_bench's BM_ClickedFrame, which times the
// same frames of the same letters in one process. `whole_ms` is the longer run from start to exit.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bench/clicked_words.h"
#include "bench/command_run.h"
#include "tests/support/test_font.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string temporaryPath(const char* name) {
    const char* folder = std::getenv("TMPDIR");
    return std::string(folder != nullptr ? folder : "/tmp") + "/quillmote_program_bench_" +
           std::to_string(getpid()) + "_" + name;
}

void writeFile(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

// The number after `"name":` in the last line of a trace, 0 when there is none.
long lastTraced(const std::string& path, const std::string& name) {
    std::ifstream trace(path);
    std::string line;
    std::string last;
    while (std::getline(trace, line)) last = line;
    const std::string key = "\"" + name + "\":";
    const std::size_t at = last.find(key);
    return at == std::string::npos ? 0 : std::atol(last.c_str() + at + key.size());
}

// Runs the command with the script at `script` to `frames` frames after the clicks, with the
// font and the words frame_bench uses and the `extra` arguments; its seconds, -1 if it failed.
double secondsOf(const std::string& script, int frames, const std::vector<std::string>& extra) {
    std::vector<std::string> args = {"--headless",   "--frames", std::to_string(frames + 1),
                                     "--script",     script,     "--font",
                                     testFontPath(), "--words",  QUILLMOTE_WORD_FILE};
    args.insert(args.end(), extra.begin(), extra.end());
    const Clock::time_point start = Clock::now();
    if (runQuillmoteCommand(args).exitCode != 0) return -1;
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Arguments: threads (0: the command's default), trace (0 or 1).
void BM_HeadlessProgram(benchmark::State& state) {
    if (testFontPath().empty()) {
        state.SkipWithError("Liberation Sans is not installed");
        return;
    }
    const std::string shortScript = temporaryPath("short.script");
    const std::string longScript = temporaryPath("long.script");
    const std::string trace = temporaryPath("run.trace");
    writeFile(shortScript, clickedWordsScript(FRAMES_BEFORE_TIMING));
    writeFile(longScript, clickedWordsScript(FRAMES_BEFORE_TIMING + TIMED_FRAMES));
    // The letters and triangles on the screen after the frames not timed.
    if (secondsOf(shortScript, FRAMES_BEFORE_TIMING, {"--trace", trace}) < 0) {
        state.SkipWithError("quillmote did not run");
        return;
    }
    const long letters = lastTraced(trace, "letters");
    const long triangles = lastTraced(trace, "points") / 3;
    std::vector<std::string> extra;
    if (state.range(0) > 0) extra = {"--threads", std::to_string(state.range(0))};
    if (state.range(1) != 0) extra.insert(extra.end(), {"--trace", trace});
    double whole = 0;
    for (auto _ : state) {
        const double shorter = secondsOf(shortScript, FRAMES_BEFORE_TIMING, extra);
        const double longer = secondsOf(longScript, FRAMES_BEFORE_TIMING + TIMED_FRAMES, extra);
        if (shorter < 0 || longer < 0) {
            state.SkipWithError("quillmote failed");
            break;
        }
        state.SetIterationTime((longer - shorter) / TIMED_FRAMES);
        whole += longer;
    }
    state.counters["letters"] = static_cast<double>(letters);
    state.counters["triangles"] = static_cast<double>(triangles);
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
