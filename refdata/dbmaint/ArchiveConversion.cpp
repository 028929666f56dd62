// The old single archive: converting it into yearly archives, reading its quarters, and the fleet rename that
// reaches every archive.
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
#include <set>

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

const char* const kOldArchive = "ARCHIVE.CDB";
const char* const kOldArchiveWrite = "ARCHIVE.WRT";
const char* const kOldArchiveWork = "ARCHIVE.DB";

// The old archive must be one this program can read: its layout version the current one or one of the older ones
// whose trip tables it knows (253 no version, 254 another one or no version table), and its trip tables' columns
// those of the main database in the same order (254). A read that fails is no other layout (465).
int CheckOldArchive(const std::string& oldPrefix, const std::string& current) {
    std::vector<std::string> found;
    if (const sql::Result r = QueryColumn("select Version from " + oldPrefix + "SystemVersion", found); r.IsError()) {
        Rollback();
        return r.code == sql::code::kNoTable ? 254 : 465;
    }
    if (found.empty())
        return 253;
    static const std::set<std::string> older = {"9", "10", "11", "12", "13", "14", "15"};
    if (found[0] != current && !older.count(found[0]))
        return 254;
    const std::optional<bool> fit = YearArchive::TripTablesFit(oldPrefix);
    return !fit ? 465 : *fit ? 0 : 254;
}

// The quarters that an earlier conversion run finished.
std::set<std::pair<int, int>> ConvertedQuarters() {
    std::vector<std::vector<std::string>> rows;
    std::set<std::pair<int, int>> done;
    QueryRows("select Year, Quarter from Archives where OperationID like 'C-%' and PendingStep = ''", rows);
    for (const auto& row : rows)
        done.insert({std::atoi(row[0].c_str()), std::atoi(row[1].c_str())});
    return done;
}

} // namespace

int ArchiveManager::BackUpFile(const std::string& path) const {
    std::error_code ec;
    if (!backUp_ || IsPostgres() || !fs::is_regular_file(path, ec))
        return 0;
    return backUp_(path);
}

bool ArchiveManager::HasOldArchive() const {
    if (IsPostgres()) {
        double n = 0;
        QueryDouble("select count(*) from information_schema.schemata where schema_name = 'archive'", n);
        return n > 0;
    }
    std::error_code ec;
    return fs::exists(fs::path(folder_) / kOldArchiveWrite, ec);
}

std::vector<YearQuarter> ArchiveManager::OldArchiveQuarters() {
    if (IsPostgres())
        return QuarterTable::Get().QuartersWithTrips("archive.Trips");
    Commit();
    std::vector<YearQuarter> quarters;
    if (Exec("attach database ? as old", {(fs::path(folder_) / kOldArchiveWrite).string()}).IsError())
        return quarters;
    quarters = QuarterTable::Get().QuartersWithTrips("old.Trips");
    Rollback();
    Exec("detach database old");
    return quarters;
}

