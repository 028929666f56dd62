// DV_TaxCalcs::CalcWeightDistance: the weight-distance classes of one jurisdiction for the quarter, with the
// distance and fuel of the units that fall in each.
#include "tax/DV_TaxCalcs.h"

#include "foundation/db/DB_General.h"
#include "foundation/db/DB_Query.h"
#include "platform/sql/Engine.h"
#include "tax/ReadTransaction.h"
#include "tax/TaxDataBase.h"
#include "tax/TaxPeriod.h"
#include "tax/UnitFeature.h"
#include "tax/UnitRows.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace {

bool SameText(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
           });
}

double Number(const DB_Query& query, int position) {
    double value = 0;
    if (!query.IsNull(position)) query.GetDouble(position, value);
    return value;
}

std::string TextAt(const DB_Query& query, int position) {
    std::string value;
    if (!query.IsNull(position)) query.GetString(position, value);
    return value;
}

std::string Text(const DB_Query& query, const char* column) {
    std::string value;
    if (!query.IsNull(column)) query.GetString(column, value);
    return value;
}

// The weight of a class's vehicles between its limits, compared as numbers (a computed weight has no column type
// that would read quoted limits as numbers).
void AddWeightBetween(std::string& conditions, const std::string& weight, const WDRateEntry& entry) {
    conditions += " and " + weight + " BETWEEN " + std::to_string(entry.LoLimit) + " AND " +
                  std::to_string(entry.HiLimit);
}

// The jurisdictions whose vehicles are classed one by one: Oregon by weight and axles, New York by method, load
// and trailer, New Mexico by each vehicle's rate.
bool ClassedPerVehicle(const std::string& j) { return j == "OR" || j == "NY" || j == "NM"; }

// The table of the return a class belongs to.
std::string TableOf(const std::string& j, const WDRateEntry& entry) {
    if (j == "OR") return entry.Special.empty() ? "A" : "B";
    if (j == "NM") return entry.Special == "RED" ? "One-way haul" : "Full rate";
    if (j != "NY") return "";
    if (entry.Special == "UWM") return entry.Equip == "Tractor" ? "5" : "4";
    if (entry.Loaded) return "1";
    return entry.Equip == "Tractor" ? "2" : "3";
}


// One group of a vehicle's legs in the quarter: the unit, its weights, axles and type, the load and trailer of the
// legs, and their miles taxed in the jurisdiction (toll apart) and elsewhere.
struct VehicleMiles {
    std::string unit, type, trailer;
    long gross = 0, combined = 0, unloaded = 0, axles = 0;
    bool loaded = true;
    double toll = 0, nonToll = 0, untaxed = 0;
};

// The classes a vehicle group may take and the weight that chooses among them: Oregon's by declared combined
// weight (gross under the gross weight method), Table A up to 80,000 lb and above it Table B's column of the axle
// count (fewer than five as five, nine and more as nine); New York's laden classes by combined weight (Table 1),
// unladen ones by unloaded weight, a tractor drawing a trailer in Table 2 and any other vehicle (a tractor without
// a trailer among them) in Table 3, and a vehicle under the unloaded weight method in Table 4 (trucks) or 5
// (tractors); New Mexico's by gross weight at the vehicle's full or one-way-haul rate.
struct Choice {
    long weight = 0;
    std::function<bool(const WDRateEntry&)> fits;
    bool subject = true;  // the vehicle is subject to the tax at all
    // The weight that decides the vehicle's class, or whether it is subject at all, was never entered (0): it
    // cannot be classed, and it is no light vehicle that owes nothing either.
    bool missing = false;
};

