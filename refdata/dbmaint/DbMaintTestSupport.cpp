#include "refdata/dbmaint/DbMaintTestSupport.h"

#include "foundation/db/DB_General.h"
#include "refdata/dbmaint/ArchiveManager.h"
#include "refdata/dbmaint/MaintSql.h"
#include "refdata/dbmaint/QuarterTable.h"
#include "refdata/dbmaint/YearArchive.h"
#include "platform/zip/FileArchive.h"

#include <filesystem>
#include <fstream>

#include <csignal>
#include <fcntl.h>
#include <cstdlib>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace dbmaint::test {

void LoadFixture(const std::function<void(const std::string&)>& exec, bool quarter4Only) {
    struct {
        const std::function<void(const std::string&)>& exec;
        void Exec(const std::string& sql) const { exec(sql); }
    } run{exec};
    if (!quarter4Only) {
        run.Exec("insert into Fleets (FleetName, Active) values ('Main', 'Y')");
        run.Exec("insert into Units (ID, FleetID, ActiveUnit) values ('U1', 'Main', 'Y'), ('U2', 'Main', 'Y')");
    }
    const char* trips[][4] = {{"T100", "U1", "2024-08-01 07:00:00", "2024-08-10 18:15:00"},
                              {"T200", "U1", "2024-09-30 20:00:00", "2024-10-01 00:00:00"},
                              {"T201", "U2", "2024-12-30 06:00:00", "2024-12-31 23:30:00"},
                              {"T202", "U1", "2024-11-14 05:00:00", "2024-11-15 16:45:00"},
                              {"T300", "U2", "2025-02-01 09:00:00", "2025-02-03 11:00:00"}};
    int n = 0;
    for (const auto& t : trips) {
        ++n;
        if (quarter4Only && std::string(t[3]).substr(0, 7) != "2024-10" && std::string(t[3]).substr(0, 7) != "2024-11" &&
            std::string(t[3]).substr(0, 7) != "2024-12")
            continue;
        run.Exec(std::string("insert into Trips (Number, UnitID, FleetID, Driver, StartDate, EndDate, Origin) values ('") +
                 t[0] + "', '" + t[1] + "', 'Main', 'Pat O''Neil', '" + t[2] + "', '" + t[3] + "', 'Joliet, IL')");
        run.Exec(std::string("insert into TripLegs (TripNumber, LegSequence, Jurisdiction, EnterDate, NonTollMiles, "
                             "TollMiles, MajorHighways) values ('") +
                 t[0] + "', 1, 'IL', '" + t[2] + "', " + std::to_string(100 + n) + ".35, 12.05, 'I-80'), ('" + t[0] +
                 "', 2, 'IN', '" + t[3] + "', " + std::to_string(200 + n) + ".1, 0, 'I-65')");
        run.Exec(std::string("insert into TripStops (TripNumber, StopSequence, Vendor, Jurisdiction, StopDate, Gallons, "
                             "Cost) values ('") +
                 t[0] + "', 1, 'Pilot', 'IN', '" + t[3] + "', " + std::to_string(50 + n) + ".25, 199.99)");
    }
    ASSERT_TRUE(gDatabase.CommitWork());
}

void MakeOldArchive(const std::function<void(const std::string&)>& exec, const std::string& folder) {
    namespace fs = std::filesystem;
    const std::string old = (fs::path(folder) / "ARCHIVE.DB").string();
    const bool server = dbmaint::IsPostgres();
    std::string alias = "archive";
    if (!server) {
        ASSERT_TRUE(gDatabase.CommitWork());
        std::ofstream(old).close();
        ASSERT_FALSE(dbmaint::Exec("attach database ? as old", {old}).IsError());
        alias = "old";
    }
    ASSERT_FALSE(YearArchive::CreateLayout(alias, server).IsError());
    for (const char* table : {"Trips", "TripLegs", "TripStops"})
        exec("insert into " + alias + "." + table + " select * from " + table);
    exec("delete from Trips");
    ASSERT_TRUE(gDatabase.CommitWork());
    if (!server) {
        ASSERT_FALSE(dbmaint::Exec("detach database old").IsError());
        ASSERT_TRUE(platform::zip::PackFile(old, (fs::path(folder) / "ARCHIVE.CDB").string(), "ARCHIVE.DB"));
        fs::rename(old, fs::path(folder) / "ARCHIVE.WRT");
    }
}

std::vector<std::string> TripRows(const std::string& prefix) {
    std::vector<std::string> out;
    const char* queries[] = {"Trips order by Number", "TripLegs order by TripNumber, LegSequence",
                             "TripStops order by TripNumber, StopSequence"};
    for (const char* q : queries) {
        std::vector<std::vector<std::string>> rows;
        auto r = dbmaint::QueryRows("select * from " + prefix + q, rows);
        if (r.IsError())
            out.push_back("error: " + r.message);
        for (const auto& row : rows) {
            std::string line;
            for (const auto& value : row)
                line += value + "|";
            out.push_back(line);
        }
    }
    dbmaint::Rollback();
    return out;
}

