#include "testsupport/OtherProgramCopy.h"

#include "foundation/db/DB_FileCopy.h"
#include "foundation/db/DB_General.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace testsupport {

OtherProgramCopy::OtherProgramCopy(const std::string& databaseFile) {
    const fs::path folder = BackupFolderOf(databaseFile);
    const fs::path copy = BackupCopyOf(databaseFile);
    std::error_code ec;
    fs::create_directories(folder, ec);
    for (int attempt = 0; attempt < 5 && !held_; ++attempt) {
        // What an earlier attempt made goes first.
        fs::permissions(copy, fs::perms::owner_write, fs::perm_options::add, ec);
        fs::remove(copy, ec);
        const int watch = ::inotify_init1(IN_CLOEXEC);
        int go[2], told[2];
        if (watch < 0 || ::inotify_add_watch(watch, folder.c_str(), IN_MODIFY) < 0 || ::pipe2(go, O_CLOEXEC) != 0 ||
            ::pipe2(told, O_CLOEXEC) != 0) {
            return;
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            char byte = 0;
            if (::read(go[0], &byte, 1) != 1)
                ::_exit(2);
            gDatabase.SetServerMode(0);
            gDatabase.SetDatabaseFile(databaseFile);
            if (!gDatabase.OpenDB())
                ::_exit(3);
            byte = static_cast<char>(BackupDatabase(databaseFile, false));
            ::_exit(::write(told[1], &byte, 1) == 1 ? 0 : 4);
        }
        ::close(go[0]);
        ::close(told[1]);
        told_ = told[0];
        const bool started = ::write(go[1], "g", 1) == 1;
        ::close(go[1]);
        // Its first write, unless it ends (or fails) first.
        pollfd events[2] = {{watch, POLLIN, 0}, {told_, POLLIN, 0}};
        const bool wrote = started && ::poll(events, 2, 60000) > 0 && (events[0].revents & POLLIN) != 0;
        ::kill(pid_, SIGSTOP);
        ::close(watch);
        // Held when its copy is a temporary file still, and no new copy has taken the copy's name.
        bool temporary = false;
        for (const auto& entry : fs::directory_iterator(folder, ec))
            temporary = temporary || entry.path().filename().string().front() == '.';
        held_ = wrote && temporary && !fs::exists(copy, ec);
        if (!held_)
            Finish();
    }
}

OtherProgramCopy::~OtherProgramCopy() { Finish(); }

int OtherProgramCopy::Finish() {
    if (pid_ < 0)
        return result_;
    ::kill(pid_, SIGCONT);
    char byte = 0;
    result_ = ::read(told_, &byte, 1) == 1 ? byte : -1;
    ::close(told_);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    told_ = -1;
    return result_;
}

} // namespace testsupport
