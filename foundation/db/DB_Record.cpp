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
    if (found_ && keepOthers_) KeepAsRead();
    else asRead_.clear();
    return found_;
}

namespace {

bool SameValue(const DataField& a, const DataField& b) {
    if (a.type != b.type) return false;
    if ((a.indicator < 0) != (b.indicator < 0)) return false;
    if (a.indicator < 0) return true;
    switch (a.type) {
    case DT_SMALLINT: return a.number.i16 == b.number.i16;
    case DT_INT: return a.number.i32 == b.number.i32;
    case DT_FLOAT: return a.number.f32 == b.number.f32;
    case DT_DOUBLE: return a.number.f64 == b.number.f64;
    case DT_DECIMAL: return a.packed == b.packed;
    default: return a.text == b.text;
    }
}

} // namespace

void DB_Record::KeepAsRead() {
    asRead_.clear();
    const DataArea* area = Area();
    if (!area) return;
    for (int i = 0; i < area->Count(); ++i)
        asRead_.push_back((*area)[i]);
}

void DB_Record::KeepAsStored() {
    if (found_ && keepOthers_) KeepAsRead();
}

bool DB_Record::TakeOthersChanges() {
    DataArea* area = Area();
    if (!keepOthers_ || !found_ || !modified_ || !area || asRead_.empty() || static_cast<int>(asRead_.size()) != area->Count())
        return true;
    DB_Record stored(GetTable().c_str(), GetColumns().c_str(), GetWhere().c_str());
    stored.UseDatabase(Database());
    stored.SetFillMethod(GetFillMethod());
    // Held from here to the commit, so that no other save comes between this read and the write.
    DB_General& db = Database();
    const int isolation = db.Isolation();
    if (isolation != 2) db.SetTempIsolation2();
    bool locked = false, failed = false;
    const bool found = stored.Read(&locked, &failed);
    if (isolation != 2) db.SetTempIsolation0();
    if (!found) return !locked && !failed;
    const DataArea* now = stored.Area();
    if (!now || now->Count() != area->Count()) return true;
    for (int i = 0; i < area->Count(); ++i) {
        DataField& field = (*area)[i];
        const DataField& was = asRead_[i];
        const DataField& other = (*now)[i];
        if (field.name != other.name || field.type != other.type) continue;
        if (SameValue(field, was) && !SameValue(other, was)) {
            field.indicator = other.indicator;
            field.number = other.number;
            field.text = other.text;
            field.packed = other.packed;
        }
    }
    return true;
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
