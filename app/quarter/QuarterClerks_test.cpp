// Three clerks at once on one database server, each in a program of their own (quarter_clerk): one imports next
// quarter's files (a generated truck's pings reduced by the routing server, its unit and fuel-card files, then the
// state-mileage and fuel files once more by mistake), one changes the
// legs of this quarter's trips in the trip sheet, one generates this quarter's base data, returns and conflict
// reports over and over and closes the quarter out while the second holds a trip. Nothing is lost, nothing is
// counted twice, every return the third clerk saw is of a state the database really passed through, and the
// clerk whose trip was closed out under them is told and keeps the closed-out leg.
#include "app/quarter/QuarterFixture.h"
#include "app/quarter/QuarterProgram.h"

#include "foundation/db/DB_General.h"
#include "foundation/db/DBTrace.h"
#include "foundation/db/DB_Query.h"
#include "foundation/util/TextFormat.h"
#include "refdata/dbmaint/DbValidator.h"
#include "shell/DV_Backup.h"
#include "shell/DV_TripSheetID.h"
#include "shell/testing/WindowTesting.h"
#include "tools/fleetquarter/FleetQuarterFormats.h"
#include "tax/DV_TaxCalcs.h"
#include "testsupport/TestDatabase.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>

namespace fs = std::filesystem;
using quarter::Env;
using shelltest::Stored;

extern char** environ;

