// Opening, streaming and finishing the outputs of a run.
#include "cli/run_outputs.h"

#include <ostream>
#include <streambuf>

namespace quillmote {

// Unbuffered here: the FILE underneath buffers, and its error flag tells whether all was written.
class RunOutputs::FileStreamBuffer final : public std::streambuf {
public:
    explicit FileStreamBuffer(std::FILE* file) : file_(file) {}

protected:
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        return std::fputc(c, file_) == EOF ? traits_type::eof() : c;
    }
    std::streamsize xsputn(const char* text, std::streamsize count) override {
        return static_cast<std::streamsize>(std::fwrite(text, 1, static_cast<std::size_t>(count), file_));
    }

private:
    std::FILE* file_;
};

RunOutputs::RunOutputs() = default;

// An output that finish() did not reach is incomplete: each OutputFile drops what it wrote.
RunOutputs::~RunOutputs() {
    scriptWriter_.reset();
    gifWriter_.reset();
}

std::string RunOutputs::open(const Options& options, Snapshot snapshot) {
    snapshot_ = std::move(snapshot);
    const std::pair<Output*, std::pair<const char*, const std::optional<std::string>*>> files[] = {
        {&png_, {"--png", &options.pngFile}},
        {&gif_, {"--gif", &options.gifFile}},
        {&trace_, {"--trace", &options.traceFile}},
        {&record_, {"--record", &options.recordFile}},
    };
    for (const auto& [target, named] : files) {
        const auto& [option, path] = named;
        if (!*path) continue;
        target->option = option;
        if (std::string why; !target->file.open(**path, &why)) {
            for (Output* output : {&png_, &gif_, &trace_, &record_}) output->file.discard();
            return std::string("quillmote: ") + option + ": cannot write '" + **path + "': " + why;
        }
    }
    if (record_.file.isOpen()) {
        recordBuffer_ = std::make_unique<FileStreamBuffer>(record_.file.file());
        recordStream_ = std::make_unique<std::ostream>(recordBuffer_.get());
        *recordStream_ << "# Input recorded by quillmote; replay it with --script.\n";
        scriptWriter_ = std::make_unique<ScriptWriter>(*recordStream_);
    }
    if (gif_.file.isOpen()) gifWriter_ = std::make_unique<GifWriter>(gif_.file.file());
    return {};
}

bool RunOutputs::wantsInput() const { return scriptWriter_ != nullptr; }

void RunOutputs::frameShown(const platform::Frame& frame, platform::Millis shownAt) {
    ++framesShown_;
    if (png_.file.isOpen()) lastFrame_ = frame;
    if (gifWriter_) gifWriter_->addFrame(frame, shownAt);
    if (trace_.file.isOpen() && !traceFailed_) {
        TraceRecord record = snapshot_ ? snapshot_() : TraceRecord{};
        record.frame = framesShown_;
        record.ink = countInk(frame);
        const std::string line = formatTraceLine(record);
        if (std::fwrite(line.data(), 1, line.size(), trace_.file.file()) != line.size()) traceFailed_ = true;
    }
}

void RunOutputs::inputReceived(const platform::InputEvent& event) {
    if (scriptWriter_) scriptWriter_->add(event);
}

std::vector<std::string> RunOutputs::finish() {
    std::vector<std::string> errors;
    // Commits the output when `written`; otherwise its path stays as it was and the reason is told.
    auto complete = [&](Output& output, bool written, const char* why) {
        if (!output.file.isOpen()) return;
        const std::string path = output.file.path();
        if (output.file.commit(written) && written) return;
        errors.push_back(std::string("quillmote: ") + output.option + ": " + (written ? "write error" : why) + "; '" +
                         path + "' not written");
    };
    if (png_.file.isOpen()) {
        if (!lastFrame_) {
            complete(png_, false, "no frame was shown");
        } else {
            complete(png_, writePng(png_.file.file(), *lastFrame_), "write error");
        }
    }
    if (gif_.file.isOpen()) {
        const bool written = gifWriter_->finish();
        gifWriter_.reset();
        if (framesShown_ == 0) {
            complete(gif_, false, "no frame was shown");
        } else {
            complete(gif_, written, "write error");
        }
    }
    complete(trace_, !traceFailed_, "write error");
    if (scriptWriter_) {
        scriptWriter_->finish();
        scriptWriter_.reset();
        complete(record_, static_cast<bool>(*recordStream_), "write error");
        recordStream_.reset();
        recordBuffer_.reset();
    }
    return errors;
}

}  // namespace quillmote