Choice ChooseClasses(const std::string& j, const std::string& method, const VehicleMiles& v, bool unloadedMethod,
                     bool oneWayHaul) {
    Choice c;
    if (j == "OR") {
        // A vehicle without a combined weight (a truck drawing nothing) declares its gross weight.
        c.weight = method == "GWM" || v.combined <= 0 ? v.gross : v.combined;
        c.subject = c.weight > 26000;
        c.missing = c.weight <= 0;
        if (c.weight <= 80000) {
            c.fits = [](const WDRateEntry& e) { return e.Special.empty(); };
        } else {
            const std::string axles = std::to_string(std::clamp(v.axles, 5L, 9L));
            c.fits = [axles](const WDRateEntry& e) { return e.Special == axles; };
        }
    } else if (j == "NM") {
        c.weight = v.gross;
        c.subject = c.weight > 26000;
        c.missing = c.weight <= 0;
        const std::string kind = oneWayHaul ? "One-way haul" : "Full rate";
        c.fits = [kind](const WDRateEntry& e) { return e.Table == kind; };
    } else {  // New York
        const bool tractor = v.type == "Tractor";
        std::string table;
        if (unloadedMethod) {
            // Subject under this method: trucks over 8,000 lb and tractors over 4,000 lb unloaded.
            c.weight = v.unloaded;
            c.subject = c.weight > (tractor ? 4000 : 8000);
            c.missing = c.weight <= 0;
            table = tractor ? "5" : "4";
        } else {
            const long heaviest = std::max(v.gross, v.combined);
            c.subject = heaviest > 18000;
            if (v.loaded) {
                c.weight = v.combined > 0 ? v.combined : v.gross;
                table = "1";
            } else {
                c.weight = v.unloaded;
                table = tractor && !v.trailer.empty() ? "2" : "3";
            }
            // A vehicle known to weigh 18,000 lb or less is not subject, whatever its unloaded weight.
            c.missing = heaviest <= 0 || (c.subject && c.weight <= 0);
        }
        c.fits = [table](const WDRateEntry& e) { return e.Table == table; };
    }
    return c;
}

// Each vehicle's groups of legs of the quarter, by unit, load and trailer, as one select gives them.
bool SelectVehicleGroups(DV_TaxCalcs& calcs, const std::string& j, const std::string& start, const std::string& end,
                         const std::string& restriction, std::vector<VehicleMiles>& groups) {
    std::string inJurisdiction;
    DB_Query::MakeCondition(inJurisdiction, "Jurisdiction", j, "TripLegs");
    // New Mexico does not tax the distance driven under a trip permit bought at a port of entry.
    const std::string isTaxed =
        inJurisdiction + " AND TripLegs.Taxable='Y'" + (j == "NM" ? " AND TripLegs.PermitNumber=''" : "");
    const std::string columns = "Units.ID, Units.GWeight, Units.CGWeight, Units.UWeight, Units.AxleCount, "
                                "Units.UnitType, TripLegs.Loaded, Trips.Trailer";
    DB_Query legs("TripLegs JOIN Trips ON TripLegs.TripNumber=Trips.Number JOIN Units ON Trips.UnitID=Units.ID",
                  (columns + ", SUM(CASE WHEN " + isTaxed + " THEN TripLegs.TollMiles ELSE 0.0 END), SUM(CASE WHEN " +
                   isTaxed + " THEN TripLegs.NonTollMiles ELSE 0.0 END), SUM(CASE WHEN " + isTaxed +
                   " THEN 0.0 ELSE TripLegs.TollMiles+TripLegs.NonTollMiles END)").c_str(),
                  (PeriodCondition("TripLegs.EnterDate", start, end) + restriction).c_str(), nullptr,
                  columns.c_str(), "Units.ID, TripLegs.Loaded, Trips.Trailer");
    legs.UseDatabase(calcs.Database());
    if (!legs.RunSelect()) return false;
    while (legs.FetchNext()) {
        VehicleMiles v;
        v.unit = TextAt(legs, 0);
        v.gross = static_cast<long>(Number(legs, 1));
        v.combined = static_cast<long>(Number(legs, 2));
        v.unloaded = static_cast<long>(Number(legs, 3));
        v.axles = static_cast<long>(Number(legs, 4));
        v.type = TextAt(legs, 5);
        v.loaded = TextAt(legs, 6) != "N";
        v.trailer = TextAt(legs, 7);
        v.toll = Number(legs, 8);
        v.nonToll = Number(legs, 9);
        v.untaxed = Number(legs, 10);
        groups.push_back(std::move(v));
    }
    if (legs.FetchFailed()) return false;
    legs.CloseTable();
    return true;
}

