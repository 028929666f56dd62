#include "foundation/db/DBHelpers.h"

#include "foundation/db/DBTrace.h"
#include "foundation/db/DB_General.h"

#include "foundation/db/DB_Record.h"

#include <algorithm>
#include <cstdio>

namespace {

// One level of the walk and, child by child, the levels below it; false as soon as a read fails.
bool WalkFleetFamily(std::string_view fleet, std::vector<std::string>& list) {
    const size_t first = list.size();
    {
        std::string where;
        DB_Query::MakeCondition(where, "ParentFleetID", fleet);
        DB_Query query("FleetFamilies", "*", where.c_str());
        if (!query.RunSelect()) return false;
        std::string child;
        while (query.FetchNext()) {
            query.GetString("FleetID", child);
            if (std::find(list.begin(), list.end(), child) == list.end()) list.push_back(child);
        }
        if (query.FetchFailed()) return false;
        query.CloseTable();
    }
    const size_t after = list.size();
    for (size_t i = first; i < after; ++i) {
        std::string entry = list[i];
        if (!WalkFleetFamily(entry, list)) return false;
    }
    return true;
}

}  // namespace

int GetFleetFamily(std::string_view fleet, std::vector<std::string>& list, bool* failed) {
    const bool ok = WalkFleetFamily(fleet, list);
    if (failed) *failed = !ok;
    return ok ? static_cast<int>(list.size()) : 0;
}

namespace {

// The first letter of a SystemSettings column, or 0 when there is no row. The records read all columns, so that
// a missing row takes its defaults without a report for each column the select list lacks.
char SettingLetter(const char* column) {
    DB_Record record("SystemSettings", "*");
    if (!record.Read()) return 0;
    std::string value;
    record.GetString(column, value);
    return value.empty() ? 0 : value[0];
}

}  // namespace

void GetDistUnitsDefault(char& unit, std::string& text) {
    bool km = SettingLetter("DistUnitsDefault") == 'K';
    unit = km ? 'K' : 'M';
    text = km ? "KMs" : "Miles";
}

void GetFuelUnitsDefault(char& unit, std::string& text) {
    bool liters = SettingLetter("FuelUnitsDefault") == 'L';
    unit = liters ? 'L' : 'G';
    text = liters ? "Liters" : "Gallons";
}

bool ReadUnitOdometerUnits(std::string_view unitId, char& units) {
    // A reference row is read without holding it, whatever the caller's isolation: a unit held by this read
    // would keep every other user from loading that truck's trips.
    const int isolation = gDatabase.Isolation();
    if (isolation != 0) gDatabase.SetTempIsolation0();
    std::string where;
    DB_Query::MakeCondition(where, "ID", unitId);
    DB_Query record("Units", "OdometerRecords", where.c_str());
    bool failed = !record.RunSelect();
    const bool found = !failed && record.FetchNext();
    failed = failed || (!found && DBSqlCode() != platform::sql::code::kNotFound);
    std::string value;
    if (found) record.GetString("OdometerRecords", value);
    record.CloseTable();
    if (isolation == 2) gDatabase.SetTempIsolation2();
    if (failed) return false;
    units = !value.empty() && value[0] == 'K' ? 'K' : 'M';
    return true;
}

char GetUnitOdometerUnits(std::string_view unitId) {
    char units = 'M';
    ReadUnitOdometerUnits(unitId, units);
    return units;
}

void GetUnitDriver(std::string_view unitId, std::string& driver) {
    std::string where;
    DB_Query::MakeCondition(where, "ID", unitId);
    DB_Record record("Units", "*", where.c_str());
    if (record.Read()) record.GetString("Driver", driver);
}

namespace {

std::tm Now() {
    std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    return local;
}

// 12-hour clock: 0 is 12 am, 12 is 12 pm, 13 is 1 pm.
int Hour12(int hour) { return hour % 12 == 0 ? 12 : hour % 12; }
const char* Half(int hour) { return hour < 12 ? "am" : "pm"; }

}  // namespace

std::string FormatDateString(const std::tm& t, bool withTime) {
    char buffer[64];
    if (withTime) {
        std::snprintf(buffer, sizeof buffer, "%02d/%02d/%4d %2d:%02d:%02d %s", t.tm_mon + 1, t.tm_mday,
                      t.tm_year + 1900, Hour12(t.tm_hour), t.tm_min, t.tm_sec, Half(t.tm_hour));
    } else {
        std::snprintf(buffer, sizeof buffer, "%02d/%02d/%4d", t.tm_mon + 1, t.tm_mday, t.tm_year + 1900);
    }
    return buffer;
}

std::string FormatDateStringYMD(const std::tm& t, bool withTime) {
    char buffer[64];
    if (withTime) {
        std::snprintf(buffer, sizeof buffer, "%4d-%02d-%02d %2d:%02d %s", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                      Hour12(t.tm_hour), t.tm_min, Half(t.tm_hour));
    } else {
        std::snprintf(buffer, sizeof buffer, "%4d-%02d-%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
    }
    return buffer;
}

std::string FormatTimeString(const std::tm& t) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d:%02d", t.tm_hour, t.tm_min);
    return buffer;
}

void GetDateString(std::string& out, bool withTime) { out = FormatDateString(Now(), withTime); }
void GetDateStringYMD(std::string& out, bool withTime) { out = FormatDateStringYMD(Now(), withTime); }
void GetTimeString(std::string& out) { out = FormatTimeString(Now()); }

int DateToSerial(int month, int day, int year) {
    static const int before[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    int m = month < 1 ? 1 : month > 12 ? 12 : month;
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    int dayOfYear = before[m - 1] + day + (leap && m > 2 ? 1 : 0);
    // The century years before it from 2100 on that the Gregorian calendar gives no 29 February (2100, 2200, 2300,
    // 2500, ...) and the count of one every four years takes in.
    const int commonCenturies = year > 2100 ? ((year - 1) / 100 - 20) - ((year - 1) / 400 - 5) : 0;
    return dayOfYear + (year - 1900) * 365 + (year - 1897) / 4 - commonCenturies;
}
