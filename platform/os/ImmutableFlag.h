// For tests: a file or folder that nobody may change, root included (the file system's immutable flag), as a
// database or its folder that may be read but not written.
#pragma once

#include <filesystem>
#include <utility>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace platform::os {

// Sets or clears the immutable flag of a file or folder; false where the file system or the user cannot.
inline bool SetImmutable(const std::filesystem::path& path, bool on) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
    if (fd < 0) return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}

// The flag set for as long as the object lives; `set` tells whether it could be.
struct Immutable {
    std::filesystem::path path;
    bool set;
    explicit Immutable(std::filesystem::path p) : path(std::move(p)), set(SetImmutable(path, true)) {}
    ~Immutable() {
        if (set) SetImmutable(path, false);
    }
    Immutable(const Immutable&) = delete;
    Immutable& operator=(const Immutable&) = delete;
};

}  // namespace platform::os
