#include "platform/sql/FileHold.h"

#include "platform/sql/FaultInjection.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>

namespace platform::sql {
namespace {

// The byte the holds lock: far beyond any data the file can hold, so that no lock on it ever stands in the way of a
// read or a write of the file, on a share whose locks the server enforces as well.
constexpr off_t kUseByte = off_t{1} << 62;

struct Entry {
    int fd = -1;
    int shares = 0;
    int alones = 0;
    bool lockable = true;  // false where the file system keeps no such locks
};

// The files this process holds. Never destroyed: a connection of a global object (the program's database) closes,
// and ends its hold, after the statics of this file are gone.
struct Registry {
    std::mutex mutex;
    std::map<FileHold::Key, Entry> entries;
    pid_t owner = ::getpid();
};

Registry& Files() {
    static Registry* registry = new Registry;
    return *registry;
}

// A child forked from a process that held files shares its descriptors, and with them their locks: it holds
// nothing of its own and starts afresh (the parent's locks stay the parent's).
void ForgetForkedHolds(Registry& r) {
    if (r.owner == ::getpid()) return;
    for (auto& [key, entry] : r.entries) ::close(entry.fd);
    r.entries.clear();
    r.owner = ::getpid();
}

int SetLock(int fd, short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = kUseByte;
    lock.l_len = 1;
    return ::fcntl(fd, F_OFD_SETLK, &lock) == 0 ? 0 : errno;
}

bool HeldByOther(int error) { return error == EAGAIN || error == EACCES; }

bool KeyOf(const std::string& path, FileHold::Key& key) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;
    key = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
    return true;
}

enum class Outcome { Held, Missing, Refused, Again };

// One try, under the registry's lock.
Outcome TryHold(Registry& r, const std::string& path, bool alone, FileHold::Key& key) {
    ForgetForkedHolds(r);
    if (!KeyOf(path, key)) return Outcome::Missing;
    if (auto found = r.entries.find(key); found != r.entries.end()) {
        Entry& entry = found->second;
        if (alone && entry.alones == 0 && entry.lockable) {
            const int error = SetLock(entry.fd, F_WRLCK);
            if (HeldByOther(error)) return Outcome::Refused;
            if (error != 0) entry.lockable = false;
        }
        ++(alone ? entry.alones : entry.shares);
        return Outcome::Held;
    }
    int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return Outcome::Missing;
    struct stat st {};
    const FileHold::Key opened = ::fstat(fd, &st) == 0 ? FileHold::Key{static_cast<std::uint64_t>(st.st_dev),
                                                                       static_cast<std::uint64_t>(st.st_ino)}
                                                       : FileHold::Key{};
    if (opened.device != key.device || opened.inode != key.inode || r.entries.count(opened)) {
        // The path names another file now (replaced meanwhile): try again. When this process has the file it
        // opened open already, the descriptor is kept rather than closed, which would drop the engine's locks.
        if (!r.entries.count(opened)) ::close(fd);
        return Outcome::Again;
    }
    Entry entry;
    entry.fd = fd;
    const int error = SetLock(fd, alone ? F_WRLCK : F_RDLCK);
    if (HeldByOther(error)) {
        ::close(fd);
        return Outcome::Refused;
    }
    entry.lockable = error == 0;
    // Held: the file is no longer replaced by a program that keeps the rule; one replaced before the lock was
    // taken is looked up again.
    FileHold::Key now;
    if (!KeyOf(path, now) || now.device != key.device || now.inode != key.inode) {
        ::close(fd);
        return Outcome::Again;
    }
    ++(alone ? entry.alones : entry.shares);
    r.entries.emplace(key, entry);
    return Outcome::Held;
}

}  // namespace

FileHold::FileHold(FileHold&& other) noexcept : key_(other.key_), alone_(other.alone_) { other.key_ = {}; }

FileHold& FileHold::operator=(FileHold&& other) noexcept {
    if (this != &other) {
        Release();
        key_ = other.key_;
        alone_ = other.alone_;
        other.key_ = {};
    }
    return *this;
}

FileHold::~FileHold() { Release(); }

void FileHold::Release() {
    if (!Held()) return;
    Registry& r = Files();
    std::lock_guard lock(r.mutex);
    ForgetForkedHolds(r);
    const auto found = r.entries.find(key_);
    key_ = {};
    if (found == r.entries.end()) return;
    Entry& entry = found->second;
    --(alone_ ? entry.alones : entry.shares);
    if (entry.alones == 0 && entry.shares == 0) {
        ::close(entry.fd);  // the lock ends with the descriptor
        r.entries.erase(found);
    } else if (alone_ && entry.alones == 0 && entry.lockable) {
        SetLock(entry.fd, F_RDLCK);  // shared again by this process's connections
    }
}

FileHold FileHold::Share(const std::string& path, Result& result) {
    result = {};
    Registry& r = Files();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(MomentaryLockWaitMs());
    for (;;) {
        Key key;
        Outcome outcome;
        {
            std::lock_guard lock(r.mutex);
            outcome = TryHold(r, path, false, key);
        }
        if (outcome == Outcome::Held) return FileHold(key, false);
        if (outcome == Outcome::Missing) return {};
        if (outcome == Outcome::Refused) {
            if (std::chrono::steady_clock::now() >= deadline) {
                result = {code::kLocked, "Another user holds the database alone: another DERVANE is doing database "
                                         "maintenance on " + path + ". Try again when it has finished."};
                return {};
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
}

FileHold FileHold::Alone(const std::string& path, Result& result) {
    result = {};
    Registry& r = Files();
    for (;;) {
        Key key;
        Outcome outcome;
        {
            std::lock_guard lock(r.mutex);
            outcome = TryHold(r, path, true, key);
        }
        if (outcome == Outcome::Held) return FileHold(key, true);
        if (outcome == Outcome::Missing) return {};
        if (outcome == Outcome::Refused) {
            result = {code::kLocked, "Another user has the database " + path + " open in another DERVANE."};
            return {};
        }
    }
}

}  // namespace platform::sql