MaintOutcome ArchiveManager::Convert() {
    MaintOutcome outcome = Recover();
    if (outcome.error)
        return outcome;
    if (!HasOldArchive()) {
        outcome.error = 652;
        return outcome;
    }
    const bool server = IsPostgres();
    const std::string work = (fs::path(folder_) / kOldArchiveWork).string();
    std::string oldPrefix = "archive.";
    if (!server) {
        if (!platform::zip::UnpackFile((fs::path(folder_) / kOldArchive).string(), kOldArchiveWork, work)) {
            outcome.error = 242;
            return outcome;
        }
        Commit();
        if (Exec("attach database ? as old", {work}).IsError()) {
            fs::remove(work);
            outcome.error = 243;
            return outcome;
        }
        oldPrefix = "old.";
    }
    const std::string version = MainVersion();
    const auto done = ConvertedQuarters();
    int converted = 0;
    std::vector<YearQuarter> quarters;
    if (version.empty())
        outcome.error = 27;  // without the main database's own version no archive can be told current
    else if (!(outcome.error = CheckOldArchive(oldPrefix, version)))
        outcome.error = BackUpFile((fs::path(folder_) / kOldArchive).string());
    if (!outcome.error)
        quarters = QuarterTable::Get().QuartersWithTrips(oldPrefix + "Trips");
    for (const YearQuarter& yq : quarters) {
        if (done.count({yq.year, yq.quarter}))
            continue;  // converted by an earlier run
        std::string low, high;
        QuarterBounds(yq.year, yq.quarter, low, high);
        const QuarterMover mover(low, high);
        QuarterTotals inOld;
        if (mover.Totals(oldPrefix, inOld).IsError()) {
            outcome.error = 465;
            break;
        }
        YearArchive archive(folder_, yq.year);
        if (Step("convert.open") || (outcome.error = archive.Open(true))) {
            outcome.error = outcome.error ? outcome.error : 242;
            break;
        }
        // The yearly archive takes the quarter's columns by position: its layout must be the main database's. A
        // failed read of its version or columns is told as one (465), not as another layout.
        std::string archiveVersion;
        if ((outcome.error = archive.ReadVersion(archiveVersion)) ||
            (outcome.error = archive.CheckLayout(archiveVersion, version)))
            break;
        // A yearly archive that also holds another database's trips of the quarter is left alone.
        if ((outcome.error = archive.CheckOwner(yq.quarter))) {
            if (outcome.error == refdata::kArchiveOfAnotherDatabase)
                outcome.detail = archive.ShownName();
            break;
        }
        // A converted quarter's row carries its sums as they are, not rounded.
        ArchivesRow row{archive.FileName(), yq.year, yq.quarter, inOld, "A", "Y", 0, version, "",
                        NewOperationId('C')};
        CopyFailure failure = CopyFailure::None;
        std::string log;
        // A comparison or a merge that failed is told in the log.
        const auto refused = [&failure] {
            return failure == CopyFailure::Comparison || failure == CopyFailure::Merge;
        };
        if (server) {
            if (Step("convert.copy") ||
                mover.Copy(oldPrefix, archive.Prefix(), inOld, log, outcome.renumbered, failure).IsError() ||
                Exec("insert into " + archive.Prefix() + "ArchiveMoves (OperationID, Year, Quarter) values (?, ?, ?)",
                     {row.operationId, std::int64_t{yq.year}, std::int64_t{yq.quarter}})
                    .IsError() ||
                RetireLiveRows(yq.year, yq.quarter).IsError() || InsertArchivesRow(row).IsError() ||
                Commit().IsError()) {
                Rollback();
                outcome.error = refused() ? 467 : 244;
            }
        } else {
            row.active = "N";
            row.pending = "C";
            std::int64_t bytes = 0;
            if (Step("convert.note") || InsertArchivesRow(row).IsError() || Commit().IsError()) {
                Rollback();
                outcome.error = 651;
            } else if (Step("convert.copy") ||
                       mover.Copy(oldPrefix, archive.Prefix(), inOld, log, outcome.renumbered, failure).IsError() ||
                       Exec("insert into " + archive.Prefix() + "ArchiveMoves (OperationID, Year, Quarter) values (?, ?, ?)",
                            {row.operationId, std::int64_t{yq.year}, std::int64_t{yq.quarter}})
                           .IsError() ||
                       Commit().IsError()) {
                Rollback();
                outcome.error = refused() ? 467 : 244;
            } else if (Step("convert.pack") || (outcome.error = archive.Save(row.operationId, bytes, [this](std::string_view s) { return Step(s); }))) {
                outcome.error = outcome.error ? outcome.error : 466;
            } else if (Step("convert.finish") || RetireLiveRows(yq.year, yq.quarter, row.operationId).IsError() ||
                       Exec("update Archives set Active = 'Y', PendingStep = '', ByteCount = ? where OperationID = ?",
                            {bytes, row.operationId})
                           .IsError() ||
                       Commit().IsError()) {
                Rollback();
                outcome.error = 651;
            }
        }
        outcome.log = log;  // one log per quarter; the last one's remains
        outcome.showLog = outcome.showLog || refused();
        if (outcome.error)
            break;
        ++converted;
    }
    if (!server) {
        Rollback();
        Exec("detach database old");
        fs::remove(work);
    }
    if (outcome.error) {
        if (!server)
            Recover();  // a cut-short quarter is undone unless its archive file holds it
        if (converted > 0)
            outcome.done = FormatText("%d quarter(s) were converted before the failure and stay in their yearly "
                                      "archives; Convert goes on with the others.",
                                      converted);
        return outcome;
    }
    // Every quarter is in its yearly archive; the old archive is now set aside, which a rerun does when it cannot be
    // done here (the quarters are skipped then).
    if (server) {
        if (Step("convert.release") || dbmaint::WithLockWait([] { return Exec("alter schema archive rename to archive_converted"); }).IsError() ||
            Commit().IsError()) {
            Rollback();
            outcome.error = 651;
        }
    } else {
        std::error_code ec;
        if (Step("convert.release") || !fs::remove(fs::path(folder_) / kOldArchiveWrite, ec) || ec)
            outcome.error = 652;
    }
    if (outcome.error)
        outcome.done = "Every quarter was converted into its yearly archive, but the old archive is still in place; "
                       "Convert sets it aside when it is given again.";
    return outcome;
}

