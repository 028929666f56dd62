#include "foundation/util/UnitFleetHistory.h"

#include "foundation/db/DBHelpers.h"
#include "foundation/db/DBTrace.h"
#include "foundation/db/DB_General.h"
#include "foundation/db/DB_Record.h"
#include "platform/sql/DateText.h"

#include <algorithm>
#include <memory>

namespace {

// Attempts at a fresh record number before the insert gives up (each attempt means another user took one).
constexpr int kNumberAttempts = 100;

std::string StoredDate(std::string_view date) {
    auto stored = platform::sql::NormalizeDateTime(date);
    return stored ? *stored : std::string(date);
}

// The day an assignment takes effect, as the history keeps it: AssignmentDate is a date, so an assignment given
// with a time (an imported unit's) holds from the start of its day on.
std::string StoredDay(std::string_view date) {
    auto stored = platform::sql::NormalizeDateTime(date);
    return stored ? stored->substr(0, 10) : std::string(date);
}

// The unit's rows, with AssignmentDate on or after the date when one is given.
std::string RowsFrom(std::string_view unit, const char* date) {
    std::string where;
    DB_Query::MakeCondition(where, "UnitID", unit);
    if (date) {
        DB_Query::AddCondition(where, "AssignmentDate", StoredDate(date), nullptr, nullptr, ">=");
    }
    return where;
}

// Inserts one history row under the given number. The engine's answer comes back as it is, so that a duplicate
// number can be taken as "someone else was first" instead of an error for the user.
platform::sql::Result InsertRow(int number, std::string_view unit, const char* date, const char* fleet) {
    const std::string sql = gDatabase.Dialect().Markers(
        "insert into UnitHistory (RecordNumber, UnitID, AssignmentDate, FleetName) values (?, ?, ?, ?)");
    DBTrace(1, gDatabase.Id(), " ", sql);
    std::unique_ptr<platform::sql::Statement> statement;
    platform::sql::Result result = gDatabase.Connection()->Prepare(sql, statement);
    if (result.IsError()) {
        return result;
    }
    statement->BindInt(0, number);
    statement->BindText(1, unit);
    if (date && *date) {
        // AssignmentDate is a date: a date given with a time is stored as its day, as a date column of either
        // engine keeps it (a bound text goes to SQLite as written).
        const auto stored = platform::sql::NormalizeDateTime(date);
        statement->BindText(2, stored ? stored->substr(0, 10) : std::string(date));
    } else {
        statement->BindNull(2);
    }
    if (fleet) {
        statement->BindText(3, fleet);
    } else {
        statement->BindNull(3);
    }
    return statement->Execute();
}

unithistory_detail::LastNumberSource lastNumber = &GetLastUnitHistoryNumber;

bool InsertHistory(std::string_view unit, const char* date, const char* fleet) {
    if (!gDatabase.IsOpen()) {
        DBReportError(gDatabase.Id(), "Cannot write the unit history: the database is not open");
        return false;
    }
    int number = lastNumber() + 1;
    for (int attempt = 0; attempt < kNumberAttempts; ++attempt) {
        const platform::sql::Result result = InsertRow(number, unit, date, fleet);
        if (result.code != platform::sql::code::kDuplicateKey &&
            result.code != platform::sql::code::kDuplicateIndex) {
            return DBCheck(gDatabase.Id(), result);
        }
        DBSetSqlResult(result);
        DBSqlWarning(gDatabase.Id());
        number = std::max(number + 1, lastNumber() + 1);
    }
    DBReportError(gDatabase.Id(), "Cannot find a free record number for the unit history");
    return false;
}

bool SameFleet(const char* a, std::string_view b) { return std::string_view(a ? a : "") == b; }

enum class FleetStored { kStored, kNoUnit, kRefused };

// Stores the fleet (NULL for none) in the unit's Units.FleetID when it differs. The engine's refusal is told apart
// from an unknown unit while the row is at hand: the layer's last answer changes once it is let go.
FleetStored StoreUnitFleet(std::string_view unit, const char* fleet) {
    std::string where;
    DB_Query::MakeCondition(where, "ID", unit);
    DB_Record record("Units", "*", where.c_str());
    if (!record.Read()) {
        return DBSqlCode() < 0 || record.FetchFailed() ? FleetStored::kRefused : FleetStored::kNoUnit;
    }
    std::string stored;
    if (!record.IsNull("FleetID")) {
        record.GetString("FleetID", stored);
    }
    if (!fleet || !SameFleet(fleet, stored)) {
        if (fleet) {
            record.SetString("FleetID", fleet);
        } else {
            record.SetNull("FleetID");
        }
        record.SetModified(true);
        if (!record.Save()) return FleetStored::kRefused;
    }
    return FleetStored::kStored;
}

} // namespace

namespace unithistory_detail {
LastNumberSource SetLastNumberSource(LastNumberSource source) {
    LastNumberSource previous = lastNumber;
    lastNumber = source ? source : &GetLastUnitHistoryNumber;
    return previous;
}
} // namespace unithistory_detail

int GetLastUnitHistoryNumber() {
    DB_Query query("UnitHistory", "MAX(RecordNumber)");
    long last = 0;
    if (query.RunSelect() && query.FetchNext() && !query.IsNull("MAX(RecordNumber)")) {
        query.GetLong("MAX(RecordNumber)", last);
    }
    return static_cast<int>(last);
}

