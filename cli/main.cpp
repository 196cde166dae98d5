// The quillmote command: reads the command line, picks the host, opens the outputs, finds the font
// and the word file, and runs the program through the framework's entry.
#include <cstdio>
#include <memory>
#include <string>

#include "app/app_state.h"
#include "cli/display_host.h"
#include "cli/file_lookup.h"
#include "cli/options.h"
#include "cli/run_outputs.h"
#include "framework/blitpane.h"
#include "physics/korve_system.h"
#include "hosts/headless/headless_host.h"
#include "platform/host.h"
#include "platform/win32.h"

namespace {

quillmote::TraceRecord snapshotOfTheProgram() {
    quillmote::TraceRecord record;
    record.letters = appState.letters.size();
    record.points = appState.pointCount;
    record.penX = appState.pen.x;
    record.penY = appState.pen.y;
    record.typingSpin = appState.typingSpin;
    record.fontSize = appState.fontSize;
    record.running = appState.running;
    record.outline = appState.outlineMode;
    record.firm = appState.firmMode;
    record.wordIndex = appState.wordIndex;
    record.bodies.reserve(appState.letters.size());
    for (std::size_t i = 0; i < appState.letters.size(); ++i) {
        record.bodies.push_back(quillmote::summarizeBody(appState.letters[i]->particles));
        record.bodies.back().firm = appState.firmLetters[i];
    }
    return record;
}

// The font and the word file: those the command line names (already checked), else the first that
// is found; when none is, the program runs on without, as it always could, and says so once.
void chooseFiles(const quillmote::Options& options) {
    if (options.fontFile) {
        appState.fontFile = *options.fontFile;
    } else if (quillmote::FileSearch font = quillmote::findFont(""); font.found) {
        appState.fontFile = *font.found;
    } else {
        std::fprintf(stderr, "quillmote: no font found (tried %s); letters will not appear\n", font.tried.c_str());
    }
    if (options.wordFile) {
        appState.wordFile = *options.wordFile;
    } else if (quillmote::FileSearch words = quillmote::findWordFile("", quillmote::executableDirectory());
               words.found) {
        appState.wordFile = *words.found;
    } else {
        std::fprintf(stderr, "quillmote: no word file found (tried %s); clicks will drop no words\n",
                     words.tried.c_str());
    }
}

}  // namespace

int main(int argc, char** argv) {
    const quillmote::CommandLine line = quillmote::parseCommandLine(argc, argv);
    if (!line.run) {
        std::fputs(line.output.c_str(), stdout);
        if (!line.error.empty()) std::fprintf(stderr, "%s\n", line.error.c_str());
        return line.exitCode;
    }
    const quillmote::Options& options = line.options;

    quillmote::RunOutputs outputs;
    auto frameShown = [&outputs](platform::Host* host, const platform::Frame& frame) {
        outputs.frameShown(frame, host->now());
    };

    std::unique_ptr<hosts::HeadlessHost> headlessHost;
    std::unique_ptr<platform::Host> displayHost;
    std::unique_ptr<quillmote::FrameTapHost> tappedHost;
    platform::Host* host = nullptr;
    if (options.headless) {
        headlessHost = std::make_unique<hosts::HeadlessHost>();
        headlessHost->setTickLimit(options.frames);
        host = headlessHost.get();
        headlessHost->setFrameListener([&frameShown, host](const platform::Frame& frame) { frameShown(host, frame); });
    } else {
        std::string reason;
        displayHost = quillmote::makeDisplayHost(&reason);
        if (!displayHost) {
            std::fprintf(stderr, "quillmote: no display available (%s); use --headless to run without one\n",
                         reason.c_str());
            return quillmote::RUN_FAILED;
        }
        host = displayHost.get();
        if (options.pngFile || options.gifFile || options.traceFile) {
            platform::Host* inner = displayHost.get();
            tappedHost = std::make_unique<quillmote::FrameTapHost>(
                inner, [&frameShown, inner](const platform::Frame& frame) { frameShown(inner, frame); });
            host = tappedHost.get();
        }
    }

    if (std::string error = outputs.open(options, snapshotOfTheProgram); !error.empty()) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return quillmote::USAGE_ERROR;
    }
    chooseFiles(options);
    appState.fullScreen = !options.windowed;
    appState.firmMode = options.firm;

    platform::setHost(host);
    host->setScript(line.script);
    if (outputs.wantsInput()) {
        platform::setRecorder([&outputs](const platform::InputEvent& event) { outputs.inputReceived(event); });
    }

    // The framework's entry takes the command line after the program name, as Windows gives it.
    std::string commandLine;
    for (int i = 1; i < argc; ++i) commandLine += (i > 1 ? " " : "") + std::string(argv[i]);
    int exitCode = WinMain(GetModuleHandleA(nullptr), nullptr, commandLine.data(), SW_SHOWDEFAULT);

    platform::setRecorder({});
    for (const std::string& error : outputs.finish()) {
        std::fprintf(stderr, "%s\n", error.c_str());
        if (exitCode == 0) exitCode = quillmote::RUN_FAILED;
    }
    // The letters, the font and the words live until here; freeing them keeps leak checkers quiet.
    resetAppState();
    return exitCode;
}
