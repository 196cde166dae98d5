// Tests of the command line: the options a run is given, and the errors that stop it before it starts.
#include "cli/options.h"
#include "cli/controls.h"

#include <sys/stat.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/cli/temp_dir.h"
#include "tests/support/test_font.h"

namespace {

using quillmote::CommandLine;
using quillmote::parseCommandLine;

// Runs the parser as main would, with the program's name put in front as argv[0]. Unlike main's
// argv, the array has no null pointer after the last argument, so the count alone marks its end.
CommandLine parse(std::vector<std::string> args) {
    args.insert(args.begin(), "quillmote");
    // The pointers are collected after the insertion, which moves the strings, and stay valid
    // until `args` goes out of scope on return.
    std::vector<const char*> argv;
    for (const std::string& arg : args) argv.push_back(arg.c_str());
    return parseCommandLine(static_cast<int>(argv.size()), argv.data());
}

TEST(CommandLineTest, NoOptionsRunsFullScreenWithTheDefaults) {
    CommandLine line = parse({});
    ASSERT_TRUE(line.run) << line.error;
    EXPECT_FALSE(line.options.windowed);
    EXPECT_FALSE(line.options.firm) << "classic letters unless asked";
    EXPECT_EQ(line.options.threads, 0u) << "one thread per core unless asked";
    EXPECT_FALSE(line.options.smooth) << "pictures show the designed frame unless asked";
    EXPECT_FALSE(line.options.pixels) << "the window shows the crisp view unless asked";
    EXPECT_FALSE(line.options.headless);
    // One file option set by mistake is enough to fail this, though the message will not say
    // which.
    EXPECT_FALSE(line.options.fontFile || line.options.wordFile || line.options.scriptFile);
    EXPECT_FALSE(line.options.pngFile || line.options.gifFile || line.options.traceFile || line.options.recordFile);
    EXPECT_TRUE(line.script.empty());
}

TEST(CommandLineTest, EveryOptionIsTakenAsGiven) {
    TempDir dir;
    // The font is read and must be one.
    const std::string& font = testFontPath();
    const std::string words = dir.write("words.txt", "one two");
    // A click counts as two events and "tick 3" as a single one, so this script parses to three.
    const std::string script = dir.write("run.script", "click 10 20\ntick 3\n");
    CommandLine line =
        parse({"--font", font, "--words", words, "--headless", "--frames", "250", "--script", script, "--png",
               "out.png", "--gif", "out.gif", "--trace", "out.jsonl", "--record", "out.script"});
    ASSERT_TRUE(line.run) << line.error;
    EXPECT_EQ(line.options.fontFile, font);
    EXPECT_EQ(line.options.wordFile, words);
    EXPECT_TRUE(line.options.headless);
    EXPECT_EQ(line.options.frames, 250u);
    EXPECT_EQ(line.options.scriptFile, script);
    EXPECT_EQ(line.options.pngFile, "out.png");
    EXPECT_EQ(line.options.gifFile, "out.gif");
    EXPECT_EQ(line.options.traceFile, "out.jsonl");
    EXPECT_EQ(line.options.recordFile, "out.script");
    // Button down and up, then the ticks.
    EXPECT_EQ(line.script.size(), 3u);
    // A window is for a run on the display, which --headless has not.
    EXPECT_TRUE(parse({"--windowed"}).options.windowed);
    EXPECT_TRUE(parse({"--firm"}).options.firm);
    // 1 and 1024 are the ends of the accepted range; the error cases below refuse 0 and 1025.
    EXPECT_EQ(parse({"--threads", "1"}).options.threads, 1u);
    EXPECT_EQ(parse({"--threads", "1024"}).options.threads, 1024u);
    EXPECT_TRUE(parse({"--pixels"}).options.pixels);
    EXPECT_TRUE(parse({"--smooth"}).options.smooth);
    // Without --scale the factor is 1, the same as asking for 1. The range ends at 8, and 9 is
    // refused below.
    EXPECT_EQ(parse({"--smooth"}).options.smoothScale, 1);
    EXPECT_EQ(parse({"--smooth", "--scale", "1"}).options.smoothScale, 1);
    EXPECT_EQ(parse({"--smooth", "--scale", "8"}).options.smoothScale, 8);
}

TEST(CommandLineTest, OptionValuesMayFollowAnEqualsSign) {
    CommandLine line = parse({"--headless", "--frames=7", "--png=last.png"});
    ASSERT_TRUE(line.run) << line.error;
    EXPECT_EQ(line.options.frames, 7u);
    EXPECT_EQ(line.options.pngFile, "last.png");
}

TEST(CommandLineTest, HelpAndVersionPrintAndExitWithoutRunning) {
    // The pieces are joined by the compiler, so QUILLMOTE_VERSION has to be defined as a string
    // literal.
    const std::string versionLine = "quillmote " QUILLMOTE_VERSION "\n";
    struct Case {
        std::vector<std::string> args;
        std::string expected;
    };
    // Help is shown whatever else is given; the version next to any option that exists.
    const std::vector<Case> cases = {
        {{"--help", "--bogus-after-help-is-not-read"}, "Usage: quillmote"},
        {{"-h"}, "Usage: quillmote"},
        {{"--headless", "-h"}, "Usage: quillmote"},
        {{"--font", "--help"}, "Usage: quillmote"},  // not taken for the font's file
        {{"--version", "--windowed"}, versionLine},
        {{"--headless", "--version"}, versionLine},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front());
        CommandLine line = parse(c.args);
        // A run that stops with exit code 0 and text in `output` is how help and version differ
        // from an error, which has code 2 and text in `error`.
        EXPECT_FALSE(line.run);
        EXPECT_EQ(line.exitCode, 0);
        // A search, because the help text goes on long after its first words.
        EXPECT_NE(line.output.find(c.expected), std::string::npos) << line.output;
        EXPECT_TRUE(line.error.empty());
    }
}

