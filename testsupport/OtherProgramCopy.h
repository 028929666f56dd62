// Another program's daily copy of a local database, held still while it is written: a forked process that opens the
// database as the program does and copies it into "BACKUP" (`BackupDatabase`), stopped at its copy's first write
// until Finish. A copy that ended before it could be stopped is made again (a few times), so that one caught in the
// middle of its writing is what a test gets. The process is forked while this one has no connection to the file
// open (the engine's locks are per process).
#pragma once

#include <string>

#include <sys/types.h>

namespace testsupport {

class OtherProgramCopy {
public:
    explicit OtherProgramCopy(const std::string& databaseFile);
    ~OtherProgramCopy();  // lets the copy go on and waits for its end
    OtherProgramCopy(const OtherProgramCopy&) = delete;
    OtherProgramCopy& operator=(const OtherProgramCopy&) = delete;

    // Whether the copy is held in the middle of its writing.
    bool Held() const { return held_; }
    // Lets the copy go on and gives its result (a BackupResult); -1 when the process told none.
    int Finish();

private:
    pid_t pid_ = -1;
    int told_ = -1;
    int result_ = -1;
    bool held_ = false;
};

} // namespace testsupport
