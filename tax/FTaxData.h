// The IFTA fuel-tax builder: fills the connection's TmpDist, TmpFuel and TaxData for every jurisdiction from the
// legs and purchases of qualified vehicles in one period.
#pragma once

#include "tax/TaxDataBase.h"

namespace platform::sql {
class Connection;
}

// The selection code under which the tax return's fleets and units are chosen.
inline constexpr const char* kTaxReturnSelection = "RET";

// True for the condition text of qualified vehicles, the only ones in the fuel-tax base: gross or combined gross
// weight above 26,000 pounds, or more than two axles (Units columns).
inline constexpr const char* kQualifiedVehicle =
    "(Units.GWeight > 26000 OR Units.CGWeight > 26000 OR Units.AxleCount > 2)";

class FTaxData : public TaxDataBase {
public:
    // Builds over the rate table "TaxRates" (see TaxDataBase), then adds to the work tables (the caller empties
    // them first): TmpDist, distance per jurisdiction, fuel type and taxable flag, rounded per group to whole
    // miles; TmpFuel, fuel per jurisdiction, fuel type and taxable, tax-paid and bulk flags; TaxData, one row per
    // rate of the rate period (no "OA" rows) with the distance and tax-paid fuel of its jurisdiction and fuel
    // type. A non-empty fleet or unit restriction limits the data to the fleets or units selected under "RET".
    // Throws xmsg "Unable to select data" or "Unable to select rates" when a statement fails, followed by " for "
    // and the jurisdiction when the builder has one; rows written before stay.
    FTaxData(const std::string& jurisdiction, std::string_view periodStart, std::string_view periodEnd,
             const std::string& fleetRestriction, const std::string& unitRestriction, bool checkRates,
             DB_General& db = gDatabase);

private:
    std::string Joins() const;
    std::string Restrictions() const;
    bool FillDistanceAndFuel();
    bool CopyDistanceAndFuel(platform::sql::Connection& connection);
    bool JoinDistanceAndFuel(platform::sql::Connection& connection);
    std::string DistanceInsert() const;
    std::string DistanceSelect() const;
    std::string FuelInsert() const;
    std::string FuelSelect() const;
    bool FillRates();
};