// The same groups from the rows joined in the program, in the select's order (unit, load and trailer as the engine
// orders texts, none first), each sum adding its legs in the order the select's sums add them.
void JoinVehicleGroups(const tripreads::UnitRows& rows, const std::string& j, std::vector<VehicleMiles>& groups) {
    using Key = std::pair<const std::optional<std::string>*, const std::optional<std::string>*>;
    const auto order = [](const Key& a, const Key& b) {
        return *a.first != *b.first ? *a.first < *b.first : *a.second < *b.second;
    };
    std::map<Key, VehicleMiles, decltype(order)> ofUnit(order);
    const auto flush = [&] {
        for (auto& [key, v] : ofUnit) groups.push_back(std::move(v));
        ofUnit.clear();
    };
    const std::string* unit = nullptr;
    for (const tripreads::UnitRow& leg : rows.legs) {
        if (leg.unit != unit) {
            flush();
            unit = leg.unit;
        }
        const auto [at, added] = ofUnit.try_emplace(Key{leg.loaded, leg.trailer});
        VehicleMiles& v = at->second;
        if (added) {
            const tripreads::ClassedUnit& u = *leg.classed;
            v.unit = *leg.unit;
            v.gross = static_cast<long>(u.gross.value_or(0));
            v.combined = static_cast<long>(u.combined.value_or(0));
            v.unloaded = static_cast<long>(u.unloaded.value_or(0));
            v.axles = static_cast<long>(u.axles.value_or(0));
            v.type = u.type.value_or("");
            v.loaded = leg.loaded->value_or("") != "N";
            v.trailer = leg.trailer->value_or("");
        }
        const bool taxed = leg.there && leg.taxable && (j != "NM" || leg.noPermit);
        v.toll += taxed ? leg.toll : 0.0;
        v.nonToll += taxed ? leg.nonToll : 0.0;
        v.untaxed += taxed ? 0.0 : leg.toll + leg.nonToll;
    }
    flush();
}

bool ClassVehicles(DV_TaxCalcs& calcs, const std::string& j, const std::string& method,
                   const std::vector<VehicleMiles>& groups) {
    const std::optional<std::set<std::string>> oneWay =
        j == "NM" ? UnitsWithFeature(calcs.Database(), kOneWayHaulFeature) : std::set<std::string>{};
    const std::optional<std::set<std::string>> unloadedMethod =
        j == "NY" ? UnitsWithFeature(calcs.Database(), kUnloadedWeightFeature) : std::set<std::string>{};
    if (!oneWay || !unloadedMethod) return false;
    std::set<std::string> unclassed;
    for (const VehicleMiles& v : groups) {
        const bool uwm = j == "NY" && (method == "UWM" || unloadedMethod->count(v.unit) > 0);
        const Choice c = ChooseClasses(j, method, v, uwm, oneWay->count(v.unit) > 0);
        const auto name = [&unclassed, &v, &c] {
            unclassed.insert(v.unit + " (" + std::to_string(c.weight) + " lb, " + std::to_string(v.axles) + " axles)");
        };
        if (!c.subject) {
            // Not subject, unless its weight was never entered: then nobody knows, and it is told.
            if (c.missing && v.toll + v.nonToll > 0) name();
            continue;
        }
        calcs.WDStateDist += v.toll + v.nonToll;
        calcs.WDStateTollDist += v.toll;
        // The first class of the vehicle's weight of each toll kind: New York classes the miles off the toll roads
        // and those on them apart, each kind its own line of the return; elsewhere there is one kind.
        WDRateEntry* found[3] = {};
        long lowest = 0;
        for (WDRateEntry& e : calcs.WDRateList) {
            if (!c.fits(e)) continue;
            if (lowest == 0 || e.LoLimit < lowest) lowest = e.LoLimit;
            const int kind = std::clamp(e.TollMode, 0, 2);
            if (!found[kind] && e.LoLimit <= c.weight && e.HiLimit >= c.weight) found[kind] = &e;
        }
        // Below its table's first class a vehicle owes nothing (an unladen truck of 18,000 lb or less in New York);
        // a weight or axle count the table has no class for is told, never taxed at no rate in silence, and so is
        // a weight never entered.
        if (!found[0] && !found[1] && !found[2]) {
            if (v.toll + v.nonToll > 0 && (c.missing || lowest == 0 || c.weight >= lowest)) name();
            continue;
        }
        // The vehicle's miles elsewhere count once, with the first class it holds.
        bool untaxedCounted = false;
        for (WDRateEntry* entry : {found[0], found[2], found[1]}) {
            if (!entry) continue;
            entry->TaxedDist += entry->TollMode == 1 ? v.toll : entry->TollMode == 2 ? v.nonToll : v.toll + v.nonToll;
            if (!untaxedCounted) entry->UntaxedDist += v.untaxed;
            untaxedCounted = true;
        }
    }
    calcs.WDUnclassed.assign(unclassed.begin(), unclassed.end());
    return true;
}

