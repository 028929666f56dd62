// The row lists: finding and adding rows, conversions into the report's units, fuel types, totals and the
// formatters; the jurisdiction lists of TXD and JSM on both engines.
#include "reports/DV_FuelConflictData.h"
#include "reports/DV_FuelJurisData.h"
#include "reports/DV_JurisTruckSummaryData.h"
#include "reports/DV_TaxData.h"
#include "reports/DV_TripJurisData.h"
#include "reports/DV_TripPermitData.h"
#include "reports/DV_TripSummaryData.h"
#include "reports/DV_UnitSummaryData.h"

#include "testsupport/TestDatabase.h"

#include <gtest/gtest.h>

namespace {

TEST(DV_ReportDataTest, EmptyListHasNoTotal) {
    DV_ReportData list("M", "G");
    EXPECT_EQ(list.MakeTotalRow(), nullptr);
    EXPECT_EQ(list.First(), nullptr);
    EXPECT_EQ(list.Last(), nullptr);
}

TEST(DV_ReportDataTest, ModeEMakesNewRowsAndModeSAddsIntoOne) {
    DV_ReportData list("M", "G");
    list.AddDistanceByKey("OH", 1, 2, 'E');
    list.AddDistanceByKey("OH", 1, 2, 'E');
    EXPECT_EQ(list.Count(), 2u);
    list.AddDistanceByKey("PA", 1, 2, 'S');
    list.AddDistanceByKey("OH", 10, 20, 'S');  // the first OH row, not the last row
    EXPECT_EQ(list.Count(), 3u);
    EXPECT_DOUBLE_EQ(list.First()->TollDistance, 11);
    EXPECT_EQ(list.First()->KeyName, "Unknown");
    list.AddFuelByKeyGroup("OH", "T1", 5, "Diesel", "G", 'S');
    list.AddFuelByKeyGroup("OH", "T1", 5, "Diesel", "G", 'S');
    EXPECT_DOUBLE_EQ(list.Last()->DieselFuel, 10);
    EXPECT_EQ(list.FindByKeyGroup("OH", "T2", 'S'), nullptr);
}

// A row made without keys and keyed by its caller is found by those keys, also when other rows follow it.
TEST(DV_ReportDataTest, RowsKeyedByTheirCallerAreFound) {
    DV_ReportData list("M", "G");
    DV_ReportRow* row = list.AddRow();
    row->Key = "OH";
    row->Group = "T1";
    list.AddKeyRow("PA", "Pennsylvania");
    EXPECT_EQ(list.FindByKey("OH", 'S'), row);
    EXPECT_EQ(list.FindByGroup("T1", 'S'), row);
    EXPECT_EQ(list.FindByKeyGroup("OH", "T1", 'S'), row);
    EXPECT_EQ(list.AddDistanceByKey("OH", 1, 2, 'S'), row);
    EXPECT_EQ(list.Count(), 2u);
}

TEST(DV_ReportDataTest, ConversionsAndFuelTypes) {
    DV_ReportData metric("K", "L");
    DV_ReportRow* row = metric.AddKeyRow("ON", "Ontario");
    metric.AddDistance(row, 100, 0);
    EXPECT_NEAR(row->TollDistance, 160.9344, 1e-9);
    metric.AddFuel(row, 10, "diesel", "G");
    EXPECT_NEAR(row->DieselFuel, 37.854118, 1e-9);
    metric.AddFuel(row, 10, "NATURAL GAS", nullptr);
    EXPECT_NEAR(row->NaturalGasFuel, 37.854118, 1e-9);
    metric.AddFuel(row, 10, "Kerosene", "L");  // another fuel type adds nothing, its texts are kept
    EXPECT_NEAR(row->FuelSum(), 2 * 37.854118, 1e-9);
    EXPECT_EQ(row->FuelType, "Kerosene");
    EXPECT_EQ(row->VolumeUnits, "L");
}

// Each fuel type, in any case, fills its own column and no other, added to and set alike.
TEST(DV_ReportDataTest, EachFuelTypeFillsItsOwnColumn) {
    const struct {
        const char* type;
        double DV_ReportRow::*column;
    } types[] = {{"Diesel", &DV_ReportRow::DieselFuel},   {"gasoline", &DV_ReportRow::GasolineFuel},
                 {"PROPANE", &DV_ReportRow::PropaneFuel}, {"Gasohol", &DV_ReportRow::GasoholFuel},
                 {"Natural Gas", &DV_ReportRow::NaturalGasFuel}};
    for (const auto& t : types) {
        SCOPED_TRACE(t.type);
        DV_ReportData list("M", "G");
        DV_ReportRow* added = list.AddKeyRow("OH", "Ohio");
        list.AddFuel(added, 4, t.type, nullptr);
        list.AddFuel(added, 6, t.type, nullptr);
        DV_ReportRow* set = list.AddKeyRow("IN", "Indiana");
        list.SetFuel(set, 7, 0, t.type, nullptr);
        for (const auto& other : types) {
            EXPECT_DOUBLE_EQ(added->*other.column, other.column == t.column ? 10 : 0) << other.type;
            EXPECT_DOUBLE_EQ(set->*other.column, other.column == t.column ? 7 : 0) << other.type;
        }
    }
}

TEST(DV_ReportDataTest, TotalsHoldEarlierRowsOnlyAndNeverOdometers) {
    DV_ReportData list("M", "G");
    DV_ReportRow* a = list.AddKeyRow("A", "");
    a->StartOdometer = 1000;
    list.AddDistance(a, 1, 2);
    list.SetTexts(a, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 5, 7);
    list.AddFuel(list.AddKeyRow("B", ""), 3, "Propane", nullptr);
    DV_ReportRow* total = list.MakeTotalRow();
    list.AddDistance(list.AddKeyRow("C", ""), 100, 100);
    ASSERT_NE(total, nullptr);
    EXPECT_EQ(total->Key, "Total");
    EXPECT_TRUE(total->IsTotal());
    EXPECT_DOUBLE_EQ(total->TollDistance + total->NonTollDistance, 3);
    EXPECT_DOUBLE_EQ(total->PropaneFuel, 3);
    EXPECT_DOUBLE_EQ(total->PermitCost, 5);
    EXPECT_DOUBLE_EQ(total->PurchaseCost, 7);
    EXPECT_DOUBLE_EQ(total->StartOdometer, 0);
}

TEST(DV_ReportDataTest, ResetAndSetDistanceKeepTheUnitPurchaseFields) {
    DV_ReportData list("M", "G");
    DV_ReportRow* row = list.AddRow();
    row->Owner = "Sam";
    row->PurchasePrice = 90000;
    row->YearAcquired = 2020;
    row->DateText = "2026-04-01";
    list.SetDistance(row, 5, 6, "OH", "T1", false);
    EXPECT_EQ(row->Owner, "Sam");
    EXPECT_EQ(row->PurchasePrice, 90000);
    EXPECT_EQ(row->DateText, "");
    EXPECT_EQ(row->Key, "OH");
    list.SetDistance(row, 5, 6, "PA", "T1", true);
    EXPECT_DOUBLE_EQ(row->TollDistance, 10);
    EXPECT_EQ(list.FindByKey("PA", 'S'), row);  // a row whose key changed is found by its new key
    list.SetDistanceCategories(row, 10, "y", "P1", "n");
    EXPECT_DOUBLE_EQ(row->TaxableDistance, 10);
    EXPECT_DOUBLE_EQ(row->PermitDistance, 10);
    EXPECT_DOUBLE_EQ(row->UnloadedDistance, 10);
    EXPECT_DOUBLE_EQ(row->LoadedDistance, 0);
}

TEST(DV_ReportDataTest, FormattersWriteTheirCells) {
    DV_TripJurisData legs("M", "G");
    DV_ReportRow* first = legs.AddKeyGroupRow("OH", "T1");
    first->Unit = "U1";
    first->PurchasePrice = 1000;
    legs.AddDistance(first, 1, 9);
    DV_ReportRow* second = legs.AddKeyGroupRow("PA", "T1");
    legs.AddDistance(second, 0, 5);
    DV_ReportRow* other = legs.AddKeyGroupRow("PA", "T2");
    legs.AddDistance(other, 0, 7);
    std::string text;
    legs.FormatRow(text, first);
    EXPECT_EQ(text, " T1\t U1\t \t1000\t \t \tOH\t\t1.000000\t9.000000\t10.000000\t10.000000");
    legs.FormatRow(text, second);
    EXPECT_EQ(text, "\t\t\t\t\t\tPA\t\t0.000000\t5.000000\t5.000000\t15.000000");
    legs.FormatRow(text, other);
    EXPECT_EQ(text.substr(0, 4), " T2\t");
    EXPECT_EQ(text.substr(text.rfind('\t') + 1), "7.000000");
    legs.FormatRow(text, legs.MakeTotalRow());  // ends the run's trip so the next list starts afresh
    EXPECT_EQ(legs.TripCount(), 3);

    DV_FuelJurisData fuel("M", "G");
    DV_ReportRow* purchase = fuel.AddKeyGroupRow("OH", "T1");
    fuel.SetTexts(purchase, "U1", "2026-04-01", nullptr, "Akron", "Fuel Co", " 123", nullptr, 0, 40);
    fuel.FormatRow(text, purchase);
    EXPECT_EQ(text, "OH\tT1\tU1\t\t2026-04-01\tFuel Co\tAkron\t0.000000\t40.000000\t\t 123");

    DV_UnitSummaryData units("M", "G");
    DV_ReportRow* unit = units.AddKeyRow("U1", "");
    units.AddDistance(unit, 0, 100);
    units.AddFuel(unit, 20, "Diesel", "G");
    units.FormatRow(text, unit);
    EXPECT_EQ(text, " U1\tDiesel\t0.000000\t100.000000\t100.000000\t20.000000\t5.000000");

    DV_JurisTruckSummaryData trucks("M", "G");
    DV_ReportRow* truck = trucks.AddKeyRow("OH", "");
    truck->Unit = "U1";
    trucks.SetFuel(truck, 10, 4, "Diesel", "G");
    trucks.FormatTruckRow(text, truck);
    EXPECT_EQ(text, " U1\t0.000000\t0.000000\t0.000000\t0.000000\t0.000000\t0.000000\t0.000000\t4.000000\t10.000000");

    DV_TripPermitData permits("M", "G");
    DV_ReportRow* permit = permits.AddRow();
    permits.SetDistance(permit, 0, 0, "OH", "T1", false);
    DV_ReportData::SetTexts(permit, "U1", "2026-04-01", nullptr, nullptr, nullptr, nullptr, "P-1", 0, 0);
    permits.FormatRow(text, permit);
    EXPECT_EQ(text, "T1\tU1\tOH\t2026-04-01\tP-1\t0.000000");

    DV_FuelConflictData fuelConflicts("M", "L");
    DV_ReportRow* conflict = fuelConflicts.AddRow();
    fuelConflicts.SetDistance(conflict, 0, 0, "ON", "C1", false);
    conflict->Unit = "U6";
    fuelConflicts.SetFuel(conflict, 10, 4, "Diesel", "G");
    fuelConflicts.FormatRow(text, conflict);
    EXPECT_EQ(text, " C1\t U6\tON\t15.141647\t37.854118");

    DV_TripSummaryData trips("M", "G");
    DV_ReportRow* trip = trips.AddGroupRow("T9");
    trip->Unit = "U1";
    trips.FormatRow(text, trip);
    EXPECT_EQ(text, " T9\t U1\t\t\t\t0.000000\t0.000000\t0.000000\t0.000000");
}

class DV_TaxDataTest : public testsupport::DbTest {};

TEST_P(DV_TaxDataTest, OneLinePerJurisdictionByNameThenUnknownCodes) {
    DV_TaxData list("M", "G");
    ASSERT_GT(list.Count(), 90u);
    EXPECT_EQ(list.FindByKey("PQ", 'S'), nullptr);
    EXPECT_EQ(list.FindByKey("NF", 'S'), nullptr);
    std::string previous;
    for (const DV_ReportRow* row = list.First(); row != nullptr; row = row->Next) {
        EXPECT_LE(previous, row->KeyName);
        previous = row->KeyName;
    }
    DV_ReportRow* unknown = list.AddFuelByKey("ZZ", 5, "Diesel", "G", 'S');
    EXPECT_EQ(unknown, list.Last());
    EXPECT_EQ(unknown->KeyName, "Unknown");
    EXPECT_EQ(list.AddFuelByKey("ZZ", 5, "Diesel", "G", 'S'), unknown);
    std::string text;
    list.FormatRow(text, unknown);
    EXPECT_EQ(text, "ZZ\tUnknown\t0.000000\t0.000000\t0.000000\t10.000000\t0.000000\t0.000000\t0.000000\t0.000000");
}

DERVANE_DB_TEST_SUITE(DV_TaxDataTest);

} // namespace
