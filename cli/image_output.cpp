// PNG and animated GIF output of the frames a run showed, with libpng and giflib.
#include "cli/image_output.h"

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <limits>

#include <gif_lib.h>
#include <png.h>

namespace quillmote {

using platform::Frame;
using platform::Millis;

// Writes one frame as a palette PNG, or a run of frames as a looping GIF. A frame's delay is known
// only when a later one arrives, so GifWriter holds the newest frame while GifPacer measures its
// stay. Once a delay is due, the held frame goes through emit to emitOnce, which starts the file
// on first use and then writes just the part that changed. finish must be called to write the last
// held frame; the destructor only closes the GIF. After a failure no more frames are written.
bool writePng(std::FILE* file, const Frame& frame) {
    if (frame.width <= 0 || frame.height <= 0 ||
        frame.pixels.size() != static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height)) {
        return false;
    }
    // Everything with a destructor is made before setjmp: libpng reports errors by longjmp.
    std::vector<png_bytep> rows(static_cast<std::size_t>(frame.height));
    for (int y = 0; y < frame.height; ++y) {
        // libpng's row type is not const, though png_write_image only reads the rows.
        rows[static_cast<std::size_t>(y)] = const_cast<png_bytep>(
            frame.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(frame.width));
    }
    png_color palette[256];
    for (std::size_t i = 0; i < 256; ++i) {
        palette[i] = {frame.palette[i].peRed, frame.palette[i].peGreen, frame.palette[i].peBlue};
    }

    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // An error in any libpng call below jumps back to here, so this one branch frees both
    // structures.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(frame.width), static_cast<png_uint_32>(frame.height), 8,
                 PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, palette, 256);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    // A full disk may show only when the buffered bytes are flushed. The file stays open for the
    // caller.
    return std::fflush(file) == 0 && !std::ferror(file);
}

GifPacer::GifPacer(Millis lastFrameMs) : finalFrameMs(lastFrameMs) {}

std::optional<int> GifPacer::frameShown(Millis shownAt) {
    // The first frame only starts the clock, as there is no earlier picture to give a delay to.
    if (!holding) {
        holding = true;
        heldFrom = shownAt;
        lastShownAt = shownAt;
        return std::nullopt;
    }
    lastShownAt = shownAt;
    const Millis due = shownAt > heldFrom ? shownAt - heldFrom : 0;
    // heldFrom stays put here, so the frame that replaces the held one inherits the time so far.
    if (due < static_cast<Millis>(MIN_DELAY_CS) * 10) return std::nullopt;
    // Whole centiseconds now; the rest of the time due stays with the next frame.
    const Millis delayCs = due / 10;
    // With heldFrom 1000 and a frame at 1047, 47 ms are due: the delay is 4 and heldFrom becomes
    // 1040, which leaves 7 ms to the next frame.
    heldFrom += delayCs * 10;
    return static_cast<int>(std::min<Millis>(delayCs, static_cast<Millis>(std::numeric_limits<int>::max())));
}

std::optional<int> GifPacer::finish() {
    if (!holding) return std::nullopt;
    holding = false;
    // No later frame ends the last one, so it stays finalFrameMs beyond the last time shown. With
    // heldFrom 1040, lastShownAt 1047 and finalFrameMs 500, 507 ms are due, which gives 51
    // centiseconds.
    const Millis end = lastShownAt + finalFrameMs;
    const Millis due = end > heldFrom ? end - heldFrom : 0;
    // Rounded to the nearest centisecond: the total stays within 5 ms of the time shown.
    const Millis delayCs = std::max<Millis>((due + 5) / 10, MIN_DELAY_CS);
    return static_cast<int>(std::min<Millis>(delayCs, static_cast<Millis>(std::numeric_limits<int>::max())));
}

GifWriter::GifWriter(std::FILE* file, Millis lastFrameMs) : output(file), pacer(lastFrameMs) {}

