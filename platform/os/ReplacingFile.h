// Files replaced whole or not at all: the new contents go to a uniquely named file beside the target, which is
// flushed to disk and then renamed over the target, and the folder is flushed so that the rename itself lasts.
// A full disk, a crash or a failed step leaves the old file as it was and no temporary file behind.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform::os {

class ReplacingFile {
public:
    // Creates the temporary file next to target (its name and six unique characters, the name cut where they
    // would leave no room for a writer's own temporary name beside it), with the permissions of the file it replaces (or, for a new file,
    // the usual ones under the process's umask). Check Ok().
    explicit ReplacingFile(std::string target);
    // The same with the temporary file named by `tempPattern`, a path in the target's folder whose "XXXXXX" is
    // made unique and may be followed by a suffix (".<name>.XXXXXX.tmp"), for folders where leftovers are
    // recognised by name.
    ReplacingFile(std::string target, std::string tempPattern);
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    bool Ok() const { return error_ == 0; }
    // The errno of the failed step, and the failure worded for a message ("Cannot write <target>: <reason>").
    int Error() const { return error_; }
    std::string ErrorText() const;
    // The temporary file, for writers that open files by name; its open descriptor (-1 once closed).
    const std::string& Name() const { return temp_; }
    int Fd() const { return fd_; }

    // Appends to the temporary file; false (and Error set) when the write fails.
    [[nodiscard]] bool Write(std::string_view data);
    // Flushes the temporary file to disk and closes it.
    [[nodiscard]] bool Close();
    // Closes the file if still open, renames it over the target and flushes the folder; false on failure, when the
    // target is left as it was.
    [[nodiscard]] bool Commit();

private:
    bool Fail(int error);
    std::string target_, temp_;
    int fd_ = -1;
    int error_ = 0;
    bool committed_ = false;
};

// Replaces target with data through a ReplacingFile; on failure error holds the reason and target is unchanged.
[[nodiscard]] bool WriteFileReplacing(const std::string& target, std::string_view data, std::string& error);

// A file written by another program (a dump, a copy) made durable under its final name: flushed to disk, renamed
// to `to` and the folder flushed. On failure error holds the reason and `from` is where it was.
[[nodiscard]] bool RenameDurably(const std::string& from, const std::string& to, std::string& error);

// For tests of the callers: the step-th write, flush or rename from now (1 the next) fails as on a full disk
// (ENOSPC); 0 turns it off. RenameDurably's flush and rename are steps too.
void InjectReplacingFileFault(int step);

// The file name of path, or where it leaves fewer than room bytes under its folder's longest name (for working
// names made from it), the name cut that much short, never inside a character.
std::string NameLeavingRoom(const std::string& path, std::size_t room);

} // namespace platform::os
