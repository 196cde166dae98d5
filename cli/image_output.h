// The pictures a run writes: the last frame as a PNG, and the frames shown as an animated GIF that
// plays at the program's real speed.
#pragma once

#include <array>
#include <cstdio>
#include <optional>
#include <vector>

#include "platform/host.h"

struct GifFileType;

namespace quillmote {

// Writes `frame` to `file` as an 8-bit palette-indexed PNG with the frame's palette. The file is
// left open. Returns false when libpng reports an error.
bool writePng(std::FILE* file, const platform::Frame& frame);

// Decides which shown frames an animated GIF keeps and how long each stays. GIF delays are whole
// centiseconds, and viewers slow down delays under 2 cs, so every delay is at least 2 cs: a frame
// that would stay less than that is replaced by the next one. The delays given out add up to the
// time the frames were shown, the rounding carried from frame to frame.
class GifPacer {
public:
    // The shortest delay given out, in centiseconds.
    static constexpr int MIN_DELAY_CS = 2;

    // `lastFrameMs`: how long the last frame counts as shown, one timer tick.
    explicit GifPacer(platform::Millis lastFrameMs = 16);

    // A frame was shown at `shownAt` (host milliseconds, never decreasing). When the frame held so
    // far is to be kept, returns its delay in centiseconds; the new frame is then held. Without a
    // result, the new frame takes the held frame's place.
    std::optional<int> frameShown(platform::Millis shownAt);
    // The delay of the frame still held when the run ends; nothing when no frame was shown.
    std::optional<int> finish();

private:
    platform::Millis finalFrameMs;
    bool holding = false;
    platform::Millis heldFrom = 0;  // where the held frame starts on the GIF's own clock
    platform::Millis lastShownAt = 0;
};

// Streams frames into a looping animated GIF: one frame held back until its delay is known, and
// the picture last written, so that each GIF frame holds only the rectangle that changed.
class GifWriter {
public:
    // Writes to `file`, which the caller keeps open until finish() has returned.
    explicit GifWriter(std::FILE* file, platform::Millis lastFrameMs = 16);
    ~GifWriter();
    GifWriter(const GifWriter&) = delete;
    GifWriter& operator=(const GifWriter&) = delete;

    void addFrame(const platform::Frame& frame, platform::Millis shownAt);
    // Writes the held frame and the end of the file. False when anything could not be written or
    // no frame was shown.
    bool finish();

private:
    void emit(const platform::Frame& frame, int delayCs);
    void emitOnce(const platform::Frame& frame, int delayCs);
    bool start(const platform::Frame& frame);
    static int writeBytes(GifFileType* gif, const unsigned char* bytes, int length);

    std::FILE* output;
    GifPacer pacer;
    GifFileType* gifFile = nullptr;
    bool ok = true;
    bool holdingFrame = false;
    platform::Frame heldFrame;
    bool started = false;
    platform::Frame canvas;  // what a viewer shows after the frames written so far
    std::array<PALETTEENTRY, 256> globalPalette{};
    std::vector<unsigned char> rowIndices;
};

}  // namespace quillmote
