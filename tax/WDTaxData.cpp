#include "tax/WDTaxData.h"

#include "foundation/db/DB_General.h"
#include "tax/TaxWorkTables.h"
#include "tax/UnitFeature.h"

#include <memory>
#include <vector>

namespace {

// The rows' columns, which every select of a build gives in this order.
const char* const kInsert = "INSERT INTO WDTaxData (UnitID, Type, Weight, Axles, Loaded, State, Miles) ";

} // namespace

std::string MapWeightDistanceMethod(std::string_view jurisdiction, std::string_view stored) {
    if (stored.empty()) return "";
    if (jurisdiction == "OR") return stored == "UWM" ? "CWM" : std::string(stored);
    if (jurisdiction == "NY") return std::string(stored);
    return stored == "GWM" ? "REG" : "RED";
}

WDTaxData::WDTaxData(const std::string& jurisdiction, std::string_view periodStart, std::string_view periodEnd,
                     std::string_view selectionCode, const std::string& fleetRestriction,
                     const std::string& unitRestriction, DB_General& db)
    : WDTaxData(Deferred{}, jurisdiction, periodStart, periodEnd, selectionCode, fleetRestriction, unitRestriction,
                db) {
    InsertRows();
    SetAllRates();
}

WDTaxData::WDTaxData(Deferred, const std::string& jurisdiction, std::string_view periodStart,
                     std::string_view periodEnd, std::string_view selectionCode, const std::string& fleetRestriction,
                     const std::string& unitRestriction, DB_General& db)
    : TaxDataBase(jurisdiction, periodStart, periodEnd, "WeightDistRates", fleetRestriction, unitRestriction, true,
                  db),
      selectionCode_(selectionCode) {
    ReadMethod();
    std::string where;
    DB_Query::MakeCondition(where, "SelectionCode", selectionCode_);
    selection_ = std::make_unique<DB_Record>("SelectionOptions", "*", where.c_str());
    selection_->UseDatabase(Database());
    if (!selection_->Read()) throw xmsg("Unable to read data");
    std::string trips;
    selection_->GetString("RestrictByTrips", trips);
    restrictByTrips_ = trips == "Y";
    if (!PrepareTaxWorkTables(Database())) throw xmsg("Unable to select data for " + jurisdiction_);
}

void WDTaxData::SetAllRates() {
    if (!SetRates(jurisdiction_)) throw xmsg("Unable to select rates for " + jurisdiction_);
    // Oregon's reduced rates are kept under the pseudo-jurisdiction "OA"; only rows already there take them.
    if (jurisdiction_ == "OR" && !SetRates("OA")) throw xmsg("Unable to select reduced rates for " + jurisdiction_);
}

void WDTaxData::BuildEach(const std::vector<std::string>& jurisdictions, std::string_view periodStart,
                          std::string_view periodEnd, std::string_view selectionCode,
                          const std::string& fleetRestriction, const std::string& unitRestriction, DB_General& db) {
    std::vector<std::unique_ptr<WDTaxData>> builds;
    for (const std::string& jurisdiction : jurisdictions) {
        builds.push_back(std::unique_ptr<WDTaxData>(new WDTaxData(Deferred{}, jurisdiction, periodStart, periodEnd,
                                                                  selectionCode, fleetRestriction, unitRestriction,
                                                                  db)));
    }
    if (builds.empty()) return;
    WDTaxData& first = *builds.front();
    // The legs of all the jurisdictions with their trips and units, read once; each build takes its own rows
    // from them with its own terms, as it would from the tables.
    std::string in;
    for (const std::string& jurisdiction : jurisdictions) in += (in.empty() ? "" : ",") + DBQuote(jurisdiction);
    std::string sql = "WITH L AS (SELECT TripLegs.Jurisdiction, TripLegs.Loaded, TripLegs.TollMiles, "
                      "TripLegs.NonTollMiles, TripLegs.PermitNumber, Trips.UnitID, Trips.Trailer, Units.ID, "
                      "Units.UnitType, Units.GWeight, Units.CGWeight, Units.UWeight, Units.AxleCount" +
                      first.Joins() + " WHERE TripLegs.Jurisdiction IN (" + in + ") AND " + first.Restrictions() +
                      ") " + kInsert;
    bool firstSelect = true;
    for (const auto& build : builds) {
        LegSource source;
        source.legs = source.trips = source.units = "L";
        DB_Query::MakeCondition(source.fromWhere, "Jurisdiction", build->jurisdiction_, "L");
        source.fromWhere = " FROM L WHERE " + source.fromWhere;
        for (const std::string& select : build->RowSelects(source)) {
            sql += (firstSelect ? "" : " UNION ALL ") + select;
            firstSelect = false;
        }
    }
    if (!first.Run(sql)) throw xmsg("Unable to select data for " + first.jurisdiction_);
    for (const auto& build : builds) build->SetAllRates();
}

