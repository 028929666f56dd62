// The weight-distance classes' legs and purchases read on a file database without the engine's join: the legs (and
// purchases) of a period of the units that drove in one jurisdiction in it, each with its trip's trailer and its
// unit's weights, type and fuel type, in the order the classes' statements visit them, so that every sum adds its
// rows as those statements' sums do.
//
// The statements (`DV_TaxCalcs::CalcWeightDistance`) join each leg to its trip and unit, and the engine does so by
// nested loops: for each unit that drove there, each of the unit's trips by its key and each trip's legs from the
// table, a step from the roots of the trips' and legs' trees once a trip and once a leg, a level deeper the larger
// the file. Here the period's legs and purchases are read by their row numbers from the date indexes, run after run
// of each table's stored order (`RowNumberRuns.h`), each trip once (`TripUnits.h`) and the units once.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tripreads {

// A unit with the columns the weight-distance classes read of it (none where NULL).
struct ClassedUnit {
    std::optional<double> gross, combined, unloaded, axles;
    std::optional<std::string> type;
    // The abbreviation of the fuel type the unit burns; none when its fuel type is no row of FuelTypes.
    std::optional<std::string> fuel;
};

// A leg or purchase joined to its trip and unit.
struct UnitRow {
    const std::string* unit = nullptr;  // the unit's ID (a key of UnitRows::units)
    const ClassedUnit* classed = nullptr;
    const std::optional<std::string>* trailer = nullptr;  // the trip's Trailer
    const std::optional<std::string>* loaded = nullptr;   // a leg's Loaded
    bool there = false;     // its Jurisdiction is the jurisdiction's code
    bool taxable = false;   // its Taxable is 'Y'
    bool noPermit = false;  // a leg's PermitNumber is ''
    double toll = 0, nonToll = 0;  // a leg's TollMiles and NonTollMiles; a purchase's Gallons in `toll`
};

struct UnitRows {
    // In the statements' order: by unit ID (bytes), then the unit's trips by end (none first, then the texts'
    // bytes) and row number, as the trips' index by unit and end holds them, then each trip's legs (purchases) by
    // sequence.
    std::vector<UnitRow> legs, purchases;
    std::map<std::string, ClassedUnit> units;
    std::vector<std::optional<std::string>> trailers;  // each trip's
    std::deque<std::optional<std::string>> loads;      // the legs' Loaded texts, each kept once
};

// Reads into `rows` the legs that meet `legsTerm` and, when `stopsTerm` is not empty, the taxable purchases ('Y')
// that meet it (conditions over TripLegs and TripStops alone that their date indexes answer), of the units that
// drove in `jurisdiction` on a leg that meets `legsTerm`; of the trips of `fleets` alone when any are named. Rows
// whose trip is not stored or whose unit is no row of Units join none. Reads gDatabase (a file database) by several
// statements: the caller holds them to one state of the database. False when a statement fails (traced and
// reported as every database error is); the rows are then incomplete.
bool ReadUnitRows(const std::string& jurisdiction, const std::string& legsTerm, const std::string& stopsTerm,
                  const std::vector<std::string>& fleets, UnitRows& rows);

} // namespace tripreads
