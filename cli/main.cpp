// The quillmote command: reads the command line, picks the host, opens the outputs, finds the font
// and the word file, and runs the program through the framework's entry.
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/app_state.h"
#include "app/word_list.h"
#include "cli/display_host.h"
#include "cli/file_lookup.h"
#include "cli/input_file.h"
#include "cli/options.h"
#include "cli/program_snapshot.h"
#include "cli/run_outputs.h"
#include "cli/screenshot.h"
#include "cli/script.h"
#include "cli/stop_signals.h"
#include "cli/usable_cores.h"
#include "framework/blitpane.h"
#include "glyphs/glyph_wire_font.h"
#include "glyphs/outline_face.h"
#include "hosts/headless/headless_host.h"
#include "physics/korve_system.h"
#include "platform/host.h"
#include "platform/win32.h"

namespace {

// Warns when the word file's bytes give no word, or look like no text file (NUL bytes in the
// first 4 KB: an executable, an image); its words are used all the same.
void warnAboutWords(const std::string& text, const std::string& name) {
    constexpr std::size_t TEXT_SNIFF_BYTES = 4096;
    if (text.substr(0, TEXT_SNIFF_BYTES).find('\0') != std::string::npos) {
        std::fprintf(stderr,
                     "quillmote: %s does not look like text (NUL bytes in its first 4 KB); its words are used anyway\n",
                     name.c_str());
    }
    if (!holdsWords(text)) std::fprintf(stderr, "quillmote: no words in %s: a click drops nothing\n", name.c_str());
}

// The font the letters are cut from, as messages name it; empty while there is none.
std::string chosenFontName;

// One warning for every character whose glyph the font refused since the last call (too many
// points or triangles for a letter): its letters stay empty and the run goes on.
void warnOfRefusedGlyphs() {
    if (appState.glyphFont == nullptr) return;
    for (const RefusedGlyph& refused : appState.glyphFont->takeRefusedGlyphs()) {
        // Codes from 0x80 on are Latin-1 characters, written as their two UTF-8 bytes.
        std::string character;
        if (refused.code < 0x80) {
            character = static_cast<char>(refused.code);
        } else {
            character = {static_cast<char>(0xC0 | (refused.code >> 6)), static_cast<char>(0x80 | (refused.code & 0x3F))};
        }
        std::fprintf(stderr, "quillmote: warning: '%s': the glyph of '%s' %s; its letters are left empty\n",
                     chosenFontName.c_str(), quillmote::printable(character).c_str(),
                     refusalText(refused.why).c_str());
    }
}

// The font and the word file, each read once into the program's state: those the command line
// named (already read and checked), else the first found that can be used. A candidate font that
// is no font is skipped with a warning; when none is left, or no word file is found, the program
// runs on without, as it always could, and says so once.
void chooseFiles(quillmote::CommandLine& line) {
    const quillmote::Options& options = line.options;
    if (options.fontFile) {
        appState.fontData = std::move(line.fontData);
        chosenFontName = *options.fontFile == "-" ? "standard input" : *options.fontFile;
    } else {
        std::string tried;
        for (const std::string& candidate : quillmote::fontCandidates("", &tried)) {
            std::string bytes, why;
            if (!quillmote::readInput(candidate, quillmote::MAX_FONT_BYTES, &bytes, &why) ||
                !(why = bytes.empty() ? "it is empty" : glyphs::OutlineFace::whyNotAFont(bytes)).empty()) {
                std::fprintf(stderr, "quillmote: skipping the font '%s': %s\n", candidate.c_str(), why.c_str());
                continue;
            }
            appState.fontData = std::move(bytes);
            chosenFontName = candidate;
            break;
        }
        if (!appState.fontData) {
            std::fprintf(stderr, "quillmote: no font found (tried %s); letters will not appear\n", tried.c_str());
        }
    }
    std::optional<std::string> wordFile = options.wordFile;
    if (wordFile) {
        appState.wordText = std::move(line.wordText);
    } else if (quillmote::FileSearch words = quillmote::findWordFile("", quillmote::executableDirectory());
               !words.found) {
        std::fprintf(stderr, "quillmote: no word file found (tried %s); clicks will drop no words\n",
                     words.tried.c_str());
    } else if (std::string bytes, why;
               !quillmote::readInput(*words.found, quillmote::MAX_WORD_FILE_BYTES, &bytes, &why)) {
        std::fprintf(stderr, "quillmote: cannot read the word file '%s' (%s); clicks will drop no words\n",
                     words.found->c_str(), why.c_str());
    } else {
        wordFile = words.found;
        appState.wordText = std::move(bytes);
    }
    if (appState.wordText) warnAboutWords(*appState.wordText, *wordFile == "-" ? "standard input" : *wordFile);
}

}  // namespace

