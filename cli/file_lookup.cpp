// Font lookup (the working directory, then fontconfig) and word-file lookup (the working
// directory, then the copies that come with the program).
#include "cli/file_lookup.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fontconfig/fontconfig.h>

namespace quillmote {

namespace {

const char* const FONT_FILE = "arial.ttf";
const char* const FONT_FAMILY = "Arial";
const char* const WORD_FILE = "Tollivane.txt";

std::string inDirectory(const std::string& directory, const std::string& name) {
    if (directory.empty()) return name;
    return directory.back() == '/' ? directory + name : directory + "/" + name;
}

std::string describeWorkingDirectoryFile(const std::string& workingDirectory, const char* name) {
    return workingDirectory.empty() ? std::string(name) + " in the working directory"
                                    : inDirectory(workingDirectory, name);
}

}  // namespace

bool isReadableFile(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && ::access(path.c_str(), R_OK) == 0;
}

std::optional<std::string> systemFontFile(const std::string& family) {
    if (!FcInit()) return std::nullopt;
    std::optional<std::string> found;
    FcPattern* pattern = FcPatternCreate();
    if (pattern != nullptr) {
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
        FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern* match = FcFontMatch(nullptr, pattern, &result);
        if (match != nullptr) {
            FcChar8* file = nullptr;
            FcBool scalable = FcFalse;
            // Only an outline font can be cut into triangles; a bitmap font is no match.
            if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
                FcPatternGetBool(match, FC_SCALABLE, 0, &scalable) == FcResultMatch && scalable &&
                isReadableFile(reinterpret_cast<const char*>(file))) {
                found = reinterpret_cast<const char*>(file);
            }
            FcPatternDestroy(match);
        }
        FcPatternDestroy(pattern);
    }
    FcFini();
    return found;
}

std::vector<std::string> fontCandidates(const std::string& workingDirectory, std::string* tried) {
    std::vector<std::string> candidates;
    const std::string local = inDirectory(workingDirectory, FONT_FILE);
    if (isReadableFile(local)) candidates.push_back(local);
    if (std::optional<std::string> system = systemFontFile(FONT_FAMILY)) candidates.push_back(*system);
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
    for (std::size_t i = 1; i < candidates.size(); ++i) {
        search.tried += (i + 1 == candidates.size() ? " and " : ", ") + candidates[i];
    }
    return search;
}

std::string executableDirectory() {
    std::string path(4096, '\0');
    const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= path.size()) return {};
    path.resize(static_cast<std::size_t>(length));
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash == 0 ? 1 : slash);
}

}  // namespace quillmote
