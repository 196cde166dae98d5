// Peak resident memory of the quillmote command for inputs at the size of their limits, each run
// once as a process, --headless: `peak_MiB` is the child's getrusage peak, beside the time the run
// took. The inputs are those that once took gigabytes (typed letters kept till the next frame,
// a record for every event of a script, a string for every word).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "bench/command_run.h"

namespace {

std::string temporaryPath(const std::string& name) {
    const char* folder = std::getenv("TMPDIR");
    return std::string(folder != nullptr ? folder : "/tmp") + "/quillmote_memory_bench_" + std::to_string(getpid()) +
           "_" + name;
}

std::string repeated(const std::string& text, std::size_t times) {
    std::string all;
    all.reserve(text.size() * times);
    for (std::size_t i = 0; i < times; ++i) all += text;
    return all;
}

// Runs quillmote with `args`; its peak resident memory in kilobytes, -1 when it did not run or
// did not end normally.
long peakOfRun(const std::vector<std::string>& args) {
    const CommandRun run = runQuillmoteCommand(args);
    return run.exitCode == 0 ? run.peakKilobytes : -1;
}

// One input: the script and the word file it runs with, and the ticks it runs.
struct Input {
    std::function<std::string()> script;  // none when it gives ""
    std::function<std::string()> words;
    int frames;
};

void runInput(benchmark::State& state, const Input& input) {
    const std::string scriptPath = temporaryPath("run.script");
    const std::string wordsPath = temporaryPath("words.txt");
    const std::string script = input.script();
    std::ofstream(wordsPath) << input.words();
    std::vector<std::string> args{"--headless", "--frames", std::to_string(input.frames), "--words", wordsPath};
    if (!script.empty()) {
        std::ofstream(scriptPath) << script;
        args.push_back("--script");
        args.push_back(scriptPath);
    }
    long peak = 0;
    for (auto _ : state) peak = peakOfRun(args);
    std::remove(scriptPath.c_str());
    std::remove(wordsPath.c_str());
    if (peak < 0) {
        state.SkipWithError("the command did not end normally");
        return;
    }
    state.counters["peak_MiB"] = static_cast<double>(peak) / 1024.0;
}

const char* const WORDS = "Tollivane lamps quill over the hollow\n";

void BM_TypeLineOfSpaces10MB(benchmark::State& state) {
    runInput(state,
             {[] { return "tick\ntype " + std::string(10'000'000, ' ') + "\ntick\n"; }, [] { return WORDS; }, 2});
}
void BM_TypedLetters200k(benchmark::State& state) {
    runInput(state, {[] { return "tick\ntype " + std::string(200'000, 'a') + "\ntick\n"; }, [] { return WORDS; }, 2});
}
void BM_ClickScript60MB(benchmark::State& state) {
    runInput(state, {[] { return repeated("click 1 1\n", 6'000'000); }, [] { return ""; }, 1});
}
void BM_ClicksAboveTheScreen(benchmark::State& state) {
    runInput(state, {[] { return "tick\n" + repeated("click 1 -100\n", 20'000) + "tick\n"; }, [] { return WORDS; }, 2});
}
void BM_TickScript60MB(benchmark::State& state) {
    runInput(state, {[] { return repeated("tick\n", 12'000'000); }, [] { return WORDS; }, 3});
}
void BM_WordFile60MB(benchmark::State& state) {
    runInput(state, {[] { return ""; },
                     [] {
                         std::string text;
                         for (std::size_t i = 0; text.size() < 60'000'000; ++i) {
                             text.append(2 + i % 8, static_cast<char>('a' + i % 26));
                             text += ' ';
                         }
                         return text;
                     },
                     3});
}

BENCHMARK(BM_TypeLineOfSpaces10MB)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TypedLetters200k)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClickScript60MB)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClicksAboveTheScreen)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TickScript60MB)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WordFile60MB)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
