#include "refdata/dbmaint/ArchiveManager.h"

#include "foundation/db/DB_General.h"
#include "foundation/util/NumberText.h"
#include "foundation/util/TextFormat.h"
#include "platform/zip/FileArchive.h"
#include "refdata/RefDataTexts.h"
#include "refdata/dbmaint/ArchiveRows.h"
#include "refdata/dbmaint/MaintSql.h"
#include "refdata/dbmaint/YearArchive.h"

#include <filesystem>
#include <future>

namespace fs = std::filesystem;
namespace sql = platform::sql;
using dbmaint::Commit;
using dbmaint::Exec;
using dbmaint::IsPostgres;
using dbmaint::QueryColumn;
using dbmaint::QueryDouble;
using dbmaint::QueryRows;
using dbmaint::Rollback;
using dbmaint::ArchivesRow;
using dbmaint::FileBytes;
using dbmaint::InsertArchivesRow;
using dbmaint::NewOperationId;
using dbmaint::QuarterBounds;
using dbmaint::RetireLiveRows;
using dbmaint::Rounded;

namespace {

ArchiveManager::StepHook& Hook() {
    static ArchiveManager::StepHook hook;
    return hook;
}

void WriteRestoreSummary(std::string& log, const QuarterTotals& archive, const QuarterTotals& staged) {
    log += FormatText("Trips in archive %ld\nTrips transferred to main %ld\n", archive.trips, staged.trips);
    log += FormatText("Gallons in archive %.0f\nGallons transferred to main %.0f\n", archive.gallons, staged.gallons);
    log += FormatText("Miles in archive %.0f\nMiles transferred to main %.0f\n", archive.miles, staged.miles);
}

// An archive that also holds another database's trips of the quarter is left alone, and named in the refusal.
int CheckOwner(const YearArchive& archive, int quarter, MaintOutcome& outcome) {
    const int error = archive.CheckOwner(quarter);
    if (error == refdata::kArchiveOfAnotherDatabase)
        outcome.detail = archive.ShownName();
    return error;
}

// Statistics after a committed change; a failure is only a warning.
void RunStatistics(MaintOutcome& outcome) {
    if (dbmaint::WithLockWait([] { return Exec(IsPostgres() ? "analyze" : "analyze main"); }).IsError() ||
        Commit().IsError()) {
        Rollback();
        outcome.warning = "The database statistics could not be brought up to date; the work itself was saved.";
    }
}

// The schema an archive's tables are attached under: "arch" of "arch.".
std::string AttachedName(const std::string& prefix) { return prefix.substr(0, prefix.size() - 1); }

// Whether a local archive's ArchiveMoveTrips keeps the number each trip was given there: an archive laid out after
// the tables of an older main database has no such column.
sql::Result KeepsArchiveNumbers(const std::string& prefix, bool& kept) {
    double n = 0;
    const sql::Result r = QueryDouble("select count(*) from pragma_table_info('ArchiveMoveTrips', ?) where name = "
                                      "'ArchiveNumber'",
                                      n, {AttachedName(prefix)});
    kept = n > 0;
    return r;
}

// Notes in the archive (inside the caller's transaction) which trips an archive moved there, by the number each
// had in the main database and the number it was given in the archive; an archive without the column gets it.
sql::Result NoteMovedTrips(const std::string& archivePrefix, const std::string& operationId, const std::string& low,
                           const std::string& high, const std::vector<std::pair<std::string, std::string>>& renames) {
    bool kept = false;
    sql::Result r = KeepsArchiveNumbers(archivePrefix, kept);
    if (!r.IsError() && !kept)
        r = Exec("alter table " + archivePrefix + "ArchiveMoveTrips add column ArchiveNumber varchar(20) not null "
                 "default ''");
    if (!r.IsError())
        r = Exec("insert into " + archivePrefix + "ArchiveMoveTrips (OperationID, OriginalNumber, ArchiveNumber) "
                 "select ?, Number, Number from " + YearArchive::MainPrefix() + "Trips where EndDate between ? and ?",
                 {operationId, low, high});
    for (const auto& [from, to] : renames) {
        if (!r.IsError())
            r = Exec("update " + archivePrefix + "ArchiveMoveTrips set ArchiveNumber = ? where OperationID = ? and "
                     "OriginalNumber = ?",
                     {to, operationId, from});
    }
    return r;
}

} // namespace

