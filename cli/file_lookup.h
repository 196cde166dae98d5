// Finding the font and the word file a run uses when the command line names none.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/font_lookup.h"

namespace quillmote {

struct FileSearch {
    std::optional<std::string> found;
    std::string tried;  // every place looked at, for the message when nothing was found
};

// arial.ttf in `workingDirectory` ("" for the current one), else the system's scalable font for the
// family Arial as fontconfig matches it (Liberation Sans on Debian).
FileSearch findFont(const std::string& workingDirectory);
// The places findFont would take, in order, each a readable file (not yet known to be a font); the
// description of all places looked at goes to `tried` when it is not null.
std::vector<std::string> fontCandidates(const std::string& workingDirectory, std::string* tried);

// Where the word file is looked for, in order: Tollivane.txt in `workingDirectory`, the copy next
// to the executable (data/ beside it, or ../share/quillmote as installed), the installed data
// folder, and the data folder of the source tree the program was built from.
std::vector<std::string> wordFileCandidates(const std::string& workingDirectory,
                                            const std::string& executableDirectory);
FileSearch findWordFile(const std::string& workingDirectory, const std::string& executableDirectory);

// The folder of the running executable, from /proc/self/exe; "" when it cannot be told.
std::string executableDirectory();

}  // namespace quillmote
