// Moving quarters between the main database and the yearly archives: archiving a quarter, restoring it, deleting
// an archived quarter, converting the old single archive into yearly ones, and finishing or undoing an operation
// that was cut short. Every operation leaves each quarter in exactly one place, with Archives telling where: in
// server mode each quarter moves in one transaction; in local mode the main database notes the operation (a row
// of Archives with PendingStep and OperationID) before the archive file changes, the archive file records the
// operation's id (ArchiveMoves) and its trips (ArchiveMoveTrips) in the same transaction that adds the quarter, and
// Recover reads both to finish or undo it. An archive cut short is always undone: its quarter never left the main
// database, where it may have been changed since.
// The marker is left in server mode too: an archive holding a marker that Archives does not name holds another
// database's quarters (the yearly archives are named by year only): an operation on that quarter, and a fleet
// rename, leave it alone (YearArchive::CheckOwner).
#pragma once

#include "refdata/dbmaint/QuarterMover.h"
#include "refdata/dbmaint/QuarterTable.h"

class YearArchive;

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// What an operation came to: 0 or the number of the error text (string table), what it wrote to the log, and
// what the user is to be told besides.
struct MaintOutcome {
    int error = 0;
    std::string log;          // lines for "ARCHIVE.LOG"
    bool renumbered = false;  // trips got new numbers
    bool dataChanged = false; // units or fleets were re-activated
    bool showLog = false;     // the log explains the failure
    std::string warning;      // a failure after the work was committed (statistics)
    std::string done;         // with an error: what the operation did all the same, and what becomes of it
    std::string detail;       // with an error: what follows its text (the archive it names)
};

class ArchiveManager {
public:
    // `folder` is the main database's folder (where the local archives lie).
    explicit ArchiveManager(std::string folder);

    // Called with the name of each step before it runs ("archive.copy", ...); returning true makes the step fail
    // as a full disk would (tests inject faults here).
    using StepHook = std::function<bool(std::string_view step)>;
    static void SetStepHook(StepHook hook);

    // Asked for a copy of an archive file before the conversion or a fleet rename changes it (local mode):
    // returns 0 to go on, else the number of the error text that stops the operation (250, 248). Without one, no
    // copy is made.
    using BackUp = std::function<int(const std::string& path)>;
    void SetBackUp(BackUp backUp) { backUp_ = std::move(backUp); }

    MaintOutcome Archive(int year, int quarter);
    MaintOutcome Restore(int year, int quarter);
    MaintOutcome Delete(int year, int quarter);
    // Copies every quarter of the old single archive into the yearly archives; quarters converted by an earlier
    // run are skipped.
    MaintOutcome Convert();
    // Finishes or undoes every operation that Archives notes as pending; 0 when none is left.
    MaintOutcome Recover();

    // The quarters with a live Archives row, ascending.
    static std::vector<YearQuarter> ArchivedQuarters();
    // The old single archive ("ARCHIVE.CDB" with "ARCHIVE.WRT" beside it; server mode: the schema "archive") is
    // there and not converted.
    bool HasOldArchive() const;
    // The quarters that hold trips in the old archive.
    std::vector<YearQuarter> OldArchiveQuarters();
    // Renames a fleet in the trips of every archive (each archive in its own transaction, copied first through
    // the backup; a rerun after a failure finishes the rest, since the rename of a done archive changes nothing).
    int RenameFleetInArchives(const std::string& oldName, const std::string& newName);

    // The main database's layout version (SystemVersion.Version).
    static std::string MainVersion();
    // Where the archive files lie: the folder of the local database file; in server mode the working folder. When
    // the working folder cannot be read, "." (or the file's folder as given) with the reason in `problem`.
    static std::string DatabaseFolder(std::string* problem = nullptr);

private:
    MaintOutcome FinishRemoval(int year, int quarter, const std::string& operationId);
    // Takes the trips of an archive cut short out of its archive file (open, holding the operation's marker) and
    // forgets the operation.
    MaintOutcome UndoArchive(YearArchive& archive, const std::string& operationId);
    bool Step(std::string_view name) const;

    int BackUpFile(const std::string& path) const;

    std::string folder_;
    BackUp backUp_;
};