ArchiveManager::ArchiveManager(std::string folder) : folder_(std::move(folder)) {}

void ArchiveManager::SetStepHook(StepHook hook) { Hook() = std::move(hook); }

bool ArchiveManager::Step(std::string_view name) const { return Hook() && Hook()(name); }

std::string ArchiveManager::MainVersion() {
    std::vector<std::string> version;
    QueryColumn("select Version from " + YearArchive::MainPrefix() + "SystemVersion", version);
    return version.empty() ? std::string{} : version[0];
}

std::string ArchiveManager::DatabaseFolder(std::string* problem) {
    if (problem)
        problem->clear();
    std::string file;
    gDatabase.GetDatabaseFile(file);
    // A working folder that has gone (removed while the program ran) has no path: the folder is then named
    // relative to it, where no file can be written, and the caller is told why.
    std::error_code ec;
    fs::path folder;
    if (gDatabase.IsServerMode() || file.empty()) {
        folder = fs::current_path(ec);
        if (ec)
            folder = ".";
    } else {
        folder = fs::absolute(file, ec).parent_path();
        if (ec)
            folder = fs::path(file).parent_path().empty() ? fs::path(".") : fs::path(file).parent_path();
    }
    if (ec && problem)
        *problem = "The working folder cannot be read (" + ec.message() + "): no file can be written there.";
    return folder.string();
}

std::vector<YearQuarter> ArchiveManager::ArchivedQuarters() {
    std::vector<std::vector<std::string>> rows;
    std::vector<YearQuarter> out;
    if (QueryRows("select distinct Year, Quarter from Archives where ArchiveRestore = 'A' and Active = 'Y' and "
                  "PendingStep = '' order by Year, Quarter",
                  rows)
            .IsError())
        return out;
    for (const auto& row : rows)
        out.push_back({std::atoi(row[0].c_str()), std::atoi(row[1].c_str())});
    return out;
}

MaintOutcome ArchiveManager::Recover() {
    MaintOutcome outcome;
    std::vector<std::vector<std::string>> rows;
    if (QueryRows("select OperationID, PendingStep, Year, Quarter from Archives where PendingStep <> '' "
                  "order by ArchiveRestoreDate",
                  rows)
            .IsError()) {
        outcome.error = 654;
        return outcome;
    }
    for (const auto& row : rows) {
        const std::string& id = row[0];
        const std::string& step = row[1];
        const int year = std::atoi(row[2].c_str()), quarter = std::atoi(row[3].c_str());
        std::string low, high;
        if (!QuarterBounds(year, quarter, low, high)) {
            outcome.error = 465;
            return outcome;
        }
        if (step == "R") {
            MaintOutcome removal = FinishRemoval(year, quarter, id);
            if (removal.error)
                return removal;
            continue;
        }
        // An archive or a conversion: finished when the archive file records it, else undone.
        YearArchive archive(folder_, year);
        bool recorded = false;
        if (archive.Exists()) {
            if (int e = archive.Open(false)) {
                outcome.error = e;
                return outcome;
            }
            recorded = archive.HasMarker(id);
        }
        if (recorded && step == "A") {
            // The quarter never left the main database, where it may have been changed, renamed or added to
            // since: the archive gives back what it took.
            bool kept = false;
            if (KeepsArchiveNumbers(archive.Prefix(), kept).IsError()) {
                Rollback();
                outcome.error = 651;
                return outcome;
            }
            if (kept) {
                MaintOutcome undone = UndoArchive(archive, id);
                if (undone.error)
                    return undone;
                continue;
            }
        }
        sql::Result r;
        if (recorded) {
            // An archive noted by an older version, whose archive does not say which numbers its trips were given
            // there, is finished: only the trips the archive received leave the main database.
            if (step == "A")
                r = Exec("delete from " + YearArchive::MainPrefix() + "Trips where Number in (select OriginalNumber "
                         "from " + archive.Prefix() + "ArchiveMoveTrips where OperationID = ?)",
                         {id});
            if (!r.IsError())
                r = RetireLiveRows(year, quarter, id);
            if (!r.IsError())
                r = Exec("update Archives set Active = 'Y', PendingStep = '', ByteCount = ? where OperationID = ?",
                         {FileBytes(archive.Path()), id});
        } else {
            r = Exec("delete from Archives where OperationID = ?", {id});
        }
        if (r.IsError() || Commit().IsError()) {
            Rollback();
            outcome.error = 651;
            return outcome;
        }
        archive.Close();
    }
    return outcome;
}

