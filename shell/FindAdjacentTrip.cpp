#include "shell/FindAdjacentTrip.h"

#include "foundation/db/DB_Record.h"
#include "shell/ReadRecord.h"

namespace {

// One aggregate of Trips (MIN or MAX of a column) under a condition; false when no row or a NULL aggregate, and
// false with failed set when the read failed.
bool ReadAggregate(const std::string& aggregate, const char* column, const std::string& where, std::string& value,
                   bool& failed) {
    const std::string columns = aggregate + "Trips." + column + ")";
    DB_Record record("Trips", columns.c_str(), where.empty() ? nullptr : where.c_str());
    if (!ReadRecord(record, nullptr, failed) || record.IsNull(0))
        return false;
    record.GetString(0, value);
    return true;
}

// StartDate equal to the date. An ordered comparison (BETWEEN the date and itself) compares as dates on both
// engines whatever form the text has.
std::string SameDay(const std::string& date) {
    std::string where;
    DB_Query::MakeBetween(where, "StartDate", date, date);
    return where;
}

} // namespace

bool FindAdjacentTrip(const std::string& direction, std::string& tripNumber, std::string* startDate, bool stopAtEnd,
                      bool* readFailed) {
    bool failedOnce = false;
    bool& failed = readFailed ? *readFailed : failedOnce;
    failed = false;
    const bool next = !direction.empty() && direction[0] == '>';
    const std::string aggregate = next ? "MIN(" : "MAX(";
    const std::string op = next ? ">" : "<";
    if (startDate && !startDate->empty() && !tripNumber.empty()) {
        std::string where = SameDay(*startDate);
        DB_Query::AddCondition(where, "Number", tripNumber, nullptr, nullptr, op, "and");
        std::string found;
        if (ReadAggregate(aggregate, "Number", where, found, failed)) {
            tripNumber = found;
            return true;
        }
        if (failed)
            return false;
        std::string day;
        std::string dayWhere;
        DB_Query::MakeCondition(dayWhere, "StartDate", *startDate, nullptr, nullptr, op);
        if (ReadAggregate(aggregate, "StartDate", dayWhere, day, failed)) {
            if (ReadAggregate(aggregate, "Number", SameDay(day), found, failed)) {
                *startDate = day;
                tripNumber = found;
                return true;
            }
        } else if (stopAtEnd || failed) {
            return false;
        }
        if (failed)
            return false;
    }
    if (!tripNumber.empty()) {
        std::string where;
        DB_Query::MakeCondition(where, "Number", tripNumber);
        DB_Record trip("Trips", "*", where.c_str());
        if (ReadRecord(trip, nullptr, failed))
            return true;
        if (failed)
            return false;
    }
    const std::string last = next ? "MAX(" : "MIN(";
    std::string day, found;
    if (ReadAggregate(last, "StartDate", {}, day, failed) && ReadAggregate(last, "Number", SameDay(day), found, failed)) {
        if (startDate)
            *startDate = day;
        tripNumber = found;
        return true;
    }
    if (failed)
        return false; // the trip number stays as it was: no read said there is no trip
    tripNumber.clear();
    return false;
}
