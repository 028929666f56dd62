#include "foundation/util/FileHelpers.h"

#include "foundation/util/QuorvExceptions.h"
#include "foundation/util/TextScan.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

ssize_t PosixWrite(int fd, const void* data, std::size_t size) {
    ssize_t written;
    do {
        written = ::write(fd, data, size);
    } while (written < 0 && errno == EINTR);
    return written;
}

filehelpers_detail::WriteFunction currentWrite = &PosixWrite;

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

} // namespace

namespace filehelpers_detail {
WriteFunction SetWriteFunction(WriteFunction function) {
    WriteFunction previous = currentWrite;
    currentWrite = function ? function : &PosixWrite;
    return previous;
}
} // namespace filehelpers_detail

std::size_t WriteFileData(const std::string& path, const void* buffer, std::size_t length, long position) {
    const int flags = position == kWriteReplace ? O_WRONLY | O_CREAT | O_TRUNC : O_RDWR | O_CREAT;
    FileDescriptor file(::open(path.c_str(), flags | O_CLOEXEC, 0666));
    if (file.get() < 0) {
        throw quorvx_diskio(path, errno);
    }
    if (position >= 0) {
        ::lseek(file.get(), position, SEEK_SET);
    } else if (position == kWriteAppend) {
        ::lseek(file.get(), 0, SEEK_END);
    }
    const auto* bytes = static_cast<const char*>(buffer);
    std::size_t total = 0;
    while (total < length) {
        const std::size_t piece = std::min(kWritePiece, length - total);
        const ssize_t written = currentWrite(file.get(), bytes + total, piece);
        if (written <= 0) {
            break;
        }
        total += static_cast<std::size_t>(written);
        if (static_cast<std::size_t>(written) < kWritePiece) {
            break;
        }
    }
    return total;
}

std::size_t TrimText(std::string& text) {
    text = std::string(textscan::Trimmed(text));
    return text.size();
}

void EnsureTrailingBackslash(std::string& folder) {
    while (!folder.empty() && (folder.back() == ' ' || folder.back() == '/')) {
        folder.pop_back();
    }
    folder += '/';
}
