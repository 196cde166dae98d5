// Font lookup (the working directory, then fontconfig) and word-file lookup (the working
// directory, then the copies that come with the program).
#include "cli/file_lookup.h"

#include <unistd.h>

#include "cli/font_lookup.h"

namespace quillmote {

namespace {

// Builds ordered lists of paths where the font and the word file may lie, and picks from them. The
// font list holds only files already found readable, so findFont takes its first entry. The word
// file list is built unchecked, and findWordFile tests each entry in turn until one can be read.
// Both lists start with the working directory, so a user's own copy there wins over the others.
const char* const FONT_FILE = "arial.ttf";
const char* const FONT_FAMILY = "Arial";
const char* const WORD_FILE = "Tollivane.txt";

// An empty directory gives the bare name, which the system resolves against the current directory.
std::string inDirectory(const std::string& directory, const std::string& name) {
    if (directory.empty()) return name;
    return directory.back() == '/' ? directory + name : directory + "/" + name;
}

std::string describeWorkingDirectoryFile(const std::string& workingDirectory, const char* name) {
    return workingDirectory.empty() ? std::string(name) + " in the working directory"
                                    : inDirectory(workingDirectory, name);
}

}  // namespace

std::vector<std::string> fontCandidates(const std::string& workingDirectory, std::string* tried) {
    std::vector<std::string> candidates;
    const std::string local = inDirectory(workingDirectory, FONT_FILE);
    if (isReadableFile(local)) candidates.push_back(local);
    // No second check is needed here: systemFont returns only a file it has found readable.
    if (std::optional<SystemFont> system = systemFont(FONT_FAMILY)) candidates.push_back(system->file);
    if (tried != nullptr) {
        *tried = describeWorkingDirectoryFile(workingDirectory, FONT_FILE) + " and fontconfig's font for the family " +
                 FONT_FAMILY;
    }
    return candidates;
}

FileSearch findFont(const std::string& workingDirectory) {
    FileSearch search;
    const std::vector<std::string> candidates = fontCandidates(workingDirectory, &search.tried);
    if (!candidates.empty()) {
        search.found = candidates.front();
    }
    return search;
}

std::vector<std::string> wordFileCandidates(const std::string& workingDirectory,
                                            const std::string& executableDirectory) {
    std::vector<std::string> candidates{inDirectory(workingDirectory, WORD_FILE)};
    // Without this check an unknown executable folder would turn into the relative path "data" and
    // point into the current directory.
    if (!executableDirectory.empty()) {
        candidates.push_back(inDirectory(inDirectory(executableDirectory, "data"), WORD_FILE));
        candidates.push_back(inDirectory(inDirectory(executableDirectory, "../share/quillmote"), WORD_FILE));
    }
    candidates.push_back(inDirectory(QUILLMOTE_INSTALL_DATA_DIR, WORD_FILE));
    candidates.push_back(inDirectory(QUILLMOTE_SOURCE_DATA_DIR, WORD_FILE));
    return candidates;
}

FileSearch findWordFile(const std::string& workingDirectory, const std::string& executableDirectory) {
    FileSearch search;
    const std::vector<std::string> candidates = wordFileCandidates(workingDirectory, executableDirectory);
    for (const std::string& candidate : candidates) {
        if (isReadableFile(candidate)) {
            search.found = candidate;
            return search;
        }
    }
    search.tried = describeWorkingDirectoryFile(workingDirectory, WORD_FILE);
    // Entry 0 is the working directory, described above. With five candidates, commas precede the
    // second to fourth and " and " the fifth.
    for (std::size_t i = 1; i < candidates.size(); ++i) {
        search.tried += (i + 1 == candidates.size() ? " and " : ", ") + candidates[i];
    }
    return search;
}

std::string executableDirectory() {
    std::string path(4096, '\0');
    const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
    // readlink cuts a long path without an error, so a result that fills the whole buffer counts
    // as unknown.
    if (length <= 0 || static_cast<std::size_t>(length) >= path.size()) return {};
    path.resize(static_cast<std::size_t>(length));
    const std::size_t slash = path.rfind('/');
    // "/usr/bin/quillmote" gives "/usr/bin"; for "/quillmote" the slash itself is kept, since an
    // empty result means unknown.
    return slash == std::string::npos ? std::string() : path.substr(0, slash == 0 ? 1 : slash);
}

}  // namespace quillmote
