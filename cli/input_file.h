// Reading an input file of a run (the script, the word file, the font) once, into memory, with a
// bound, so that no file can hang the program before its first frame or flood its memory: a FIFO
// without a writer reads as empty instead of blocking the open, a pipe is read in the one pass that
// also takes its contents, and an endless stream (/dev/zero) stops at the bound.
#pragma once

#include <cstddef>
#include <string>

namespace quillmote {

// The most each input may hold, in bytes.
constexpr std::size_t MAX_SCRIPT_BYTES = std::size_t{64} << 20;
constexpr std::size_t MAX_WORD_FILE_BYTES = std::size_t{64} << 20;
constexpr std::size_t MAX_FONT_BYTES = std::size_t{256} << 20;

// The file named `path` ("-" for standard input) as the command names it in messages.
std::string inputName(const std::string& path);

// Reads all of `path` ("-" for standard input) into `bytes`. False, with `why` the reason for a
// message ("too large: more than 64 MiB", or the system's reason), when it cannot be read or holds
// more than `limit` bytes.
bool readInput(const std::string& path, std::size_t limit, std::string* bytes, std::string* why);

}  // namespace quillmote
