// Reading the quillmote command line with CLI11, and checking the files it names before a run starts.
#include "cli/options.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <sstream>

#include <CLI/CLI.hpp>

#include "cli/controls.h"
#include "cli/input_file.h"
#include "cli/path_checks.h"
#include "cli/script.h"
#include "glyphs/outline_face.h"

namespace quillmote {

namespace {

// Where the effects start in the help's list of keys: two columns past the longest input.
constexpr std::size_t CONTROL_COLUMN = [] {
    // Worked out at compile time from the same table that usageText prints, so the column lies
    // beyond each input's length. With a longest input of 20 characters it is 22.
    std::size_t longest = 0;
    for (const Control& control : CONTROLS) longest = std::max(longest, control.input.size());
    return longest + 2;
}();

// A count of ticks: decimal digits only (no sign), from 1 to MAX_FRAMES.
std::optional<std::uint64_t> parseTickCount(const std::string& text) {
    // Digits are checked before the conversion, so a sign, a space, a decimal point or a form such
    // as "1e3" is refused instead of being read in part. Leading zeros pass: "007" gives 7.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    std::uint64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A number too long for 64 bits comes back from from_chars as an error and does not wrap round
    // to a small count. Zero is refused here because the digit test lets it through.
    if (error != std::errc() || end != text.data() + text.size() || value == 0 || value > MAX_FRAMES) {
        return std::nullopt;
    }
    return value;
}

// A thread count: decimal digits only, from 1 to MAX_THREADS.
std::optional<std::uint32_t> parseThreadCount(const std::string& text) {
    // Same steps as parseTickCount, on a 32-bit value: "4294967296" fails as out of range in
    // from_chars instead of wrapping to 0.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    std::uint32_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value == 0 || value > MAX_THREADS) {
        return std::nullopt;
    }
    return value;
}

// A scale of the crisp pictures: one decimal digit from 1 to MAX_SMOOTH_SCALE.
std::optional<int> parseScale(const std::string& text) {
    // The length is tested first, so text[0] exists when it is compared. The upper bound is a
    // character, '0' plus the maximum, which works while the maximum is a single digit. "08" is
    // refused for its length.
    if (text.size() != 1 || text[0] < '1' || text[0] > '0' + MAX_SMOOTH_SCALE) return std::nullopt;
    return text[0] - '0';
}

// "a FILE", "an N": the article that goes with a value's name as it is said, a single capital
// letter by its spoken name.
std::string withArticle(const std::string& name) {
    // A one-letter name is judged by how the letter is said, a longer one by its first vowel: "N"
    // gives "an N" and "K" gives "a K", while "FILE" gives "a FILE", although F alone would take
    // "an".
    const std::string_view vowelSounds = name.size() == 1 ? "AEFHILMNORSX" : "AEIOU";
    const bool vowelSound = !name.empty() && vowelSounds.find(name[0]) != std::string_view::npos;
    return (vowelSound ? "an " : "a ") + name;
}

// Builds the result for a command line that ends here. It does not set `run`, so main prints
// `error` to stderr and returns `exitCode` without opening any output.
CommandLine exitWith(int exitCode, std::string error) {
    CommandLine result;
    result.exitCode = exitCode;
    result.error = std::move(error);
    return result;
}

// One line from a CLI11 message, which may span several.
std::string oneLine(std::string text) {
    // Each break character becomes one space, so "\r\n" leaves two. Trailing spaces are then cut,
    // because the caller appends " (see quillmote --help)" directly to the text.
    for (char& c : text) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

}  // namespace

// The option and script parts are fixed text, while the key list and the exit statuses are built
// from CONTROLS and EXIT_STATUSES, so a new table entry shows up by itself. The limits in the
// fixed text (8 for K, 1024 for threads, 10^18 for ticks) are typed by hand and have to be changed
// together with the constants the parsers use.
std::string usageText() {
    std::string text =
        "Usage: quillmote [--windowed] [--pixels] [--firm] [--font FILE] [--words FILE]\n"
        "                 [--headless --frames N] [--script FILE]\n"
        "                 [--png FILE] [--gif FILE] [--smooth [--scale K]] [--trace FILE] [--record FILE]\n"
        "                 [--threads N] [-h|--help] [--version]\n"
        "\n"
        "Every character you type becomes a black letter that is also a soft body: it spins, falls,\n"
        "wobbles, bounces on the bottom edge and sinks out of sight. A left click drops the next word\n"
        "of the word file at the pointer; a right click pauses and resumes. Escape or F12 ends it.\n"
        "\n"
        "Options:\n"
        "  --windowed       show the 640x480 screen in a window instead of full screen\n"
        "  --pixels         start the window with the designed 640x480 picture, scaled with its\n"
        "                   pixels, instead of the crisp view (F8 switches)\n"
        "  --firm           start with firm letters, which keep their shape while they tumble,\n"
        "                   wobble and bounce (Ctrl+P switches; the default is classic letters);\n"
        "                   they bounce on the side walls, stack on one another and rest on\n"
        "                   the floor (Ctrl+D opens it, and they sink through), and the left\n"
        "                   button grabs one, drags it and, let go, throws it\n"
        "  --font FILE      the TrueType font to cut letters from (default: arial.ttf in the\n"
        "                   working directory, else the system's font for the family Arial)\n"
        "  --words FILE     the word file whose words clicks drop (default: Tollivane.txt in the\n"
        "                   working directory, else the copy that comes with quillmote)\n"
        "  --headless       run without a display, on a virtual clock, as fast as possible\n"
        "  --frames N       with --headless: run exactly N timer ticks (16 ms each, N from 1 to\n"
        "                   10^18), then close\n"
        "  --script FILE    feed the input events of FILE, timed in ticks\n"
        "  --png FILE       write the last frame shown as a PNG image\n"
        "  --gif FILE       write the frames shown as a looping animated GIF\n"
        "  --smooth         --png and --gif show the crisp view: the letters anti-aliased, round\n"
        "                   letters round, instead of the designed 640x480 picture\n"
        "  --scale K        with --smooth: pictures of 640K x 480K pixels, K from 1 to 8 (default 1)\n"
        "  --trace FILE     write one JSON line of the program's state for every frame shown\n"
        "  --record FILE    write the input received as a script that replays the run\n"
        "  --threads N      use at most N threads, 1 to 1024 (default: the cores this process\n"
        "                   may use); every N gives the same frames\n"
        "  -h, --help       show this help and exit\n"
        "  --version        show the version and exit\n"
        "\n"
        "Script lines ('#' starts a comment):\n"
        "  tick [N]           N timer ticks pass (default 1); keys before the first are ignored\n"
        "  type TEXT          type each character of TEXT (the rest of the line; UTF-8, ASCII and Latin-1)\n"
        "  key NAME           a single character, ctrl+LETTER, enter, backspace, tab, escape, f12, space\n"
        "  keycode VK CHAR    a key by its virtual-key code and the character it types (or none)\n"
        "  click X Y          left click at (X, Y); rclick X Y: right click\n"
        "  press BUTTON X Y   button (left or right) down; release BUTTON X Y: button up\n"
        "  move X Y           move the mouse to (X, Y)\n"
        "  drag X1 Y1 X2 Y2 T left button down at (X1, Y1), moved to (X2, Y2) over T ticks, up\n"
        "\n"
        "Keys and mouse:\n";
    for (const Control& control : CONTROLS) {
        text += "  " + std::string(control.input);
        // The subtraction is unsigned, but CONTROL_COLUMN exceeds the longest input by two, so it
        // yields at least 2 spaces. With a column of 22, an input of 6 characters gets 16.
        text.append(CONTROL_COLUMN - control.input.size(), ' ');
        text += std::string(control.effect) + "\n";
    }
    text += "\nExit status:\n";
    for (const ExitStatus& status : EXIT_STATUSES) {
        text += "  " + std::to_string(status.code) + "  " + std::string(status.meaning) + "\n";
    }
    return text;
}

// Works in stages, and the first failure returns: missing values, help, the CLI11 parse, unknown
// words, version, the held parse error, conflicting options, numbers, paths, and last the contents
// of the input files. Cheap checks thus come before any file is read, and each stage can rely on
// those before it. `run` is set at the very end.
CommandLine parseCommandLine(int argc, const char* const* argv) {
    CLI::App app("quillmote", "quillmote");
    app.set_help_flag("-h,--help");
    // Unknown words are kept, not thrown at once, so that they are reported also next to --version.
    app.allow_extras();

    Options options;
    // CLI11 writes into these variables while it parses, so they have to stay in place until
    // app.parse has returned. Whether an option was given is later asked of its count(), not of
    // the string.
    std::string fontFile, wordFile, scriptFile, pngFile, gifFile, traceFile, recordFile;
    CLI::Option* version = app.add_flag("--version");
    CLI::Option* windowed = app.add_flag("--windowed", options.windowed);
    CLI::Option* pixels = app.add_flag("--pixels", options.pixels);
    CLI::Option* smooth = app.add_flag("--smooth", options.smooth);
    std::string scaleText;
    CLI::Option* scale = app.add_option("--scale", scaleText)->type_name("K");
    app.add_flag("--firm", options.firm);
    CLI::Option* font = app.add_option("--font", fontFile)->type_name("FILE");
    CLI::Option* words = app.add_option("--words", wordFile)->type_name("FILE");
    CLI::Option* headless = app.add_flag("--headless", options.headless);
    // Kept as text, like the scale and the thread count, so that parseTickCount decides which
    // spellings are valid and the message can quote what was typed.
    std::string frameCount;
    CLI::Option* frames = app.add_option("--frames", frameCount)->type_name("N");
    CLI::Option* script = app.add_option("--script", scriptFile)->type_name("FILE");
    CLI::Option* png = app.add_option("--png", pngFile)->type_name("FILE");
    CLI::Option* gif = app.add_option("--gif", gifFile)->type_name("FILE");
    CLI::Option* trace = app.add_option("--trace", traceFile)->type_name("FILE");
    CLI::Option* record = app.add_option("--record", recordFile)->type_name("FILE");
    std::string threadCount;
    CLI::Option* threads = app.add_option("--threads", threadCount)->type_name("N");
    // The two calls make the pair mutual: a headless run needs its tick limit, and a tick limit
    // has no meaning with a window. CLI11 reports a breach as a parse error.
    headless->needs(frames);
    frames->needs(headless);

    // An option that takes a value but is last, or is followed by another option, has none (CLI11
    // would take the next option for the value, or say only that one is missing).
    scale->needs(smooth);
    // Each option that takes a value belongs in this list; one left out would lose the clear
    // message for a missing value. The dependency above runs one way: --smooth may stand without
    // --scale.
    const CLI::Option* valued[] = {font, words, frames, script, png, gif, trace, record, threads, scale};
    const auto isHelp = [](const std::string& word) { return word == "-h" || word == "--help"; };
    const auto isOption = [&app](const std::string& word) {
        // Cutting at '=' lets "--png=out.png" count as the option --png when it follows an option
        // that still lacks its value.
        const std::string name = word.substr(0, word.find('='));
        for (const CLI::Option* option : app.get_options()) {
            // Words without a leading "--" are looked up as an empty name, which matches no
            // option. A lone "-" therefore remains usable as a value, meaning standard input.
            if (option->check_lname(name.rfind("--", 0) == 0 ? name.substr(2) : "")) return true;
        }
        return false;
    };
    const bool helpAsked = std::any_of(argv + 1, argv + argc, isHelp);
    for (int i = 1; i < argc && !helpAsked; ++i) {
        for (const CLI::Option* option : valued) {
            // Compares the whole word, so "--png=out.png", which brings its own value, is passed
            // over. For "--gif --png a.png" the word after --gif is an option, and the run ends
            // with "quillmote: --gif needs a FILE"; a final "--frames" gives "needs an N".
            if (argv[i] != option->get_name()) continue;
            if (i + 1 == argc || isOption(argv[i + 1])) {
                const std::string value = option->get_type_name();
                return exitWith(USAGE_ERROR, "quillmote: " + option->get_name() + " needs " + withArticle(value) +
                                                 " (see quillmote --help)");
            }
        }
    }

    // --help shows the help whatever else the line holds, also where it stands for an option's
    // value; --version shows the version unless the line holds a word that is no option at all.
    if (helpAsked) {
        CommandLine result;
        result.output = usageText();
        return result;
    }
    std::string parseError;
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        // CallForHelp derives from ParseError in CLI11, so its handler has to come first; in the
        // other order help would be reported as an error.
        CommandLine result;
        result.output = usageText();
        return result;
    } catch (const CLI::ParseError& error) {
        // Held back instead of returned, because unknown words and --version take precedence over
        // it.
        parseError = oneLine(error.what());
    }
    if (const std::vector<std::string> unknown = app.remaining(); !unknown.empty()) {
        const std::string& word = unknown.front();
        // rfind with position 0 tests just the start of the word: "--colour" is an unknown option,
        // "notes.txt" an unexpected argument. Only the first such word is named.
        const char* what = word.rfind('-', 0) == 0 ? "unknown option" : "unexpected argument";
        return exitWith(USAGE_ERROR, std::string("quillmote: ") + what + " '" + word + "' (see quillmote --help)");
    }
    // Comes before the held parse error, so "--headless --version" prints the version although
    // --frames is missing. "--font --version" does not get this far: the scan above has already
    // ended it for the missing value.
    if (version->count() > 0) {
        CommandLine result;
        result.output = std::string("quillmote ") + QUILLMOTE_VERSION + "\n";
        return result;
    }
    // Past this line the dependencies hold: --headless and --frames come together, and --scale
    // comes with --smooth.
    if (!parseError.empty()) return exitWith(USAGE_ERROR, "quillmote: " + parseError + " (see quillmote --help)");
    if (windowed->count() > 0 && headless->count() > 0) {
        return exitWith(USAGE_ERROR,
                        "quillmote: --windowed and --headless exclude each other: a headless run has no "
                        "window");
    }

