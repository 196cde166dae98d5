// Finds Liberation Sans through fontconfig, falling back to its Debian path.
#include "tests/glyphs/test_font.h"

#include <fontconfig/fontconfig.h>
#include <unistd.h>

#include <cstring>

namespace {

// Answers where the test font lies as one path string, empty when it can't be found. The accessor
// runs the search on its first call and hands out the same string from then on. The search prefers
// fontconfig's answer and tries the fixed path only when that answer is empty.
const char* const packagedPath = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";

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
      // FcFontMatch gives the nearest font installed, so the family must be compared: a real Arial
      // is turned down here. The strings belong to the match, so the path is copied before it is
      // destroyed.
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

std::string findLiberationSans() {
  std::string path = askFontconfig();
  if (path.empty() && access(packagedPath, R_OK) == 0) path = packagedPath;
  return path;
}

}  // namespace

const std::string& liberationSansPath() {
  static const std::string path = findLiberationSans();
  return path;
}
