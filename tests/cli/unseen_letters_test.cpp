// Letters that can never appear are dropped before the frame that would remove them: the whole
// program, run in this process on the headless host, shows the same frames, writes the same trace
// lines and the same PNG, and ends in the same state, with the drop and without it. The same runs
// write the same trace lines whether the frames write the bodies' objects as they refresh the
// letters' points or the snapshot walks every particle.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "cli/image_output.h"
#include "cli/program_snapshot.h"
#include "cli/script.h"
#include "cli/trace_output.h"
#include "framework/blitpane.h"
#include "hosts/headless/headless_host.h"
#include "platform/event_list.h"
#include "platform/host.h"
#include "platform/testhooks/testhooks.h"
#include "platform/win32.h"
#include "tests/support/test_font.h"

namespace {

std::string repeated(const std::string& text, int times) {
    std::string all;
    for (int i = 0; i < times; ++i) all += text;
    return all;
}

std::string fileBytes(std::FILE* file) {
    std::string bytes;
    std::rewind(file);
    char buffer[1 << 16];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;) bytes.append(buffer, got);
    return bytes;
}

struct RunRecord {
    std::vector<std::string> traceLines;         // one a frame, as --trace writes them
    std::vector<std::vector<BYTE>> framePixels;  // every frame shown
    std::string png;                             // the last frame, as --png writes it
    // The trace line of the state after the last event, without the bodies: those of dropped
    // letters are gone, and the frame that would have removed them is not run.
    std::string endState;
    std::size_t lettersLeft = 0;       // in the list at the end
    std::uint64_t lettersDropped = 0;  // dropped since the last frame, at the end
};

RunRecord runScript(const std::string& script, bool dropUnseen, bool tracedByFrames = false) {
    RunRecord record;
    platform::EventList events;
    quillmote::ScriptError error;
    EXPECT_TRUE(quillmote::parseScript(script, &events, &error)) << error.line << ": " << error.message;
    std::uint64_t ticks = 0;
    for (platform::EventList::Reader at = events.reader(); !at.atEnd(); at.next()) {
        if (at.event().kind == platform::InputEvent::Kind::Tick) ticks += static_cast<std::uint64_t>(at.event().count);
    }

    static const std::string font = [] {
        std::string bytes;
        if (std::FILE* file = std::fopen(testFontPath().c_str(), "rb")) {
            bytes = fileBytes(file);
            std::fclose(file);
        }
        return bytes;
    }();
    hosts::HeadlessHost host;
    resetAppState();
    platform::setHost(&host);
    platform::resetForTesting();
    platform::testing::setCallLogEnabled(false);
    resetFrameworkState();
    appState.fontData = font;
    appState.wordText = "Tollivane lamps quill over the hollow";
    appState.unseen.enabled = dropUnseen;
    if (tracedByFrames) appState.traceLetter = quillmote::traceLetterOfTheProgram;
    host.setTickLimit(ticks);
    host.setFrameListener([&record](const platform::Frame& frame) {
        quillmote::TraceRecord line = quillmote::snapshotOfTheProgram();
        line.frame = record.traceLines.size() + 1;
        line.ink = quillmote::countInk(frame);
        record.traceLines.push_back(quillmote::formatTraceLine(line));
        record.framePixels.push_back(frame.pixels);
    });
    host.setScript(std::move(events));
    EXPECT_EQ(WinMain(GetModuleHandleA(nullptr), nullptr, nullptr, SW_SHOWDEFAULT), 0);

    quillmote::TraceRecord end = quillmote::snapshotOfTheProgram();
    end.bodies.clear();
    end.bodiesWritten = false;
    record.endState = quillmote::formatTraceLine(end);
    record.lettersLeft = appState.letters.size();
    record.lettersDropped = appState.unseen.count();
    if (host.lastFrame()) {
        std::FILE* file = std::tmpfile();
        EXPECT_TRUE(quillmote::writePng(file, *host.lastFrame()));
        record.png = fileBytes(file);
        std::fclose(file);
    }
    platform::resetForTesting();
    resetFrameworkState();
    resetAppState();
    return record;
}

struct Case {
    const char* name;
    std::string script;
    // Whether letters are still dropped at the end (the script ends between two frames).
    bool dropsAtTheEnd;
};

