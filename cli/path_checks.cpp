// Checking the command line's file paths against one another before a run.
#include "cli/path_checks.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "cli/output_file.h"

namespace quillmote {

namespace {

struct NamedFile {
    const char* option;
    const std::optional<std::string>* path;
    bool output;
};

// What a path stands for, so that two spellings of one file compare equal: the device and inode of
// a file that exists, else the folder's real path and the name the last link points to.
struct FileIdentity {
    bool exists = false;
    bool regular = false;  // a regular file, which reads the same every time
    dev_t device = 0;
    ino_t inode = 0;
    std::string resolved;

    bool operator==(const FileIdentity& other) const {
        if (exists != other.exists) return false;
        return exists ? device == other.device && inode == other.inode : resolved == other.resolved;
    }
};

std::optional<FileIdentity> identify(const std::string& path) {
    FileIdentity identity;
    struct stat status {};
    if (::stat(path.c_str(), &status) == 0) {
        if (S_ISCHR(status.st_mode)) return std::nullopt;
        identity.exists = true;
        identity.regular = S_ISREG(status.st_mode);
        identity.device = status.st_dev;
        identity.inode = status.st_ino;
        return identity;
    }
    const std::string target = followLinks(path);
    const std::size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
    char* real = ::realpath(folder.c_str(), nullptr);
    identity.resolved = (real != nullptr ? std::string(real) : folder) + "/" + target.substr(slash + 1);
    std::free(real);
    return identity;
}

}  // namespace

std::string checkFilePaths(const Options& options) {
    const NamedFile files[] = {
        {"--font", &options.fontFile, false},     {"--words", &options.wordFile, false},
        {"--script", &options.scriptFile, false}, {"--png", &options.pngFile, true},
        {"--gif", &options.gifFile, true},        {"--trace", &options.traceFile, true},
        {"--record", &options.recordFile, true},
    };
    for (const NamedFile& file : files) {
        if (*file.path && (*file.path)->empty())
            return std::string("quillmote: ") + file.option + ": the path is empty";
    }
    for (const NamedFile& file : files) {
        if (!file.output || !*file.path) continue;
        struct stat status {};
        // A path that is not there yet is made by the run; any other failure to look it up (a loop
        // of symbolic links above all, which the creation would replace with a file) is final.
        if (::stat((*file.path)->c_str(), &status) != 0 && errno != ENOENT) {
            return std::string("quillmote: ") + file.option + ": cannot write '" + **file.path +
                   "': " + std::strerror(errno);
        }
    }
    std::vector<std::pair<const NamedFile*, FileIdentity>> seen;
    for (const NamedFile& file : files) {
        // Standard input is no file of the command line's naming.
        if (!*file.path || (!file.output && **file.path == "-")) continue;
        const std::optional<FileIdentity> identity = identify(**file.path);
        if (!identity) continue;
        for (const auto& [earlier, earlierIdentity] : seen) {
            if (!(earlierIdentity == *identity)) continue;
            if (earlier->output || file.output) {
                return std::string("quillmote: ") + earlier->option + " and " + file.option + " name the same file '" +
                       **file.path + "'";
            }
            // Each input is read once, whole: a regular file gives the same bytes to both, but a
            // pipe would give them all to the first and none to the second, as standard input
            // would (which only one input may read).
            if (!identity->regular && identity->exists) {
                return std::string("quillmote: ") + earlier->option + " and " + file.option + " name the same pipe '" +
                       **file.path + "', which only one of them can read";
            }
        }
        seen.emplace_back(&file, *identity);
    }
    return {};
}

}  // namespace quillmote
