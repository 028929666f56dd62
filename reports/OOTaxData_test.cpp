// The owner-operator tax base on both engines: rows per unit, jurisdiction and New York toll flag, fuel-only rows,
// light units as well as heavy ones, the selection of trips, fleets and units, and the builder's failures.
#include "reports/OOTaxData.h"

#include "reports/ReportWorkTables.h"

#include "foundation/db/DB_Query.h"
#include "testsupport/TestDatabase.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include <gtest/gtest.h>

namespace {

class OOTaxDataTest : public testsupport::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped()) return;
        Exec("insert into TaxRates (Year, Quarter, Jurisdiction, FuelAbbrev, Surcharge, TaxRate) values "
             "(2027, 2, 'OH', 'D', 'N', 0.40)");
        Exec("insert into Units (ID, FuelType, GWeight, CGWeight, AxleCount) values "
             "('A1', 'Diesel', 80000, 80000, 5), ('F1', 'Diesel', 80000, 80000, 5), ('L1', 'Diesel', 26000, 0, 2)");
        Exec("insert into Trips (Number, UnitID) values ('A', 'A1'), ('F', 'F1'), ('L', 'L1')");
    }
    void Leg(const char* trip, int sequence, const char* state, double toll, double nonToll, char taxable = 'Y',
             char loaded = 'Y', const char* date = "2027-05-01") {
        Exec(std::string("insert into TripLegs (TripNumber, LegSequence, Jurisdiction, EnterDate, TollMiles, "
                         "NonTollMiles, Taxable, Loaded) values ('") + trip + "', " + std::to_string(sequence) + ", '" +
             state + "', '" + date + " 10:00:00', " + std::to_string(toll) + ", " + std::to_string(nonToll) + ", '" +
             taxable + "', '" + loaded + "')");
    }
    void Stop(const char* trip, int sequence, const char* state, double gallons, char taxable = 'Y',
              char taxPaid = 'Y') {
        Exec(std::string("insert into TripStops (TripNumber, StopSequence, Jurisdiction, StopDate, Gallons, Taxable, "
                         "TaxPaid) values ('") + trip + "', " + std::to_string(sequence) + ", '" + state +
             "', '2027-05-01 12:00:00', " + std::to_string(gallons) + ", '" + taxable + "', '" + taxPaid + "')");
    }
    // Empties the tables and builds the second quarter of 2027 for the OOR selection.
    void Build(const std::string& code = "OOR", const std::string& fleet = "", const std::string& unit = "") {
        ASSERT_TRUE(PrepareReportWorkTables());
        for (const char* table : {"TmpOODist", "TmpOOFuel", "OOTaxData"}) {
            DB_Query query;
            query.SetStatement(std::string("delete from ") + table);
            ASSERT_TRUE(query.RunStatement());
        }
        const std::string none;
        OOTaxData data("2027-04-01", "2027-06-30", fleet, code, unit, none);
    }
    // The rows the builder keeps for a caller that reads them at once (nothing written), as Rows() shows them.
    std::vector<std::string> RowsKept(const std::string& code = "OOR") {
        const std::string none;
        OOTaxData data("2027-04-01", "2027-06-30", none, code, none, none, gDatabase, OOTaxData::Target::Rows);
        std::vector<std::string> rows;
        for (const OOTaxRow& row : data.Rows()) {
            std::string text = row.unit + "|" + row.state + "|" + (row.toll ? "Y" : "N");
            for (const auto& value : {row.totalMiles, row.taxableMiles, row.loadedMiles, row.taxableGallons,
                                      row.taxPaidGallons}) {
                char cell[32] = "-";
                if (value) std::snprintf(cell, sizeof cell, "%g", *value);
                text += std::string("|") + cell;
            }
            rows.push_back(text);
        }
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    // OOTaxData's rows: unit|state|toll|total|taxable|loaded|taxable fuel|tax-paid fuel, NULL as "-".
    std::vector<std::string> Rows() {
        return TableRows("OOTaxData", "Unit, State, TollMiles, TotalMiles, TaxableMiles, LoadedMiles, "
                         "TaxableGallons, TaxPaidGallons", "Unit, State, TollMiles", {3, 4, 5, 6, 7});
    }
    // A table's rows, cells joined by "|", the numbers' columns (by position) written as "%g", NULL as "-".
    std::vector<std::string> TableRows(const char* table, const char* columns, const char* order,
                                       const std::vector<int>& numbers) {
        DB_Query query;
        query.SetTable(table);
        query.SetColumns(columns);
        query.SetOrderBy(order);
        std::vector<std::string> rows;
        if (!query.RunSelect()) return rows;
        const std::string_view names(columns);
        const int count = static_cast<int>(std::count(names.begin(), names.end(), ',')) + 1;
        while (query.FetchNext()) {
            std::string row;
            for (int column = 0; column < count; ++column) {
                std::string cell = "-";
                if (!query.IsNull(column)) {
                    if (std::find(numbers.begin(), numbers.end(), column) == numbers.end()) {
                        query.GetString(column, cell);
                    } else {
                        double value = 0;
                        query.GetDouble(column, value);
                        char text[32];
                        std::snprintf(text, sizeof text, "%g", value);
                        cell = text;
                    }
                }
                row += (column == 0 ? "" : "|") + cell;
            }
            rows.push_back(row);
        }
        query.CloseTable();
        return rows;
    }
};

