// The files a run writes: the PNG of the last frame, the GIF of all frames, the trace and the
// recording. All are opened before the run starts, so that a path that cannot be written stops the
// run before anything happens, and streamed while it goes, each through an OutputFile: what the
// path named is replaced only by a complete output, and never removed.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/image_output.h"
#include "cli/options.h"
#include "cli/output_file.h"
#include "cli/script.h"
#include "cli/trace_output.h"
#include "hosts/crisp/scene_painter.h"
#include "platform/host.h"
#include "platform/scene.h"

namespace quillmote {

class RunOutputs {
public:
    // The program's state for a trace line; the frame number and the ink are filled in here.
    using Snapshot = std::function<TraceRecord()>;

    RunOutputs();
    ~RunOutputs();
    RunOutputs(const RunOutputs&) = delete;
    RunOutputs& operator=(const RunOutputs&) = delete;

    // Creates every file that `options` names. On failure nothing is left behind and the result is
    // the one-line message naming the option and the file; empty on success.
    std::string open(const Options& options, Snapshot snapshot);

    // Whether a recording was asked for, so that the program's input must be listened to.
    bool wantsInput() const;

    // Whether the pictures show the crisp view (--smooth with --png or --gif), which is painted
    // from the scene handed over before each frame, on up to `threads` threads.
    bool wantsScene() const;
    void setPaintThreads(int threads) { paintThreads = threads; }
    void sceneShown(const platform::Scene& scene);

    // A frame was shown at `shownAt` on the host's clock.
    void frameShown(const platform::Frame& frame, platform::Millis shownAt);
    // The program received `event` (input, or a timer tick).
    void inputReceived(const platform::InputEvent& event);

    // Writes what is still held and closes the files. Returns one message per output that could not
    // be written; an output that got no frame, or failed, leaves its path as it was.
    std::vector<std::string> finish();

private:
    struct Output {
        const char* option = nullptr;
        OutputFile file;
        bool readerGone = false;  // a pipe's reader left: nothing more can reach it
    };
    // Ends the run once `output`'s reader has gone, so that the other outputs are complete.
    void noteGoneReader(Output& output);
    // A stream over the recording's file, for the script writer.
    class FileStreamBuffer;

    Snapshot takeSnapshot;
    Output pngOutput, gifOutput, traceOutput, recordOutput;
    std::unique_ptr<FileStreamBuffer> recordBuffer;
    std::unique_ptr<std::ostream> recordStream;
    std::unique_ptr<GifWriter> gifWriter;
    std::unique_ptr<ScriptWriter> scriptWriter;
    std::optional<platform::Frame> lastFrame;
    // The crisp view: the scene handed over last, the one of the frame shown last, and the
    // painter that turns it into a picture of 640 * smoothScale by 480 * smoothScale.
    bool smooth = false;
    int smoothScale = 1;
    int paintThreads = 1;
    platform::Scene arrivedScene;
    bool sceneArrived = false;
    platform::Scene frameScene;
    bool hasFrameScene = false;
    hosts::ScenePainter painter;
    platform::Frame crispFrame;
    // Paints frameScene into crispFrame.
    const platform::Frame& paintCrispFrame();
    std::uint64_t shownFrameCount = 0;
    bool traceFailed = false;
    // The trace's line, its room kept from frame to frame.
    std::string traceLine;
};

}  // namespace quillmote