namespace {

std::string ReadText(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void Exec(const std::string& sql) {
    DB_Query q;
    q.SetStatement(sql);
    ASSERT_TRUE(q.RunStatement() && DBSqlCode() >= 0) << sql << ": " << DBSqlMessage();
}

// A program started with its output in a log file.
pid_t Start(const std::vector<std::string>& args, const fs::path& log) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

int Wait(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Whether a clerk's program did all its work: it ended well, or its work was done and signalled without a failure
// and only LeakSanitizer's own tracer broke down as the program ended (a fault of the sanitizer's runtime with some
// memory layouts, which gives no leak report either way; a real leak report still fails).
::testing::AssertionResult Finished(pid_t pid, const fs::path& shared, const std::string& role) {
    const int status = Wait(pid);
    const std::string log = ReadText(shared / (role + ".log"));
    if (status == 0)
        return ::testing::AssertionSuccess();
    const bool tracerOnly = log.find("LeakSanitizer has encountered a fatal error") != std::string::npos &&
                            log.find("detected memory leaks") == std::string::npos &&
                            log.find("FAILED: ") == std::string::npos && fs::exists(shared / (role + "-done"));
    if (tracerOnly)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << role << " ended with " << status << ":\n" << log;
}

// Next quarter's files of one generated truck, made once for the tests of this program (the generator routes
// every trip, which takes a minute under the sanitizers) in a folder of the process, removed when it ends.
const quarter::Quarter* NextQuarter(std::string& why) {
    static struct Made {
        fs::path folder = fs::temp_directory_path() / ("dervane-clerks-" + std::to_string(getpid()));
        quarter::Quarter quarter;
        bool tried = false, ok = false;
        std::string why;
        ~Made() {
            std::error_code ec;
            fs::remove_all(folder, ec);
        }
    } made;
    if (!made.tried) {
        made.tried = true;
        made.ok = quarter::MakeQuarter(made.folder, 1, made.quarter, made.why, 3);
    }
    why = made.why;
    return made.ok ? &made.quarter : nullptr;
}

std::string Q2Trip(int n) { return FormatText("Q2-%02d", n); }

constexpr int kTrips = 12, kEdited = 10;

// This quarter: units U1 to U3 and twelve trips in April of 2026, each 100 miles in New York, 50 in Pennsylvania
// and 30 gallons bought in New York; the company files in New York.
void SeedThisQuarter() {
    Exec("insert into Company (Name, Address1, City, Jurisdiction, ZipCode) values "
         "('Acme Freight', '1 Main St', 'Albany', 'NY', '12207')");
    for (int u = 1; u <= 3; ++u)
        Exec(FormatText("insert into Units (ID, ActiveUnit, OdometerRecords, FuelType, GWeight, CGWeight, "
                        "AxleCount, UWeight, UnitType) values ('U%d', 'Y', 'M', 'Diesel', 80000, 80000, 5, 30000, "
                        "'Tractor')", u));
    for (int t = 1; t <= kTrips; ++t) {
        const std::string trip = Q2Trip(t), day = FormatText("2026-04-%02d", t + 1);
        Exec("insert into Trips (Number, UnitID, StartDate, EndDate) values ('" + trip + "', 'U" +
             std::to_string(t % 3 + 1) + "', '" + day + " 08:00:00', '" + day + " 18:00:00')");
        Exec("insert into TripLegs (TripNumber, LegSequence, Jurisdiction, EnterDate, NonTollMiles, TollMiles, "
             "ExitOdometer) values ('" + trip + "', 1, 'NY', '" + day + " 08:00:00', 100, 0, 100), ('" + trip +
             "', 2, 'PA', '" + day + " 12:00:00', 50, 0, 150)");
        Exec("insert into TripStops (TripNumber, StopSequence, StopType, Jurisdiction, StopDate, Gallons) values ('" +
             trip + "', 1, 'FP', 'NY', '" + day + " 10:00:00', 30)");
    }
    ASSERT_TRUE(gDatabase.CommitWork());
}

struct Figures {
    long miles = 0, gallons = 0;
};

Figures Parse(const std::string& line) {
    Figures f;
    std::smatch m;
    if (std::regex_search(line, m, std::regex("miles=(-?\\d+) gallons=(-?\\d+)"))) {
        f.miles = std::stol(m[1]);
        f.gallons = std::stol(m[2]);
    }
    return f;
}

TEST(QuarterClerks, ThreeClerksAtOnceLoseNothingCountNothingTwiceAndTheHeldTripsClerkIsTold) {
    testsupport::TestDatabase database(testsupport::Engine::PostgreSQL);
    if (database.ClusterMissing())
        GTEST_SKIP() << database.Problem();
    ASSERT_TRUE(database.Ready()) << database.Problem();
    setenv("PGPASSWORD", Env("DERVANE_PG_PASSWORD").c_str(), 1);
    database.Configure(gDatabase);
    ASSERT_TRUE(gDatabase.OpenDB()) << DBSqlMessage();
    SeedThisQuarter();
    if (HasFatalFailure())
        return;

    const fs::path shared = database.Folder() / "office";
    fs::create_directories(shared);
    // Next quarter's files: a truck's GPS pings, fuel-card file and unit file, with its planted faults.
    std::string made;
    const quarter::Quarter* generated = NextQuarter(made);
    ASSERT_NE(generated, nullptr) << made;
    const quarter::Quarter& next = *generated;
    ASSERT_TRUE(StoreFleetCardFormat());
    for (const char* role : {"import", "edit", "returns"})
        quarter::WriteSettings(shared / role, database.SettingsKeys(), std::string(role) == "import");
    ASSERT_TRUE(next.files.Write(shared / "import" / "quarter.txt"));

    const std::string clerk = QUARTER_CLERK;
    std::vector<std::string> edit = {clerk, "edit", shared.string()};
    for (int t = 1; t <= kEdited; ++t)
        edit.push_back(Q2Trip(t));
    edit.push_back("--");
    edit.push_back(Q2Trip(kTrips));
    const pid_t importer = Start({clerk, "import", shared.string()}, shared / "import.log");
    const pid_t editor = Start(edit, shared / "edit.log");
    const pid_t returns = Start({clerk, "returns", shared.string()}, shared / "returns.log");
    ASSERT_GT(importer, 0);
    ASSERT_GT(editor, 0);
    ASSERT_GT(returns, 0);
    EXPECT_TRUE(Finished(importer, shared, "import"));
    EXPECT_TRUE(Finished(editor, shared, "edit"));
    EXPECT_TRUE(Finished(returns, shared, "returns"));

    // Next quarter's files, each once: the trips of the pings, the purchases (the one outside any trip on a trip
    // of its own, the refused line not at all), the unit; importing them again added nothing.
    gDatabase.RollbackWork();
    long purchases = 0, outside = 0;
    for (const FleetQuarterPurchase& p : next.manifest.purchases)
        purchases += p.imported;
    for (const FleetQuarterFault& fault : next.manifest.faults)
        outside += fault.kind == FleetQuarterFaultKind::PurchaseOutsideTrip;
    const std::string unit = next.manifest.units.front().id;
    EXPECT_EQ(Stored("select count(*) from Trips where UnitID = '" + unit + "'"),
              static_cast<double>(next.manifest.trips.size() + outside));
    EXPECT_EQ(Stored("select count(*) from TripStops s join Trips t on t.Number = s.TripNumber where t.UnitID = '" +
                     unit + "'"),
              static_cast<double>(purchases));
    EXPECT_EQ(Stored("select count(*) from Units where ID = '" + unit + "'"), 1);
    const std::string imports = ReadText(shared / "import.out");
    std::smatch counted;
    ASSERT_TRUE(std::regex_search(imports, counted, std::regex("imported ([0-9 ]+)\nagain ([0-9 ]+)"))) << imports;
    EXPECT_EQ(counted[1].str(), counted[2].str()) << "the second import added rows";

    // This quarter's edits, each once; the closed-out leg of the held trip kept its jurisdiction and its stamp.
    EXPECT_EQ(Stored("select count(*) from TripLegs where TripNumber like 'Q2-%' and LegSequence = 1 and "
                     "NonTollMiles = 110"), kEdited);
    EXPECT_EQ(Stored("select count(*) from TripLegs where TripNumber like 'Q2-%'"), 2 * kTrips);
    EXPECT_EQ(Stored("select count(*) from TripStops where TripNumber like 'Q2-%'"), kTrips);
    EXPECT_EQ(Stored("select count(*) from TripLegs where TripNumber = '" + Q2Trip(kTrips) +
                     "' and LegSequence = 2 and Jurisdiction = 'PA' and CloseOutQuarter = 2 and CloseOutYear = 2026"),
              1);
    EXPECT_EQ(Stored("select count(*) from TripLegs where TripNumber like 'Q2-%' and CloseOutQuarter is null"), 0);
    EXPECT_EQ(Stored("select count(*) from TripLegs where TripNumber in (select Number from Trips where UnitID = '" + unit + "') and CloseOutQuarter <> 0"), 0);
    const std::string edits = ReadText(shared / "edit.out");
    EXPECT_NE(edits.find("Trip not saved: A quarter was closed out for trip " + Q2Trip(kTrips) + " while it was open"),
              std::string::npos)
        << edits;

    // Every return the third clerk made was of a state the database passed through: this quarter's miles with
    // some of the edits (ten miles each), never next quarter's trips or fuel, never an edit twice.
    const std::string seen = ReadText(shared / "returns.out");
    std::istringstream lines(seen);
    std::string line, finalLine;
    int rounds = 0;
    long previous = 0;
    while (std::getline(lines, line)) {
        const Figures f = Parse(line);
        ++rounds;
        EXPECT_GE(f.miles, 150 * kTrips) << line;
        EXPECT_LE(f.miles, 150 * kTrips + 10 * kEdited) << line;
        EXPECT_EQ(f.miles % 10, 0) << line;
        EXPECT_GE(f.miles, previous) << "an edit seen and then lost: " << line;
        previous = f.miles;
        EXPECT_EQ(f.gallons, 30 * kTrips) << line;
        if (line.rfind("final ", 0) == 0)
            finalLine = line;
    }
    EXPECT_GE(rounds, 2) << seen;
    ASSERT_FALSE(finalLine.empty()) << seen;
    EXPECT_EQ(Parse(finalLine).miles, 150 * kTrips + 10 * kEdited);

    // The last return is the one the program gives now, alone on the database.
    gDatabase.CloseDB();
    {
        quarter::WriteSettings(shared / "check", database.SettingsKeys(), false);
        quarter::Program program(shared / "check");
        ASSERT_TRUE(program.Ok()) << program.Problem();
        DV_TaxCalcs* calcs = program.GenerateBaseData(2, 2026);
        ASSERT_NE(calcs, nullptr) << program.BoxTexts();
        EXPECT_EQ("final " + quarter::IftaFigures(*calcs).Text(), finalLine);
    }
    unsetenv("PGPASSWORD");
}


// An office's clerk connects as a role of their own that neither is a superuser nor owns the database, with the
// rights README gives a clerk: connecting, temporary tables, and reading and writing the program's tables. Such a
// clerk does a quarter's work from the main window: the imports, the tax base and returns, the conflict reports and
// a trip typed into the trip sheet and saved.
TEST(QuarterClerks, AClerkWithOrdinaryRightsDoesAQuartersWork) {
    testsupport::TestDatabase database(testsupport::Engine::PostgreSQL);
    if (database.ClusterMissing())
        GTEST_SKIP() << database.Problem();
    ASSERT_TRUE(database.Ready()) << database.Problem();
    const std::string keys = database.SettingsKeys();
    const size_t named = keys.find("DBServer=") + 9;
    const std::string office = keys.substr(named, keys.find('\n', named) - named);
    const std::string clerk = "dv_clerk_" + std::to_string(getpid()), password = "clerk-" + std::to_string(getpid());
    const std::string clerks = "dv_clerks_" + std::to_string(getpid()), owner = Env("DERVANE_PG_USER");
    setenv("PGPASSWORD", Env("DERVANE_PG_PASSWORD").c_str(), 1);
    database.Configure(gDatabase);
    ASSERT_TRUE(gDatabase.OpenDB()) << DBSqlMessage();
    // The administrator's set-up, as README gives it.
    for (const std::string& sql :
         {"create role " + clerks + " nologin", "revoke all on database " + office + " from public",
          "grant connect, temporary on database " + office + " to " + clerks,
          "grant usage on schema public to " + clerks,
          "grant select, insert, update, delete on all tables in schema public to " + clerks,
          "alter default privileges for role " + owner + " grant usage on schemas to " + clerks,
          "alter default privileges for role " + owner + " grant select, insert, update, delete on tables to " +
              clerks,
          "create role " + clerk + " login password '" + password + "' in role " + clerks,
          // A year's archive the owner made later (archiving is the owner's work).
          std::string("create schema arch2025"), std::string("create table arch2025.Trips (like Trips including all)")})
        Exec(sql);
    ASSERT_TRUE(gDatabase.CommitWork());
    gDatabase.CloseDB();
    if (HasFatalFailure())
        return;

    const fs::path shared = database.Folder() / "office";
    std::string made;
    const quarter::Quarter* generated = NextQuarter(made);
    ASSERT_NE(generated, nullptr) << made;
    const quarter::Quarter& quarter = *generated;
    std::string clerkKeys = keys;
    clerkKeys.replace(clerkKeys.find("User=") + 5, std::string::npos, clerk + "\n");
    quarter::WriteSettings(shared / "clerk", clerkKeys, false);
    quarter::WriteSettings(shared / "clerk" / "routing", clerkKeys, true);
    setenv("PGPASSWORD", password.c_str(), 1);
    for (quarter::Stage stage : quarter::kStages) {
        SCOPED_TRACE(quarter::StageName(stage));
        // The pings reduced once already (by the importing clerk above) need no routing server again.
        bool reduced = true;
        for (const fs::path& pings : quarter.files.pings)
            reduced = reduced && fs::exists(quarter::QuarterFiles::Reduced(pings));
        if (stage == quarter::Stage::Reduce && reduced)
            continue;
        quarter::Program program(stage == quarter::Stage::Reduce ? shared / "clerk" / "routing" : shared / "clerk");
        ASSERT_TRUE(program.Ok()) << program.Problem();
        if (stage == quarter::Stage::Units) {
            ASSERT_TRUE(quarter::SeedCompany(quarter)) << DBSqlMessage();
        }
        std::string why;
        EXPECT_TRUE(quarter::RunStage(program, stage, quarter.files, why)) << why;
        for (const auto& box : program.boxes.Shown())
            EXPECT_EQ(box.text.find("not allowed"), std::string::npos) << box.text;
    }
    {
        quarter::Program program(shared / "clerk");
        ASSERT_TRUE(program.Ok()) << program.Problem();
        const std::string outcome = quarter::QuarterOutcome(program, quarter.files);
        EXPECT_NE(outcome.find("return miles="), std::string::npos) << outcome;
        EXPECT_EQ(outcome.find("return miles=0 "), std::string::npos) << outcome;
        // A trip of the quarter changed in the trip sheet and saved.
        program.boxes.Clear();
        ASSERT_NE(program.TripSheet(), nullptr);
        const std::string number = program.TripSheet()->GetTripNumber();
        ASSERT_FALSE(number.empty());
        ASSERT_TRUE(program.TypeLeg(1, DV_TripSheetBody::kDistNonToll, "123"));
        EXPECT_TRUE(program.Save()) << program.BoxTexts();
        EXPECT_TRUE(program.boxes.Shown().empty()) << program.BoxTexts();
        gDatabase.RollbackWork();
        EXPECT_EQ(Stored("select count(*) from TripLegs where TripNumber = '" + number +
                         "' and LegSequence = 1 and NonTollMiles = 123"),
                  1);
        program.CloseAll();

        // The maintenance a clerk runs: the database validated, and the backup copy (pg_dump reads every table,
        // the owner's archive among them).
        std::vector<std::string> problems;
        EXPECT_TRUE(DbValidator::Validate(problems)) << (problems.empty() ? "" : problems.front());
        EXPECT_TRUE(program.boxes.Shown().empty()) << program.BoxTexts();
        DV_BackupSource source;
        source.serverMode = true;
        source.host = Env("DERVANE_PG_HOST") + ":" + Env("DERVANE_PG_PORT");
        source.database = office;
        source.user = clerk;
        std::string reason;
        EXPECT_TRUE(DV_DumpServerDatabase(source, (shared / "office.dump").string(), &reason)) << reason;
    }
    gDatabase.CloseDB();
    setenv("PGPASSWORD", Env("DERVANE_PG_PASSWORD").c_str(), 1);
    database.Configure(gDatabase);
    if (gDatabase.OpenDB()) {
        for (const std::string& role : {clerk, clerks}) {
            Exec("drop owned by " + role);
            Exec("drop role " + role);
        }
        gDatabase.CommitWork();
        gDatabase.CloseDB();
    }
    unsetenv("PGPASSWORD");
}

} // namespace