int ArchiveManager::RenameFleetInArchives(const std::string& oldName, const std::string& newName) {
    // The years with a live quarter, and those of an operation cut short: its archive may hold the quarter, which
    // the next opening of the archives keeps there or brings back, under the name the fleet has by then.
    std::vector<std::string> years;
    if (QueryColumn("select distinct Year from Archives where (ArchiveRestore = 'A' and Active = 'Y') or "
                    "PendingStep <> '' order by Year",
                    years)
            .IsError())
        return 474;
    if (IsPostgres()) {
        // The archives are schemas of the same database: renamed in the caller's transaction with the main tables.
        for (const auto& y : years) {
            YearArchive archive(folder_, std::atoi(y.c_str()));
            if (!archive.Exists())
                continue;
            // Another database's trips may name a fleet of the same name: such an archive is left alone.
            if (int e = archive.CheckOwner())
                return e;
            if (Exec("update " + archive.Prefix() + "Trips set FleetID = ? where FleetID = ?", {newName, oldName})
                    .IsError())
                return 474;
        }
        if (HasOldArchive() &&
            Exec("update archive.Trips set FleetID = ? where FleetID = ?", {newName, oldName}).IsError())
            return 474;
        return 0;
    }
    // Each archive file in its own transaction; a rerun after a failure renames the rest (a renamed archive has
    // no trip of the old name left). An archive holding another database's quarters refuses every rerun too, so
    // each archive is asked before the first is renamed: a refusal leaves every year under the fleet's old name.
    Commit();
    for (const auto& y : years) {
        YearArchive archive(folder_, std::atoi(y.c_str()));
        if (!archive.Exists())
            continue;
        if (int e = archive.Open(false))
            return e;
        if (int e = archive.CheckOwner())
            return e;
    }
    for (const auto& y : years) {
        YearArchive archive(folder_, std::atoi(y.c_str()));
        if (!archive.Exists())
            continue;
        if (int e = BackUpFile(archive.Path()))
            return e;
        if (int e = archive.Open(false))
            return e;
        if (Step("rename.update") ||
            Exec("update " + archive.Prefix() + "Trips set FleetID = ? where FleetID = ?", {newName, oldName})
                .IsError() ||
            Commit().IsError()) {
            Rollback();
            return 474;
        }
        std::int64_t bytes = 0;
        if (int e = archive.Save({}, bytes, [this](std::string_view s) { return Step(s); }))
            return e;
    }
    if (HasOldArchive()) {
        // The old single archive: its packed file and the readable copy beside it.
        const std::string work = (fs::path(folder_) / kOldArchiveWork).string();
        const std::string packed = (fs::path(folder_) / kOldArchive).string();
        const std::string readable = (fs::path(folder_) / kOldArchiveWrite).string();
        if (int e = BackUpFile(packed))
            return e;
        for (const std::string& file : {work, readable}) {
            if (file == work && !platform::zip::UnpackFile(packed, kOldArchiveWork, work))
                return 242;
            if (Exec("attach database ? as old", {file}).IsError())
                return 243;
            const bool updated =
                !Exec("update old.Trips set FleetID = ? where FleetID = ?", {newName, oldName}).IsError() &&
                !Commit().IsError();
            if (!updated)
                Rollback();
            Exec("detach database old");
            if (!updated)
                return 474;
            if (file == work) {
                const bool repacked = static_cast<bool>(platform::zip::PackFile(work, packed, kOldArchiveWork));
                std::error_code ec;
                fs::remove(work, ec);
                if (!repacked)
                    return 466;
            }
        }
    }
    return 0;
}