void WDTaxData::ReadMethod() {
    std::string where;
    DB_Query::MakeCondition(where, "Abbreviation", jurisdiction_);
    DB_Query query("Jurisdictions", "TaxCalcMethod", where.c_str());
    query.UseDatabase(Database());
    std::string stored;
    // A jurisdiction without a row has no method; a read that fails must not pass for one without.
    if (!query.RunSelect()) throw xmsg("Unable to read data");
    if (query.FetchNext()) query.GetString(0, stored);
    if (query.FetchFailed()) throw xmsg("Unable to read data");
    method_ = MapWeightDistanceMethod(jurisdiction_, stored);
}

std::string WDTaxData::Joins() const {
    std::string joins =
        " FROM TripLegs JOIN Trips ON TripLegs.TripNumber=Trips.Number JOIN Units ON Trips.UnitID=Units.ID";
    if (restrictByTrips_) joins += " JOIN SelectedTrips ON SelectedTrips.TripNumber=Trips.Number";
    if (!fleetRestriction_.empty()) joins += " JOIN SelectedFleets ON Trips.FleetID=SelectedFleets.FleetID";
    if (!unitRestriction_.empty()) joins += " JOIN SelectedUnits ON Trips.UnitID=SelectedUnits.UnitID";
    return joins;
}

// The terms every build puts on its legs besides the jurisdiction: only taxable legs (the distance off the
// public roads is not taxed, as on the returns) of the period, and the selection's fleets, units and trips.
std::string WDTaxData::Restrictions() const {
    std::string where = "TripLegs.Taxable='Y' AND " + InPeriod("TripLegs", "EnterDate");
    if (!fleetRestriction_.empty()) where += " AND SelectedFleets.SelectionCode=" + DBQuote(selectionCode_);
    if (!unitRestriction_.empty()) where += " AND SelectedUnits.SelectionCode=" + DBQuote(selectionCode_);
    if (restrictByTrips_) where += " AND SelectedTrips.SelectionCode=" + DBQuote(selectionCode_);
    return where;
}

void WDTaxData::InsertRows() {
    LegSource source;
    DB_Query::MakeCondition(source.fromWhere, "Jurisdiction", jurisdiction_, "TripLegs");
    source.fromWhere = Joins() + " WHERE " + source.fromWhere + " AND " + Restrictions();
    std::vector<std::string> inserts;
    for (const std::string& select : RowSelects(source)) inserts.push_back(kInsert + select);
    // New York's three read one state of the database.
    for (const std::string& statement : Database().Dialect().OneSnapshot(inserts)) {
        if (!Run(statement)) throw xmsg("Unable to select data for " + jurisdiction_);
    }
}