MaintOutcome ArchiveManager::UndoArchive(YearArchive& archive, const std::string& operationId) {
    MaintOutcome outcome;
    const std::string prefix = archive.Prefix();
    const std::string moved = "(select ArchiveNumber from " + prefix + "ArchiveMoveTrips where OperationID = ?)";
    sql::Result r;
    if (Step("undo.delete"))
        r = {sql::code::kGeneric, "The archive's copy could not be taken out"};
    // The legs and stops as sets first, as a quarter's deletion does.
    if (!r.IsError())
        r = Exec("delete from " + prefix + "TripLegs where TripNumber in " + moved, {operationId});
    if (!r.IsError())
        r = Exec("delete from " + prefix + "TripStops where TripNumber in " + moved, {operationId});
    if (!r.IsError())
        r = Exec("delete from " + prefix + "Trips where Number in " + moved, {operationId});
    if (!r.IsError())
        r = Exec("delete from " + prefix + "ArchiveMoveTrips where OperationID = ?", {operationId});
    if (!r.IsError())
        r = Exec("delete from " + prefix + "ArchiveMoves where OperationID = ?", {operationId});
    bool empty = false;
    if (!r.IsError())
        r = Commit();
    if (!r.IsError())
        r = QuarterMover::HasNoTrips(prefix, empty);
    if (r.IsError()) {
        Rollback();
        outcome.error = 466;
        return outcome;
    }
    // The archive file without the operation's trips and marker goes in place (or, holding nothing else, goes)
    // before the main database forgets the operation: cut short in between, the next recovery finds no marker.
    std::int64_t bytes = 0;
    if (empty) {
        archive.Close();
        outcome.error = Step("undo.pack") ? 466 : archive.Remove();
    } else {
        outcome.error = Step("undo.pack") ? 466 : archive.Save({}, bytes, [this](std::string_view s) { return Step(s); });
    }
    if (outcome.error)
        return outcome;
    if (Step("undo.finish") || Exec("delete from Archives where OperationID = ?", {operationId}).IsError() ||
        Commit().IsError()) {
        Rollback();
        outcome.error = 651;
    }
    return outcome;
}

MaintOutcome ArchiveManager::FinishRemoval(int year, int quarter, const std::string& operationId) {
    MaintOutcome outcome;
    std::string low, high;
    QuarterBounds(year, quarter, low, high);
    YearArchive archive(folder_, year);
    std::int64_t bytes = 0;
    if (archive.Exists()) {
        if (Step("remove.open") || (outcome.error = archive.Open(false))) {
            outcome.error = outcome.error ? outcome.error : 242;
            return outcome;
        }
        bool empty = false;
        if (Step("remove.delete") || QuarterMover(low, high).DeleteQuarterTrips(archive.Prefix()).IsError() ||
            Commit().IsError() || QuarterMover::HasNoTrips(archive.Prefix(), empty).IsError()) {
            outcome.error = 466;
            return outcome;
        }
        if (empty) {
            // The row keeps the size the year's file has without the quarter, the last it has before it goes.
            bytes = archive.PackedSize();
            archive.Close();
            outcome.error = Step("remove.pack") ? 466 : archive.Remove();
        } else {
            outcome.error = Step("remove.pack") ? 466 : archive.Save({}, bytes, [this](std::string_view s) { return Step(s); });
        }
        if (outcome.error)
            return outcome;
    }
    if (Step("remove.finish") ||
        Exec("update Archives set PendingStep = '', ByteCount = ? where OperationID = ?", {bytes, operationId})
            .IsError() ||
        Commit().IsError()) {
        Rollback();
        outcome.error = 651;
    }
    return outcome;
}