std::vector<Case> scripts() {
    return {
        {"typing scrolls letters off the left edge, before and after frames",
         "tick\ntype " + std::string(600, 'a') + "\ntick 3\ntype " + repeated("quill ", 100) + "\n", true},
        {"fast-spinning letters",
         "tick\n" + repeated(repeated("key ctrl+s\n", 50) + "key a\n", 300) + "tick 2\n" +
             repeated(repeated("key ctrl+s\n", 200) + "key o\n", 300),
         true},
        {"clicked words above and below the screen",
         "tick\n" + repeated("click 100 -100\n", 100) + repeated("click 300 900\n", 100) + "tick 3\n" +
             repeated("click 50 -100\n", 50),
         true},
        {"Backspace past the letters left, then a step while paused",
         "tick\nkey ctrl+z\n" + repeated("click 100 -100\n", 40) + repeated("key backspace\n", 100) +
             "key ctrl+f\ntick\nclick 200 200\ntick 2\nkey ctrl+z\ntick 2\n" + repeated("click 100 -100\n", 40) +
             repeated("key backspace\n", 70),
         false},
        {"Enter in a storm, and a firm letter in the way",
         "tick\ntype " + std::string(300, 'a') + "\nkey enter\ntype " + std::string(200, 'b') +
             "\nkey ctrl+p\nkey x\nkey ctrl+p\ntype " + std::string(300, 'c') + "\ntick 2\n",
         false},
        {"words far left, then typing far right",
         "tick\n" + repeated("click -30000 240\n", 20) + "click 32000 300\ntype " + std::string(400, 'd') +
             "\ntick 3\ntype " + std::string(200, 'e') + "\n",
         false},
        {"spaces, letters without triangles", "tick\ntype " + std::string(5000, ' ') + "ab\ntick 2\n", false},
        {"large and small letters",
         "tick\n" +
             repeated(repeated("key ctrl+v\n", 5) + "type " + std::string(50, 'f') + "\n" +
                          repeated("key ctrl+c\n", 7) + "type " + std::string(100, 'g') + "\n",
                      3) +
             "tick 2\n",
         false},
        {"a grabbed letter dragged, paused and stepped, then let go",
         "tick\nclick 300 200\ntick 30\nkey ctrl+p\ntype xyz\nkey ctrl+p\ntick 5\ndrag 320 300 500 100 10\n"
         "key ctrl+z\ntick 2\nkey ctrl+f\ntick 2\nkey ctrl+z\ntick 3\n",
         false},
    };
}

TEST(UnseenLetters, DroppingThemChangesNothingShown) {
    if (testFontPath().empty()) GTEST_SKIP() << "no test font";
    for (const Case& c : scripts()) {
        SCOPED_TRACE(c.name);
        const RunRecord dropped = runScript(c.script, true);
        const RunRecord kept = runScript(c.script, false);
        ASSERT_EQ(dropped.traceLines.size(), kept.traceLines.size());
        for (std::size_t i = 0; i < kept.traceLines.size(); ++i) {
            ASSERT_EQ(dropped.traceLines[i], kept.traceLines[i]) << "frame " << i + 1;
            ASSERT_TRUE(dropped.framePixels[i] == kept.framePixels[i]) << "frame " << i + 1;
        }
        EXPECT_EQ(dropped.png, kept.png);
        EXPECT_FALSE(kept.png.empty());
        EXPECT_EQ(dropped.endState, kept.endState);
        EXPECT_EQ(kept.lettersDropped, 0u);
        EXPECT_EQ(dropped.lettersLeft + dropped.lettersDropped, kept.lettersLeft);
        if (c.dropsAtTheEnd) {
            EXPECT_GT(dropped.lettersDropped, 0u);
        }
    }
}

// The bodies' objects each frame writes as it refreshes the letters' points, and a walk of every
// particle at the snapshot (as for letters made since the last frame), give the same lines.
TEST(TracedByTheFrames, TheLinesAreTheWalksLines) {
    if (testFontPath().empty()) GTEST_SKIP() << "no test font";
    for (const Case& c : scripts()) {
        SCOPED_TRACE(c.name);
        const RunRecord written = runScript(c.script, true, true);
        const RunRecord walked = runScript(c.script, true, false);
        ASSERT_EQ(written.traceLines.size(), walked.traceLines.size());
        for (std::size_t i = 0; i < walked.traceLines.size(); ++i) {
            ASSERT_EQ(written.traceLines[i], walked.traceLines[i]) << "frame " << i + 1;
        }
        EXPECT_EQ(written.endState, walked.endState);
    }
}

}  // namespace
