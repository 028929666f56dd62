// Small path routines of the routing server library (folders end in '/', case is kept).
#pragma once

#include <string>

namespace tkvs {

// Removes trailing blanks and separators, then appends exactly one '/' (an empty path becomes "/").
std::string WithTrailingSeparator(const std::string& path);
// True when the path, with one trailing separator removed, names an existing folder.
bool DirectoryExists(const std::string& path);
// The folder part of a path, up to and including its last '/' (empty when it has none).
std::string FolderOf(const std::string& path);
// The file-name part of a path, after its last '/'.
std::string FileNameOf(const std::string& path);
// The running host program's full path.
std::string HostProgramPath();
// The current working folder ("" when it cannot be had).
std::string CurrentFolder();

} // namespace tkvs
