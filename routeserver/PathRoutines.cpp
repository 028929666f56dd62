// Path routines over POSIX calls.
#include "routeserver/PathRoutines.h"

#include <climits>
#include <sys/stat.h>
#include <unistd.h>

namespace tkvs {

std::string WithTrailingSeparator(const std::string& path) {
    std::string result = path;
    while (!result.empty() && (result.back() == ' ' || result.back() == '/')) result.pop_back();
    return result + '/';
}

bool DirectoryExists(const std::string& path) {
    std::string folder = path;
    if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    struct stat info {};
    return !folder.empty() && stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string FolderOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string FileNameOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string HostProgramPath() {
    char buffer[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return length > 0 ? std::string(buffer, static_cast<std::size_t>(length)) : std::string();
}

std::string CurrentFolder() {
    char buffer[PATH_MAX];
    return getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string();
}

} // namespace tkvs
