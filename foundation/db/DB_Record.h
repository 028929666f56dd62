// One row of one table: read by its where clause (a missing row reads as the columns' declared defaults), changed
// field by field, and saved as an UPDATE when it was read or an INSERT when it was not; also deleted. Nothing is
// committed here: callers commit or roll back through DB_General.
#pragma once

#include "foundation/db/DB_Query.h"

#include <vector>

class DB_Record : public DB_Query {
public:
    DB_Record(const char* table, const char* columns, const char* where = nullptr, const char* on = nullptr,
              const char* groupBy = nullptr, const char* orderBy = nullptr);
    ~DB_Record() override;

    bool IsFound() const { return found_; }
    // Another row, or none: the values it was read with are no longer this row's.
    void SetFound(bool found) {
        if (found != found_) asRead_.clear();
        found_ = found;
    }
    bool IsModified() const { return modified_; }
    void SetModified(bool modified) { modified_ = modified; }
    // modified := modified or the argument; returns the new value.
    bool MarkModified(bool modified) { return modified_ = modified_ || modified; }

    // Reads the row; returns whether it was found. Without a row (none, or a lock or an error at its fetch) every
    // field holds its column's default; a select that failed leaves the fields as they were. With a locked flag:
    // true when the row is held by another connection (-210); the error box has then already been shown. With a
    // failed flag: true when the select or its fetch failed for another reason (reported), so that a row that could
    // not be read is never taken for one that is not there.
    bool Read(bool* locked = nullptr, bool* failed = nullptr);
    // Writes a modified record (UPDATE when found, else INSERT); true when written.
    [[nodiscard]] bool Save();
    // Deletes a found record; true when the statement ran.
    [[nodiscard]] bool Delete();
    // The largest value of a numeric column over the selected rows, never below 0; the cursor stays open. False,
    // with `out` unchanged, when the select or one of its fetches failed (reported).
    bool MaxDouble(double& out, const char* column);

    // For a record of reference data that several users keep (a unit, a fleet, the company): the values a found row
    // was read with are remembered, for TakeOthersChanges. Set before the first Read.
    void SetKeepOthersChanges(bool keep) { keepOthers_ = keep; }
    // Another user's change to a found row, committed since this record read it, is kept when the record is saved
    // over it (the record writes every column): before a modified found row is written, the stored row is read
    // under a lock, and every column still holding the value it was read with takes the value stored now; the
    // columns changed here keep their values. Nothing to do for a record not kept so (SetKeepOthersChanges), a row
    // not found, not modified or not read by this record. False when the read failed (reported); a row gone
    // meanwhile is left to the save to tell.
    bool TakeOthersChanges();
    // The values written by the last save are what the database holds now (their commit went through): the next
    // TakeOthersChanges compares with them.
    void KeepAsStored();

private:
    void KeepAsRead();

    bool found_ = false;
    bool modified_ = false;
    bool keepOthers_ = false;
    std::vector<DataField> asRead_;  // the row's values as last read or committed; empty: not known
};

// Number of rows of a table that satisfy an optional where clause; 0 when the statement fails.
long DBCountRows(const char* table, const char* where = nullptr);