namespace {

void AddTotals(QuarterTotals& total, const std::string& prefix) {
    QuarterTotals t;
    QuarterMover("1900-01-01", "2999-12-31 23:59:59").Totals(prefix, t);
    total.trips += t.trips;
    total.gallons += t.gallons;
    total.miles += t.miles;
}

} // namespace

QuarterTotals TotalsEverywhere(const std::string& folder) {
    QuarterTotals total;
    AddTotals(total, YearArchive::MainPrefix());
    for (int year = 2020; year <= 2030; ++year) {
        YearArchive archive(folder, year);
        if (!archive.Exists() || archive.Open(false) != 0)
            continue;
        AddTotals(total, archive.Prefix());
        archive.Close();
    }
    dbmaint::Rollback();
    return total;
}

long ArchivedTrips(const std::string& folder, int year, int quarter) {
    YearArchive archive(folder, year);
    if (!archive.Exists() || archive.Open(false) != 0)
        return -1;
    std::string low, high;
    QuarterTable::Get().Load();
    QuarterTable::Get().Range(year, quarter, low, high);
    QuarterTotals t;
    QuarterMover(low, high).Totals(archive.Prefix(), t);
    archive.Close();
    return t.trips;
}

long LiveRows(int year, int quarter) {
    double n = 0;
    dbmaint::QueryDouble("select count(*) from Archives where Year = ? and Quarter = ? and ArchiveRestore = 'A' and "
                         "Active = 'Y'",
                         n, {std::int64_t{year}, std::int64_t{quarter}});
    dbmaint::Rollback();
    return static_cast<long>(n);
}

double FixtureTest::Count(const std::string& sql) {
    double n = 0;
    const auto r = dbmaint::QueryDouble(sql, n);
    EXPECT_FALSE(r.IsError()) << sql << ": " << r.message;
    dbmaint::Rollback();
    return n;
}

void FixtureTest::SetUp() {
    DbTest::SetUp();
    if (IsSkipped())
        return;
    QuarterTable::Get().Clear();
    LoadFixture([this](const std::string& sql) { Exec(sql); });
    folder_ = ArchiveManager::DatabaseFolder();
}

} // namespace dbmaint::test

namespace dbmaint::test {

OtherProgram::OtherProgram(const std::string& unit, int lockWaitMs) {
    const std::string helper =
        (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "dbmaint_fault_helper").string();
    std::string target;
    if (dbmaint::IsPostgres()) {
        std::vector<std::string> name;
        dbmaint::QueryColumn("select current_database()", name);
        dbmaint::Rollback();
        target = name.empty() ? std::string() : name.front();
    } else {
        gDatabase.GetDatabaseFile(target);
    }
    std::vector<std::string> args{helper, dbmaint::IsPostgres() ? "postgres" : "sqlite", target, "clerk", unit, "0", "0"};
    std::vector<std::string> env;
    for (char** e = environ; e && *e; ++e) {
        if (std::string(*e).rfind("DERVANE_TEST_LOCK_WAIT_MS=", 0) != 0)
            env.emplace_back(*e);
    }
    if (lockWaitMs >= 0)
        env.push_back("DERVANE_TEST_LOCK_WAIT_MS=" + std::to_string(lockWaitMs));
    std::vector<char*> argv, envp;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    int in[2], out[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0)
        return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, helper.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    toChild_ = in[1];
    fromChild_ = out[0];
    if (rc != 0)
        return;
    pid_ = pid;
    opening_ = Line();
}

OtherProgram::~OtherProgram() {
    if (pid_ > 0 && !End()) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    if (fromChild_ >= 0)
        ::close(fromChild_);
}

std::string OtherProgram::Line() {
    for (;;) {
        if (const size_t end = pending_.find('\n'); end != std::string::npos) {
            std::string line = pending_.substr(0, end);
            pending_.erase(0, end + 1);
            return line;
        }
        char buffer[256];
        const ssize_t got = fromChild_ < 0 ? 0 : ::read(fromChild_, buffer, sizeof buffer);
        if (got <= 0)
            return {};
        pending_.append(buffer, static_cast<size_t>(got));
    }
}

std::string OtherProgram::Ask(const std::string& command) {
    const std::string line = command + "\n";
    if (toChild_ < 0 || ::write(toChild_, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
        return {};
    return Line();
}

bool OtherProgram::End() {
    if (toChild_ >= 0) {
        ::close(toChild_);
        toChild_ = -1;
    }
    if (pid_ <= 0)
        return false;
    int status = 0;
    const bool ended = ::waitpid(pid_, &status, 0) == pid_;
    pid_ = -1;
    return ended && WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 3);
}

} // namespace dbmaint::test