GifWriter::~GifWriter() {
    // finish clears gifFile, so this closes only a GIF that was not finished.
    if (gifFile != nullptr) {
        int error = 0;
        EGifCloseFile(gifFile, &error);
    }
}

// giflib calls this for its output; a count below length tells it that the write failed.
int GifWriter::writeBytes(GifFileType* gif, const unsigned char* bytes, int length) {
    auto* file = static_cast<std::FILE*>(gif->UserData);
    return static_cast<int>(std::fwrite(bytes, 1, static_cast<std::size_t>(length), file));
}

void GifWriter::addFrame(const Frame& frame, Millis shownAt) {
    if (!ok) return;
    // The delay belongs to the held frame, not the new one. Without a delay the held frame is
    // overwritten below and never written.
    if (std::optional<int> delay = pacer.frameShown(shownAt); delay && holdingFrame) emit(heldFrame, *delay);
    heldFrame = frame;
    holdingFrame = true;
}

bool GifWriter::finish() {
    std::optional<int> delay = pacer.finish();
    if (delay && holdingFrame && ok) emit(heldFrame, *delay);
    holdingFrame = false;
    if (gifFile == nullptr) return false;
    int error = 0;
    if (EGifCloseFile(gifFile, &error) == GIF_ERROR) ok = false;
    // Closing has released the structure, so the destructor must not close it again.
    gifFile = nullptr;
    if (std::fflush(output) != 0 || std::ferror(output)) ok = false;
    return ok && started;
}

