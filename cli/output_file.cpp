// Output files written through a temporary file beside the target, or directly to a special file.
#include "cli/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "cli/stop_signals.h"

namespace quillmote {

namespace {

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string baseOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Opens a special file for writing. Opening a FIFO waits for its reader, as the shell's `>` does;
// a stop signal ends the wait, with `why` saying so.
std::FILE* openDirectly(const std::string& path, std::string* why) {
    int descriptor = -1;
    {
        const InterruptingStopSignals interrupting;
        while (descriptor < 0 && stopSignal() == 0) {
            descriptor = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
            if (descriptor < 0 && errno != EINTR) {
                *why = std::strerror(errno);
                return nullptr;
            }
        }
    }
    if (descriptor < 0) {
        *why = "interrupted while waiting for a reader";
        return nullptr;
    }
    std::FILE* stream = ::fdopen(descriptor, "wb");
    if (stream == nullptr) {
        *why = std::strerror(errno);
        ::close(descriptor);
    }
    return stream;
}

}  // namespace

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

OutputFile::~OutputFile() { discard(); }

bool OutputFile::open(const std::string& path, std::string* why) {
    discard();
    namedPath = path;
    struct stat status {};
    const bool exists = ::stat(path.c_str(), &status) == 0;
    // A path that is not there may still be made; any other reason it cannot be looked at (a loop
    // of symbolic links, a file where a folder should be) stops the output here, before the
    // creation could replace a link of the loop with a file.
    if (!exists && errno != ENOENT) {
        *why = std::strerror(errno);
        return false;
    }
    if (exists && S_ISDIR(status.st_mode)) {
        *why = std::strerror(EISDIR);
        return false;
    }
    if (exists && !S_ISREG(status.st_mode)) {
        target = path;
        stream = openDirectly(path, why);
        return stream != nullptr;
    }
    if (exists) {
        char* resolved = ::realpath(path.c_str(), nullptr);
        target = resolved != nullptr ? resolved : path;
        std::free(resolved);
    } else {
        target = followLinks(path);
    }
    std::string pattern = folderOf(target) + "/." + baseOf(target) + ".XXXXXX";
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
    stream = ::fdopen(descriptor, "wb");
    if (stream == nullptr) {
        *why = std::strerror(errno);
        ::close(descriptor);
        ::unlink(pattern.c_str());
        return false;
    }
    temporaryPath = pattern;
    return true;
}

bool OutputFile::commit(bool keep) {
    if (stream == nullptr) return false;
    const bool flushed = std::fflush(stream) == 0 && !std::ferror(stream);
    const bool closed = std::fclose(stream) == 0;
    stream = nullptr;
    bool ok = flushed && closed;
    if (!temporaryPath.empty()) {
        if (ok && keep) ok = std::rename(temporaryPath.c_str(), target.c_str()) == 0;
        if (!ok || !keep) ::unlink(temporaryPath.c_str());
        temporaryPath.clear();
    }
    return ok;
}

void OutputFile::discard() {
    if (stream != nullptr) {
        std::fclose(stream);
        stream = nullptr;
    }
    if (!temporaryPath.empty()) {
        ::unlink(temporaryPath.c_str());
        temporaryPath.clear();
    }
}

}  // namespace quillmote
