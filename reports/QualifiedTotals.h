// TXD's sums read on a file database without the engine's join: the distance of the period's legs per
// jurisdiction and the fuel of its purchases per jurisdiction, fuel type and volume unit, of qualified units only,
// as TXD's select gives them (its groups, its order, its sums; NULL where the select gives NULL).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace reports {

struct JurisdictionDistance {
    std::optional<std::string> code;
    std::optional<double> toll, nonToll;
};

struct JurisdictionFuel {
    std::optional<std::string> code, fuelType, volumeUnits;
    std::optional<double> gallons;
};

// The legs whose row meets `legsTerm` and the purchases whose row meets `stopsTerm` (conditions over TripLegs and
// TripStops alone that their date indexes answer), each joined to its trip's unit, of units above 26,000 lb gross
// or combined gross weight or with more than two axles; sorted as the select sorts them (codes in byte order,
// none first). Every read runs inside one read transaction of gDatabase (a file database), so that the figures
// come from one state of the database. False when a statement fails (traced and reported as every database error
// is); the lists are then incomplete.
bool ReadQualifiedTotals(const std::string& legsTerm, const std::string& stopsTerm,
                         std::vector<JurisdictionDistance>& distances, std::vector<JurisdictionFuel>& fuel);

} // namespace reports