bool GifWriter::start(const Frame& frame) {
    int error = 0;
    gifFile = EGifOpen(output, &GifWriter::writeBytes, &error);
    if (gifFile == nullptr) return false;
    // Delays and looping are extension blocks, which need GIF89a. The version goes out with the
    // screen description, so it is set first.
    EGifSetGifVersion(gifFile, true);
    GifColorType colors[256];
    for (std::size_t i = 0; i < 256; ++i) {
        colors[i] = {frame.palette[i].peRed, frame.palette[i].peGreen, frame.palette[i].peBlue};
    }
    ColorMapObject* map = GifMakeMapObject(256, colors);
    if (map == nullptr) return false;
    const bool described = EGifPutScreenDesc(gifFile, frame.width, frame.height, 8, 0, map) != GIF_ERROR;
    GifFreeMapObject(map);
    if (!described) return false;
    // The Netscape application extension: loop count 0, play for ever.
    static const GifByteType NETSCAPE[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    static const GifByteType LOOP_FOREVER[] = {1, 0, 0};
    if (EGifPutExtensionLeader(gifFile, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
        EGifPutExtensionBlock(gifFile, sizeof NETSCAPE, NETSCAPE) == GIF_ERROR ||
        EGifPutExtensionBlock(gifFile, sizeof LOOP_FOREVER, LOOP_FOREVER) == GIF_ERROR ||
        EGifPutExtensionTrailer(gifFile) == GIF_ERROR) {
        return false;
    }
    canvas.width = frame.width;
    canvas.height = frame.height;
    // An empty canvas fails the size test in emitOnce, so the first picture is written whole.
    canvas.pixels.clear();
    canvas.palette = frame.palette;
    globalPalette = frame.palette;
    started = true;
    return true;
}

void GifWriter::emit(const Frame& frame, int delayCs) {
    // The delay field holds 16 bits; a longer stay is the same picture written again.
    constexpr int MAX_DELAY_CS = 65535;
    // A stay of 70000 is written as 65535 and then 4465.
    while (ok && delayCs > MAX_DELAY_CS) {
        emitOnce(frame, MAX_DELAY_CS);
        delayCs -= MAX_DELAY_CS;
    }
    if (ok) emitOnce(frame, std::max(delayCs, GifPacer::MIN_DELAY_CS));
}

void GifWriter::emitOnce(const Frame& frame, int delayCs) {
    const std::size_t size = static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height);
    if (frame.width <= 0 || frame.height <= 0 || frame.pixels.size() != size) {
        ok = false;
        return;
    }
    if (!started && !start(frame)) {
        ok = false;
        return;
    }
    if (frame.width != canvas.width || frame.height != canvas.height) {
        ok = false;  // a GIF has one screen size
        return;
    }

    // The rectangle that differs from what is on the GIF's canvas; all of it when the palette
    // changed or nothing was written yet.
    const bool samePalette = std::memcmp(frame.palette.data(), canvas.palette.data(), sizeof(canvas.palette)) == 0;
    int left = 0, top = 0, right = frame.width, bottom = frame.height;  // right and bottom exclusive
    if (samePalette && canvas.pixels.size() == size) {
        // The box starts inside out so that the first differing pixel sets all four sides.
        // Differences at (3,5) and (7,2) give left 3, top 2, right 8 and bottom 6.
        left = frame.width;
        top = frame.height;
        right = 0;
        bottom = 0;
        for (int y = 0; y < frame.height; ++y) {
            const std::size_t row = static_cast<std::size_t>(y) * static_cast<std::size_t>(frame.width);
            for (int x = 0; x < frame.width; ++x) {
                if (frame.pixels[row + static_cast<std::size_t>(x)] !=
                    canvas.pixels[row + static_cast<std::size_t>(x)]) {
                    left = std::min(left, x);
                    right = std::max(right, x + 1);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y + 1);
                }
            }
        }
        if (right == 0) {
            // Nothing changed: one unchanged pixel carries the delay.
            left = 0;
            top = 0;
            right = 1;
            bottom = 1;
        }
    }

    GraphicsControlBlock control{};
    // Each picture must stay on the canvas, because the next one may cover only the rectangle that
    // changed.
    control.DisposalMode = DISPOSE_DO_NOT;
    control.UserInputFlag = false;
    control.DelayTime = delayCs;
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    EGifGCBToExtension(&control, extension);
    // This block applies to the image that follows it, so it must come before the image
    // description.
    if (EGifPutExtension(gifFile, GRAPHICS_EXT_FUNC_CODE, sizeof extension, extension) == GIF_ERROR) {
        ok = false;
        return;
    }

    // A frame whose palette is not the file's own carries its palette with it.
    ColorMapObject* localMap = nullptr;
    // The comparison is with the file's palette, not the previous frame's: a frame that returns to
    // the first palette needs none of its own.
    if (std::memcmp(frame.palette.data(), globalPalette.data(), sizeof(globalPalette)) != 0) {
        GifColorType colors[256];
        for (std::size_t i = 0; i < 256; ++i) {
            colors[i] = {frame.palette[i].peRed, frame.palette[i].peGreen, frame.palette[i].peBlue};
        }
        localMap = GifMakeMapObject(256, colors);
        if (localMap == nullptr) {
            ok = false;
            return;
        }
    }
    const bool described =
        EGifPutImageDesc(gifFile, left, top, right - left, bottom - top, false, localMap) != GIF_ERROR;
    if (localMap != nullptr) GifFreeMapObject(localMap);
    if (!described) {
        ok = false;
        return;
    }
    rowIndices.resize(static_cast<std::size_t>(right - left));
    for (int y = top; y < bottom; ++y) {
        // In a frame 640 wide, row 2 with left 3 starts at index 1283.
        const auto first = frame.pixels.begin() + static_cast<std::ptrdiff_t>(y) * frame.width + left;
        std::copy(first, first + (right - left), rowIndices.begin());
        if (EGifPutLine(gifFile, rowIndices.data(), right - left) == GIF_ERROR) {
            ok = false;
            return;
        }
    }
    // Pixels outside the rectangle were already equal, so the whole frame now matches what the GIF
    // shows.
    canvas.pixels = frame.pixels;
    canvas.palette = frame.palette;
}

}  // namespace quillmote