int main(int argc, char** argv) {
    quillmote::CommandLine line = quillmote::parseCommandLine(argc, argv);
    if (!line.run) {
        std::fputs(line.output.c_str(), stdout);
        if (!line.error.empty()) std::fprintf(stderr, "%s\n", line.error.c_str());
        return line.exitCode;
    }
    for (const std::string& warning : line.warnings) std::fprintf(stderr, "%s\n", warning.c_str());
    const quillmote::Options& options = line.options;

    quillmote::RunOutputs outputs;
    auto frameShown = [&outputs](platform::Host* host, const platform::Frame& frame) {
        warnOfRefusedGlyphs();
        outputs.frameShown(frame, host->now());
    };

    // Before the display host starts: SDL installs its own stop handlers only where none is set.
    quillmote::installStopSignals();
    // A copy of the font's bytes for the window's overlays: the program's own copy is handed to
    // the font object and freed when it starts.
    std::string overlayFont;
    std::unique_ptr<hosts::HeadlessHost> headlessHost;
    std::unique_ptr<platform::Host> displayHost;
    std::unique_ptr<quillmote::SignalStopHost> wrappedHost;
    if (options.headless) {
        headlessHost = std::make_unique<hosts::HeadlessHost>();
        headlessHost->setTickLimit(options.frames);
        platform::Host* inner = headlessHost.get();
        // The outputs see every frame through the listener; no copy is kept besides.
        headlessHost->setKeepLastFrame(false);
        headlessHost->setFrameListener(
            [&frameShown, inner](const platform::Frame& frame) { frameShown(inner, frame); });
        wrappedHost = std::make_unique<quillmote::SignalStopHost>(inner, nullptr);
    } else {
        std::string reason;
        // The screenshot key's pictures go into the working directory, named by their full path.
        std::error_code noPath;
        std::string folder = std::filesystem::current_path(noPath).string();
        if (noPath) folder = ".";
        displayHost = quillmote::makeDisplayHost(
            &reason, [folder](const platform::Frame& frame) { quillmote::takeScreenshot(frame, folder); },
            [&overlayFont] { return std::move(overlayFont); }, options.pixels,
            options.threads > 0 ? static_cast<int>(options.threads) : quillmote::usableCores());
        if (!displayHost) {
            std::fprintf(stderr, "quillmote: no display available (%s); use --headless to run without one\n",
                         reason.c_str());
            return quillmote::RUN_FAILED;
        }
        platform::Host* inner = displayHost.get();
        const bool anyFrameOutput = options.pngFile || options.gifFile || options.traceFile;
        std::function<void(const platform::Frame&)> listener = [&frameShown, inner,
                                                                 anyFrameOutput](const platform::Frame& frame) {
            if (anyFrameOutput) {
                frameShown(inner, frame);
            } else {
                warnOfRefusedGlyphs();
            }
        };
        wrappedHost = std::make_unique<quillmote::SignalStopHost>(inner, std::move(listener));
        wrappedHost->setListenerNeedsFrames(anyFrameOutput);
    }
    wrappedHost->tapScenes([&outputs] { return outputs.wantsScene(); },
                           [&outputs](const platform::Scene& scene) { outputs.sceneShown(scene); },
                           options.smoothScale);
    platform::Host* host = wrappedHost.get();

    if (std::string error = outputs.open(options, quillmote::snapshotOfTheProgram); !error.empty()) {
        // A stop signal that ended the wait for a FIFO's reader ends the run as it ends any other.
        if (const int signalNumber = quillmote::stopSignal(); signalNumber != 0) return 128 + signalNumber;
        std::fprintf(stderr, "%s\n", error.c_str());
        return quillmote::USAGE_ERROR;
    }
    chooseFiles(line);
    if (displayHost && appState.fontData) overlayFont = *appState.fontData;
    appState.fullScreen = !options.windowed;
    appState.firmMode = options.firm;
    appState.threads = options.threads > 0 ? static_cast<std::int32_t>(options.threads) : quillmote::usableCores();
    // The trace's object of every letter is written by the frame as it refreshes the letter's points.
    if (options.traceFile) appState.traceLetter = quillmote::traceLetterOfTheProgram;
    outputs.setPaintThreads(appState.threads);

    platform::setHost(host);
    host->setScript(std::move(line.script));
    if (outputs.wantsInput()) {
        platform::setRecorder([&outputs](const platform::InputEvent& event) { outputs.inputReceived(event); });
    }

    // The framework's entry takes the command line after the program name, as Windows gives it.
    std::string commandLine;
    for (int i = 1; i < argc; ++i) commandLine += (i > 1 ? " " : "") + std::string(argv[i]);
    int exitCode = WinMain(GetModuleHandleA(nullptr), nullptr, commandLine.data(), SW_SHOWDEFAULT);
    // Letters made after the last frame was shown are warned of too.
    warnOfRefusedGlyphs();

    platform::setRecorder({});
    if (const std::optional<std::string> display = displayHost ? quillmote::lostDisplay() : std::nullopt) {
        std::fprintf(stderr,
                     "quillmote: the display went away (X connection to %s broken); the run ended as Escape ends it\n",
                     display->c_str());
        if (exitCode == 0) exitCode = quillmote::RUN_FAILED;
    }
    if (const int signalNumber = quillmote::stopSignal(); signalNumber != 0) exitCode = 128 + signalNumber;
    for (const std::string& error : outputs.finish()) {
        std::fprintf(stderr, "%s\n", error.c_str());
        if (exitCode == 0) exitCode = quillmote::RUN_FAILED;
    }
    // The letters, the font and the words live until here; freeing them keeps leak checkers quiet.
    resetAppState();
    return exitCode;
}
