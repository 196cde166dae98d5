// The screenshot key's picture: the frame on screen written as a PNG named by the moment it was taken.
#pragma once

#include <chrono>
#include <string>

#include "platform/host.h"

namespace quillmote {

// "quillmote-YYYYMMDD-HHMMSS-mmm.png" for a moment on the local clock (mmm its milliseconds).
std::string screenshotName(std::chrono::system_clock::time_point when);

// Writes the frame to `path` as --png writes the last frame: the same PNG, through a temporary file
// beside it. Returns the one-line message of a failure, naming the path; empty on success.
std::string writeScreenshot(const platform::Frame& frame, const std::string& path);

// What the screenshot key does: writes the frame into `folder` under screenshotName of the moment,
// then prints the picture's path on standard output, or the failure's message on standard error.
void takeScreenshot(const platform::Frame& frame, const std::string& folder);

}  // namespace quillmote