std::vector<std::string> WDTaxData::RowSelects(const LegSource& source) {
    const std::string& legs = source.legs;
    const std::string& trips = source.trips;
    const std::string& units = source.units;
    const std::string noType = "CAST(NULL AS VARCHAR(30))", noAxles = "CAST(NULL AS INTEGER)";
    if (jurisdiction_ == "NY") {
        // Each vehicle by its own method: under the gross weight method its laden distance by its maximum gross
        // (combined) weight and its unladen distance by its unloaded weight under the class of its table (a tractor
        // drawing a trailer "Tractor", any other vehicle, a tractor without trailer among them, "Straight Truck");
        // under the unloaded weight method every distance by its unloaded weight. Toll distance is not taxed in
        // New York.
        const std::string elected = UnloadedWeightElected(units + ".ID");
        const std::string tail =
            ", " + legs + ".Loaded, " + legs + ".Jurisdiction, SUM(" + legs + ".NonTollMiles)" + source.fromWhere;
        // The gross weight method's rows leave the axle count out; the unloaded weight method's rows carry it.
        const std::string sum = ", " + noAxles + tail, electedSum = ", " + units + ".AxleCount" + tail;
        const std::string group = ", " + legs + ".Loaded, " + legs + ".Jurisdiction";
        const std::string unladenType = "CASE WHEN " + units + ".UnitType='Tractor' AND " + trips +
                                        ".Trailer<>'' THEN 'Tractor' ELSE 'Straight Truck' END";
        const std::string electedType =
            "CASE WHEN " + units + ".UnitType='Tractor' THEN 'Tractor' ELSE 'Straight Truck' END";
        const std::string laden = "CASE WHEN " + units + ".CGWeight>0 THEN " + units + ".CGWeight ELSE " + units +
                                  ".GWeight END";
        const std::string driven = " AND " + legs + ".NonTollMiles>0";
        return {
            "SELECT " + trips + ".UnitID, " + noType + ", " + laden + sum + " AND NOT (" + elected + ")" + driven +
                " AND " + legs + ".Loaded='Y' AND " + laden + ">0 GROUP BY " + trips + ".UnitID, " + laden + group,
            "SELECT " + trips + ".UnitID, " + unladenType + ", " + units + ".UWeight" + sum + " AND NOT (" +
                elected + ")" + driven + " AND " + legs + ".Loaded='N' AND " + units + ".UWeight>0 GROUP BY " +
                trips + ".UnitID, " + unladenType + ", " + units + ".UWeight" + group,
            "SELECT " + trips + ".UnitID, " + electedType + ", " + units + ".UWeight" + electedSum + " AND " +
                elected + driven + " AND " + units + ".UWeight>0 GROUP BY " + trips + ".UnitID, " + electedType +
                ", " + units + ".UWeight, " + units + ".AxleCount" + group};
    }
    std::string weight = units + ".GWeight";
    if ((jurisdiction_ == "OR" && method_ == "CWM") || jurisdiction_ == "KY") {
        // A vehicle without a combined weight (a truck drawing nothing) declares its gross weight: Kentucky's
        // combined licensed weight of a truck alone is its own licensed weight.
        weight = "CASE WHEN " + units + ".CGWeight>0 THEN " + units + ".CGWeight ELSE " + units + ".GWeight END";
    } else if (jurisdiction_ == "ID") {
        weight = units + ".CGWeight";
    }
    const std::string distance = legs + ".TollMiles+" + legs + ".NonTollMiles";
    // Legs driven under a trip permit are not taxed in New Mexico.
    const std::string permit = jurisdiction_ == "NM" ? " AND " + legs + ".PermitNumber = ''" : "";
    const std::string keys = trips + ".UnitID, " + units + ".UnitType, " + weight + ", " + units + ".AxleCount, " +
                             legs + ".Loaded, " + legs + ".Jurisdiction";
    return {"SELECT " + keys + ", SUM(" + distance + ")" + source.fromWhere + permit + " AND " + distance +
            ">0 GROUP BY " + keys};
}

std::string WDTaxData::UnloadedWeightElected(std::string_view unitColumn) {
    if (method_ == "UWM") return "1=1";
    const std::optional<std::string> condition = HasFeatureCondition(Database(), kUnloadedWeightFeature, unitColumn);
    if (!condition) throw xmsg("Unable to read data");
    return *condition;
}

namespace {

// The unit's own value in a key, written over "{unit}" for the unit column of a row.
std::string ForRow(std::string text, const std::string& row) {
    const std::string mark = "{unit}", column = row + ".UnitID";
    for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark, at + column.size())) {
        text.replace(at, mark.size(), column);
    }
    return text;
}

} // namespace

