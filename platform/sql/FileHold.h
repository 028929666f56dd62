// Who uses a local database file, between programs. Two programs (two users of one PC, two PCs on a shared folder)
// may open one SQLite file at once; the engine keeps their transactions apart, but work that replaces the file or
// moves its data into other files (the rebuild renames a fresh copy over it) must have it alone: a program that
// has the old file open would go on saving into a file no path names any more, and every save would be lost.
//
// So each connection to a file shares it with an advisory lock (a read lock on one byte far beyond any data, on
// the open file description: `F_OFD_SETLK`), and the work that must have the file alone asks for the write lock
// on that byte. The locks are the system's: they end with the process, so a program that crashed or was killed
// leaves nothing behind. Within one process every connection and hold of a file share one descriptor and one
// lock, so the program's own connections never keep it from holding its file alone.
//
// A file system that keeps no such locks (some shares) leaves each program to itself, as before.
//
// The descriptor is closed when the last hold of its file ends, after the engine's connection closed: closing any
// descriptor of a file drops the engine's own locks on it in this process, so no other descriptor of an open
// database is ever opened and closed while its connection has it open (the engine's own rule).
#pragma once

#include "platform/sql/Engine.h"

#include <cstdint>
#include <string>

namespace platform::sql {

class FileHold {
public:
    FileHold() = default;
    FileHold(FileHold&& other) noexcept;
    FileHold& operator=(FileHold&& other) noexcept;
    FileHold(const FileHold&) = delete;
    FileHold& operator=(const FileHold&) = delete;
    ~FileHold();

    // Shares the file with the other programs that have it open. While another program holds it alone, waits the
    // momentary wait (`MomentaryLockWaitMs`) for it to finish, then fails with kLocked and words for the user. A
    // file that does not exist gives an empty hold and no error (the engine says what is wrong with it).
    static FileHold Share(const std::string& path, Result& result);
    // Holds the file alone: kLocked at once while another program has it open (or holds it alone). The program's
    // own connections to it may stay open.
    static FileHold Alone(const std::string& path, Result& result);

    bool Held() const { return key_.inode != 0 || key_.device != 0; }
    // Ends the hold now (as the destructor does).
    void Release();

    struct Key {
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        bool operator<(const Key& o) const { return device != o.device ? device < o.device : inode < o.inode; }
    };

private:
    FileHold(Key key, bool alone) : key_(key), alone_(alone) {}

    Key key_;
    bool alone_ = false;
};

}  // namespace platform::sql
