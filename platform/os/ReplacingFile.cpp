#include "platform/os/ReplacingFile.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::os {
namespace {

std::atomic<int> gFaultStep{0};

// True when the injected fault hits this step.
bool FaultNow() {
    int step = gFaultStep.load();
    while (step > 0) {
        if (gFaultStep.compare_exchange_weak(step, step - 1)) return step == 1;
    }
    return false;
}

// The process's umask, read without changing it (changing it would race with other threads).
mode_t CurrentUmask() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Umask:", 0) == 0) return static_cast<mode_t>(std::strtol(line.c_str() + 6, nullptr, 8));
    }
    return 022;
}

std::string FolderOf(const std::string& path) {
    std::string folder = std::filesystem::path(path).parent_path().string();
    return folder.empty() ? "." : folder;
}

// The temporary file's pattern beside the target: its name with ".XXXXXX" after it. A writer that works on it by
// name may make a temporary file of its own beside it in turn (libzip adds seven more bytes), so a name that
// leaves no room for both under the folder's longest name (a name of 242 to 255 bytes, which the system takes) is
// cut first, so that every file the user may name can be replaced.
std::string DefaultTempPattern(const std::string& target) {
    constexpr std::size_t kRoom = 14; // ".XXXXXX" here and as much again for the writer's own
    const std::filesystem::path path(target);
    const std::string name = NameLeavingRoom(target, kRoom);
    if (name == path.filename().string()) return target + ".XXXXXX";
    return (path.parent_path() / (name + ".XXXXXX")).string();
}

} // namespace

std::string NameLeavingRoom(const std::string& path, std::size_t room) {
    const std::string name = std::filesystem::path(path).filename().string();
    long longest = ::pathconf(FolderOf(path).c_str(), _PC_NAME_MAX);
    if (longest <= 0) longest = NAME_MAX;
    if (name.size() + room <= static_cast<std::size_t>(longest) || static_cast<std::size_t>(longest) <= room)
        return name;
    std::size_t cut = static_cast<std::size_t>(longest) - room;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    return name.substr(0, cut);
}

ReplacingFile::ReplacingFile(std::string target) : ReplacingFile(target, DefaultTempPattern(target)) {}

ReplacingFile::ReplacingFile(std::string target, std::string tempPattern)
    : target_(std::move(target)), temp_(std::move(tempPattern)) {
    const size_t unique = temp_.rfind("XXXXXX");
    const int suffix = unique == std::string::npos ? 0 : static_cast<int>(temp_.size() - unique - 6);
    fd_ = unique == std::string::npos ? (errno = EINVAL, -1) : ::mkostemps(temp_.data(), suffix, O_CLOEXEC);
    if (fd_ < 0) {
        temp_.clear();
        Fail(errno);
        return;
    }
    struct stat existing {};
    const mode_t mode = ::stat(target_.c_str(), &existing) == 0 ? (existing.st_mode & 07777) : (0666 & ~CurrentUmask());
    ::fchmod(fd_, mode);
}

ReplacingFile::~ReplacingFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!committed_ && !temp_.empty()) ::unlink(temp_.c_str());
}

bool ReplacingFile::Fail(int error) {
    if (error_ == 0) error_ = error ? error : EIO;
    return false;
}

std::string ReplacingFile::ErrorText() const {
    return "Cannot write " + target_ + ": " + std::strerror(error_);
}

bool ReplacingFile::Write(std::string_view data) {
    if (!Ok() || fd_ < 0) return Fail(EBADF);
    while (!data.empty()) {
        if (FaultNow()) return Fail(ENOSPC);
        ssize_t n = ::write(fd_, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return Fail(errno);
        }
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

bool ReplacingFile::Close() {
    if (fd_ < 0) return Ok();
    bool ok = Ok();
    if (ok && FaultNow()) ok = Fail(ENOSPC);
    if (ok && ::fsync(fd_) != 0) ok = Fail(errno);
    if (::close(fd_) != 0 && ok) ok = Fail(errno);
    fd_ = -1;
    return ok;
}

bool ReplacingFile::Commit() {
    if (!Close()) return false;
    // A writer that works by name may have put a file of its own in place of the temporary one: flush that too.
    int written = ::open(temp_.c_str(), O_RDONLY | O_CLOEXEC);
    if (written < 0) return Fail(errno);
    const bool synced = ::fsync(written) == 0;
    const int syncError = errno;
    ::close(written);
    if (!synced) return Fail(syncError);
    if (FaultNow()) return Fail(ENOSPC);
    if (std::rename(temp_.c_str(), target_.c_str()) != 0) return Fail(errno);
    committed_ = true;
    // The rename lasts only once the folder's entry is on disk as well.
    int folder = ::open(FolderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

bool WriteFileReplacing(const std::string& target, std::string_view data, std::string& error) {
    ReplacingFile file(target);
    if (file.Ok() && file.Write(data) && file.Commit()) return true;
    error = file.ErrorText();
    return false;
}

bool RenameDurably(const std::string& from, const std::string& to, std::string& error) {
    const auto fail = [&](int number) {
        error = "Cannot write " + to + ": " + std::strerror(number);
        return false;
    };
    const int fd = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return fail(errno);
    int syncError = 0;
    if (FaultNow()) syncError = ENOSPC;
    else if (::fsync(fd) != 0) syncError = errno;
    ::close(fd);
    if (syncError) return fail(syncError);
    if (FaultNow()) return fail(ENOSPC);
    if (std::rename(from.c_str(), to.c_str()) != 0) return fail(errno);
    int folder = ::open(FolderOf(to).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

void InjectReplacingFileFault(int step) { gFaultStep.store(step < 0 ? 0 : step); }

} // namespace platform::os