TEST_P(OOTaxDataTest, RowsPerUnitJurisdictionAndNewYorkTollFlag) {
    Leg("A", 1, "NY", 40, 160);
    Leg("A", 2, "NY", 0, 20, 'N', 'N');  // not taxable, unloaded
    Leg("A", 3, "OH", 10, 90);
    Leg("A", 4, "PA", 0, 0);              // no distance: no row
    Leg("A", 5, "OH", 0, 500, 'Y', 'Y', "2027-07-01");  // next quarter
    Stop("A", 1, "NY", 30);
    Stop("A", 2, "IN", 50, 'Y', 'N');     // fuel only in Indiana, not tax-paid
    Stop("A", 3, "OH", 0);                // no fuel
    Stop("F", 1, "OH", 25, 'N', 'Y');     // a unit with fuel alone
    Stop("F", 2, "KY", 15);
    Leg("L", 1, "OH", 0, 700);            // a light unit counts as well
    Stop("L", 1, "OH", 100, 'Y', 'N');
    Stop("L", 2, "OH", 20, 'Y', 'N');
    Exec("update TripStops set VolumeUnits='L' where TripNumber='L' and StopSequence=2");  // summed as stored
    Leg("A", 6, "NY", 5, 0, 'N', 'N');    // toll distance off the public roads, unloaded
    Leg("A", 7, "KY", 30, 0, 'N', 'Y');   // a jurisdiction whose only legs are not taxable
    Stop("A", 4, "KY", 10, 'N', 'N');     // fuel neither taxable nor tax-paid: a row all the same
    Build();
    const std::vector<std::string> expected{"A1|IN|N|-|-|-|50|-",        "A1|KY|N|30|-|30|-|-",
                                            "A1|NY|N|180|160|160|30|30", "A1|NY|Y|45|40|40|-|-",
                                            "A1|OH|N|100|100|100|-|-",   "F1|KY|N|-|-|-|15|15",
                                            "F1|OH|N|-|-|-|-|25",        "L1|OH|N|700|700|700|120|-"};
    EXPECT_EQ(Rows(), expected);
    // The groups the rows were summed from: legs per unit, jurisdiction, taxable and loaded flag (New York's
    // non-toll distance in a group even at 0, its toll distance in groups of its own), purchases per unit,
    // jurisdiction, taxable and tax-paid flag.
    EXPECT_EQ(TableRows("TmpOODist", "Unit, State, Taxable, Loaded, Miles, Toll", "Unit, State, Toll, Taxable", {4}),
              (std::vector<std::string>{"A1|KY|N|Y|30|N", "A1|NY|N|N|20|N", "A1|NY|Y|Y|160|N", "A1|NY|N|N|5|Y",
                                        "A1|NY|Y|Y|40|Y", "A1|OH|Y|Y|100|N", "L1|OH|Y|Y|700|N"}));
    EXPECT_EQ(TableRows("TmpOOFuel", "Unit, State, Taxable, TaxPaid, Gallons", "Unit, State, Taxable", {4}),
              (std::vector<std::string>{"A1|IN|Y|N|50", "A1|KY|N|N|10", "A1|NY|Y|Y|30", "F1|KY|Y|Y|15",
                                        "F1|OH|N|Y|25", "L1|OH|Y|N|120"}));
    // Kept for the caller, the rows are the same and nothing is written.
    Exec("delete from OOTaxData");
    EXPECT_EQ(RowsKept(), expected);
    EXPECT_TRUE(Rows().empty());
}

TEST_P(OOTaxDataTest, NewYorkWithoutTollDistanceHasItsNonTollRowEvenAtZero) {
    Leg("A", 1, "NY", 0, 0);
    Build();
    EXPECT_EQ(Rows(), std::vector<std::string>{"A1|NY|N|0|0|0|-|-"});
}

