// The report's restriction joins and date term, in standard SQL that both engines read alike.
#include "reports/DV_Report.h"

#include "platform/sql/DateText.h"


namespace {

// Adds "Table.SelectionCode='code'" to the where clause.
void AddCodeTerm(std::string& where, const char* table, const std::string& code) {
    DB_Query::AddCondition(where, "SelectionCode", code, table, nullptr, "=", "and");
}

} // namespace

void DV_Report::BuildRestrictionJoin(std::string& table, std::string& where, const char* detail) const {
    table = "Units";
    if (Restricted("RestrictByUnits")) {
        table += " JOIN SelectedUnits ON SelectedUnits.UnitID=Units.ID";
        AddCodeTerm(where, "SelectedUnits", code);
    }
    table += " JOIN Trips ON Trips.UnitID=Units.ID";
    if (Restricted("RestrictByFleets")) {
        table += " JOIN Fleets ON Fleets.FleetName=Trips.FleetID";
        table += " JOIN SelectedFleets ON SelectedFleets.FleetID=Fleets.FleetName";
        AddCodeTerm(where, "SelectedFleets", code);
    }
    if (Restricted("RestrictByTrips")) {
        table += " JOIN SelectedTrips ON SelectedTrips.TripNumber=Trips.Number";
        AddCodeTerm(where, "SelectedTrips", code);
    }
    if (detail != nullptr) table += std::string(" JOIN ") + detail + " ON " + detail + ".TripNumber=Trips.Number";
}

void DV_Report::BuildTrailerRestrictionJoin(std::string& table, std::string& where, const char* detail) const {
    table = "Trailers";
    std::string on;
    if (Restricted("RestrictByTrailers")) {
        table += " JOIN SelectedTrailers ON SelectedTrailers.TrailerNumber=Trailers.Number";
        AddCodeTerm(where, "SelectedTrailers", code);
        DB_Query::MakeCondition(on, "TrailerNumber", "Trailer", "SelectedTrailers", "Trips");
    } else {
        DB_Query::MakeCondition(on, "Number", "Trailer", "Trailers", "Trips");
    }
    table += " JOIN Trips ON " + on;
    if (Restricted("RestrictByTrips")) {
        table += " JOIN SelectedTrips ON SelectedTrips.TripNumber=Trips.Number";
        AddCodeTerm(where, "SelectedTrips", code);
    }
    if (detail != nullptr) table += std::string(" JOIN ") + detail + " ON " + detail + ".TripNumber=Trips.Number";
}

std::string DV_Report::LastDayAsRead() const {
    const std::string lastDay = toDate.substr(0, toDate.find(' '));
    return platform::sql::NormalizeDateTime(lastDay).value_or(lastDay);
}

std::string DV_Report::DateTerm(const char* column, const char* table) const {
    const std::string lastDay = toDate.substr(0, toDate.find(' '));
    if (fromDate.empty() || lastDay.empty()) return {};
    std::string name;
    DB_Query::MakeName(name, column, table);
    const std::string low = platform::sql::NormalizeDateTime(fromDate).value_or(fromDate);
    const std::string high = platform::sql::NormalizeDateTime(lastDay).value_or(lastDay);
    // The end bound reads "last day 11:59 pm"; the whole of that day, its last minute too, is in the range.
    if (const auto end = platform::sql::EndOfWholeDay(high))
        return "(" + name + " >= " + DBQuote(low) + " AND " + name + " " + end->comparison + " " +
               DBQuote(end->bound) + ")";
    return "(" + name + " BETWEEN " + DBQuote(low) + " AND " + DBQuote(toDate) + ")";
}
