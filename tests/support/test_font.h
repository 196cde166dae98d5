// The one font every test and benchmark runs on: Liberation Sans, the metric twin of Arial that
// their expected numbers were measured on.
#pragma once

#include <string>

// The file of Liberation Sans Regular: its Debian path (fonts-liberation2) when present, else what
// fontconfig gives for the family "Arial" when that is Liberation Sans; empty when neither.
const std::string& testFontPath();
