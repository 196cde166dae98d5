// Finding a Helvetica-metric TrueType font for the app tests: Liberation Sans, or what
// fontconfig offers for the family Arial.
#pragma once

#include <string>

// The font's file name, or an empty string when none is installed.
std::string testFontFile();
