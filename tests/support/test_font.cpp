// Finds Liberation Sans at its Debian path, else through the command's fontconfig lookup.
#include "tests/support/test_font.h"

#include <optional>

#include "cli/font_lookup.h"

namespace {

const char* const PACKAGED_PATH = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";

std::string findTestFont() {
    if (quillmote::isReadableFile(PACKAGED_PATH)) return PACKAGED_PATH;
    const std::optional<quillmote::SystemFont> font = quillmote::systemFont("Arial");
    return font && font->family == "Liberation Sans" ? font->file : std::string();
}

}  // namespace

const std::string& testFontPath() {
    static const std::string path = findTestFont();
    return path;
}
