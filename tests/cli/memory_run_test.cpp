// Peak memory of the quillmote command for inputs at the size of their limits: a run of each, as
// a child process, must stay under 1 GiB resident (its getrusage peak), with the same exit as any
// run. Each input once took gigabytes: a letter for every typed character kept till the next frame,
// a record for every event of the script, a string for every word of the word file.
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/cli/run_program.h"
#include "tests/cli/temp_dir.h"

namespace {

constexpr long PEAK_LIMIT_KILOBYTES = 1024 * 1024;
// A run whose memory runs away stops here, long before it could press on the machine.
constexpr std::uint64_t ADDRESS_SPACE_LIMIT = std::uint64_t{4} << 30;

std::string repeated(const std::string& text, std::size_t times) {
    std::string all;
    all.reserve(text.size() * times);
    for (std::size_t i = 0; i < times; ++i) all += text;
    return all;
}

struct MemoryCase {
    std::string name;
    std::string script;  // the script's text; none when empty
    std::string words;   // the word file's text
    int frames;
};

class MemoryRun : public ::testing::TestWithParam<MemoryCase> {};

TEST_P(MemoryRun, StaysUnderOneGibibyte) {
#ifdef QUILLMOTE_SANITIZED
    GTEST_SKIP() << "run in the optimised build only: the sanitizers' shadow memory counts too";
#endif
    const MemoryCase& c = GetParam();
    TempDir dir;
    ProgramRun run;
    run.program = QUILLMOTE_EXECUTABLE;
    run.args = {"--headless", "--frames", std::to_string(c.frames), "--words", dir.write("words.txt", c.words)};
    if (!c.script.empty()) {
        run.args.push_back("--script");
        run.args.push_back(dir.write("run.script", c.script));
    }
    run.directory = dir.path().string();
    run.standardError = dir.file("stderr.txt");
    run.timeLimit = std::chrono::minutes(2);
    run.addressSpaceLimit = ADDRESS_SPACE_LIMIT;
    const ProgramExit exit = runProgram(run);
    EXPECT_FALSE(exit.timedOut);
    EXPECT_EQ(exit.exitCode, 0) << readFile(dir.file("stderr.txt"));
    EXPECT_LT(exit.peakResidentKilobytes, PEAK_LIMIT_KILOBYTES) << "peak " << exit.peakResidentKilobytes << " KB";
}

const std::string WORDS = "Tollivane lamps quill over the hollow\n";

// 60 MB of letters in words of two to nine, as a word file of the largest size holds them.
std::string manyWords() {
    std::string text;
    constexpr std::size_t SIZE = 60'000'000;
    text.reserve(SIZE + 10);
    for (std::size_t i = 0; text.size() < SIZE; ++i) {
        text.append(2 + i % 8, static_cast<char>('a' + i % 26));
        text += ' ';
    }
    return text;
}

INSTANTIATE_TEST_SUITE_P(
    InputsAtTheirLimits, MemoryRun,
    ::testing::Values(
        // Ten million spaces: a letter without triangles each, scrolled off the left edge.
        MemoryCase{"TenMegabyteTypeLine", "tick\ntype " + std::string(10'000'000, ' ') + "\ntick\n", WORDS, 2},
        // Letters with bodies, 39 KB each, typed between two frames.
        MemoryCase{"FortyThousandTypedLetters", "tick\ntype " + std::string(40'000, 'a') + "\ntick\n", WORDS, 2},
        // Six million clicks, with no words to drop: the events alone.
        MemoryCase{"SixtyMegabyteClickScript", repeated("click 1 1\n", 6'000'000), "", 1},
        // Words clicked above the screen, where they can never appear.
        MemoryCase{"ClicksAboveTheScreen", "tick\n" + repeated("click 1 -100\n", 10'000) + "tick\n", WORDS, 2},
        MemoryCase{"SixtyMegabyteTickScript", repeated("tick\n", 12'000'000), WORDS, 3},
        MemoryCase{"SixtyMegabyteWordFile", "", manyWords(), 3}),
    [](const ::testing::TestParamInfo<MemoryCase>& info) { return info.param.name; });

}  // namespace