TEST(CommandLineTest, HelpListsEveryOption) {
    const std::string help = quillmote::usageText();
    // This list is kept by hand: a new option is checked here only once its name is added.
    for (const char* option : {"--windowed", "--firm", "--font", "--words", "--headless", "--frames", "--script",
                               "--png", "--gif", "--trace", "--record", "--threads", "--smooth", "--scale", "--pixels",
                               "-h, --help", "--version"}) {
        EXPECT_NE(help.find(option), std::string::npos) << option;
    }
}

// The rows of the first Markdown table after `heading` in `text`, as pairs of their two cells.
std::vector<std::pair<std::string, std::string>> markdownTable(const std::string& text, const std::string& heading) {
    std::vector<std::pair<std::string, std::string>> rows;
    // The heading must occur in the text. If it did not, npos plus the heading's size would wrap
    // round to a position near the start, and the first table from there would be read.
    std::istringstream lines(text.substr(text.find(heading) + heading.size()));
    std::string line;
    bool inTable = false;
    while (std::getline(lines, line)) {
        // rfind with position 0 tests just the start of the line. Lines before the table are
        // skipped, and the first line after it that has no leading bar ends the search.
        if (line.rfind("|", 0) != 0) {
            if (inTable) break;
            continue;
        }
        inTable = true;
        const std::size_t middle = line.find(" | ");
        // The divider under the header is left out here, as is a row without a second cell.
        if (middle == std::string::npos || line.rfind("|---", 0) == 0) continue;
        // For "| A | Bee |", 11 characters long, `middle` is 3: the left cell is 1 character from
        // position 2, the right one 11 - 3 - 5 = 3 characters from position 6. The 5 stands for
        // the separator's three characters and the closing blank and bar, so a row must end right
        // at its bar.
        rows.emplace_back(line.substr(2, middle - 2), line.substr(middle + 3, line.size() - middle - 5));
    }
    // The header went through the loop like any other row and is now the first pair. Erasing from
    // an empty vector would be undefined, hence the test.
    if (!rows.empty()) rows.erase(rows.begin());  // the header
    return rows;
}

// The lines of the help's section `heading` ("  LEFT  RIGHT"), split at the first run of two blanks.
std::vector<std::pair<std::string, std::string>> helpSection(const std::string& help, const std::string& heading) {
    std::vector<std::pair<std::string, std::string>> rows;
    // The added 2 skips the colon and the line break, so reading starts on the section's first
    // row.
    std::istringstream lines(help.substr(help.find(heading + ":\n") + heading.size() + 2));
    std::string line;
    // A line that is not indented by two blanks, such as an empty one, ends the section.
    while (std::getline(lines, line) && line.rfind("  ", 0) == 0) {
        // The search starts after the indent, which is itself two blanks. In "  A  Bee" the gap is
        // at 3, giving "A" and "Bee". The left part may hold single blanks, but a row without a
        // right part would make substr throw.
        const std::size_t gap = line.find("  ", 2);
        rows.emplace_back(line.substr(2, gap - 2), line.substr(line.find_first_not_of(' ', gap)));
    }
    return rows;
}

TEST(CommandLineTest, TheReadmeShowsTheKeysAndExitCodesThatHelpLists) {
    const std::string readme = readFile(QUILLMOTE_README);
    const std::string help = quillmote::usageText();
    const auto keys = helpSection(help, "Keys and mouse");
    // The count guards the comparison that follows: if both parsers found nothing, two empty lists
    // would compare equal.
    EXPECT_EQ(keys.size(), quillmote::CONTROLS.size());
    // Whole lists are compared, so wording and order must agree between the README and the help,
    // not just the set of keys.
    EXPECT_EQ(markdownTable(readme, "## Keys and mouse"), keys);
    const auto exitCodes = helpSection(help, "Exit status");
    EXPECT_EQ(exitCodes.size(), quillmote::EXIT_STATUSES.size());
    EXPECT_EQ(markdownTable(readme, "The exit codes:"), exitCodes);
}

