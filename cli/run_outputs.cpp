// Opening, streaming and finishing the outputs of a run.
#include "cli/run_outputs.h"

#include <poll.h>

#include <ostream>
#include <streambuf>

#include "cli/stop_signals.h"

namespace quillmote {

namespace {

// Whether writes to `file` failed because nobody reads it any more: a pipe whose reader closed
// reports an error condition to poll (EPIPE on the write), a regular file or device never does.
bool readerWentAway(std::FILE* file) {
    // Only a write that has already failed is looked into. Poll reports POLLERR whether or not it
    // was asked for, and the zero timeout keeps a frame from waiting here.
    if (!std::ferror(file)) return false;
    pollfd descriptor{::fileno(file), POLLOUT, 0};
    return ::poll(&descriptor, 1, 0) == 1 && (descriptor.revents & POLLERR) != 0;
}

}  // namespace

// Unbuffered here: the FILE underneath buffers, and its error flag tells whether all was written.
class RunOutputs::FileStreamBuffer final : public std::streambuf {
public:
    explicit FileStreamBuffer(std::FILE* file) : destination(file) {}

protected:
    int_type overflow(int_type c) override {
        // A call with end-of-file carries no character to write, so it must answer with anything
        // but end-of-file, which would count as failure.
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        return std::fputc(c, destination) == EOF ? traits_type::eof() : c;
    }
    // A short count from fwrite makes the ostream set its bad bit, which finish() reads to learn
    // whether the recording is whole.
    std::streamsize xsputn(const char* text, std::streamsize count) override {
        return static_cast<std::streamsize>(std::fwrite(text, 1, static_cast<std::size_t>(count), destination));
    }

private:
    std::FILE* destination;
};

RunOutputs::RunOutputs() = default;

// An output that finish() did not reach is incomplete: each OutputFile drops what it wrote.
RunOutputs::~RunOutputs() {
    // The writers were built on FILEs that the OutputFile members close in their own destructors,
    // which run after this body.
    scriptWriter.reset();
    gifWriter.reset();
}

// Opens all the named outputs or none: the first failure discards those opened before it and
// returns its message, with no writer made yet. An empty string means success.
std::string RunOutputs::open(const Options& options, Snapshot snapshot) {
    takeSnapshot = std::move(snapshot);
    const std::pair<Output*, std::pair<const char*, const std::optional<std::string>*>> files[] = {
        {&pngOutput, {"--png", &options.pngFile}},
        {&gifOutput, {"--gif", &options.gifFile}},
        {&traceOutput, {"--trace", &options.traceFile}},
        {&recordOutput, {"--record", &options.recordFile}},
    };
    for (const auto& [target, named] : files) {
        const auto& [option, path] = named;
        if (!*path) continue;
        target->option = option;
        if (std::string why; !target->file.open(**path, &why)) {
            // Discarding an output that was never opened does nothing, so the loop need not know
            // how far the opening got.
            for (Output* output : {&pngOutput, &gifOutput, &traceOutput, &recordOutput}) output->file.discard();
            return std::string("quillmote: ") + option + ": cannot write '" + **path + "': " + why;
        }
    }
    if (recordOutput.file.isOpen()) {
        // Script text passes from scriptWriter through recordStream and recordBuffer to the FILE,
        // so each must outlive the one before it.
        recordBuffer = std::make_unique<FileStreamBuffer>(recordOutput.file.file());
        recordStream = std::make_unique<std::ostream>(recordBuffer.get());
        *recordStream << "# Input recorded by quillmote; replay it with --script.\n";
        scriptWriter = std::make_unique<ScriptWriter>(*recordStream);
    }
    if (gifOutput.file.isOpen()) gifWriter = std::make_unique<GifWriter>(gifOutput.file.file());
    smooth = options.smooth;
    smoothScale = options.smoothScale;
    return {};
}

bool RunOutputs::wantsInput() const { return scriptWriter != nullptr; }

bool RunOutputs::wantsScene() const { return smooth && (pngOutput.file.isOpen() || gifOutput.file.isOpen()); }

void RunOutputs::sceneShown(const platform::Scene& scene) {
    if (!wantsScene()) return;
    // Held back until the next frameShown(); a second scene arriving before that replaces this
    // one.
    arrivedScene = scene;
    sceneArrived = true;
}

// Paints frameScene at the chosen scale, so a smoothScale of 2 gives 1280 by 960. The result is
// one shared frame that the next call overwrites.
const platform::Frame& RunOutputs::paintCrispFrame() {
    hosts::toGreyFrame(painter.paint(frameScene, 640 * smoothScale, 480 * smoothScale, paintThreads), &crispFrame);
    return crispFrame;
}

void RunOutputs::frameShown(const platform::Frame& frame, platform::Millis shownAt) {
    ++shownFrameCount;
    if (wantsScene()) {
        // The frame shows the scene handed over before it; without one yet, the paper is bare.
        if (sceneArrived) {
            // Without a new scene, frameScene stays as it was and the frame repeats it.
            std::swap(arrivedScene, frameScene);
            sceneArrived = false;
        }
        hasFrameScene = true;
        // The crisp PNG needs only the last scene, so finish() paints it once instead of every
        // frame.
        if (pngOutput.file.isOpen()) lastFrame.reset();
        if (gifWriter) gifWriter->addFrame(paintCrispFrame(), shownAt);
    } else {
        if (pngOutput.file.isOpen()) lastFrame = frame;
        if (gifWriter) gifWriter->addFrame(frame, shownAt);
    }
    if (traceOutput.file.isOpen() && !traceFailed) {
        TraceRecord record = takeSnapshot ? takeSnapshot() : TraceRecord{};
        record.frame = shownFrameCount;
        // Ink is counted in the frame passed in, also when the pictures are painted crisp from the
        // scene.
        record.ink = countInk(frame, traceThreadsOf(record));
        formatTraceLine(record, traceLine);
        if (std::fwrite(traceLine.data(), 1, traceLine.size(), traceOutput.file.file()) != traceLine.size()) {
            traceFailed = true;
        }
    }
    // The FILE buffers, so a closed pipe may show only some frames later, when a write reaches it.
    noteGoneReader(gifOutput);
    noteGoneReader(traceOutput);
}

void RunOutputs::inputReceived(const platform::InputEvent& event) {
    if (!scriptWriter) return;
    scriptWriter->add(event);
    noteGoneReader(recordOutput);
}

// Acts once per output: readerGone stays set, and finish() chooses its message by it.
void RunOutputs::noteGoneReader(Output& output) {
    if (output.readerGone || !output.file.isOpen() || !readerWentAway(output.file.file())) return;
    output.readerGone = true;
    requestStop();
}

// Each writer ends before its output is committed, since commit() closes the FILE. Returns one
// message per failed output.
std::vector<std::string> RunOutputs::finish() {
    std::vector<std::string> errors;
    // Commits the output when `written`; otherwise its path stays as it was and the reason is told.
    auto complete = [&](Output& output, bool written, const char* why) {
        if (!output.file.isOpen()) return;
        const std::string path = output.file.path();
        // Must come before commit(), which closes the descriptor that poll needs; for the PNG,
        // written only now, it is the first check.
        noteGoneReader(output);
        if (output.readerGone) {
            output.file.commit(false);
            errors.push_back(std::string("quillmote: ") + output.option + ": the reader of '" + path +
                             "' went away before the end");
            return;
        }
        // commit(false) can still return true, when the flush and close succeed, so `written` is
        // tested as well.
        if (output.file.commit(written) && written) return;
        errors.push_back(std::string("quillmote: ") + output.option + ": " + (written ? "write error" : why) + "; '" +
                         path + "' not written");
    };
    if (pngOutput.file.isOpen() && hasFrameScene) lastFrame = paintCrispFrame();
    if (pngOutput.file.isOpen()) {
        if (!lastFrame) {
            complete(pngOutput, false, "no frame was shown");
        } else {
            complete(pngOutput, writePng(pngOutput.file.file(), *lastFrame), "write error");
        }
    }
    if (gifOutput.file.isOpen()) {
        const bool written = gifWriter->finish();
        gifWriter.reset();
        // A GIF without frames counts as failed even if its writer ended well.
        if (shownFrameCount == 0) {
            complete(gifOutput, false, "no frame was shown");
        } else {
            complete(gifOutput, written, "write error");
        }
    }
    // A trace without frames is committed as an empty file, unlike the pictures.
    complete(traceOutput, !traceFailed, "write error");
    if (scriptWriter) {
        scriptWriter->finish();
        scriptWriter.reset();
        complete(recordOutput, static_cast<bool>(*recordStream), "write error");
        recordStream.reset();
        recordBuffer.reset();
    }
    return errors;
}

}  // namespace quillmote