// Every class's distance (and Kentucky's fuel) from the rows joined in the program, as the select's parts sum
// them: each class's rows in the statements' order.
void JoinClassFigures(const tripreads::UnitRows& rows, const std::string& j, std::vector<WDRateEntry>& entries) {
    // Kentucky classes by combined licensed weight (a unit without a combined weight by its gross weight), the
    // others by gross weight; a unit whose weight is none is in no class. A class of a fuel type takes the units
    // of that fuel type.
    const auto fits = [&j](const tripreads::ClassedUnit& unit, const WDRateEntry& entry) {
        std::optional<double> weight = unit.gross;
        if (j == "KY" && unit.combined && *unit.combined > 0) weight = unit.combined;
        if (!weight || *weight < entry.LoLimit || *weight > entry.HiLimit) return false;
        return entry.FuelType.empty() || unit.fuel == entry.FuelType;
    };
    std::vector<double> taxed(entries.size(), 0.0), untaxed(entries.size(), 0.0), fuel(entries.size(), 0.0);
    std::vector<std::size_t> fitting;  // the classes of the unit of the rows at hand
    const std::string* unit = nullptr;
    const auto classesOf = [&](const tripreads::UnitRow& row) {
        if (row.unit == unit) return;
        unit = row.unit;
        fitting.clear();
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (fits(*row.classed, entries[i])) fitting.push_back(i);
        }
    };
    for (const tripreads::UnitRow& leg : rows.legs) {
        classesOf(leg);
        const bool isTaxed = leg.there && leg.taxable;
        for (const std::size_t i : fitting) {
            const int mode = entries[i].TollMode;
            const double distance = mode == 1 ? leg.toll : mode == 2 ? leg.nonToll : leg.toll + leg.nonToll;
            taxed[i] += isTaxed ? distance : 0.0;
            untaxed[i] += isTaxed ? 0.0 : leg.toll + leg.nonToll;
        }
    }
    unit = nullptr;
    for (const tripreads::UnitRow& purchase : rows.purchases) {
        classesOf(purchase);
        for (const std::size_t i : fitting) fuel[i] += purchase.toll;
    }
    for (std::size_t i = 0; i < entries.size(); ++i) {
        entries[i].TaxedDist += taxed[i];
        entries[i].UntaxedDist += untaxed[i];
        if (j == "KY") entries[i].TaxableFuel += fuel[i];
    }
}

}  // namespace