TEST_P(OOTaxDataTest, EmptyPeriodsAndEmptyTripSelectionsGiveNoRows) {
    Build();
    EXPECT_TRUE(Rows().empty());
    Leg("A", 1, "OH", 0, 100);
    Exec("update SelectionOptions set RestrictByTrips='Y' where SelectionCode='OOR'");
    Build();
    EXPECT_TRUE(Rows().empty());
    Exec("insert into SelectedTrips (SelectionCode, TripNumber) values ('OOR', 'A')");
    Build();
    EXPECT_EQ(Rows(), std::vector<std::string>{"A1|OH|N|100|100|100|-|-"});
}

TEST_P(OOTaxDataTest, FleetAndUnitRestrictionsSelectEveryRowOfTheCode) {
    // A's unit drives for fleet North, F's for South, L's for East; North and South are selected, and so are the
    // units F1 and L1. The restriction texts only switch a restriction on: the selection is the code's rows.
    Exec("update Trips set FleetID='North' where Number='A'");
    Exec("update Trips set FleetID='South' where Number='F'");
    Exec("update Trips set FleetID='East' where Number='L'");
    Exec("insert into SelectedFleets (SelectionCode, FleetID) values ('OOR', 'North'), ('OOR', 'South'), "
         "('OVU', 'East')");
    Exec("insert into SelectedUnits (SelectionCode, UnitID) values ('OOR', 'F1'), ('OOR', 'L1'), ('OVU', 'A1')");
    Leg("A", 1, "OH", 0, 100);
    Leg("F", 1, "OH", 0, 200);
    Leg("L", 1, "OH", 0, 300);
    struct Case {
        const char* fleet;
        const char* unit;
        std::vector<std::string> rows;
    };
    const std::string a = "A1|OH|N|100|100|100|-|-", f = "F1|OH|N|200|200|200|-|-", l = "L1|OH|N|300|300|300|-|-";
    for (const Case& c : std::vector<Case>{{"", "", {a, f, l}},
                                           {"North", "", {a, f}},
                                           {"", "L1", {f, l}},
                                           {"South", "F1", {f}}}) {
        Build("OOR", c.fleet, c.unit);
        EXPECT_EQ(Rows(), c.rows) << c.fleet << " " << c.unit;
    }
}

TEST_P(OOTaxDataTest, RowsPastOneWriteBatchAreAllWritten) {
    // 601 units' rows: two whole batches of the table's writes and a part of one.
    Exec("insert into Units (ID, FuelType, GWeight, CGWeight, AxleCount) with recursive n(i) as (select 1 union all "
         "select i + 1 from n where i < 600) select 'B' || i, 'Diesel', 80000, 80000, 5 from n");
    Exec("insert into Trips (Number, UnitID) select 'T' || ID, ID from Units where ID like 'B%'");
    Exec("insert into TripLegs (TripNumber, LegSequence, Jurisdiction, EnterDate, NonTollMiles) select 'T' || ID, 1, "
         "'OH', '2027-05-02 08:00:00', 10 + length(ID) from Units where ID like 'B%'");
    Leg("A", 1, "NY", 40, 160);
    Build();
    const std::vector<std::string> rows = Rows();
    ASSERT_EQ(rows.size(), 602u);
    EXPECT_EQ(rows.front(), "A1|NY|N|160|160|160|-|-");
    EXPECT_EQ(rows[1], "A1|NY|Y|40|40|40|-|-");
    EXPECT_EQ(rows.back(), "B99|OH|N|13|13|13|-|-");
    DB_Query sum;
    sum.SetTable("OOTaxData");
    sum.SetColumns("SUM(TotalMiles)");
    sum.SetWhere("Unit like 'B%'");
    ASSERT_TRUE(sum.RunSelect());
    ASSERT_TRUE(sum.FetchNext());
    double total = 0;
    sum.GetDouble(0, total);
    sum.CloseTable();
    // 9 units of two characters, 90 of three, 500 of four and B600: 10 miles each and their names' lengths.
    EXPECT_DOUBLE_EQ(total, 6000 + 9 * 2 + 90 * 3 + 501 * 4);
}

TEST_P(OOTaxDataTest, FailuresCarryTheirTexts) {
    try {
        Build("ZZZ");
        ADD_FAILURE() << "no options row";
    } catch (const xmsg& error) {
        EXPECT_STREQ(error.what(), "Unable to read data");
    }
    Exec("delete from TaxRates");
    try {
        Build();
        ADD_FAILURE() << "no rates";
    } catch (const xmsg& error) {
        EXPECT_STREQ(error.what(), "No tax rates for selected period");
    }
}

DERVANE_DB_TEST_SUITE(OOTaxDataTest);

} // namespace
