// A file written beside its destination and renamed over it only once complete, so a failed export never leaves
// a half-written file in place of the old one. Removed again unless committed.
#pragma once

#include <string>

class RPT_TempFile {
public:
    // Creates the file next to path, with the permissions of the file it replaces (or the usual ones for a new
    // file). Check Ok(); on failure Error() holds the errno.
    explicit RPT_TempFile(const std::string& path);
    ~RPT_TempFile();
    RPT_TempFile(const RPT_TempFile&) = delete;
    RPT_TempFile& operator=(const RPT_TempFile&) = delete;

    bool Ok() const { return fd_ >= 0 || committed_; }
    int Error() const { return error_; }
    const std::string& Name() const { return name_; }
    // The open descriptor (-1 once closed); Close() flushes it to disk first.
    int Fd() const { return fd_; }
    bool Close();
    // Closes the file if still open and renames it over the destination; false with Error() set on failure.
    bool Commit();

private:
    std::string path_, name_;
    int fd_ = -1;
    int error_ = 0;
    bool committed_ = false;
};