MaintOutcome ArchiveManager::Archive(int year, int quarter) {
    MaintOutcome outcome = Recover();
    if (outcome.error)
        return outcome;
    std::string low, high;
    if (!QuarterBounds(year, quarter, low, high)) {
        outcome.error = 465;
        return outcome;
    }
    const QuarterMover mover(low, high);
    const std::string main = YearArchive::MainPrefix();
    const std::string version = MainVersion();
    if (version.empty()) {
        // Without the main database's own version no archive can be told current.
        Rollback();
        outcome.error = 27;
        return outcome;
    }
    QuarterTotals inMain;
    if (mover.Totals(main, inMain).IsError()) {
        Rollback();
        outcome.error = 465;
        return outcome;
    }
    if (inMain.trips == 0) {
        // Nothing to move: refused as the copy refuses an empty quarter, with the log saying why.
        Rollback();
        outcome.log = "No data was found in the temporary tables\nNumber of trips in Trips1 0";
        outcome.error = 467;
        outcome.showLog = true;
        return outcome;
    }
    YearArchive archive(folder_, year);
    if (Step("archive.open") || (outcome.error = archive.Open(true))) {
        outcome.error = outcome.error ? outcome.error : 242;
        Rollback();
        return outcome;
    }
    std::string archiveVersion;
    if ((outcome.error = archive.ReadVersion(archiveVersion)) ||
        (outcome.error = archive.CheckLayout(archiveVersion, version)) ||
        (outcome.error = CheckOwner(archive, quarter, outcome))) {
        Rollback();  // a server's new archive schema goes with it
        return outcome;
    }
    ArchivesRow row{archive.FileName(), year, quarter, Rounded(inMain, 1), "A", "Y", 0, version, "", ""};
    CopyFailure failure = CopyFailure::None;
    auto copyFailed = [&](int error) {
        Rollback();
        // What arrived not being what left, or a merge the archive refused, is told in the log; a load that
        // failed is the error alone.
        const bool refused = failure == CopyFailure::Comparison || failure == CopyFailure::Merge;
        outcome.error = refused ? 467 : error;
        outcome.showLog = refused;
        return outcome;
    };

    if (IsPostgres()) {
        // One transaction: the archive's new rows with the operation's marker (which tells the archive this
        // database's own), the main database's deletion and the Archives rows.
        row.operationId = NewOperationId('A');
        if (Step("archive.copy") ||
            mover.Copy(main, archive.Prefix(), inMain, outcome.log, outcome.renumbered, failure).IsError() ||
            Exec("insert into " + archive.Prefix() + "ArchiveMoves (OperationID, Year, Quarter) values (?, ?, ?)",
                 {row.operationId, std::int64_t{year}, std::int64_t{quarter}})
                .IsError())
            return copyFailed(244);
        if (Step("archive.finish") || mover.DeleteQuarterTrips(main).IsError() ||
            RetireLiveRows(year, quarter).IsError() || InsertArchivesRow(row).IsError() || Commit().IsError())
            return copyFailed(651);
    } else {
        // The main database notes the operation first, the archive records its id with the quarter, and only a
        // checked archive file in place lets the quarter leave the main database.
        row.operationId = NewOperationId('A');
        row.active = "N";
        row.pending = "A";
        if (Step("archive.note") || InsertArchivesRow(row).IsError() || Commit().IsError())
            return copyFailed(651);
        std::vector<std::pair<std::string, std::string>> renames;
        const bool copied =
            !Step("archive.copy") &&
            !mover.Copy(main, archive.Prefix(), inMain, outcome.log, outcome.renumbered, failure, nullptr, &renames)
                 .IsError() &&
            !Exec("insert into " + archive.Prefix() + "ArchiveMoves (OperationID, Year, Quarter) values (?, ?, ?)",
                  {row.operationId, std::int64_t{year}, std::int64_t{quarter}})
                 .IsError() &&
            !NoteMovedTrips(archive.Prefix(), row.operationId, low, high, renames).IsError() && !Commit().IsError();
        std::int64_t bytes = 0;
        long archivedTrips = 0;
        const auto step = [this](std::string_view s) { return Step(s); };
        if (!copied) {
            copyFailed(244);
        } else if (Step("archive.pack") || (outcome.error = archive.Detach(archivedTrips))) {
            outcome.error = outcome.error ? outcome.error : 466;
        } else {
            // The archive file is packed and checked while the quarter's deletion is prepared in the main
            // database; the deletion is committed only once the checked file is in place.
            auto packed = std::async(std::launch::async, [&] {
                return archive.PackAndCheck(row.operationId, archivedTrips, step);
            });
            const bool deleted = !mover.DeleteQuarterTrips(main).IsError();
            outcome.error = packed.get();
            if (!outcome.error && !deleted)
                outcome.error = 651;
            if (!outcome.error)
                outcome.error = archive.PutInPlace(bytes, step);
            if (outcome.error)
                Rollback();
        }
        archive.Close();
        if (outcome.error) {
            Recover();  // undoes the note: the archive file in place does not hold the quarter
            return outcome;
        }
        if (Step("archive.finish") || RetireLiveRows(year, quarter, row.operationId).IsError() ||
            Exec("update Archives set Active = 'Y', PendingStep = '', ByteCount = ? where OperationID = ?",
                 {bytes, row.operationId})
                .IsError() ||
            Commit().IsError()) {
            Rollback();
            outcome.error = 651;
            // The quarter stays in the main database; the archive file gives back its copy, now or, when that
            // fails as well, the next time the archives are opened.
            Recover();
            double pending = 0;
            QueryDouble("select count(*) from Archives where OperationID = ?", pending, {row.operationId});
            Rollback();
            if (pending > 0)
                outcome.done = "The quarter stays in the main database; the copy the archive file took is taken out "
                               "of it the next time the archives are opened.";
            return outcome;
        }
    }
    if (!Step("archive.stats"))
        RunStatistics(outcome);
    else
        outcome.warning = "The database statistics could not be brought up to date; the work itself was saved.";
    return outcome;
}

