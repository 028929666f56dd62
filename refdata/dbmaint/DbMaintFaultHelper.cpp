// Test helper: runs one archive, restore or delete on a database and kills itself (SIGKILL) when the operation
// reaches the named step, as a power cut or a killed program would stop it; or, with "limit=<bytes>" in place of
// the step, runs it with no file allowed to grow past that size, as on a full disk.
// Arguments: sqlite <database file> | postgres <database name>; then archive|restore|delete|rebuild, year,
// quarter, step.
// Or "clerk <unit> 0 0" in place of the operation: another program on the same database, which says "open" (or
// "refused" when it cannot open it) on its output, then answers each line of its input until it ends: "save"
// stores a new unit (<unit>1, <unit>2, ...) and says "saved" or "failed"; "read" starts a read of the trips and
// keeps it at its first row (a long report) and says "reading" or "failed"; "end" ends that read ("ended"); "count"
// reads the units once and says "counted" or "failed". DERVANE_TEST_LOCK_WAIT_MS sets how long
// its opening waits for a database another program holds alone.
// The server's host, port, user and password come from the DERVANE_PG_* environment variables, never from the
// command line.
#include "foundation/db/DB_General.h"
#include "foundation/db/DB_Query.h"
#include "platform/sql/FaultInjection.h"
#include "refdata/dbmaint/ArchiveManager.h"
#include "refdata/dbmaint/DbRebuilder.h"
#include "refdata/dbmaint/MaintSql.h"

#include <iostream>
#include <memory>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/resource.h>

namespace {
std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Another clerk's program: stores a unit for each "save" asked on its input, each committed, and answers.
int Clerk(const std::string& unit) {
    if (!gDatabase.OpenDB()) {
        std::cout << "refused" << std::endl;
        return 3;
    }
    std::cout << "open" << std::endl;
    int saved = 0;
    std::unique_ptr<DB_Query> reading;
    for (std::string line; std::getline(std::cin, line);) {
        if (line == "save") {
            const bool ok =
                !dbmaint::Exec("insert into Units (ID) values (?)", {unit + std::to_string(++saved)}).IsError() &&
                gDatabase.CommitWork();
            if (!ok)
                gDatabase.RollbackWork();
            std::cout << (ok ? "saved" : "failed") << std::endl;
        } else if (line == "read") {
            reading = std::make_unique<DB_Query>("Trips", "Number");
            const bool ok = reading->RunSelect() && reading->FetchNext();
            std::cout << (ok ? "reading" : "failed") << std::endl;
        } else if (line == "end") {
            reading.reset();
            gDatabase.CommitWork();
            std::cout << "ended" << std::endl;
        } else if (line == "count") {
            double units = 0;
            const bool ok = !dbmaint::QueryDouble("select count(*) from Units", units).IsError();
            dbmaint::Rollback();
            std::cout << (ok ? "counted" : "failed") << std::endl;
        }
    }
    reading.reset();
    gDatabase.CloseDB();
    return 0;
}
} // namespace

int main(int argc, char** argv) {
    if (argc != 7) {
        std::fprintf(stderr, "usage: %s sqlite|postgres <file|database> archive|restore|delete year quarter step\n",
                     argv[0]);
        return 2;
    }
    const std::string engine = argv[1], target = argv[2], op = argv[3], step = argv[6];
    const int year = std::atoi(argv[4]), quarter = std::atoi(argv[5]);
    if (engine == "postgres") {
        gDatabase.SetServerMode(1);
        gDatabase.SetHost(Env("DERVANE_PG_HOST") + ":" + Env("DERVANE_PG_PORT"));
        gDatabase.SetServerName(target);
        gDatabase.SetUser(Env("DERVANE_PG_USER"));
        gDatabase.SetPassword(Env("DERVANE_PG_PASSWORD"));
    } else {
        gDatabase.SetDatabaseFile(target);
    }
    if (const std::string wait = Env("DERVANE_TEST_LOCK_WAIT_MS"); !wait.empty())
        platform::sql::SetMomentaryLockWait(std::atoi(wait.c_str()));
    if (op == "clerk")
        return Clerk(argv[4]);
    if (!gDatabase.OpenDB())
        return 3;
    if (step.rfind("limit=", 0) == 0) {
        // Writes past the limit fail (EFBIG) instead of ending the program.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlim_t bytes = std::strtoull(step.c_str() + 6, nullptr, 10);
        const rlimit limit{bytes, bytes};
        setrlimit(RLIMIT_FSIZE, &limit);
    } else {
        auto kill = [&step](std::string_view name) {
            if (name == step)
                std::raise(SIGKILL);
            return false;
        };
        ArchiveManager::SetStepHook(kill);
        DbRebuilder::SetStepHook(kill);
    }
    if (op == "rebuild") {
        std::string detail;
        const int error = DbRebuilder::Rebuild(detail);
        std::fprintf(stderr, "step %s not reached; result %d\n", step.c_str(), error);
        return error ? 5 : 4;
    }
    ArchiveManager manager(ArchiveManager::DatabaseFolder());
    const MaintOutcome outcome = op == "archive"   ? manager.Archive(year, quarter)
                                 : op == "restore" ? manager.Restore(year, quarter)
                                                   : manager.Delete(year, quarter);
    std::fprintf(stderr, "step %s not reached; result %d\n", step.c_str(), outcome.error);
    return outcome.error ? 5 : 4;
}
