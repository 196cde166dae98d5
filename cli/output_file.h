// One output file of a run, written so that a failed run never destroys what its path names: a
// regular file (or a path not there yet) is written to a temporary file beside it and renamed over
// it once complete; anything else that exists (a device, a FIFO, /dev/stdout) is written to
// directly and never removed (a FIFO once its reader is there). A symbolic link is followed: its
// target is what gets written.
#pragma once

#include <cstdio>
#include <string>

namespace quillmote {

// The path that `path` ends at once the symbolic links it names are followed, also where the last
// one points to nothing yet; `path` itself when it is no link. A loop ends the walk after 40 links.
std::string followLinks(const std::string& path);

class OutputFile {
public:
    OutputFile() = default;
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Opens `path` for writing. Returns false, with `why` set and nothing created, when it cannot.
    bool open(const std::string& path, std::string* why);
    bool isOpen() const { return stream != nullptr; }
    std::FILE* file() const { return stream; }
    const std::string& path() const { return namedPath; }

    // Flushes and closes; true when everything reached the file. The temporary file then takes
    // the target's place, or is removed when `keep` is false or anything failed. A file written
    // directly is closed and left where it is in every case.
    bool commit(bool keep);
    // Closes and drops what was written: the temporary file is removed, a direct target is left.
    void discard();

private:
    std::string namedPath;      // as the command line named it
    std::string target;         // what the path names once symbolic links are followed
    std::string temporaryPath;  // the temporary file; empty when the target is written directly
    std::FILE* stream = nullptr;
};

}  // namespace quillmote
