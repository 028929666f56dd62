// The weight-distance builder: fills the connection's WDTaxData for one jurisdiction, period and report
// selection with one row per unit and weight class (distance driven there and the class's rate).
#pragma once

#include "foundation/db/DB_Record.h"
#include "tax/TaxDataBase.h"

#include <string>
#include <vector>

// The calculation method of a jurisdiction's weight-distance tax as its stored TaxCalcMethod gives it: Oregon's
// "UWM" (combined gross weight) is "CWM"; New York keeps "GWM" or "UWM"; elsewhere "GWM" is the full rate "REG"
// and any other method the reduced rate "RED"; empty when none is stored.
std::string MapWeightDistanceMethod(std::string_view jurisdiction, std::string_view stored);

class WDTaxData : public TaxDataBase {
public:
    // Builds over the rate table "WeightDistRates" with the rate check on (the latest rates of the jurisdiction
    // at or before the period), then adds the rows (the caller empties WDTaxData first) and sets their rates.
    // The selection code picks the SelectionOptions row (its RestrictByTrips) and the selected fleets, units and
    // trips. Throws xmsg: "No tax rates for selected period for ", "Unable to read data", "Unable to select data
    // for ", "Unable to select rates for ", "Unable to select reduced rates for " (with the jurisdiction).
    WDTaxData(const std::string& jurisdiction, std::string_view periodStart, std::string_view periodEnd,
              std::string_view selectionCode, const std::string& fleetRestriction,
              const std::string& unitRestriction, DB_General& db = gDatabase);

    const std::string& TaxCalcMethod() const { return method_; }

    // Builds the rows of several jurisdictions as one WDTaxData each would, with one read of their legs (joined
    // to the trips and units once, where each build would join them again). The jurisdictions' strings must stay
    // alive while it runs. Throws as the constructor; a failure of the one read names the first jurisdiction.
    static void BuildEach(const std::vector<std::string>& jurisdictions, std::string_view periodStart,
                          std::string_view periodEnd, std::string_view selectionCode,
                          const std::string& fleetRestriction, const std::string& unitRestriction,
                          DB_General& db = gDatabase);

private:
    // Where a build reads its legs: the columns of the leg, its trip and its unit under the names of `legs`,
    // `trips` and `units`, and the FROM and WHERE clause up to the build's own terms (each added with AND).
    struct LegSource {
        std::string legs = "TripLegs";
        std::string trips = "Trips";
        std::string units = "Units";
        std::string fromWhere;
    };
    struct Deferred {};
    // Everything of the constructor but the rows and their rates.
    WDTaxData(Deferred, const std::string& jurisdiction, std::string_view periodStart, std::string_view periodEnd,
              std::string_view selectionCode, const std::string& fleetRestriction,
              const std::string& unitRestriction, DB_General& db);
    void SetAllRates();
    void ReadMethod();
    void InsertRows();
    // The selects of the build's rows, each of the columns UnitID, Type, Weight, Axles, Loaded, State, Miles.
    std::vector<std::string> RowSelects(const LegSource& source);
    bool SetRates(std::string_view rateJurisdiction);
    // The condition that the unit of the column is taxed under New York's unloaded weight method: every unit when
    // the jurisdiction's method is "UWM", else the units that have the election as a feature.
    std::string UnloadedWeightElected(std::string_view unitColumn);
    std::string Joins() const;
    std::string Restrictions() const;

    std::unique_ptr<DB_Record> selection_;
    std::string selectionCode_;
    std::string method_;
    bool restrictByTrips_ = false;
};
