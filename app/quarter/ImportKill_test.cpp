// A multi-stop import saved through Tools > Import Data... by a program of its own (quarter_clerk) that is killed
// (SIGKILL) the moment its trips can be seen from another connection, on both engines: the database passes the
// maintenance validation, the import is there whole (every trip finished: its destination set, the record that only
// marked its end gone) or not at all, and the same file imported again comes to what one import without a stop
// gives.
#include "app/quarter/QuarterProgram.h"

#include "foundation/db/DB_General.h"
#include "foundation/db/DB_Query.h"
#include "import/ImportKinds.h"
#include "import/ImportTestSupport.h"
#include "refdata/dbmaint/DbValidator.h"
#include "testsupport/TestDatabase.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kTrips = 150;

std::string ReadText(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

long Count(const std::string& sql) {
    DB_Query q;
    q.SetStatement(sql);
    long value = -1;
    if (q.Prepare() && q.Declare() && q.OpenTable() && q.DescribeAlloc() && q.FetchNext())
        q.GetLong(0, value);
    q.CloseTable();
    gDatabase.RollbackWork();  // each look sees what was committed since the last
    return value;
}

// The clerk program importing `file` as a multi-stop file and saving it, its output in the folder's "clerk.log".
pid_t StartImport(const fs::path& folder, const fs::path& file) {
    const fs::path log = folder / "clerk.log";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    const std::string program = QUARTER_CLERK, role = "file", where = folder.string(), data = file.string(),
                      kind = std::to_string(importkind::kMultiStop);
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(role.c_str()),
                    const_cast<char*>(where.c_str()), const_cast<char*>(data.c_str()),
                    const_cast<char*>(kind.c_str()),  nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Waits for the child's end within the time given, killing it past that; its wait status, or -1 when killed here.
int WaitOrKill(pid_t child, std::chrono::seconds limit) {
    const auto begun = Clock::now();
    int status = 0;
    while (waitpid(child, &status, WNOHANG) != child) {
        if (Clock::now() - begun > limit) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return status;
}

class ImportKillTest : public testsupport::DbTest {
protected:
    void TearDown() override {
        unsetenv("PGPASSWORD");
        DbTest::TearDown();
    }
    // What the database holds of the import: its trips, the trips still unfinished (no destination, or the
    // record that only marked the end still among the stops) and its stops.
    static std::string Outcome() {
        return "trips " + std::to_string(Count("select count(*) from Trips")) + ", unfinished " +
               std::to_string(Count("select count(*) from Trips where Destination is null or Destination = '' or "
                                    "Number in (select TripNumber from TripStops where Gallons = 0)")) +
               ", stops " + std::to_string(Count("select count(*) from TripStops")) + ", fuel stops " +
               std::to_string(Count("select count(*) from TripStops where Gallons = 120.5"));
    }
};

TEST_P(ImportKillTest, AnImportKilledOnceItsTripsAreSeenIsWholeAndImportedAgainComesToOneImport) {
    if (IsPostgres())
        setenv("PGPASSWORD", quarter::Env("DERVANE_PG_PASSWORD").c_str(), 1);
    Exec("insert into Units (ID, ActiveUnit, Driver) values ('U1', 'Y', 'Sam')");
    ASSERT_TRUE(gDatabase.CommitWork());
    const fs::path folder = Database().Folder() / "clerk";
    fs::create_directories(folder);
    quarter::WriteSettings(folder, Database().SettingsKeys(), false);
    // Trips of three lines (origin, a fuel stop, destination): the finishing step after the decision sets each
    // trip's destination and drops the destination's record, which only marks the trip's end.
    std::vector<std::string> lines;
    for (int t = 1; t <= kTrips; ++t) {
        const std::string trip = "K" + std::to_string(t);
        const std::string day = FormatText("04/%02d/2026", 1 + t % 28);
        lines.push_back(importtest::TrpLine(trip, "U1", day, "0700AM", "Chicago, IL"));
        lines.push_back(importtest::TrpLine(trip, "U1", day, "1000AM", "Indianapolis, IN", "120.5"));
        lines.push_back(importtest::TrpLine(trip, "U1", day, "0300PM", "Columbus, OH"));
    }
    const fs::path file = folder / "april.trp";
    {
        std::ofstream out(file);
        for (const std::string& line : lines)
            out << line << "\n";
    }
    const std::string whole = "trips " + std::to_string(kTrips) + ", unfinished 0, stops " +
                              std::to_string(kTrips) + ", fuel stops " + std::to_string(kTrips);

    // Killed as soon as another connection sees a trip of the import.
    const pid_t child = StartImport(folder, file);
    ASSERT_GT(child, 0);
    const auto begun = Clock::now();
    int status = 0;
    bool ended = false;
    while (!(ended = waitpid(child, &status, WNOHANG) == child) && Count("select count(*) from Trips") <= 0) {
        if (Clock::now() - begun > std::chrono::seconds(120)) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            FAIL() << "the import saved nothing in two minutes: " << ReadText(folder / "clerk.log");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!ended) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
    }
    ASSERT_FALSE(ended && WIFEXITED(status) && WEXITSTATUS(status) != 0) << ReadText(folder / "clerk.log");

    std::vector<std::string> problems;
    EXPECT_TRUE(DbValidator::Validate(problems)) << (problems.empty() ? "" : problems.front());
    gDatabase.RollbackWork();
    const std::string killed = Outcome();
    EXPECT_TRUE(killed == whole || killed == "trips 0, unfinished 0, stops 0, fuel stops 0")
        << "the killed import left " << killed;

    // The same file again, to its end: one import's trips, whatever the killed one left.
    const pid_t again = StartImport(folder, file);
    ASSERT_GT(again, 0);
    status = WaitOrKill(again, std::chrono::seconds(120));
    ASSERT_NE(status, -1) << "the import again did not end";
    const std::string log = ReadText(folder / "clerk.log");
    // A second import of trips that stand is refused line by line, which the clerk program takes for a finished
    // import too; only a program that did not start or an import that did not finish ends otherwise.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << log;
    EXPECT_EQ(Outcome(), whole);
    EXPECT_EQ(Count("select count(*) from Trips where Destination = 'Columbus, OH'"), kTrips);
}

INSTANTIATE_TEST_SUITE_P(Engines, ImportKillTest,
                         ::testing::Values(testsupport::Engine::SQLite, testsupport::Engine::PostgreSQL),
                         [](const ::testing::TestParamInfo<testsupport::Engine>& info) {
                             return testsupport::EngineName(info.param);
                         });

} // namespace
