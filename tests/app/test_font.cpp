// Finding the app tests' font: the Debian path of Liberation Sans, else fontconfig's Arial.
#include "tests/app/test_font.h"

#include <fontconfig/fontconfig.h>

#include <filesystem>

namespace {

// Settles on one font path per process: testFontFile tries a fixed path first, asks fontconfig
// only when nothing exists there, and returns the same cached string on later calls.
std::string fontconfigArial() {
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("Arial:style=Regular"));
    if (pattern == nullptr) {
        return {};
    }
    // FcFontMatch expects a pattern that has been through both substitutions, configuration rules
    // first and then defaults.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    std::string file;
    FcChar8* name = nullptr;
    // The string handed back in name belongs to match, so it is copied into file before match is
    // destroyed.
    if (match != nullptr && FcPatternGetString(match, FC_FILE, 0, &name) == FcResultMatch) {
        file = reinterpret_cast<const char*>(name);
    }
    if (match != nullptr) {
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return file;
}

}  // namespace

std::string testFontFile() {
    static const std::string file = [] {
        const std::string liberation =
            "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
        if (std::filesystem::exists(liberation)) {
            return liberation;
        }
        return fontconfigArial();
    }();
    return file;
}
