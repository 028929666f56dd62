#include "foundation/util/DbLookups.h"

#include "foundation/db/DB_Record.h"
#include "foundation/util/DateText.h"
#include "platform/sql/DateText.h"

#include <algorithm>
#include <optional>
#include <ctime>
#include <cctype>

namespace {

// Whether a select of the key column by the value fetches a row; nothing when the select or its fetch fails.
std::optional<bool> KeyStored(const char* table, const char* column, std::string_view value) {
    std::string where;
    DB_Query::MakeCondition(where, column, value);
    DB_Query query(table, column, where.c_str());
    if (!query.RunSelect())
        return std::nullopt;
    if (query.FetchNext())
        return true;
    if (query.FetchFailed())
        return std::nullopt;
    return false;
}

bool KeyExists(const char* table, const char* column, std::string_view value) {
    return KeyStored(table, column, value).value_or(false);
}

// A date as the engines store it, so that equal and ordered comparisons go by date.
std::string StoredDate(std::string_view date) {
    auto stored = platform::sql::NormalizeDateTime(date);
    return stored ? *stored : std::string(date);
}

bool IsPlainName(std::string_view name) {
    if (name.empty() || !(std::isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_')) {
        return false;
    }
    return std::all_of(name.begin(), name.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

// The ExitOdometer of the trip's last leg, read: an empty inner value when the trip has no leg; nothing when the
// legs could not be read (reported), which is not a trip without legs.
std::optional<std::optional<double>> LastLegOdometer(std::string_view number) {
    std::string where;
    DB_Query::MakeCondition(where, "TripNumber", number);
    DB_Query leg("TripLegs", "ExitOdometer", where.c_str(), nullptr, nullptr, "LegSequence desc");
    if (!leg.RunSelect()) {
        return std::nullopt;
    }
    if (leg.FetchNext()) {
        double odometer = 0;
        leg.GetDouble("ExitOdometer", odometer);
        return std::optional<double>(odometer);
    }
    if (leg.FetchFailed()) {
        return std::nullopt;
    }
    return std::optional<double>();
}

// EndOdometer of a trip row already read (its Number and StartOdometer).
std::optional<double> EndOdometer(const DB_Query& trip) {
    std::string number;
    trip.GetString("Number", number);
    const auto last = LastLegOdometer(number);
    if (!last) {
        return std::nullopt;
    }
    if (*last) {
        return **last;
    }
    double odometer = 0;
    trip.GetDouble("StartOdometer", odometer);
    return odometer;
}

} // namespace

bool TripNumberExists(std::string_view number) { return KeyExists("Trips", "Number", number); }

std::optional<bool> TripNumberStored(std::string_view number) { return KeyStored("Trips", "Number", number); }

bool TrailerExists(std::string_view number) { return KeyExists("Trailers", "Number", number); }

bool VendorExists(std::string_view id) { return KeyExists("Vendors", "ID", id); }

bool UnitExists(std::string_view id, bool* active) {
    std::string where;
    DB_Query::MakeCondition(where, "ID", id);
    DB_Record unit("Units", "*", where.c_str());
    if (!unit.Read()) {
        return false;
    }
    if (active) {
        std::string flag;
        unit.GetString("ActiveUnit", flag);
        *active = flag != "N";
    }
    return true;
}

bool FindUnitTripFrom(std::string_view number, std::string_view unit, std::string_view date, std::string& found) {
    std::string where;
    DB_Query::MakeCondition(where, "UnitID", unit);
    DB_Query::AddCondition(where, "StartDate", StoredDate(date), nullptr, nullptr, ">=");
    DB_Query::AddCondition(where, "Number", number, nullptr, nullptr, "<>");
    DB_Query query("Trips", "Number", where.c_str(), nullptr, nullptr, "StartDate, StartOdometer");
    if (!query.RunSelect() || !query.FetchNext()) {
        return false;
    }
    query.GetString("Number", found);
    return true;
}

double GetUnitOdometerBefore(std::string_view unit, std::string_view date, const char* leaveOut) {
    const std::string stored = StoredDate(date);
    std::string where;
    DB_Query::MakeCondition(where, "UnitID", unit);
    DB_Query::AddCondition(where, "EndDate", stored, nullptr, nullptr, "<=");
    DB_Query::AddCondition(where, "StartDate", stored, nullptr, nullptr, "<");
    if (leaveOut) {
        DB_Query::AddCondition(where, "Number", leaveOut, nullptr, nullptr, "<>");
    }
    std::string lastEnd;
    {
        DB_Query latest("Trips", "MAX(EndDate)", where.c_str());
        if (!latest.RunSelect() || !latest.FetchNext() || latest.IsNull("MAX(EndDate)")) {
            return 0;
        }
        latest.GetString("MAX(EndDate)", lastEnd);
    }
    if (lastEnd.empty()) {
        return 0;
    }
    std::string sameEnd;
    DB_Query::MakeCondition(sameEnd, "UnitID", unit);
    DB_Query::AddCondition(sameEnd, "EndDate", StoredDate(lastEnd));
    if (leaveOut) {
        DB_Query::AddCondition(sameEnd, "Number", leaveOut, nullptr, nullptr, "<>");
    }
    DB_Query trips("Trips", "*", sameEnd.c_str());
    if (!trips.RunSelect()) {
        return 0;
    }
    // A read that failed part way (reported) gives 0, as a failed select does: an odometer of the trips read
    // before the failure could be one that is not the last.
    double best = 0;
    while (trips.FetchNext()) {
        const std::optional<double> end = EndOdometer(trips);
        if (!end) {
            return 0;
        }
        best = std::max(best, *end);
    }
    return trips.FetchFailed() ? 0 : best;
}

void DefaultTaxPeriod(DB_Record& selection) {
    short quarter = 0, year = 0;
    if (!selection.IsNull("TaxQuarter"))
        selection.GetShort("TaxQuarter", quarter);
    if (!selection.IsNull("TaxYear"))
        selection.GetShort("TaxYear", year);
    if (selection.IsFound() && quarter >= 1 && quarter <= 4 && year > 0)
        return;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    int lastQuarter = 0, lastYear = 0;
    LastEndedQuarter(local.tm_year + 1900, local.tm_mon + 1, lastQuarter, lastYear);
    selection.SetShort("TaxQuarter", static_cast<short>(lastQuarter));
    selection.SetShort("TaxYear", static_cast<short>(lastYear));
}

void GetBulkFuelDefault(char& bulk) {
    DB_Record settings("SystemSettings", "*");
    std::string value;
    if (settings.Read()) {
        settings.GetString("BulkFuelDefault", value);
    }
    bulk = !value.empty() && value[0] == 'Y' ? 'Y' : 'N';
}

bool DeleteAllRows(const char* table) {
    if (!table || !IsPlainName(table)) {
        return false;
    }
    DB_Query query;
    query.SetTable(table);
    query.BuildDelete();
    return query.RunStatement();
}

std::optional<double> GetTripEndOdometer(std::string_view number) {
    const auto last = LastLegOdometer(number);
    if (!last) {
        return std::nullopt;
    }
    if (*last) {
        return **last;
    }
    std::string where;
    DB_Query::MakeCondition(where, "Number", number);
    DB_Query trip("Trips", "StartOdometer", where.c_str());
    if (!trip.RunSelect()) {
        return std::nullopt;
    }
    double odometer = 0;
    if (trip.FetchNext()) {
        trip.GetDouble("StartOdometer", odometer);
    } else if (trip.FetchFailed()) {
        return std::nullopt;
    }
    return odometer;
}
