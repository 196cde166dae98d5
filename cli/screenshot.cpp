// Naming and writing the screenshot key's pictures.
#include "cli/screenshot.h"

#include <cstdio>
#include <ctime>

#include "cli/image_output.h"
#include "cli/output_file.h"

namespace quillmote {

// Turns a moment into a file name and a frame into a PNG under it. takeScreenshot joins the folder
// and the name, and the string writeScreenshot returns picks the stream: empty prints the path,
// anything else is the error. No state is kept between calls.
std::string screenshotName(std::chrono::system_clock::time_point when) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    const auto sinceEpoch = when.time_since_epoch();
    // Flooring keeps the remainder within 0 to 999 even before the epoch: -300 ms floors to -1 s
    // and leaves 700.
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(
                            sinceEpoch - std::chrono::floor<std::chrono::seconds>(sinceEpoch))
                            .count();
    std::tm local{};
    localtime_r(&seconds, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    char name[64];
    std::snprintf(name, sizeof name, "quillmote-%s-%03d.png", stamp, static_cast<int>(millis));
    return name;
}

std::string writeScreenshot(const platform::Frame& frame, const std::string& path) {
    OutputFile output;
    std::string why;
    if (!output.open(path, &why)) return "quillmote: screenshot: cannot write '" + path + "': " + why;
    const bool written = writePng(output.file(), frame);
    // commit stands first so that it also runs, and is told, after a failed write; swapped, the
    // short circuit would skip it.
    if (!output.commit(written) || !written) return "quillmote: screenshot: write error; '" + path + "' not written";
    return {};
}

void takeScreenshot(const platform::Frame& frame, const std::string& folder) {
    const std::string path = folder + "/" + screenshotName(std::chrono::system_clock::now());
    if (const std::string error = writeScreenshot(frame, path); !error.empty()) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::fflush(stderr);
        return;
    }
    std::printf("%s\n", path.c_str());
    // Piped output is block buffered, so without this a reader would get the path late.
    std::fflush(stdout);
}

}  // namespace quillmote
