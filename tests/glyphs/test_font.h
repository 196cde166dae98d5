// Finds the font the glyph tests run on: Liberation Sans, the metric twin of Arial.
#pragma once

#include <string>

// The file of Liberation Sans Regular: what fontconfig gives for the family "Arial" when that
// is Liberation Sans, else the file at its Debian path when present; empty when neither.
const std::string& liberationSansPath();
