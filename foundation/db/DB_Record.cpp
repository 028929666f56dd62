#include "foundation/db/DB_Record.h"

#include "foundation/db/DBTrace.h"

#include "platform/os/MessageBox.h"

DB_Record::DB_Record(const char* table, const char* columns, const char* where, const char* on, const char* groupBy,
                     const char* orderBy)
    : DB_Query(table, columns, where, on, groupBy, orderBy) {}

DB_Record::~DB_Record() = default;

bool DB_Record::Read(bool* locked, bool* failed) {
    found_ = false;
    modified_ = false;
    if (failed) *failed = false;
    if (!RunSelect()) {
        const bool held = DBSqlCode() == platform::sql::code::kLocked;
        if (locked) *locked = held;
        if (failed) *failed = !held;
        return false;
    }
    found_ = FetchNext();
    const bool held = DBSqlCode() == platform::sql::code::kLocked;
    if (locked) *locked = held;
    if (failed) *failed = !found_ && !held && FetchFailed();
    if (!found_) DefaultRecord();
    CloseTable();
    return found_;
}

bool DB_Record::Save() {
    if (!modified_) return false;
    if (found_) BuildUpdate();
    else BuildInsert();
    if (!RunStatement()) return false;
    if (DBSqlCode() == platform::sql::code::kNotFound) {
        // Shown even when the database error boxes are switched off: the user's change is lost.
        platform::BoxRequest box;
        box.title = "TRAKVEL|Dervane Database Error";
        box.text = "The last change you made was not saved in the database.";
        box.buttons = platform::BoxButtons::Ok;
        box.icon = platform::BoxIcon::Error;
        platform::ShowMessageBox(box);
        return false;
    }
    found_ = true;
    modified_ = false;
    return true;
}

bool DB_Record::Delete() {
    if (!found_) return false;
    BuildDelete();
    if (!RunStatement()) return false;
    found_ = false;
    return true;
}

bool DB_Record::MaxDouble(double& out, const char* column) {
    if (!column) return true;
    std::string kept = GetColumns();
    SetColumns(column);
    if (!RunSelect()) {
        SetColumns(kept);
        return false;
    }
    double largest = 0;
    while (FetchNext()) {
        double value = 0;
        GetDouble(0, value);
        if (value > largest) largest = value;
    }
    SetColumns(kept);
    // A fetch that failed (reported) ends the rows early: the largest value of the rows before it is no answer.
    if (FetchFailed()) return false;
    out = largest;
    return true;
}

long DBCountRows(const char* table, const char* where) {
    DB_Record record(table, "COUNT(*)", where);
    if (!record.Read()) return 0;
    long count = 0;
    record.GetLong("COUNT(*)", count);
    return count;
}
