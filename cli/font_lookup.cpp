// The fontconfig match for a family, and the readable-file check it shares with the file lookup.
#include "cli/font_lookup.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fontconfig/fontconfig.h>

namespace quillmote {

// Turns a family name into a font file through fontconfig, and checks that a path is a readable
// regular file. systemFont builds a pattern, lets fontconfig complete it, asks for the best match
// and accepts it only if it is scalable and passes isReadableFile.
bool isReadableFile(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && ::access(path.c_str(), R_OK) == 0;
}

std::optional<SystemFont> systemFont(const std::string& family) {
    if (!FcInit()) return std::nullopt;
    std::optional<SystemFont> found;
    FcPattern* pattern = FcPatternCreate();
    if (pattern != nullptr) {
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
        FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
        // FcFontMatch expects both substitutions to have been made on the pattern: first the
        // configuration's rules, then the defaults for whatever is still unset.
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern* match = FcFontMatch(nullptr, pattern, &result);
        if (match != nullptr) {
            FcChar8* file = nullptr;
            FcChar8* matchedFamily = nullptr;
            FcBool scalable = FcFalse;
            // A bitmap font is no match, even when it is the best fontconfig has.
            if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
                FcPatternGetString(match, FC_FAMILY, 0, &matchedFamily) == FcResultMatch &&
                FcPatternGetBool(match, FC_SCALABLE, 0, &scalable) == FcResultMatch && scalable &&
                isReadableFile(reinterpret_cast<const char*>(file))) {
                // The strings belong to the match, so they are copied into the result before the
                // match is destroyed.
                found = SystemFont{reinterpret_cast<const char*>(file), reinterpret_cast<const char*>(matchedFamily)};
            }
            FcPatternDestroy(match);
        }
        FcPatternDestroy(pattern);
    }
    FcFini();
    return found;
}

}  // namespace quillmote
