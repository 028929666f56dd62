// What the distance-by-jurisdiction, truck and trailer, trip summary and unit summary reports show against the
// work tables they stand for: each report reads its sums straight from the trip tables, so its lines must be the
// ones the filled TempTripFuel and TempTripFuelDist give under every restriction of the selection sheet. And the
// unit summary's line of a unit that bought no fuel. On both engines.
#include "reports/DV_Report.h"
#include "reports/ReportFixture.h"

#include "foundation/db/DB_Query.h"
#include "platform/window/Application.h"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

using namespace reports::test;

namespace {

class JurisdictionSummaryRulesTest : public RulesTest {
};

using Amounts = std::vector<double>;

double Number(const std::string& cell) { return std::atof(cell.c_str()); }

bool IsY(const std::string& flag) { return flag.size() == 1 && std::toupper(static_cast<unsigned char>(flag[0])) == 'Y'; }
bool IsN(const std::string& flag) { return flag.size() == 1 && std::toupper(static_cast<unsigned char>(flag[0])) == 'N'; }

void ExpectSame(const std::map<std::string, Amounts>& shown, const std::map<std::string, Amounts>& expected,
                const std::string& what) {
    ASSERT_EQ(shown.size(), expected.size()) << what;
    for (const auto& [key, amounts] : expected) {
        const auto found = shown.find(key);
        ASSERT_NE(found, shown.end()) << what << ": " << key;
        ASSERT_EQ(found->second.size(), amounts.size()) << what << ": " << key;
        for (std::size_t i = 0; i < amounts.size(); ++i) {
            EXPECT_NEAR(found->second[i], amounts[i], 1e-5) << what << ": " << key << " cell " << i + 1;
        }
    }
}

// The vehicle lines of a JTR or JTL report, by jurisdiction and vehicle ("OH U6"), and its grand total ("Total").
std::map<std::string, Amounts> VehicleLines(const DV_Report& first) {
    std::map<std::string, Amounts> lines;
    std::string block;
    for (const DV_Report* part = &first; part != nullptr; part = part->next) {
        for (unsigned row = 0; row < part->GetRowCount(); ++row) {
            const auto cells = Cells(*part, row);
            if (cells.empty() || cells[0].empty()) continue;
            if (cells[0].rfind("Jurisdiction: ", 0) == 0) {
                block = cells[0].substr(14);
                continue;
            }
            if (cells[0].rfind(" Total for ", 0) == 0) continue;
            Amounts amounts;
            for (std::size_t i = 1; i < cells.size(); ++i) amounts.push_back(Number(cells[i]));
            lines[cells[0] == "Total" ? "Total" : block + cells[0]] = amounts;
        }
    }
    return lines;
}

// The lines the truck (or trailer) report makes of the rows of TempTripFuelDist, by the report's rules: one line per
// vehicle and selected jurisdiction, its categories summed over its rows, its fuel from its first row, shown when it
// has distance or taxable fuel; the total sums the lines shown.
std::map<std::string, Amounts> LinesOfTheWorkTable(const DV_Report& report, bool trucks) {
    const double km = report.distanceUnitCode.rfind('K', 0) == 0 ? 1.609344 : 1.0;
    const double l = report.fuelUnitCode.rfind('L', 0) == 0 ? 3.7854118 : 1.0;
    DB_Query rows("TempTripFuelDist",
                  "Jurisdiction, UnitID, TollMiles, NonTollMiles, Taxable, Permit, Loaded, Gallons, TaxableGallons");
    rows.SetOrderBy("Jurisdiction, UnitID");
    EXPECT_TRUE(rows.RunSelect());
    std::map<std::string, Amounts> lines;
    std::string jurisdiction, unit, taxable, permit, loaded;
    while (rows.FetchNext()) {
        rows.GetString(0, jurisdiction);
        if (!report.IsJurisdictionSelected(jurisdiction)) continue;
        rows.GetString(1, unit);
        double toll = 0, nonToll = 0, gallons = 0, taxableGallons = 0;
        rows.GetDouble(2, toll);
        rows.GetDouble(3, nonToll);
        rows.GetString(4, taxable);
        rows.GetString(5, permit);
        rows.GetString(6, loaded);
        if (!rows.IsNull(7)) rows.GetDouble(7, gallons);
        if (!rows.IsNull(8)) rows.GetDouble(8, taxableGallons);
        const std::string key = jurisdiction + " " + unit;
        const bool first = lines.count(key) == 0;
        Amounts& line = lines[key];
        line.resize(trucks ? 9 : 7, 0.0);
        const double distance = (toll + nonToll) * km;
        line[0] += toll * km;
        line[1] += nonToll * km;
        if (IsY(taxable)) line[2] += distance;
        if (!permit.empty()) line[3] += distance;
        if (IsY(loaded)) line[4] += distance;
        if (IsN(loaded)) line[5] += distance;
        line[6] += distance;
        if (trucks && first) {
            line[7] = taxableGallons * l;
            line[8] = gallons * l;
        }
    }
    rows.CloseTable();
    Amounts total(trucks ? 9 : 7, 0.0);
    for (auto line = lines.begin(); line != lines.end();) {
        const Amounts& a = line->second;
        if (a[0] > 0 || a[1] > 0 || (trucks && a[7] > 0)) {
            for (std::size_t i = 0; i < a.size(); ++i) total[i] += a[i];
            ++line;
        } else {
            line = lines.erase(line);
        }
    }
    if (!lines.empty()) lines["Total"] = total;
    return lines;
}

// JTR and JTL under each restriction: the report's lines are those of the work table filled for it.
TEST_P(JurisdictionSummaryRulesTest, TruckAndTrailerLinesAreThoseOfTheirWorkTable) {
    // More to tell the rules apart: a trip restricted away whose unit's fuel still counts (C2, taxable in OH), a
    // truck with taxable fuel only (U7 in PA), legs under a permit, unloaded and in lower-case flags, and a
    // trailer leg of no distance.
    Exec("insert into TripStops (TripNumber, StopSequence, Jurisdiction, StopDate, Gallons, Taxable) values "
         "('C2', 2, 'OH', '2026-07-06 10:00:00', 12, 'Y'), ('C3', 1, 'PA', '2026-07-07 10:00:00', 8, 'N')");
    Exec("update TripLegs set Loaded='n', Taxable='y', PermitNumber='X-1' where TripNumber='C4' and LegSequence=1");
    Exec("insert into TripLegs (TripNumber, LegSequence, Jurisdiction, EnterDate, TollMiles, NonTollMiles) values "
         "('C5', 2, 'PA', '2026-08-01 12:00:00', 0, 0)");
    Exec("insert into SelectedTrips (SelectionCode, TripNumber) values ('JTR', 'C1'), ('JTR', 'C3'), "
         "('JTL', 'C4'), ('JTL', 'C5')");
    Exec("insert into SelectedUnits (SelectionCode, UnitID) values ('JTR', 'U7')");
    Exec("insert into SelectedTrailers (SelectionCode, TrailerNumber) values ('JTL', 'TR1')");
    Exec("insert into SelectedStates (SelectionCode, Jurisdiction) values ('JTR', 'OH'), ('JTR', 'QC'), "
         "('JTL', 'PA')");
    struct Case {
        const char* name;
        const char* code;
        const char* options;
        bool north = false;  // fleet North with its sub-fleets
    } cases[] = {
        {"trucks, whole company", "JTR", ""},
        {"trucks in kilometres and litres", "JTR", "DistUnitsReport='K', FuelUnitsReport='L'"},
        {"trucks of the selected trips", "JTR", "RestrictByTrips='Y'"},
        {"trucks of a selected unit", "JTR", "RestrictByUnits='Y'"},
        {"trucks of fleet North", "JTR", "", true},
        {"trucks in selected jurisdictions, sorted by unit", "JTR", "RestrictByJuris='Y', SortCode='UNT'"},
        {"trucks without a date bound", "JTR", "RestrictByDate=''"},
        {"trailers, all", "JTL", ""},
        {"trailers of the selected trips", "JTL", "RestrictByTrips='Y'"},
        {"a selected trailer in kilometres", "JTL", "RestrictByTrailers='Y', DistUnitsReport='K'"},
        {"trailers in a selected jurisdiction", "JTL", "RestrictByJuris='Y'"},
    };
    for (const Case& c : cases) {
        const bool trucks = std::string(c.code) == "JTR";
        SetQuarterOptions(*this, c.code, 3, 2026, c.north);
        if (*c.options != '\0') Options(c.code, c.options);
        DV_Report report(c.code, 1);
        ASSERT_TRUE(report.success) << c.name;
        if (trucks) {
            ASSERT_TRUE(report.FillTruckDistances()) << c.name;
            ASSERT_TRUE(report.FillTruckGallons()) << c.name;
        } else {
            ASSERT_TRUE(report.FillTrailerDistances()) << c.name;
        }
        const auto expected = LinesOfTheWorkTable(report, trucks);
        ASSERT_FALSE(expected.empty()) << c.name;
        report.Generate();
        ExpectSame(VehicleLines(report), expected, c.name);
        Options(c.code, "RestrictByTrips='N', RestrictByUnits='N', RestrictByTrailers='N', RestrictByJuris='N', "
                        "DistUnitsReport='M', FuelUnitsReport='G', SortCode=''");
    }
}

// JTR and JTL list the old codes of Quebec and Newfoundland under the current ones: C4's PQ leg and its QC purchase
// make one Quebec line of U6 (and of trailer TR1), C5's NF and NL legs one Newfoundland line of U7 (and TR2), and a
// jurisdiction selection of QC and NL takes them in. No block of PQ or NF is listed.
TEST_P(JurisdictionSummaryRulesTest, OldCodesOfQuebecAndNewfoundlandCountUnderTheCurrentOnes) {
    Exec("insert into TripLegs (TripNumber, LegSequence, Jurisdiction, EnterDate, TollMiles, NonTollMiles) values "
         "('C5', 2, 'NF', '2026-08-01 14:00:00', 0, 30), ('C5', 3, 'NL', '2026-08-01 16:00:00', 5, 15)");
    Exec("insert into SelectedStates (SelectionCode, Jurisdiction) values ('JTR', 'QC'), ('JTR', 'NL'), "
         "('JTL', 'QC'), ('JTL', 'NL')");
    struct Case {
        const char* name;
        const char* code;
        const char* options;
    } cases[] = {
        {"trucks", "JTR", ""},
        {"trucks in Quebec and Newfoundland", "JTR", "RestrictByJuris='Y'"},
        {"trailers", "JTL", ""},
        {"trailers in Quebec and Newfoundland", "JTL", "RestrictByJuris='Y'"},
    };
    for (const Case& c : cases) {
        const bool trucks = std::string(c.code) == "JTR";
        const bool selected = *c.options != '\0';
        SetQuarterOptions(*this, c.code, 3, 2026, false);
        if (selected) Options(c.code, c.options);
        DV_Report report(c.code, 1);
        ASSERT_TRUE(report.success) << c.name;
        report.Generate();
        const auto lines = VehicleLines(report);
        for (const auto& [key, amounts] : lines) {
            EXPECT_NE(key.rfind("PQ", 0), 0u) << c.name << ": " << key;
            EXPECT_NE(key.rfind("NF", 0), 0u) << c.name << ": " << key;
        }
        const std::string quebec = trucks ? "QC U6" : "QC TR1", newfoundland = trucks ? "NL U7" : "NL TR2";
        ASSERT_EQ(lines.count(quebec), 1u) << c.name;
        ASSERT_EQ(lines.count(newfoundland), 1u) << c.name;
        const Amounts& q = lines.at(quebec);
        const Amounts& n = lines.at(newfoundland);
        EXPECT_DOUBLE_EQ(q[1], 10) << c.name;
        EXPECT_DOUBLE_EQ(q[6], 10) << c.name;
        EXPECT_DOUBLE_EQ(n[0], 5) << c.name;
        EXPECT_DOUBLE_EQ(n[1], 45) << c.name;
        EXPECT_DOUBLE_EQ(n[6], 50) << c.name;
        if (trucks) {
            // The Quebec purchase of C4 is U6's fuel in Quebec, taxable as bought.
            EXPECT_DOUBLE_EQ(q[7], 25) << c.name;
            EXPECT_DOUBLE_EQ(q[8], 25) << c.name;
        }
        if (selected) {
            ASSERT_EQ(lines.size(), 3u) << c.name;
            EXPECT_DOUBLE_EQ(lines.at("Total")[6], 60) << c.name;
        }
        Options(c.code, "RestrictByJuris='N'");
    }
}

// The fuel by jurisdiction (TXD, JSM), by trip (TSM) and by unit (EQP) is the fuel of TempTripFuel as the report
// fills it, under each restriction; the old codes count under the new ones.
TEST_P(JurisdictionSummaryRulesTest, FuelLinesAreThoseOfTheTripFuelWorkTable) {
    Exec("insert into SelectedTrips (SelectionCode, TripNumber) values ('TXD', 'C4'), ('TXD', 'C5'), "
         "('JSM', 'C1'), ('JSM', 'C2'), ('TSM', 'C4'), ('EQP', 'C1')");
    Exec("insert into SelectedUnits (SelectionCode, UnitID) values ('TXD', 'U6'), ('JSM', 'U7'), ('TSM', 'U6'), "
         "('EQP', 'U7')");
    Exec("update Units set FuelType='propane' where ID='U7'");
    struct Case {
        const char* name;
        const char* code;
        const char* options;
    } cases[] = {
        {"TXD, whole company", "TXD", ""},          {"TXD of the selected trips", "TXD", "RestrictByTrips='Y'"},
        {"TXD of a selected unit", "TXD", "RestrictByUnits='Y'"},
        {"TXD in litres", "TXD", "FuelUnitsReport='L'"},
        {"JSM, whole company", "JSM", ""},          {"JSM of the selected trips", "JSM", "RestrictByTrips='Y'"},
        {"JSM of a selected unit", "JSM", "RestrictByUnits='Y'"},
        {"TSM, whole company", "TSM", ""},          {"TSM of the selected trips", "TSM", "RestrictByTrips='Y'"},
        {"TSM of a selected unit in litres", "TSM", "RestrictByUnits='Y', FuelUnitsReport='L'"},
        {"EQP, whole company", "EQP", ""},          {"EQP of the selected trips", "EQP", "RestrictByTrips='Y'"},
        {"EQP of a selected unit", "EQP", "RestrictByUnits='Y'"},
    };
    const std::array<const char*, 5> fuelTypes{"DIESEL", "GASOLINE", "PROPANE", "GASOHOL", "NATURAL GAS"};
    for (const Case& c : cases) {
        const std::string code = c.code;
        const bool byJurisdiction = code == "TXD" || code == "JSM";
        SetQuarterOptions(*this, c.code, 3, 2026, false);
        if (*c.options != '\0') Options(c.code, c.options);
        DV_Report report(c.code, 1);
        ASSERT_TRUE(report.success) << c.name;
        ASSERT_TRUE(report.FillTripFuel(code == "TXD", code == "TXD")) << c.name;
        const double l = report.fuelUnitCode.rfind('L', 0) == 0 ? 3.7854118 : 1.0;

        // Per jurisdiction the five fuel types; per trip or unit the fuel of every type.
        std::map<std::string, Amounts> expected;
        DB_Query rows("TempTripFuel", "TripNumber, Jurisdiction, UnitID, FuelType, Gallons");
        ASSERT_TRUE(rows.RunSelect()) << c.name;
        std::string trip, jurisdiction, unit, fuelType;
        while (rows.FetchNext()) {
            rows.GetString(0, trip);
            rows.GetString(1, jurisdiction);
            rows.GetString(2, unit);
            rows.GetString(3, fuelType);
            double gallons = 0;
            rows.GetDouble(4, gallons);
            if (byJurisdiction) {
                if (jurisdiction == "PQ") jurisdiction = "QC";
                if (jurisdiction == "NF") jurisdiction = "NL";
                Amounts& line = expected[jurisdiction];
                line.resize(5, 0.0);
                for (char& ch : fuelType) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
                for (std::size_t i = 0; i < fuelTypes.size(); ++i) {
                    if (fuelType == fuelTypes[i]) line[i] += gallons * l;
                }
            } else {
                Amounts& line = expected[" " + (code == "TSM" ? trip : unit)];
                line.resize(1, 0.0);
                line[0] += gallons * l;
            }
        }
        rows.CloseTable();
        ASSERT_FALSE(expected.empty()) << c.name;

        report.Generate();
        std::map<std::string, Amounts> shown;
        for (unsigned row = 0; row < report.GetRowCount(); ++row) {
            const auto cells = Cells(report, row);
            if (cells.empty() || cells[0] == "Total" || cells[0] == " Total") continue;
            if (byJurisdiction) {
                const Amounts fuel{Number(cells[5]), Number(cells[6]), Number(cells[7]), Number(cells[8]),
                                   Number(cells[9])};
                // A jurisdiction without fuel keeps its line of zeros.
                if (expected.count(cells[0]) != 0 || fuel != Amounts(5, 0.0)) shown[cells[0]] = fuel;
            } else {
                const double fuel = Number(cells[code == "TSM" ? 8 : 5]);
                // A trip or unit with legs and no purchase has a line of no fuel, which the table has no row for.
                if (expected.count(cells[0]) != 0 || fuel != 0) shown[cells[0]] = {fuel};
            }
        }
        ExpectSame(shown, expected, c.name);
        Options(c.code, "RestrictByTrips='N', RestrictByUnits='N', FuelUnitsReport='G'");
    }
}

// The unit summary takes a unit's fuel type from its purchases: a unit with legs and no purchase comes after the
// units that bought fuel, with its distance, an empty fuel type and no distance per fuel.
TEST_P(JurisdictionSummaryRulesTest, AUnitWithoutPurchasesHasNoFuelTypeInTheUnitSummary) {
    Exec("insert into Units (ID, FleetID, FuelType, GWeight, CGWeight, AxleCount) values "
         "('A0', 'North', 'Gasoline', 80000, 80000, 3)");
    Exec("insert into Trips (Number, UnitID, FleetID, StartDate, EndDate) values "
         "('N1', 'A0', 'North', '2026-05-03 08:00:00', '2026-05-03 18:00:00')");
    Exec("insert into TripLegs (TripNumber, LegSequence, Jurisdiction, EnterDate, TollMiles, NonTollMiles) values "
         "('N1', 1, 'OH', '2026-05-03 08:00:00', 4, 36)");
    for (const char* sort : {"", "UNT"}) {
        SetQuarterOptions(*this, "EQP", 2, 2026, true);
        Options("EQP", std::string("SortCode='") + sort + "'");
        DV_Report report("EQP", 1);
        report.Generate();
        std::vector<std::string> units;
        for (unsigned row = 0; row < report.GetRowCount(); ++row) units.push_back(Cells(report, row)[0]);
        // U1, U2 and U3 bought fuel in the quarter (U4's trip started in March).
        ASSERT_EQ(units.size(), 5u) << sort;
        EXPECT_EQ(units[3], " A0") << sort;
        EXPECT_EQ(units[4], " Total") << sort;
        EXPECT_EQ(*report.GetRowText(3), " A0\t\t4.000000\t36.000000\t40.000000\t0.000000\t") << sort;
        EXPECT_EQ(Cells(report, 0)[1], "Diesel") << sort;
    }
}

DERVANE_DB_TEST_SUITE(JurisdictionSummaryRulesTest);

} // namespace
