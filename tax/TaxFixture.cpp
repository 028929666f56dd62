#include "tax/TaxFixture.h"

#include "foundation/db/DB_General.h"
#include "foundation/db/DB_Query.h"

#include <cstdio>

namespace taxtest {

namespace {
std::string Q(const std::string& text) { return DBQuote(text); }
std::string Q(char c) { return DBQuote(std::string(1, c)); }
std::string N(double value) {
    char out[32];
    std::snprintf(out, sizeof out, "%.10g", value);
    return out;
}
}  // namespace

void TaxTest::AddUnit(const Unit& u) {
    Exec("insert into Units (ID, GWeight, CGWeight, AxleCount, FuelType, FleetID, UWeight, UnitType) values (" +
         Q(u.id) + ", " + std::to_string(u.gross) + ", " + std::to_string(u.combined) + ", " + std::to_string(u.axles) +
         ", " + Q(u.fuel) + ", " + (u.fleet.empty() ? "NULL" : Q(u.fleet)) + ", " + std::to_string(u.unloaded) + ", " +
         Q(u.type) + ")");
}

void TaxTest::AddTrip(const std::string& number, const std::string& unit, const std::string& fleet) {
    Exec("insert into Trips (Number, UnitID, FleetID) values (" + Q(number) + ", " + Q(unit) + ", " +
         (fleet.empty() ? "(select FleetID from Units where ID=" + Q(unit) + ")" : Q(fleet)) + ")");
}

void TaxTest::AddLeg(const Leg& l) {
    Exec("insert into TripLegs (TripNumber, LegSequence, Jurisdiction, EnterDate, TollMiles, NonTollMiles, Taxable,"
         " Loaded, PermitNumber) values (" + Q(l.trip) + ", " + std::to_string(++sequence_) + ", " + Q(l.jurisdiction) +
         ", " + Q(l.date) + ", " + N(l.toll) + ", " + N(l.nonToll) + ", " + Q(l.taxable) + ", " + Q(l.loaded) + ", " +
         Q(l.permit) + ")");
}

void TaxTest::AddStop(const Stop& s) {
    Exec("insert into TripStops (TripNumber, StopSequence, Jurisdiction, StopDate, Gallons, Taxable, TaxPaid, Bulk)"
         " values (" + Q(s.trip) + ", " + std::to_string(++sequence_) + ", " + Q(s.jurisdiction) + ", " + Q(s.date) +
         ", " + N(s.gallons) + ", " + Q(s.taxable) + ", " + Q(s.taxPaid) + ", " + Q(s.bulk) + ")");
}

void TaxTest::AddRate(int year, int quarter, const std::string& jurisdiction, const std::string& fuel, double rate,
                      char surcharge) {
    Exec("insert into TaxRates (Year, Quarter, Jurisdiction, FuelAbbrev, Surcharge, TaxRate) values (" +
         std::to_string(year) + ", " + std::to_string(quarter) + ", " + Q(jurisdiction) + ", " + Q(fuel) + ", " +
         Q(surcharge) + ", " + N(rate) + ")");
}

std::vector<std::string> TaxTest::Rows(const std::string& table, const std::string& columns, const std::string& where,
                                       const std::string& order, DB_General* db) {
    DB_Query query(table.c_str(), columns.c_str(), where.c_str(), nullptr, nullptr, order.c_str());
    if (db) query.UseDatabase(*db);
    std::vector<std::string> rows;
    if (!query.RunSelect()) return {"select failed"};
    while (query.FetchNext()) {
        std::string row;
        for (int i = 0; i < query.GetFieldCount(); ++i) {
            if (i) row += '|';
            if (query.IsNull(i)) {
                row += "NULL";
            } else if (query.GetFieldType(i) == DT_STRING) {
                std::string text;
                query.GetString(i, text);
                row += text;
            } else {
                double value = 0;
                query.GetDouble(i, value);
                row += N(value);
            }
        }
        rows.push_back(row);
    }
    return rows;
}

}  // namespace taxtest