bool WDTaxData::SetRates(std::string_view rateJurisdiction) {
    // A row's class depends on its weight and a few more of its values: the axle count (Oregon), the vehicle type
    // and loaded flag (New York), and what the unit itself elected or burns (New York's method, New Mexico's
    // one-way haul, Kentucky's fuel type). The rows hold few distinct such keys, so the classes are matched once
    // per key (K below, the highest rate should two classes overlap) and each row takes the rate of its key; a row
    // whose key no class holds keeps no rate.
    const std::string& j = jurisdiction_;
    std::vector<std::string> columns;  // the key's columns besides the weight
    std::string classCondition;        // over the key K and the class R
    std::string unitValue;             // the unit's own value, over "{unit}"; empty: none
    if (j == "OR" && method_ == "CWM") {
        // Classes up to 80,000 pounds hold no axle count; heavier ones one per axle count, fewer than five axles
        // taking the five-axle class and nine and more the last one.
        columns = {"Axles"};
        classCondition = " AND (R.Special IS NULL OR R.Special=CAST(CASE WHEN K.Axles<5 THEN 5 WHEN K.Axles>9 THEN 9"
                         " ELSE K.Axles END AS VARCHAR(4)))";
    } else if (j == "OR") {
        classCondition = " AND R.Special IS NULL";
    } else if (j == "NY") {
        // The vehicle's own method: the unloaded weight method where elected, else the gross weight method.
        columns = {"Type", "Loaded"};
        unitValue = "CASE WHEN " + UnloadedWeightElected("{unit}") + " THEN 'UWM' ELSE 'GWM' END";
        // The rows hold the miles off the toll roads: a class taxed on toll-road miles is not theirs.
        classCondition = " AND R.Special=K.UnitValue AND ((R.Special='UWM' AND R.Equip=K.Type) OR"
                         " (R.Special='GWM' AND R.Loaded=K.Loaded AND (R.Loaded='Y' OR R.Equip=K.Type)))"
                         " AND (R.Toll IS NULL OR R.Toll<>'Y')";
    } else if (j == "NM") {
        // Each vehicle's own rate: two thirds of the full rate for one classified for one-way haul.
        // A full-rate class may also be kept without a rate kind.
        const std::optional<std::string> oneWay = HasFeatureCondition(Database(), kOneWayHaulFeature, "{unit}");
        if (!oneWay) throw xmsg("Unable to read data");
        unitValue = "CASE WHEN " + *oneWay + " THEN 'RED' ELSE 'REG' END";
        classCondition = " AND (R.Special=K.UnitValue OR (R.Special IS NULL AND K.UnitValue='REG'))";
    } else if (method_.empty()) {
        classCondition = " AND R.Special IS NULL";
    } else {
        classCondition = " AND R.Special=" + DBQuote(method_);
    }
    // Kentucky's classes are per fuel type: the unit's, as its fuel type's abbreviation (none without one).
    const bool byFuel = j == "KY";
    if (byFuel) {
        unitValue = "FuelTypes.Abbreviation";
        classCondition += " AND R.FuelType=K.UnitValue";
    }

    std::string keys = "W.Weight", grouped = "K.Weight", match = "WDTaxData.Weight=K.Weight";
    for (const std::string& column : columns) {
        keys += ", W." + column;
        grouped += ", K." + column;
        // Either both hold the same value or both none.
        match += " AND (WDTaxData." + column + "=K." + column + " OR (WDTaxData." + column + " IS NULL AND K." +
                 column + " IS NULL))";
    }
    const char* fuelJoin = " JOIN FuelTypes ON Units.FuelType=FuelTypes.Name";
    std::string keyRows = "WDTaxData W", updateFrom;
    if (!unitValue.empty()) {
        keys += ", " + ForRow(unitValue, "W") + " AS UnitValue";
        grouped += ", K.UnitValue";
        match += " AND " + ForRow(unitValue, "WDTaxData") + "=K.UnitValue";
    }
    if (byFuel) {
        keyRows += std::string(" JOIN Units ON Units.ID=W.UnitID") + fuelJoin;
        updateFrom = std::string("Units") + fuelJoin + ", ";
        match += " AND Units.ID=WDTaxData.UnitID";
    }
    const std::string rows = DBQuote(rateJurisdiction);
    std::string state;
    DB_Query::MakeCondition(state, "Jurisdiction", rateJurisdiction, "R");
    return Run("UPDATE WDTaxData SET Rate=K.Rate FROM " + updateFrom + "(SELECT " + grouped +
               ", MAX(R.Rate) AS Rate FROM (SELECT DISTINCT " + keys + " FROM " + keyRows + " WHERE W.State=" + rows +
               ") K JOIN WeightDistRates R ON R.Year=" + std::to_string(RateYear()) + " AND R.Quarter=" +
               std::to_string(RateQuarter()) + " AND " + state + " AND R.LoLimit<=K.Weight AND R.HiLimit>=K.Weight" +
               classCondition + " GROUP BY " + grouped + ") K WHERE WDTaxData.State=" + rows + " AND " + match);
}
