// Reads a screenshot in X's window-dump format (xwd) and measures the program's 640 by 480 screen
// as shown in a window: for each asked-for box of screen pixels, how many are dark (ink), how many
// light, how many grey (neither: the window's grey overlay text), and the mean row and column of
// the dark ones.
//
//   xwd_ink SHOT.xwd WINDOW_X WINDOW_Y WINDOW_WIDTH WINDOW_HEIGHT [LEFT TOP RIGHT BOTTOM]...
//   xwd_ink SHOT.xwd --root [LEFT TOP RIGHT BOTTOM]...
//
// The window's rectangle is in root coordinates; the screen is scaled into it to fit, aspect kept
// and centred, as the SDL host shows it. Boxes are in screen pixels, right and bottom excluded;
// with --root they are boxes of the root window's own pixels (the bars around the picture, say).
// One line per box: "dark=N light=N grey=N meany=Y meanx=X" (both -1 when no pixel is dark).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr int SCREEN_WIDTH = 640;
constexpr int SCREEN_HEIGHT = 480;

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> rgb;  // 0xRRGGBB, row by row
};

std::uint32_t bigEndian32(const std::vector<unsigned char>& data, std::size_t at) {
    return (std::uint32_t{data[at]} << 24) | (std::uint32_t{data[at + 1]} << 16) | (std::uint32_t{data[at + 2]} << 8) |
           std::uint32_t{data[at + 3]};
}

// The colour component selected by `mask`, scaled to 0..255.
std::uint32_t component(std::uint32_t pixel, std::uint32_t mask) {
    if (mask == 0) return 0;
    int shift = 0;
    while (((mask >> shift) & 1) == 0) ++shift;
    const std::uint32_t largest = mask >> shift;
    return ((pixel & mask) >> shift) * 255 / largest;
}

// Only the form X servers dump a true-colour root window in: ZPixmap, 24 or 32 bits per pixel.
bool readXwd(const char* path, Image* image, std::string* error) {
    std::ifstream file(path, std::ios::binary);
    const std::vector<unsigned char> data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    constexpr std::size_t HEADER_FIELDS = 25;
    if (data.size() < HEADER_FIELDS * 4) {
        *error = "too short for an xwd header";
        return false;
    }
    std::uint32_t field[HEADER_FIELDS];
    for (std::size_t i = 0; i < HEADER_FIELDS; ++i) field[i] = bigEndian32(data, i * 4);
    const std::uint32_t headerSize = field[0], version = field[1], format = field[2];
    const std::uint32_t width = field[4], height = field[5], byteOrder = field[7];
    const std::uint32_t bitsPerPixel = field[11], bytesPerLine = field[12];
    const std::uint32_t redMask = field[14], greenMask = field[15], blueMask = field[16];
    const std::uint32_t colours = field[19];
    constexpr std::uint32_t ZPIXMAP = 2, COLOUR_ENTRY_BYTES = 12;
    if (version != 7 || format != ZPIXMAP || (bitsPerPixel != 24 && bitsPerPixel != 32)) {
        *error = "not a true-colour ZPixmap xwd";
        return false;
    }
    const std::size_t pixelsAt = std::size_t{headerSize} + std::size_t{colours} * COLOUR_ENTRY_BYTES;
    if (data.size() < pixelsAt + std::size_t{bytesPerLine} * height) {
        *error = "pixel data cut short";
        return false;
    }
    const std::size_t bytesPerPixel = bitsPerPixel / 8;
    image->width = static_cast<int>(width);
    image->height = static_cast<int>(height);
    image->rgb.resize(std::size_t{width} * height);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::size_t at = pixelsAt + std::size_t{y} * bytesPerLine + x * bytesPerPixel;
            std::uint32_t pixel = 0;
            for (std::size_t b = 0; b < bytesPerPixel; ++b) {
                // Byte order 0 is least significant byte first.
                const std::size_t index = byteOrder == 0 ? bytesPerPixel - 1 - b : b;
                pixel = (pixel << 8) | data[at + index];
            }
            image->rgb[std::size_t{y} * width + x] =
                (component(pixel, redMask) << 16) | (component(pixel, greenMask) << 8) | component(pixel, blueMask);
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const bool root = argc >= 3 && std::string(argv[2]) == "--root";
    const int firstBox = root ? 3 : 6;
    if (argc < firstBox || (argc - firstBox) % 4 != 0) {
        std::cerr << "usage: xwd_ink SHOT.xwd WINDOW_X WINDOW_Y WINDOW_WIDTH WINDOW_HEIGHT [LEFT TOP RIGHT BOTTOM]...\n"
                     "       xwd_ink SHOT.xwd --root [LEFT TOP RIGHT BOTTOM]...\n";
        return 2;
    }
    Image image;
    std::string error;
    if (!readXwd(argv[1], &image, &error)) {
        std::cerr << "xwd_ink: " << argv[1] << ": " << error << "\n";
        return 1;
    }
    // Root pixel (x, y) is the picture's pixel (x, y) at scale 1 from the root's corner.
    double scale = 1, left = 0, top = 0;
    if (!root) {
        const double windowX = std::atof(argv[2]), windowY = std::atof(argv[3]);
        const double windowWidth = std::atof(argv[4]), windowHeight = std::atof(argv[5]);
        const double scaleX = windowWidth / SCREEN_WIDTH, scaleY = windowHeight / SCREEN_HEIGHT;
        scale = scaleX < scaleY ? scaleX : scaleY;
        left = windowX + (windowWidth - SCREEN_WIDTH * scale) / 2;
        top = windowY + (windowHeight - SCREEN_HEIGHT * scale) / 2;
    }

    for (int box = firstBox; box < argc; box += 4) {
        const int x0 = std::atoi(argv[box]), y0 = std::atoi(argv[box + 1]);
        const int x1 = std::atoi(argv[box + 2]), y1 = std::atoi(argv[box + 3]);
        long dark = 0, light = 0, grey = 0;
        double rowSum = 0, columnSum = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                // The root pixel under the centre of screen pixel (x, y).
                const int rootX = static_cast<int>(left + (x + 0.5) * scale);
                const int rootY = static_cast<int>(top + (y + 0.5) * scale);
                if (rootX < 0 || rootY < 0 || rootX >= image.width || rootY >= image.height) continue;
                const std::uint32_t rgb = image.rgb[static_cast<std::size_t>(rootY) * image.width + rootX];
                const int sum = static_cast<int>((rgb >> 16) & 0xFF) + static_cast<int>((rgb >> 8) & 0xFF) +
                                static_cast<int>(rgb & 0xFF);
                if (sum < 3 * 96) {
                    ++dark;
                    rowSum += y;
                    columnSum += x;
                } else if (sum > 3 * 200) {
                    ++light;
                } else {
                    ++grey;
                }
            }
        }
        std::printf("dark=%ld light=%ld grey=%ld meany=%d meanx=%d\n", dark, light, grey,
                    dark > 0 ? static_cast<int>(rowSum / dark) : -1,
                    dark > 0 ? static_cast<int>(columnSum / dark) : -1);
    }
    return 0;
}
