// Writing a buffer to a file in 16 KB pieces at a chosen position, trimming texts and tidying folder paths.
#pragma once

#include <cstddef>
#include <string>
#include <sys/types.h>

// Positions for WriteFileData besides a byte offset (0 and above).
inline constexpr long kWriteReplace = -1;   // a new, empty file replaces any old one
inline constexpr long kWriteAppend = -2;    // after the file's last byte
inline constexpr long kWriteFromStart = -3; // from the start, without emptying the file
inline constexpr std::size_t kWritePiece = 16384;

// Writes the buffer at the position in pieces of at most 16384 bytes and returns the bytes written; writing stops
// at a failed or short piece. A missing file is created; an existing one keeps its contents unless the position
// is kWriteReplace. Throws quorvx_diskio (path, errno) when the file cannot be opened.
std::size_t WriteFileData(const std::string& path, const void* buffer, std::size_t length, long position);

// Removes white space at both ends; returns the new length.
std::size_t TrimText(std::string& text);

// Removes trailing blanks and folder separators, then appends one '/' (the folder separator of this system).
void EnsureTrailingBackslash(std::string& folder);

namespace filehelpers_detail {
// The write call used for every piece; tests put a recorder or a failing write in its place.
using WriteFunction = ssize_t (*)(int fd, const void* data, std::size_t size);
WriteFunction SetWriteFunction(WriteFunction function);
} // namespace filehelpers_detail
