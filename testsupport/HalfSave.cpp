#include "testsupport/HalfSave.h"

#include <sqlite3.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

// The other program's half-made save, made before the test program's own start when it is started as that program.
[[maybe_unused]] const bool kHalfSave = [] {
    const char* file = std::getenv("DERVANE_HALF_SAVE");
    if (!file)
        return false;
    sqlite3* db = nullptr;
    if (sqlite3_open(file, &db) != SQLITE_OK)
        std::_Exit(3);
    sqlite3_exec(db, "pragma cache_size = 10; begin; update T set V = randomblob(1000); "
                     "with recursive k(n) as (select 101 union all select n + 1 from k where n < 3000) "
                     "insert into T select n, randomblob(1000) from k",
                 nullptr, nullptr, nullptr);
    ::kill(::getpid(), SIGKILL);
    std::_Exit(4);
}();

} // namespace

namespace testsupport {

bool KillAnotherProgramInItsSave(const std::string& file) {
    std::string self = fs::read_symlink("/proc/self/exe").string();
    std::string filter = "--gtest_filter=-*";
    std::vector<char*> argv{self.data(), filter.data(), nullptr};
    std::vector<std::string> env;
    for (char** e = environ; e && *e; ++e)
        env.emplace_back(*e);
    env.push_back("DERVANE_HALF_SAVE=" + file);
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t other = -1;
    if (::posix_spawn(&other, self.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0)
        return false;
    int status = 0;
    return ::waitpid(other, &status, 0) == other && WIFSIGNALED(status) && fs::exists(fs::path(file + "-journal"));
}

} // namespace testsupport
