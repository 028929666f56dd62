// Each stage of a generated quarter (the pings' reduction, the unit, state-mileage and fuel imports, the tax base,
// the returns and the conflict reports) run by a clerk program of its own that is killed (SIGKILL) at a random
// moment of it, on both engines: the database opens afterwards and passes the maintenance validation, and once the
// interrupted stage is run again the quarter comes to the same returns, trips, legs and stops as a run that was
// never interrupted had after that stage.
#include "app/quarter/QuarterFixture.h"
#include "app/quarter/QuarterStages.h"

#include "foundation/db/DB_General.h"
#include "refdata/dbmaint/DbValidator.h"
#include "testsupport/TestDatabase.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;
using namespace quarter;
using testsupport::Engine;

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

std::string ReadText(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

pid_t StartStage(const fs::path& folder, Stage stage) {
    const fs::path log = folder / "stage.log";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    const std::string program = QUARTER_CLERK, role = "stage", where = folder.string(), name = StageName(stage);
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(role.c_str()),
                    const_cast<char*>(where.c_str()), const_cast<char*>(name.c_str()), nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// A fresh database, and the settings of a program on it in the folder: the routing server is bound (its road
// network loaded) only where the stage needs it, in the folder's "routing".
struct RunDatabase {
    explicit RunDatabase(Engine engine, const fs::path& folder) : database(engine), folder(folder) {
        fs::create_directories(folder);
        if (database.Ready()) {
            WriteSettings(folder, database.SettingsKeys(), false);
            WriteSettings(folder / "routing", database.SettingsKeys(), true);
        }
    }
    fs::path For(Stage stage) const { return stage == Stage::Reduce ? folder / "routing" : folder; }
    testsupport::TestDatabase database;
    fs::path folder;
};

class QuarterKillTest : public ::testing::TestWithParam<Engine> {};

TEST_P(QuarterKillTest, AStageKilledAtARandomMomentValidatesAndGivesTheSameReturnsOnceRunAgain) {
    if (GetParam() == Engine::PostgreSQL)
        setenv("PGPASSWORD", Env("DERVANE_PG_PASSWORD").c_str(), 1);
    const fs::path root = fs::temp_directory_path() / ("dervane-kill-" + std::to_string(getpid()) + "-" +
                                                      testsupport::EngineName(GetParam()));
    fs::remove_all(root);
    fs::create_directories(root);
    Quarter quarter;
    std::string made;
    ASSERT_TRUE(MakeQuarter(root / "files", 1, quarter, made)) << made;
    const QuarterFiles& files = quarter.files;

    // The quarter run through without a stop: each stage's time, and what the quarter comes to after it.
    std::map<Stage, double> seconds;
    std::map<Stage, std::string> reference;
    {
        RunDatabase run(GetParam(), root / "reference");
        if (run.database.ClusterMissing())
            GTEST_SKIP() << run.database.Problem();
        ASSERT_TRUE(run.database.Ready()) << run.database.Problem();
        for (Stage stage : kStages) {
            Program program(run.For(stage));
            ASSERT_TRUE(program.Ok()) << program.Problem();
            if (stage == Stage::Reduce) {
                ASSERT_TRUE(SeedCompany(quarter));
            }
            const auto start = Clock::now();
            std::string why;
            ASSERT_TRUE(RunStage(program, stage, files, why)) << StageName(stage) << ": " << why;
            seconds[stage] = std::chrono::duration<double>(Clock::now() - start).count();
            reference[stage] = QuarterOutcome(program, files);
        }
    }
    ASSERT_NE(reference[Stage::Reports].find("return miles="), std::string::npos) << reference[Stage::Reports];

    // The same quarter on a database of its own, stage after stage, each stage killed (some more than once, the
    // run again killed too) before it is run through; ten kills on each engine, the imports (where rows are
    // written) more often than the rest.
    const std::map<Stage, int> kills = {{Stage::Reduce, 1}, {Stage::Units, 2},   {Stage::Mileage, 2},
                                        {Stage::Fuel, 2},   {Stage::Base, 1},    {Stage::Returns, 1},
                                        {Stage::Reports, 1}};
    RunDatabase run(GetParam(), root / "killed");
    ASSERT_TRUE(run.database.Ready()) << run.database.Problem();
    QuarterFiles mine = files;
    mine.pings.clear();
    for (const fs::path& pings : files.pings) {
        // Its own copy of the pings, so that a half-written reduction is this run's.
        mine.pings.push_back(run.folder / pings.filename());
        fs::copy_file(pings, mine.pings.back());
    }
    ASSERT_TRUE(mine.Write(run.folder / "quarter.txt"));
    {
        Program program(run.folder);
        ASSERT_TRUE(program.Ok()) << program.Problem();
        ASSERT_TRUE(SeedCompany(quarter));
    }
    std::mt19937 random(GetParam() == Engine::SQLite ? 44 : 4444);
    int killed = 0;
    for (Stage stage : kStages) {
        // A run that ended before its kill is tried once more within a shorter time, so that a machine whose load
        // changed since the reference run still stops most stages in their middle.
        const int wanted = kills.at(stage);
        for (int n = 0, tries = 0; n < wanted && tries <= wanted; ++tries) {
            SCOPED_TRACE(std::string("stage ") + StageName(stage) + ", run " + std::to_string(tries + 1));
            fs::remove(run.folder / "started");
            const pid_t child = StartStage(run.folder, stage);
            ASSERT_GT(child, 0);
            const auto begun = Clock::now();
            while (!fs::exists(run.folder / "started") && Clock::now() - begun < std::chrono::seconds(60)) {
                if (waitpid(child, nullptr, WNOHANG) == child)
                    FAIL() << "the clerk program ended before its stage: " << ReadText(run.folder / "stage.log");
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            // Up to half as long again as the stage takes: now and then the kill comes once the stage's work is
            // saved and the program is ending, where a stage run again must not count anything twice.
            const double window = seconds[stage] * 1.5 + 0.05;
            std::this_thread::sleep_for(
                std::chrono::duration<double>(std::uniform_real_distribution<double>(0, window)(random)));
            kill(child, SIGKILL);
            int status = 0;
            waitpid(child, &status, 0);
            if (WIFSIGNALED(status)) {
                ++killed;
                ++n;
            } else {
                // The stage ran faster than in the reference run (the machine's load changed): the next kills of
                // this stage come within a shorter time, so that most still stop it in its middle.
                seconds[stage] *= 0.5;
            }
            // The database opens and passes the maintenance validation.
            Program program(run.folder);
            ASSERT_TRUE(program.Ok()) << program.Problem();
            std::vector<std::string> problems;
            EXPECT_TRUE(DbValidator::Validate(problems)) << problems.front();
        }
        // Run again to its end, the quarter comes to what the uninterrupted run had after this stage.
        Program program(run.For(stage));
        ASSERT_TRUE(program.Ok()) << program.Problem();
        std::string why;
        ASSERT_TRUE(RunStage(program, stage, mine, why)) << StageName(stage) << ": " << why;
        EXPECT_EQ(QuarterOutcome(program, mine), reference[stage]) << "after " << StageName(stage);
    }
    // Most runs were stopped in the middle of their stage rather than after it.
    EXPECT_GE(killed, 5);
    unsetenv("PGPASSWORD");
    std::error_code ec;
    fs::remove_all(root, ec);
}

INSTANTIATE_TEST_SUITE_P(Engines, QuarterKillTest, ::testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         [](const ::testing::TestParamInfo<Engine>& info) {
                             return testsupport::EngineName(info.param);
                         });

} // namespace
