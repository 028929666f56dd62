#include "tax/CloseOut.h"

#include "foundation/db/DB_General.h"
#include "foundation/db/DB_Record.h"
#include "tax/TaxPeriod.h"

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

std::vector<std::string> Tokens(std::string_view text) {
    std::vector<std::string> out;
    std::string token;
    for (char c : text) {
        if (c == '/' || c == '-' || c == ':' || c == ' ') {
            if (!token.empty()) out.push_back(token), token.clear();
        } else {
            token += c;
        }
    }
    if (!token.empty()) out.push_back(token);
    return out;
}

// A number of at most nine digits (no sign), so that it fits an int whatever was typed.
bool Number(const std::string& token, int& out) {
    if (token.empty() || token.size() > 9) return false;
    for (char c : token) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    }
    out = std::atoi(token.c_str());
    return true;
}

// The TaxPeriods days of a quarter ("MM/DD"); false without a row.
bool PeriodDays(DB_General& db, int quarter, std::string& start, std::string& end) {
    std::string where;
    DB_Query::MakeCondition(where, "Quarter", static_cast<long>(quarter));
    DB_Query period("TaxPeriods", "StartDay, EndDay", where.c_str());
    period.UseDatabase(db);
    if (!period.RunSelect() || !period.FetchNext()) return false;
    period.GetString(0, start);
    period.GetString(1, end);
    return true;
}

// From the first day of the quarter before to the last day of the quarter; false when a period is missing. The
// first quarter of the year 1 has none before it (no date has the year 0, which a server refuses to read): it
// starts with its own first day.
bool Range(DB_General& db, int year, int quarter, std::string& from, std::string& to) {
    std::string start, end, previousStart, previousEnd;
    const int previousQuarter = quarter == 1 ? 4 : quarter - 1;
    const int previousYear = quarter == 1 ? year - 1 : year;
    if (!PeriodDays(db, quarter, start, end) || !PeriodDays(db, previousQuarter, previousStart, previousEnd)) {
        return false;
    }
    from = previousYear >= 1 ? QuarterDayText(previousYear, previousStart) : QuarterDayText(year, start);
    to = QuarterDayText(year, end);
    return !from.empty() && !to.empty();
}

}  // namespace

std::optional<std::string> ParseCloseOutMoment(std::string_view text) {
    const std::vector<std::string> t = Tokens(text.substr(0, 22));
    if (t.size() < 7) return std::nullopt;
    int month = 0, day = 0, year = 0, hour = 0, minute = 0, second = 0;
    if (!Number(t[0], month) || !Number(t[1], day) || !Number(t[2], year) || !Number(t[3], hour) ||
        !Number(t[4], minute) || !Number(t[5], second)) {
        return std::nullopt;
    }
    // A year of two digits is of the window every date reader of the program keeps: below 90 in the 2000s, from
    // 90 in the 1990s ("12/31/99" is 1999, never the year 99).
    if (year <= 89) year += 2000;
    else if (t[2].size() <= 2) year += 1900;
    // The calendar keeps its year in 16 bits: a larger year would wrap into a valid one before it is checked.
    if (year > 9999) return std::nullopt;
    using namespace std::chrono;
    const year_month_day date{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                              std::chrono::day{static_cast<unsigned>(day)}};
    std::string half = t[6];
    for (char& c : half) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (!date.ok() || hour < 1 || hour > 12 || minute > 59 || second > 59 || (half != "am" && half != "pm")) {
        return std::nullopt;
    }
    const int hour24 = hour % 12 + (half == "pm" ? 12 : 0);
    char out[32];
    std::snprintf(out, sizeof out, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour24, minute, second);
    return std::string(out);
}

bool StampTable(const char* table, const char* dateColumn, int year, int quarter, DB_General& db) {
    std::string from, to;
    if (!Range(db, year, quarter, from, to)) return false;
    DB_Query update;
    update.UseDatabase(db);
    update.SetStatement(std::string("UPDATE ") + table + " SET CloseOutQuarter=" + std::to_string(quarter) +
                        ", CloseOutYear=" + std::to_string(year) + " WHERE (" +
                        PeriodCondition(dateColumn, from, to) + ") AND (CloseOutQuarter IS NULL OR CloseOutQuarter = 0)");
    return update.RunStatement();
}

bool StampLateData(int year, int quarter, DB_General& db) {
    std::string from, to;
    if (!Range(db, year, quarter, from, to)) return false;
    return StampTable("TripLegs", "EnterDate", year, quarter, db) && StampTable("TripStops", "StopDate", year, quarter, db);
}

bool SaveCloseOutDate(int year, int quarter, const std::string& moment, DB_General& db) {
    if (!StampLateData(year, quarter, db)) return false;
    std::string where;
    DB_Query::AddCondition(where, "Year", static_cast<long>(year));
    DB_Query::AddCondition(where, "Quarter", static_cast<long>(quarter));
    DB_Record row("CloseOutDates", "*", where.c_str());
    row.UseDatabase(db);
    row.Read();
    row.SetShort("Year", static_cast<short>(year));
    row.SetShort("Quarter", static_cast<short>(quarter));
    row.SetString("CDate", moment);
    row.SetModified(true);
    return row.Save();
}

std::optional<std::string> CloseOutMoment(int year, int quarter, DB_General& db) {
    std::string where;
    DB_Query::AddCondition(where, "Year", static_cast<long>(year));
    DB_Query::AddCondition(where, "Quarter", static_cast<long>(quarter));
    DB_Query row("CloseOutDates", "CDate", where.c_str());
    row.UseDatabase(db);
    if (!row.RunSelect() || !row.FetchNext() || row.IsNull(0)) return std::nullopt;
    std::string stored;  // "yyyy-mm-dd hh:mm:ss aa"
    row.GetString(0, stored);
    const size_t dash = stored.find('-'), blank = stored.find(' ');
    if (dash == std::string::npos || blank == std::string::npos || blank < dash) return stored;
    std::string date = stored.substr(dash + 1, blank - dash - 1) + "/" + stored.substr(0, dash);
    for (char& c : date) {
        if (c == '-') c = '/';
    }
    return date + stored.substr(blank);
}