bool GetUnitFleetOnDate(std::string_view unit, std::string& fleet, const char* date) {
    std::string where;
    DB_Query::MakeCondition(where, "UnitID", unit);
    if (date) {
        DB_Query::AddCondition(where, "AssignmentDate", StoredDate(date), nullptr, nullptr, "<=");
    }
    DB_Query query("UnitHistory", "FleetName", where.c_str(), nullptr, nullptr, "RecordNumber desc");
    if (!query.RunSelect() || !query.FetchNext() || query.IsNull("FleetName")) {
        return false;
    }
    query.GetString("FleetName", fleet);
    return true;
}

bool WriteUnitHistory(std::string_view unit, const char* date, const char* fleet, UnitHistoryMode mode) {
    const std::string where = RowsFrom(unit, date);
    switch (mode) {
    case UnitHistoryMode::Delete: {
        DB_Query query;
        query.SetTable("UnitHistory");
        query.SetWhere(where);
        query.BuildDelete();
        return query.RunStatement();
    }
    case UnitHistoryMode::Insert:
        return InsertHistory(unit, date, fleet);
    case UnitHistoryMode::Update: {
        // The record number is not among the columns set, so each row keeps its own.
        DB_Query query;
        query.SetStatement("update UnitHistory set UnitID = " + DBQuote(unit) + ", AssignmentDate = " +
                           (date && *date ? DBQuote(StoredDate(date)) : std::string("NULL")) +
                           ", FleetName = " + (fleet ? DBQuote(fleet) : std::string("NULL")) + " where " + where);
        return query.RunStatement();
    }
    }
    return false;
}

bool SetUnitFleet(std::string_view unit, const char* fleet) { return StoreUnitFleet(unit, fleet) == FleetStored::kStored; }

bool ReassignTripsToFleet(std::string_view unit, std::string_view date, const char* fleet) {
    std::string where;
    DB_Query::MakeCondition(where, "UnitID", unit);
    DB_Query::AddCondition(where, "StartDate", StoredDate(date), nullptr, nullptr, ">=");
    DB_Query query;
    query.SetStatement("update Trips set FleetID = " + (fleet ? DBQuote(fleet) : std::string("NULL")) + " where " +
                       where);
    return query.RunStatement();
}

bool AssignUnitToFleet(std::string_view unit, const char* date, const char* fleet) {
    switch (StoreUnitFleet(unit, fleet)) {
    case FleetStored::kStored: break;
    case FleetStored::kNoUnit: return true; // an unknown unit changes nothing
    case FleetStored::kRefused: return false;
    }
    std::string today;
    if (!date) {
        GetDateStringYMD(today, false);
        date = today.c_str();
    }
    // The trips move from the day the history row holds, so that each trip's fleet is the one the history gives for
    // its start: a trip earlier on the day of an assignment given with a time belongs to the new fleet as well.
    const std::string day = StoredDay(date);
    const std::string from = RowsFrom(unit, date);
    DB_Query later("UnitHistory", "RecordNumber, AssignmentDate, FleetName", from.c_str());
    if (!later.RunSelect()) {
        return false;
    }
    int count = 0;
    bool laterWithFleet = false;
    const std::string storedDate = StoredDate(date);
    while (later.FetchNext()) {
        if (++count == 1) {
            std::string assigned;
            later.GetString("AssignmentDate", assigned);
            laterWithFleet = StoredDate(assigned) > storedDate && !later.IsNull("FleetName");
        }
    }
    const bool readWhole = !later.FetchFailed();
    later.CloseTable();
    if (!readWhole) {
        return false;
    }
    if (count >= 2) {
        return true;
    }
    if (count == 0) {
        return WriteUnitHistory(unit, date, fleet, UnitHistoryMode::Insert) &&
               ReassignTripsToFleet(unit, day, fleet);
    }
    if (laterWithFleet) {
        return true;
    }
    // The unit's latest row before the date.
    std::string before;
    DB_Query::MakeCondition(before, "UnitID", unit);
    DB_Query::AddCondition(before, "AssignmentDate", storedDate, nullptr, nullptr, "<");
    DB_Query previous("UnitHistory", "FleetName", before.c_str(), nullptr, nullptr, "RecordNumber desc");
    if (!previous.RunSelect()) {
        return false;
    }
    if (previous.FetchNext()) {
        std::string previousFleet;
        if (!previous.IsNull("FleetName")) {
            previous.GetString("FleetName", previousFleet);
        }
        previous.CloseTable();
        if (SameFleet(fleet, previousFleet)) {
            return WriteUnitHistory(unit, date, fleet, UnitHistoryMode::Delete) &&
                   ReassignTripsToFleet(unit, day, fleet);
        }
        if (fleet) {
            return WriteUnitHistory(unit, date, fleet, UnitHistoryMode::Update) &&
                   ReassignTripsToFleet(unit, day, fleet);
        }
        return SetUnitFleet(unit, previousFleet.c_str()) &&
               WriteUnitHistory(unit, date, nullptr, UnitHistoryMode::Delete) &&
               ReassignTripsToFleet(unit, day, previousFleet.c_str());
    }
    if (previous.FetchFailed()) {
        return false;
    }
    const bool written = fleet ? WriteUnitHistory(unit, date, fleet, UnitHistoryMode::Update)
                               : WriteUnitHistory(unit, nullptr, nullptr, UnitHistoryMode::Delete);
    return written && ReassignTripsToFleet(unit, day, fleet);
}
