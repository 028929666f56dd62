#include "foundation/report/RPT_TempFile.h"

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

RPT_TempFile::RPT_TempFile(const std::string& path) : path_(path), name_(path + ".XXXXXX") {
    fd_ = ::mkstemp(name_.data());
    if (fd_ < 0) {
        error_ = errno;
        name_.clear();
        return;
    }
    struct stat existing{};
    mode_t mode;
    if (::stat(path.c_str(), &existing) == 0) {
        mode = existing.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(022);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ::fchmod(fd_, mode);
}

RPT_TempFile::~RPT_TempFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!committed_ && !name_.empty()) ::unlink(name_.c_str());
}

bool RPT_TempFile::Close() {
    if (fd_ < 0) return true;
    bool ok = ::fsync(fd_) == 0;
    if (!ok) error_ = errno;
    if (::close(fd_) != 0 && ok) ok = false, error_ = errno;
    fd_ = -1;
    return ok;
}

bool RPT_TempFile::Commit() {
    if (!Close()) return false;
    if (std::rename(name_.c_str(), path_.c_str()) != 0) {
        error_ = errno;
        return false;
    }
    committed_ = true;
    return true;
}