    if (pixels->count() > 0 && headless->count() > 0) {
        return exitWith(USAGE_ERROR,
                        "quillmote: --pixels and --headless exclude each other: --pixels chooses what the "
                        "window shows");
    }
    // Without --scale, the default in Options stands. By the help's formula, "3" makes pictures of
    // 1920 x 1440 pixels.
    if (scale->count() > 0) {
        std::optional<int> value = parseScale(scaleText);
        if (!value) {
            return exitWith(USAGE_ERROR, "quillmote: --scale: K must be a whole number from 1 to " +
                                             std::to_string(MAX_SMOOTH_SCALE) + ", not '" + scaleText + "'");
        }
        options.smoothScale = *value;
    }

    // A bad count is refused, not clamped. At 16 ms a tick, 625 ticks cover 10 seconds of the
    // program's time.
    if (frames->count() > 0) {
        std::optional<std::uint64_t> count = parseTickCount(frameCount);
        if (!count) {
            return exitWith(
                USAGE_ERROR,
                "quillmote: --frames: N must be a whole number of ticks from 1 to 10^18, not '" + frameCount + "'");
        }
        options.frames = *count;
    }
    // Zero is not accepted as typed, because main reads a thread count of 0 as "use the usable
    // cores".
    if (threads->count() > 0) {
        std::optional<std::uint32_t> count = parseThreadCount(threadCount);
        if (!count) {
            return exitWith(USAGE_ERROR, "quillmote: --threads: N must be a whole number of threads from 1 to " +
                                             std::to_string(MAX_THREADS) + ", not '" + threadCount + "'");
        }
        options.threads = *count;
    }
    // This array and `targets` are matched by index: an option added to one needs its counterpart
    // at the same position in the other.
    const std::pair<CLI::Option*, std::string*> files[] = {
        {font, &fontFile}, {words, &wordFile},  {script, &scriptFile}, {png, &pngFile},
        {gif, &gifFile},   {trace, &traceFile}, {record, &recordFile},
    };
    std::optional<std::string>* targets[] = {
        &options.fontFile, &options.wordFile,  &options.scriptFile, &options.pngFile,
        &options.gifFile,  &options.traceFile, &options.recordFile,
    };
    for (std::size_t i = 0; i < std::size(files); ++i) {
        // Assigned just for options that were given. The others stay nullopt, which main reads as
        // "search for a font or word file" or "no such output".
        if (files[i].first->count() > 0) *targets[i] = *files[i].second;
    }
    // Runs before any input is read, so a path mistake is reported without first consuming
    // standard input. The error is passed on as it stands, without the "quillmote: " the other
    // messages add.
    if (std::string error = checkFilePaths(options); !error.empty()) return exitWith(USAGE_ERROR, error);

