#include "reports/DV_FuelConflictData.h"

#include "foundation/db/DB_Query.h"
#include "foundation/util/JurisdictionCodes.h"
#include "platform/sql/Engine.h"
#include "reports/TripChunks.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

DV_FuelConflictData::DV_FuelConflictData(const std::string& distanceUnits, const std::string& volumeUnits)
    : DV_ReportData(distanceUnits, volumeUnits) {}

void DV_FuelConflictData::FormatRow(std::string& text, const DV_ReportRow* row) {
    text = " " + row->Group + "\t " + row->Unit + "\t" + row->Key + "\t" + Amount(row->TaxableFuel) + "\t" +
           Amount(row->DieselFuel);
}

bool DV_FuelConflictData::SameJurisdiction(const std::string& leg, const std::string& purchase) {
    return SameJurisdictionCode(leg, purchase);
}

bool DV_FuelConflictData::FindConflictTrips(const std::string& table, const std::string& where) {
    noLeg_.clear();
    unknown_.clear();
    std::vector<std::string> numbers;
    std::unordered_set<std::string> codes;
    {
        DB_Query trips(table.c_str(), "Trips.Number");
        trips.SetWhere(where);
        if (!trips.RunSelect()) return false;
        std::string number;
        while (trips.FetchRow()) {
            trips.GetString(0, number);
            numbers.push_back(number);
        }
        const bool failed = trips.FetchFailed();
        trips.CloseTable();
        if (failed) return false;
        DB_Query jurisdictions("Jurisdictions", "Abbreviation");
        if (!jurisdictions.RunSelect()) return false;
        std::string code;
        while (jurisdictions.FetchRow()) {
            jurisdictions.GetString(0, code);
            codes.insert(code);
        }
        const bool broken = jurisdictions.FetchFailed();
        jurisdictions.CloseTable();
        if (broken) return false;
    }
    // A slice's legs (their jurisdictions by trip), then its purchases checked against them.
    std::unordered_map<std::string, std::vector<std::string>> legs;
    auto text = [](const platform::sql::Statement& s, int column) {
        std::string_view value;
        return s.TryText(column, value) ? std::string(value) : std::string();
    };
    const bool read = reports::ReadByTrips(
        std::move(numbers),
        {{"SELECT TripLegs.TripNumber, TripLegs.Jurisdiction FROM TripLegs WHERE ", "TripLegs.TripNumber", "",
          [&](const platform::sql::Statement& s) {
              auto& codes = legs[text(s, 0)];
              std::string code = text(s, 1);
              if (std::find(codes.begin(), codes.end(), code) == codes.end()) codes.push_back(std::move(code));
          }},
         {"SELECT TripStops.TripNumber, TripStops.Jurisdiction FROM TripStops WHERE TripStops.Gallons > 0 AND ",
          "TripStops.TripNumber", "",
          [&](const platform::sql::Statement& s) {
              const std::string trip = text(s, 0), code = text(s, 1);
              const auto found = legs.find(trip);
              const bool hasLeg =
                  found != legs.end() && std::any_of(found->second.begin(), found->second.end(),
                                                     [&](const std::string& leg) { return SameJurisdiction(leg, code); });
              if (!hasLeg && (noLeg_.empty() || noLeg_.back() != trip)) noLeg_.push_back(trip);
              if (!codes.count(code) && (unknown_.empty() || unknown_.back() != trip)) unknown_.push_back(trip);
          }}},
        [&] { legs.clear(); });
    for (auto* trips : {&noLeg_, &unknown_}) {
        std::sort(trips->begin(), trips->end());
        trips->erase(std::unique(trips->begin(), trips->end()), trips->end());
    }
    return read;
}