namespace {

// The units and fleets of the archived quarter must be in the main database; retired ones are re-activated
// (each committed at once). Returns 0, 465, 475 or 467.
int CheckUnitsAndFleets(const std::string& archivePrefix, const std::string& low, const std::string& high,
                        MaintOutcome& outcome) {
    std::vector<std::string> fleets, units;
    if (QueryColumn("select distinct FleetID from " + archivePrefix +
                        "Trips where EndDate between ? and ? and FleetID is not null and FleetID <> '' "
                        "order by FleetID",
                    fleets, {low, high})
            .IsError() ||
        QueryColumn("select distinct UnitID from " + archivePrefix +
                        "Trips where EndDate between ? and ? and UnitID <> '' order by UnitID",
                    units, {low, high})
            .IsError())
        return 465;
    struct Kind {
        const std::vector<std::string>& names;
        const char* label;
        const char* table;
        const char* key;
        const char* active;
    };
    const Kind kinds[] = {{fleets, "Fleet ", "Fleets", "FleetName", "Active"},
                          {units, "Unit ", "Units", "ID", "ActiveUnit"}};
    // The fleets first, then the units, each by name (the log lists them in that order on either engine): a
    // missing fleet stops the check before the units are looked at.
    std::vector<std::pair<const Kind*, std::string>> retired;
    for (const Kind& kind : kinds) {
        bool missing = false;
        for (const auto& name : kind.names) {
            std::vector<std::string> state;
            if (QueryColumn(std::string("select ") + kind.active + " from " + kind.table + " where " + kind.key + " = ?",
                            state, {name})
                    .IsError())
                return 475;
            if (state.empty()) {
                outcome.log += std::string(kind.label) + name + "\tdoes not exist\n";
                missing = true;
            } else if (state[0] == "N") {
                retired.emplace_back(&kind, name);
            }
        }
        if (missing) {
            outcome.log += "\nRestore failed";
            outcome.showLog = true;
            return 467;
        }
    }
    for (const auto& [kind, name] : retired) {
        if (Exec(std::string("update ") + kind->table + " set " + kind->active + " = 'Y' where " + kind->key + " = ?",
                 {name})
                .IsError() ||
            Commit().IsError()) {
            Rollback();
            outcome.log += std::string(kind->label) + name + "\tcannot be re-activated\n\nRestore failed";
            outcome.showLog = true;
            return 467;
        }
        outcome.log += std::string(kind->label) + name + "\twas re-activated\n";
        outcome.dataChanged = true;
    }
    return 0;
}

} // namespace

