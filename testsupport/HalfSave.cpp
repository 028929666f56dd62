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

bool MakeFileToHalfSave(const std::string& file) {
    sqlite3* db = nullptr;
    const bool made = sqlite3_open(file.c_str(), &db) == SQLITE_OK &&
                      sqlite3_exec(db, "create table T (K integer primary key, V blob); "
                                       "with recursive k(n) as (select 1 union all select n + 1 from k where n < 100) "
                                       "insert into T select n, zeroblob(1000) from k",
                                   nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return made;
}

std::pair<int, int> RowsAsMadeAndRows(const std::string& file) {
    std::pair<int, int> rows{-1, -1};
    sqlite3* db = nullptr;
    sqlite3_stmt* s = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, "select sum(V = zeroblob(1000)), count(*) from T", -1, &s, nullptr) == SQLITE_OK &&
        sqlite3_step(s) == SQLITE_ROW)
        rows = {sqlite3_column_int(s, 0), sqlite3_column_int(s, 1)};
    sqlite3_finalize(s);
    sqlite3_close(db);
    return rows;
}

} // namespace testsupport
