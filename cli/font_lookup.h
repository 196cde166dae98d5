// Asking fontconfig for the system's font of a family; a small library of its own, so that tests
// and benchmarks find their font the way the command does without linking the command.
#pragma once

#include <optional>
#include <string>

namespace quillmote {

struct SystemFont {
    std::string file;
    std::string family;  // the family matched: the one asked for, or the one fontconfig put in its place
};

// fontconfig's match for `family` among scalable fonts (only an outline font can be cut into
// triangles), if its file can be read.
std::optional<SystemFont> systemFont(const std::string& family);

// A regular file that this process may read.
bool isReadableFile(const std::string& path);

}  // namespace quillmote