MaintOutcome ArchiveManager::Restore(int year, int quarter) {
    MaintOutcome outcome = Recover();
    if (outcome.error)
        return outcome;
    std::string low, high;
    if (!QuarterBounds(year, quarter, low, high)) {
        outcome.error = 465;
        return outcome;
    }
    const QuarterMover mover(low, high);
    const std::string main = YearArchive::MainPrefix();
    const std::string mainVersion = MainVersion();
    if (mainVersion.empty()) {
        Rollback();
        outcome.error = 27;
        return outcome;
    }
    YearArchive archive(folder_, year);
    if (Step("restore.open") || (outcome.error = archive.Open(false))) {
        outcome.error = outcome.error ? outcome.error : 242;
        return outcome;
    }
    std::string version;
    if ((outcome.error = archive.ReadVersion(version)))
        return outcome;
    if ((outcome.error = archive.CheckLayout(version, mainVersion)))
        return outcome;
    // Another database's trips of the quarter would be restored with this one's.
    if ((outcome.error = CheckOwner(archive, quarter, outcome)))
        return outcome;
    QuarterTotals inArchive;
    if (mover.Totals(archive.Prefix(), inArchive).IsError()) {
        outcome.error = 465;
        return outcome;
    }
    if ((outcome.error = CheckUnitsAndFleets(archive.Prefix(), low, high, outcome)))
        return outcome;

    CopyFailure failure = CopyFailure::None;
    std::string copyLog;
    QuarterTotals arrived;
    ArchivesRow row{archive.FileName(), year, quarter, Rounded(inArchive, 0), "R", "N", 0, version, "", ""};
    const bool copied =
        !Step("restore.copy") &&
        !mover.Copy(archive.Prefix(), main, inArchive, copyLog, outcome.renumbered, failure, &arrived).IsError();
    // What the archive holds against what reached the main database, in whole gallons and miles.
    const std::string logBefore = outcome.log;
    WriteRestoreSummary(outcome.log, Rounded(inArchive, 0), Rounded(arrived, 0));
    if (copied)
        outcome.log += copyLog;
    if (!copied) {
        Rollback();
        outcome.showLog = true;
        if (failure == CopyFailure::Load) {
            // The quarter could not be staged, or what was to be copied or what arrived could not be read: nothing to
            // sum up, and what a straight copy had put in is rolled back with the rest.
            outcome.log = logBefore;
            outcome.error = 244;
            return outcome;
        }
        if (failure == CopyFailure::Comparison) {
            // The comparison failed before anything was merged: the summary again, and no merge lines.
            outcome.log = logBefore;
            WriteRestoreSummary(outcome.log, Rounded(inArchive, 0), Rounded(arrived, 0));
            WriteRestoreSummary(outcome.log, Rounded(inArchive, 0), Rounded(arrived, 0));
            outcome.error = 485;
            return outcome;
        }
        outcome.log += copyLog + "\nRestore failed";
        outcome.error = 467;
        return outcome;
    }
    if (IsPostgres()) {
        bool empty = false;
        sql::Result r = mover.DeleteQuarterTrips(archive.Prefix());
        if (!r.IsError())
            r = QuarterMover::HasNoTrips(archive.Prefix(), empty);
        if (!r.IsError() && empty && archive.Remove())
            r = {sql::code::kGeneric, "drop"};
        if (r.IsError() || Step("restore.commit") || RetireLiveRows(year, quarter).IsError() ||
            InsertArchivesRow(row).IsError() || Commit().IsError()) {
            Rollback();
            outcome.error = 651;
        }
        return outcome;
    }
    // The quarter is in the main database once this commits; the note makes a cut-short run take it out of the
    // archive file later.
    row.pending = "R";
    row.operationId = NewOperationId('R');
    if (Step("restore.commit") || RetireLiveRows(year, quarter).IsError() || InsertArchivesRow(row).IsError() ||
        Commit().IsError()) {
        Rollback();
        outcome.error = 651;
        return outcome;
    }
    archive.Close();
    MaintOutcome removal = FinishRemoval(year, quarter, row.operationId);
    outcome.error = removal.error;
    if (outcome.error)
        outcome.done = "The quarter's trips are back in the main database; they are taken out of the archive file "
                       "the next time the archives are opened.";
    return outcome;
}