bool DV_TaxCalcs::CalcWeightDistance(std::string_view jurisdiction, bool onlyUnitsThere) {
    if (!WDJurisdiction.empty() && SameText(WDJurisdiction, jurisdiction)) return true;
    WDRateList.clear();
    WDJurisdiction.clear();
    WDStateDist = WDStateTollDist = 0;
    WDUnclassed.clear();
    const std::string j(jurisdiction);

    std::string method;
    if (j == "AZ" || j == "ID" || j == "NY" || j == "OR") {
        std::string where;
        DB_Query::MakeCondition(where, "Abbreviation", j);
        DB_Query read("Jurisdictions", "TaxCalcMethod", where.c_str());
        read.UseDatabase(db_);
        if (!read.RunSelect()) return false;
        if (read.FetchNext()) read.GetString(0, method);
        if (read.FetchFailed()) return false;
        if (j == "AZ" || j == "ID") method = method == "GWM" ? "REG" : "RED";
    }

    // The rates in force in the quarter: the latest period of the jurisdiction's classes at or before it.
    int rateYear = Year;
    short rateQuarter = Period.Quarter;
    bool failed = false;
    if (!FindRatePeriod(db_, "WeightDistRates", j, rateYear, rateQuarter, &failed)) {
        if (failed) return false;
        WDJurisdiction = j;
        return true;
    }
    std::string where;
    DB_Query::AddCondition(where, "Quarter", static_cast<long>(rateQuarter));
    DB_Query::AddCondition(where, "Year", static_cast<long>(rateYear));
    DB_Query::AddCondition(where, "Jurisdiction", j);
    // Oregon's classes carry axle counts, not a method: all of them apply. New York's vehicles each take the
    // classes of their own method, New Mexico's the full or the one-way-haul rate of their own. Elsewhere the
    // classes of the method, or without one those that name none.
    if (j == "NM") where += " and (Special is null or Special='REG' or Special='RED')";
    else if (!method.empty() && !ClassedPerVehicle(j)) DB_Query::AddCondition(where, "Special", method);
    else if (!ClassedPerVehicle(j)) where += " and Special is null";
    DB_Query classes("WeightDistRates", "*", where.c_str(), nullptr, nullptr,
                     "LoLimit, HiLimit, COALESCE(Special, ''), COALESCE(Equip, ''), COALESCE(FuelType, '')");
    classes.UseDatabase(db_);
    if (!classes.RunSelect()) return false;
    while (classes.FetchNext()) {
        WDRateEntry entry;
        entry.LoLimit = static_cast<long>(Number(classes, classes.GetFieldIndex("LoLimit")));
        entry.HiLimit = static_cast<long>(Number(classes, classes.GetFieldIndex("HiLimit")));
        entry.Rate = Number(classes, classes.GetFieldIndex("Rate"));
        if (j == "KY") entry.FuelType = Text(classes, "FuelType");
        if (j == "NY") {
            entry.Loaded = Text(classes, "Loaded") != "N";
            entry.TollMode = Text(classes, "Toll") == "Y" ? 1 : 2;
            entry.Equip = Text(classes, "Equip");
        }
        if (j == "OR") {
            entry.Equip = Text(classes, "Special");
            if (!entry.Equip.empty() && std::atoi(entry.Equip.c_str()) < 5) entry.Equip = "5";
        }
        entry.Special = Text(classes, "Special");
        entry.Table = TableOf(j, entry);
        WDRateList.push_back(std::move(entry));
    }
    if (classes.FetchFailed()) {
        WDRateList.clear();
        return false;
    }
    classes.CloseTable();
    // New Mexico's classes without a rate kind are its full rate where the table has no "REG" classes.
    const auto full = [](const WDRateEntry& e) { return e.Special == "REG"; };
    if (j == "NM" && std::any_of(WDRateList.begin(), WDRateList.end(), full)) {
        std::erase_if(WDRateList, [](const WDRateEntry& e) { return e.Special.empty(); });
    }
    WDJurisdiction = j;
    // A failed read leaves no classes behind that a later call would take for this jurisdiction's.
    const auto Failed = [this] {
        WDRateList.clear();
        WDJurisdiction.clear();
        return false;
    };

    const std::string start = PeriodStartText(), end = PeriodEndText();
    // The units that drove in the jurisdiction (with the flag) and the computation's fleets.
    std::string restriction;
    if (onlyUnitsThere) {
        std::string there;
        DB_Query::MakeCondition(there, "Jurisdiction", j, "TripLegs");
        restriction = " AND Units.ID IN (SELECT Trips.UnitID FROM TripLegs JOIN Trips ON TripLegs.TripNumber=Trips.Number"
                      " WHERE " + there + " AND " + PeriodCondition("TripLegs.EnterDate", start, end) + ")";
    }
    // A computation for a fleet (with its sub-fleets) counts the trips of those fleets only, as its fuel-tax base
    // does: the fleet's return must not carry another fleet's trucks.
    if (!FleetNames.empty()) {
        std::string fleets;
        for (const std::string& fleet : FleetNames)
            DB_Query::AddCondition(fleets, "FleetID", fleet, "Trips", nullptr, "=", "or");
        restriction += " AND (" + fleets + ")";
    }
    // On a file the legs (and Kentucky's purchases) of the units that drove there are joined to their trips and
    // units here (`tax/UnitRows.h`), where the engine's join steps into the trips and legs from their roots once a
    // trip and once a leg. The statements read in one select (a vehicle's groups, or every class), so one state of
    // the database; the reads here run inside one read transaction for the same (`tax/ReadTransaction.h`). Without
    // the flag (the engine then visits the legs in another order) or on another connection, the selects stay.
    platform::sql::Connection* connection = db_.Connection();
    const bool joinHere = onlyUnitsThere && &db_ == &gDatabase && connection != nullptr &&
                          connection->Engine() == platform::sql::EngineKind::SQLite;
    tripreads::UnitRows rows;
    if (joinHere && (ClassedPerVehicle(j) || !WDRateList.empty())) {
        tripreads::ReadTransaction snapshot;
        const std::string purchases = j == "KY" ? PeriodCondition("TripStops.StopDate", start, end) : std::string();
        if (!snapshot.Begin(*connection) ||
            !tripreads::ReadUnitRows(j, PeriodCondition("TripLegs.EnterDate", start, end), purchases, FleetNames,
                                     rows)) {
            return Failed();
        }
    }
    if (ClassedPerVehicle(j)) {
        std::vector<VehicleMiles> groups;
        if (joinHere) JoinVehicleGroups(rows, j, groups);
        else if (!SelectVehicleGroups(*this, j, start, end, restriction, groups)) return Failed();
        return ClassVehicles(*this, j, method, groups) || Failed();
    }
    if (joinHere) {
        JoinClassFigures(rows, j, WDRateList);
        return true;
    }
    std::string inJurisdiction;
    DB_Query::MakeCondition(inJurisdiction, "Jurisdiction", j, "TripLegs");
    // Every class's distance (and Kentucky's fuel) in one select: all of them read one state of the database, so a
    // trip saved meanwhile counts in every class or in none. Each part gives its kind (0 distance, 1 fuel), the
    // class's place in the list and its figures.
    std::string select;
    const auto addPart = [&select](int kind, size_t index, const std::string& figures, const std::string& from,
                                   const std::string& conditions) {
        select += select.empty() ? "SELECT " : " UNION ALL SELECT ";
        select += std::to_string(kind) + " AS Kind, " + std::to_string(index) + " AS Entry, " + figures + " FROM " +
                  from + " WHERE " + conditions;
    };
    // Kentucky classes by combined licensed weight, which for a truck drawing nothing (no combined weight) is its
    // gross weight.
    const std::string kentuckyWeight = "CASE WHEN Units.CGWeight>0 THEN Units.CGWeight ELSE Units.GWeight END";
    for (size_t index = 0; index < WDRateList.size(); ++index) {
        const WDRateEntry& entry = WDRateList[index];
        // Oregon, New York and New Mexico class each vehicle (above); the others by its weight.
        const std::string weight = j == "KY" ? kentuckyWeight : "Units.GWeight";
        std::string conditions = PeriodCondition("TripLegs.EnterDate", start, end);
        AddWeightBetween(conditions, weight, entry);
        if (!entry.FuelType.empty()) {
            conditions += " AND Units.FuelType IN (SELECT FuelTypes.Name FROM FuelTypes WHERE " ;
            std::string abbreviation;
            DB_Query::MakeCondition(abbreviation, "Abbreviation", entry.FuelType, "FuelTypes");
            conditions += abbreviation + ")";
        }
        conditions += restriction;
        const std::string taxed = entry.TollMode == 1   ? "TripLegs.TollMiles"
                                  : entry.TollMode == 2 ? "TripLegs.NonTollMiles"
                                                        : "TripLegs.TollMiles+TripLegs.NonTollMiles";
        const std::string isTaxed = inJurisdiction + " AND TripLegs.Taxable='Y'";
        addPart(0, index,
                "SUM(CASE WHEN " + isTaxed + " THEN " + taxed + " ELSE 0.0 END) AS Taxed, SUM(CASE WHEN " + isTaxed +
                    " THEN 0.0 ELSE TripLegs.TollMiles+TripLegs.NonTollMiles END) AS Untaxed",
                "TripLegs JOIN Trips ON TripLegs.TripNumber=Trips.Number JOIN Units ON Trips.UnitID=Units.ID",
                conditions);
    }
    for (size_t index = 0; j == "KY" && index < WDRateList.size(); ++index) {
        const WDRateEntry& entry = WDRateList[index];
        std::string conditions = PeriodCondition("TripStops.StopDate", start, end);
        AddWeightBetween(conditions, kentuckyWeight, entry);
        DB_Query::AddCondition(conditions, "Taxable", "Y", "TripStops");
        if (!entry.FuelType.empty()) {
            std::string abbreviation;
            DB_Query::MakeCondition(abbreviation, "Abbreviation", entry.FuelType, "FuelTypes");
            conditions += " AND Units.FuelType IN (SELECT FuelTypes.Name FROM FuelTypes WHERE " + abbreviation + ")";
        }
        conditions += restriction;
        addPart(1, index, "SUM(TripStops.Gallons), 0",
                "TripStops JOIN Trips ON TripStops.TripNumber=Trips.Number JOIN Units ON Trips.UnitID=Units.ID",
                conditions);
    }
    if (select.empty()) return true;
    DB_Query figures;
    figures.UseDatabase(db_);
    figures.SetStatement(select);
    if (!figures.Prepare() || !figures.Declare() || !figures.OpenTable() || !figures.DescribeAlloc()) return Failed();
    while (figures.FetchNext()) {
        const auto index = static_cast<size_t>(Number(figures, 1));
        if (index >= WDRateList.size()) continue;
        WDRateEntry& entry = WDRateList[index];
        if (Number(figures, 0) == 0) {
            entry.TaxedDist += Number(figures, 2);
            entry.UntaxedDist += Number(figures, 3);
        } else {
            entry.TaxableFuel += Number(figures, 2);
        }
    }
    if (figures.FetchFailed()) return Failed();
    return true;
}