    // Named inputs have no fallback: a file that cannot be read is the user's mistake to hear about.
    // Each is read once, whole, within its bound; nothing probes it first.
    CommandLine result;
    std::string scriptText;
    // Standard input can be read through once; a second reader would find it at its end and see an
    // empty file. So "--font - --script -" counts 2 and is refused before the first read.
    int fromStandardInput = 0;
    for (const std::optional<std::string>* path : {&options.fontFile, &options.wordFile, &options.scriptFile}) {
        if (*path && **path == "-") ++fromStandardInput;
    }
    if (fromStandardInput > 1) {
        return exitWith(USAGE_ERROR,
                        "quillmote: only one of --font, --words and --script can read standard input ('-')");
    }
    // Font and word bytes go straight into the result, for main to move into the program's state.
    // The script's text stays local, since what leaves here is its parsed form.
    const struct {
        const char* option;
        const std::optional<std::string>* path;
        std::size_t limit;
        std::string* bytes;
    } inputs[] = {{"--font", &options.fontFile, MAX_FONT_BYTES, &result.fontData},
                  {"--words", &options.wordFile, MAX_WORD_FILE_BYTES, &result.wordText},
                  {"--script", &options.scriptFile, MAX_SCRIPT_BYTES, &scriptText}};
    for (const auto& input : inputs) {
        if (!*input.path) continue;
        // The reason is ready for the message: a word file of 65 MiB gives "quillmote: --words:
        // cannot read 'a.txt': too large: more than 64 MiB".
        if (std::string why; !readInput(**input.path, input.limit, input.bytes, &why)) {
            return exitWith(USAGE_ERROR, std::string("quillmote: ") + input.option + ": cannot read " +
                                             inputName(**input.path) + ": " + why);
        }
    }
    if (options.fontFile) {
        // readInput succeeds on an empty file, so emptiness is tested here. An empty word file is
        // let through; main warns that it holds no words.
        if (result.fontData.empty()) {
            return exitWith(USAGE_ERROR, "quillmote: --font: " + inputName(*options.fontFile) + " is empty");
        }
        // An empty answer means the bytes can be used. chooseFiles takes a named font without
        // testing it again, so this check has to stay ahead of the run.
        if (std::string why = glyphs::OutlineFace::whyNotAFont(result.fontData); !why.empty()) {
            return exitWith(USAGE_ERROR,
                            "quillmote: --font: " + inputName(*options.fontFile) + " is not a font: " + why);
        }
    }
    if (options.scriptFile) {
        ScriptError error;
        // Left without the quotes inputName adds, so that a message starts in the file:line form,
        // as in "quillmote: demo.txt:3: ".
        const std::string name = *options.scriptFile == "-" ? "standard input" : *options.scriptFile;
        int earlyKeyLine = 0;
        if (!parseScript(scriptText, &result.script, &error, &earlyKeyLine)) {
            return exitWith(USAGE_ERROR, "quillmote: " + name + ":" + std::to_string(error.line) + ": " +
                                             error.message + ": \"" + error.lineText + "\"");
        }
        // Zero stands for no early key. This is a warning and not an error: the script is still
        // used, and main prints the warning to stderr before the run starts.
        if (earlyKeyLine != 0) {
            result.warnings.push_back("quillmote: " + name + ":" + std::to_string(earlyKeyLine) +
                                      ": keys before the first frame are ignored, as typed keys are; put a tick "
                                      "first");
        }
    }
    // Reached when each check has passed. `inputs` and `targets` point into `options`, so nothing
    // may go through them once it has been moved from.
    result.run = true;
    result.options = std::move(options);
    return result;
}

}  // namespace quillmote
