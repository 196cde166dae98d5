// Opening, streaming and finishing the outputs of a run.
#include "cli/run_outputs.h"

#include <cerrno>
#include <cstring>

namespace quillmote {

RunOutputs::RunOutputs() = default;

RunOutputs::~RunOutputs() {
    // finish() was not reached: the files are incomplete and would mislead.
    if (png_.file != nullptr || gif_.file != nullptr || trace_.file != nullptr || recordPath_) closeAndRemoveAll();
}

std::string RunOutputs::open(const Options& options, Snapshot snapshot) {
    snapshot_ = std::move(snapshot);
    const std::pair<OpenFile*, std::pair<const char*, const std::optional<std::string>*>> files[] = {
        {&png_, {"--png", &options.pngFile}},
        {&gif_, {"--gif", &options.gifFile}},
        {&trace_, {"--trace", &options.traceFile}},
    };
    for (const auto& [target, named] : files) {
        const auto& [option, path] = named;
        if (!*path) continue;
        target->option = option;
        target->path = **path;
        target->file = std::fopen(target->path.c_str(), "wb");
        if (target->file == nullptr) {
            const std::string why = std::strerror(errno);
            closeAndRemoveAll();
            return std::string("quillmote: ") + option + ": cannot write '" + **path + "': " + why;
        }
    }
    if (options.recordFile) {
        record_.open(*options.recordFile, std::ios::binary | std::ios::trunc);
        if (!record_) {
            const std::string why = std::strerror(errno);
            closeAndRemoveAll();
            return "quillmote: --record: cannot write '" + *options.recordFile + "': " + why;
        }
        recordPath_ = *options.recordFile;
        record_ << "# Input recorded by quillmote; replay it with --script.\n";
        scriptWriter_ = std::make_unique<ScriptWriter>(record_);
    }
    if (gif_.file != nullptr) gifWriter_ = std::make_unique<GifWriter>(gif_.file);
    return {};
}

bool RunOutputs::wantsInput() const { return scriptWriter_ != nullptr; }

void RunOutputs::frameShown(const platform::Frame& frame, platform::Millis shownAt) {
    ++framesShown_;
    if (png_.file != nullptr) lastFrame_ = frame;
    if (gifWriter_) gifWriter_->addFrame(frame, shownAt);
    if (trace_.file != nullptr && !traceFailed_) {
        TraceRecord record = snapshot_ ? snapshot_() : TraceRecord{};
        record.frame = framesShown_;
        record.ink = countInk(frame);
        const std::string line = formatTraceLine(record);
        if (std::fwrite(line.data(), 1, line.size(), trace_.file) != line.size()) traceFailed_ = true;
    }
}

void RunOutputs::inputReceived(const platform::InputEvent& event) {
    if (scriptWriter_) scriptWriter_->add(event);
}

std::vector<std::string> RunOutputs::finish() {
    std::vector<std::string> errors;
    auto fail = [&](const OpenFile& output, const std::string& why) {
        errors.push_back(std::string("quillmote: ") + output.option + ": " + why + "; '" + output.path +
                         "' not written");
        std::remove(output.path.c_str());
    };
    if (png_.file != nullptr) {
        const bool written = lastFrame_ && writePng(png_.file, *lastFrame_);
        const bool closed = std::fclose(png_.file) == 0;
        png_.file = nullptr;
        if (!lastFrame_) {
            fail(png_, "no frame was shown");
        } else if (!written || !closed) {
            fail(png_, "write error");
        }
    }
    if (gif_.file != nullptr) {
        const bool written = gifWriter_->finish();
        gifWriter_.reset();
        const bool closed = std::fclose(gif_.file) == 0;
        gif_.file = nullptr;
        if (framesShown_ == 0) {
            fail(gif_, "no frame was shown");
        } else if (!written || !closed) {
            fail(gif_, "write error");
        }
    }
    if (trace_.file != nullptr) {
        const bool written = !traceFailed_ && std::fflush(trace_.file) == 0 && !std::ferror(trace_.file);
        const bool closed = std::fclose(trace_.file) == 0;
        trace_.file = nullptr;
        if (!written || !closed) fail(trace_, "write error");
    }
    if (recordPath_) {
        scriptWriter_->finish();
        scriptWriter_.reset();
        record_.close();
        if (!record_) {
            errors.push_back("quillmote: --record: write error; '" + *recordPath_ + "' not written");
            std::remove(recordPath_->c_str());
        }
        recordPath_.reset();
    }
    return errors;
}

void RunOutputs::closeAndRemoveAll() {
    gifWriter_.reset();
    for (OpenFile* output : {&png_, &gif_, &trace_}) {
        if (output->file == nullptr) continue;
        std::fclose(output->file);
        output->file = nullptr;
        std::remove(output->path.c_str());
    }
    if (recordPath_ || record_.is_open()) {
        scriptWriter_.reset();
        record_.close();
        if (recordPath_) std::remove(recordPath_->c_str());
        recordPath_.reset();
    }
}

}  // namespace quillmote
