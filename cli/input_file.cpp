// Bounded single-pass reading of the run's input files.
#include "cli/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace quillmote {

namespace {

std::string mebibytes(std::size_t bytes) { return std::to_string(bytes >> 20) + " MiB"; }

}  // namespace

std::string inputName(const std::string& path) { return path == "-" ? "standard input" : "'" + path + "'"; }

bool readInput(const std::string& path, std::size_t limit, std::string* bytes, std::string* why) {
    bytes->clear();
    const bool standardInput = path == "-";
    // Non-blocking, so that opening a FIFO that no one writes to returns at once.
    const int descriptor = standardInput ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        *why = std::strerror(errno);
        return false;
    }
    auto fail = [&](const std::string& reason) {
        *why = reason;
        bytes->clear();
        if (!standardInput) ::close(descriptor);
        return false;
    };
    struct stat status {};
    if (::fstat(descriptor, &status) != 0) return fail(std::strerror(errno));
    if (S_ISDIR(status.st_mode)) return fail(std::strerror(EISDIR));
    if (S_ISREG(status.st_mode) && static_cast<unsigned long long>(status.st_size) > limit) {
        return fail("too large: more than " + mebibytes(limit));
    }
    // Reads wait for data from here on: a writer that is there gets to finish.
    if (!standardInput) {
        const int flags = ::fcntl(descriptor, F_GETFL);
        if (flags >= 0) ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK);
    }
    if (S_ISREG(status.st_mode)) bytes->reserve(static_cast<std::size_t>(status.st_size));
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(descriptor, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            // A FIFO whose writer left before it wrote may report that it has nothing yet.
            if (errno == EAGAIN) break;
            return fail(std::strerror(errno));
        }
        if (got == 0) break;
        if (bytes->size() + static_cast<std::size_t>(got) > limit)
            return fail("too large: more than " + mebibytes(limit));
        bytes->append(buffer, static_cast<std::size_t>(got));
    }
    if (!standardInput) ::close(descriptor);
    return true;
}

}  // namespace quillmote