// Every error is one line on standard error that names the option or the file, with exit code 2.
TEST(CommandLineTest, ErrorsNameTheOptionOrFileAndExitWithTwo) {
    TempDir dir;
    // The bad command stands on the second line, so that the message has to give the right line
    // number, ":2:", and not merely the first.
    const std::string badScript = dir.write("bad.script", "tick 2\njump 3\n");
    const std::string missing = dir.file("missing.ttf");
    const std::string folder = dir.path().string();
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> named;  // what the message must mention
    };
    // Where two options conflict or one needs the other, the message must name both. The numbers
    // include ones too big for their type: twenty nines exceed 64 bits, eleven exceed 32.
    const std::vector<Case> cases = {
        {{"--bogus"}, {"--bogus"}},
        {{"stray"}, {"stray"}},
        {{"--headless"}, {"--headless", "--frames"}},
        {{"--frames", "10"}, {"--frames", "--headless"}},
        {{"--headless", "--frames"}, {"--frames"}},
        {{"--headless", "--frames", "0"}, {"--frames"}},
        {{"--headless", "--frames", "-5"}, {"--frames"}},
        {{"--headless", "--frames", "ten"}, {"--frames"}},
        {{"--headless", "--frames", "12x"}, {"--frames"}},
        {{"--headless", "--frames", "99999999999999999999"}, {"--frames"}},
        {{"--headless", "--frames", "+5"}, {"--frames"}},
        {{"--threads"}, {"--threads"}},
        {{"--threads", "0"}, {"--threads"}},
        {{"--threads", "1025"}, {"--threads"}},
        {{"--threads", "-2"}, {"--threads"}},
        {{"--threads", "four"}, {"--threads"}},
        {{"--threads", "99999999999"}, {"--threads"}},
        {{"--smooth", "--scale"}, {"--scale"}},
        {{"--smooth", "--scale", "0"}, {"--scale"}},
        {{"--smooth", "--scale", "9"}, {"--scale"}},
        {{"--smooth", "--scale", "12"}, {"--scale"}},
        {{"--smooth", "--scale", "two"}, {"--scale"}},
        {{"--scale", "2"}, {"--scale", "--smooth"}},
        {{"--pixels", "--headless", "--frames", "3"}, {"--pixels", "--headless"}},
        {{"--font", "a.ttf", "--font", "b.ttf"}, {"--font"}},
        {{"--font"}, {"--font"}},
        {{"--png"}, {"--png"}},
        {{"--windowed=yes-please"}, {"--windowed"}},
        {{"--font", missing}, {"--font", missing}},
        {{"--font", ""}, {"--font"}},
        {{"--words", missing}, {"--words", missing}},
        {{"--words", folder}, {"--words", folder}},
        {{"--script", missing}, {"--script", missing}},
        {{"--headless", "--frames", "5", "--script", badScript}, {badScript + ":2:", "jump", "\"jump 3\""}},
    };
    for (const Case& c : cases) {
        // Many cases differ only in a value, so a failure is traced with the full list of
        // arguments.
        std::string joined;
        for (const std::string& arg : c.args) joined += arg + " ";
        SCOPED_TRACE(joined);
        CommandLine line = parse(c.args);
        EXPECT_FALSE(line.run);
        EXPECT_EQ(line.exitCode, quillmote::USAGE_ERROR);
        EXPECT_EQ(line.error.rfind("quillmote: ", 0), 0u) << line.error;
        // The message carries no line break, not even at its end.
        EXPECT_EQ(line.error.find('\n'), std::string::npos) << line.error;
        for (const std::string& name : c.named) {
            EXPECT_NE(line.error.find(name), std::string::npos) << line.error;
        }
    }
}

// Two inputs may read one regular file, which gives both the same bytes; not one pipe, whose bytes
// only the first would get (as only one input may read standard input).
TEST(CommandLineTest, TwoInputsShareAFileButNotAPipe) {
    TempDir dir;
    const std::string script = dir.write("run.script", "tick\nclick 10 20\n");
    CommandLine shared = parse({"--headless", "--frames", "3", "--script", script, "--words", script});
    // The script's text need not make sense as words: the word file is taken as plain text,
    // unchanged, while the same bytes are parsed into one tick and the two events of a click.
    ASSERT_TRUE(shared.run) << shared.error;
    EXPECT_EQ(shared.wordText, "tick\nclick 10 20\n");
    EXPECT_EQ(shared.script.size(), 3u);

    const std::string fifo = dir.file("fifo");
    // Nothing ever writes to this pipe, so an ordinary blocking open for reading would hang the
    // test. The clash has to be found before that.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    CommandLine piped = parse({"--font", fifo, "--words", fifo});
    EXPECT_FALSE(piped.run);
    EXPECT_EQ(piped.exitCode, quillmote::USAGE_ERROR);
    EXPECT_EQ(piped.error,
              "quillmote: --font and --words name the same pipe '" + fifo + "', which only one of them can read");
}

TEST(CommandLineTest, AnEmptyScriptIsNoInput) {
    TempDir dir;
    // A script file that exists but is empty is accepted and gives no events, whereas a missing
    // one is an error.
    CommandLine line = parse({"--headless", "--frames", "3", "--script", dir.write("empty.script", "")});
    ASSERT_TRUE(line.run) << line.error;
    EXPECT_TRUE(line.script.empty());
}

}  // namespace