MaintOutcome ArchiveManager::Delete(int year, int quarter) {
    MaintOutcome outcome = Recover();
    if (outcome.error)
        return outcome;
    std::string low, high;
    if (!QuarterBounds(year, quarter, low, high)) {
        outcome.error = 465;
        return outcome;
    }
    YearArchive archive(folder_, year);
    if (Step("delete.open") || (outcome.error = archive.Open(false))) {
        // A year's archive that is not there is one that cannot be opened: the delete has no file to work on.
        outcome.error = 242;
        return outcome;
    }
    std::string version;
    if ((outcome.error = archive.ReadVersion(version)))
        return outcome;
    // Another database's trips of the quarter would be deleted with this one's.
    if ((outcome.error = CheckOwner(archive, quarter, outcome)))
        return outcome;
    ArchivesRow row{archive.FileName(), year, quarter, {}, "D", "N", 0, version, "", ""};
    if (IsPostgres()) {
        bool empty = false;
        sql::Result r = QuarterMover(low, high).DeleteQuarterTrips(archive.Prefix());
        if (!r.IsError())
            r = QuarterMover::HasNoTrips(archive.Prefix(), empty);
        if (!r.IsError() && empty && archive.Remove())
            r = {sql::code::kGeneric, "drop"};
        if (r.IsError() || Step("delete.commit") || RetireLiveRows(year, quarter).IsError() ||
            InsertArchivesRow(row).IsError() || Commit().IsError()) {
            Rollback();
            outcome.error = 651;
            return outcome;
        }
    } else {
        archive.Close();
        row.pending = "R";
        row.operationId = NewOperationId('D');
        if (Step("delete.note") || RetireLiveRows(year, quarter).IsError() || InsertArchivesRow(row).IsError() ||
            Commit().IsError()) {
            Rollback();
            outcome.error = 651;
            return outcome;
        }
        if ((outcome.error = FinishRemoval(year, quarter, row.operationId).error)) {
            outcome.done = "The quarter is noted as deleted; its trips are taken out of the archive file the next "
                           "time the archives are opened.";
            return outcome;
        }
    }
    if (!Step("delete.stats"))
        RunStatistics(outcome);
    return outcome;
}
