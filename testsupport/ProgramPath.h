// Paths of the source and build trees as test programs see them, found at run time from where the program lies.
// dervane_add_test gives a test program's path definitions (NAME="/abs/path" or NAME="$<TARGET_FILE:x>") as
// ::dervane_test::PathFromProgram("relative/to/the/program's/folder"), so that the compiled text is the same in
// every checkout and ccache reuses it across clones. Use the definitions as before: each is a const char*.
#pragma once

#include <unistd.h>

#include <climits>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>

namespace dervane_test {

// The folder of the running program followed by `relative`, as a text that lives as long as the process.
inline const char* PathFromProgram(const char* relative) {
    static std::mutex guard;
    static std::map<std::string, std::string> paths;  // nodes never move: their texts stay where they are
    std::lock_guard hold(guard);
    auto found = paths.find(relative);
    if (found != paths.end()) return found->second.c_str();
    char self[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    const std::filesystem::path program(std::string(self, length > 0 ? static_cast<std::size_t>(length) : 0));
    std::string path = (program.parent_path() / relative).lexically_normal().string();
    if (path.size() > 1 && path.back() == '/') path.pop_back();
    return paths.emplace(relative, std::move(path)).first->second.c_str();
}

}  // namespace dervane_test
