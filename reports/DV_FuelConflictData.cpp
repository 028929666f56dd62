#include "reports/DV_FuelConflictData.h"

#include "foundation/db/DB_Query.h"
#include "foundation/util/JurisdictionCodes.h"
#include "platform/sql/Engine.h"
#include "tax/RowNumberRuns.h"
#include "tax/TripChunks.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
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
    auto text = [](const platform::sql::Statement& s, int column) {
        std::string_view value;
        return s.TryText(column, value) ? std::string(value) : std::string();
    };
    // The selection's trips: their row numbers from the trips' indexes alone, then their numbers from the table in
    // its stored order.
    std::vector<std::int64_t> rows;
    if (!tripreads::ReadRowNumbers("SELECT Trips.rowid FROM " + table + (where.empty() ? "" : " WHERE " + where), rows)) {
        return false;
    }
    std::vector<std::string> numbers;
    numbers.reserve(rows.size());
    if (!tripreads::ReadByRowNumbers(rows, "Trips", "Trips.Number", "",
                                   [&](std::size_t, const platform::sql::Statement& s) {
                                       numbers.push_back(text(s, 1));
                                   })) {
        return false;
    }
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    std::unordered_set<std::string> codes;
    {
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
    // Each trip's legs' jurisdictions, and the row numbers of its purchases, both from indexes alone; the rows come
    // trip after trip.
    constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    auto position = [&](std::string_view trip) {
        const auto at = std::lower_bound(numbers.begin(), numbers.end(), trip);
        return at != numbers.end() && *at == trip ? static_cast<std::size_t>(at - numbers.begin()) : kNone;
    };
    std::vector<std::vector<std::string>> legs(numbers.size());
    std::vector<std::pair<std::int64_t, std::size_t>> purchases;  // row number, trip
    std::string lastLeg, lastPurchase;
    std::size_t legTrip = kNone, purchaseTrip = kNone;
    const bool read = tripreads::ReadByTrips(
        numbers,
        {{"SELECT TripLegs.TripNumber, TripLegs.Jurisdiction FROM TripLegs WHERE ", "TripLegs.TripNumber", "",
          [&](const platform::sql::Statement& s) {
              std::string_view trip;
              if (!s.TryText(0, trip)) trip = {};
              if (legTrip == kNone || trip != lastLeg) {
                  lastLeg = trip;
                  legTrip = position(trip);
              }
              if (legTrip == kNone) return;
              auto& tripCodes = legs[legTrip];
              std::string code = text(s, 1);
              if (std::find(tripCodes.begin(), tripCodes.end(), code) == tripCodes.end()) {
                  tripCodes.push_back(std::move(code));
              }
          }},
         {"SELECT TripStops.TripNumber, TripStops.rowid FROM TripStops WHERE ", "TripStops.TripNumber", "",
          [&](const platform::sql::Statement& s) {
              std::string_view trip;
              if (!s.TryText(0, trip)) trip = {};
              if (purchaseTrip == kNone || trip != lastPurchase) {
                  lastPurchase = trip;
                  purchaseTrip = position(trip);
              }
              std::int64_t row = 0;
              if (purchaseTrip != kNone && s.TryInt(1, row)) purchases.emplace_back(row, purchaseTrip);
          }}});
    if (!read) return false;
    // The purchases of more than nothing, read in the table's stored order and checked against their trips' legs.
    std::sort(purchases.begin(), purchases.end());
    rows.clear();
    for (const auto& purchase : purchases) rows.push_back(purchase.first);
    const bool checked = tripreads::ReadByRowNumbers(
        rows, "TripStops", "TripStops.Jurisdiction", "TripStops.Gallons > 0",
        [&](std::size_t i, const platform::sql::Statement& s) {
            const std::size_t trip = purchases[i].second;
            const std::string code = text(s, 1);
            const auto& tripCodes = legs[trip];
            const bool hasLeg = std::any_of(tripCodes.begin(), tripCodes.end(),
                                            [&](const std::string& leg) { return SameJurisdiction(leg, code); });
            if (!hasLeg) noLeg_.push_back(numbers[trip]);
            if (!codes.count(code)) unknown_.push_back(numbers[trip]);
        });
    for (auto* trips : {&noLeg_, &unknown_}) {
        std::sort(trips->begin(), trips->end());
        trips->erase(std::unique(trips->begin(), trips->end()), trips->end());
    }
    return checked;
}
