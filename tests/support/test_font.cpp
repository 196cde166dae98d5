// Finds Liberation Sans at its Debian path, else through fontconfig.
#include "tests/support/test_font.h"

#include <fontconfig/fontconfig.h>
#include <unistd.h>

#include <cstring>

namespace {

const char* const PACKAGED_PATH = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";

std::string askFontconfig() {
    std::string path;
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (config == nullptr) return path;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("Arial:style=Regular"));
    if (pattern != nullptr) {
        FcConfigSubstitute(config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern* match = FcFontMatch(config, pattern, &result);
        if (match != nullptr) {
            FcChar8* family = nullptr;
            FcChar8* file = nullptr;
            if (FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch &&
                std::strcmp(reinterpret_cast<const char*>(family), "Liberation Sans") == 0 &&
                FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
                path = reinterpret_cast<const char*>(file);
            }
            FcPatternDestroy(match);
        }
        FcPatternDestroy(pattern);
    }
    FcConfigDestroy(config);
    return path;
}

}  // namespace

const std::string& testFontPath() {
    static const std::string path = access(PACKAGED_PATH, R_OK) == 0 ? std::string(PACKAGED_PATH) : askFontconfig();
    return path;
}
