// The checks that the files a command line names can be told apart, made before anything is read
// or written: no empty path, no output behind a loop of symbolic links, no two of them (an
// output and another output, or an output and an input) naming the same file, and no two inputs
// naming the same pipe.
#pragma once

#include <optional>
#include <string>

#include "cli/options.h"

namespace quillmote {

// The one-line message for the first problem with the files `options` names; empty when none.
// Character devices (/dev/null, a terminal) may take several outputs and are never the same file.
std::string checkFilePaths(const Options& options);

}  // namespace quillmote
