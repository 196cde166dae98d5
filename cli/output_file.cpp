// Output files written through a temporary file beside the target, or directly to a special file.
#include "cli/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace quillmote {

namespace {

// A path that does not exist yet may still be a symbolic link to where the output is to go: links
// are followed to the path they end at. A loop or a chain too long is left to the creation to
// report.
std::string followLinks(const std::string& path) {
    std::string current = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat status {};
        if (::lstat(current.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return current;
        char buffer[PATH_MAX];
        const ssize_t length = ::readlink(current.c_str(), buffer, sizeof buffer - 1);
        if (length <= 0) return current;
        const std::string link(buffer, static_cast<std::size_t>(length));
        if (link.front() == '/') {
            current = link;
        } else {
            const std::size_t slash = current.rfind('/');
            current = slash == std::string::npos ? link : current.substr(0, slash + 1) + link;
        }
    }
    return current;
}

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string baseOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

OutputFile::~OutputFile() { discard(); }

bool OutputFile::open(const std::string& path, std::string* why) {
    discard();
    path_ = path;
    struct stat status {};
    const bool exists = ::stat(path.c_str(), &status) == 0;
    if (exists && S_ISDIR(status.st_mode)) {
        *why = std::strerror(EISDIR);
        return false;
    }
    if (exists && !S_ISREG(status.st_mode)) {
        target_ = path;
        file_ = std::fopen(path.c_str(), "wb");
        if (file_ == nullptr) {
            *why = std::strerror(errno);
            return false;
        }
        return true;
    }
    if (exists) {
        char* resolved = ::realpath(path.c_str(), nullptr);
        target_ = resolved != nullptr ? resolved : path;
        std::free(resolved);
    } else {
        target_ = followLinks(path);
    }
    std::string pattern = folderOf(target_) + "/." + baseOf(target_) + ".XXXXXX";
    const int descriptor = ::mkstemp(pattern.data());
    if (descriptor < 0) {
        *why = std::strerror(errno);
        return false;
    }
    // mkstemp makes the file private; the output gets the mode an existing file has, else the
    // usual mode of a new file under the umask.
    mode_t mode = 0;
    if (exists) {
        mode = status.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ::fchmod(descriptor, mode);
    file_ = ::fdopen(descriptor, "wb");
    if (file_ == nullptr) {
        *why = std::strerror(errno);
        ::close(descriptor);
        ::unlink(pattern.c_str());
        return false;
    }
    written_ = pattern;
    return true;
}

bool OutputFile::commit(bool keep) {
    if (file_ == nullptr) return false;
    const bool flushed = std::fflush(file_) == 0 && !std::ferror(file_);
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    bool ok = flushed && closed;
    if (!written_.empty()) {
        if (ok && keep) ok = std::rename(written_.c_str(), target_.c_str()) == 0;
        if (!ok || !keep) ::unlink(written_.c_str());
        written_.clear();
    }
    return ok;
}

void OutputFile::discard() {
    if (file_ != nullptr) {
        std::fclose(file_);
        file_ = nullptr;
    }
    if (!written_.empty()) {
        ::unlink(written_.c_str());
        written_.clear();
    }
}

}  // namespace quillmote
