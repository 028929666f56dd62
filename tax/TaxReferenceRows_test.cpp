// The reference rows shipped with the database (rates, exchange rates, weight-distance classes, due dates, fuel
// types and forms) as the public tables give them, and a quarter computed on them.
#include "foundation/db/DB_General.h"
#include "foundation/db/DB_Record.h"
#include "tax/DV_TaxCalcs.h"
#include "tax/IftaReturn.h"
#include "tax/TaxFixture.h"

#include <gmock/gmock.h>

using taxtest::Leg;
using taxtest::Stop;
using taxtest::Unit;
using ::testing::ElementsAre;

namespace {

class TaxReferenceRowsTest : public taxtest::TaxTest {};

TEST_P(TaxReferenceRowsTest, RatesOfTheMatrixWithSurchargesAndExchangeRates) {
    EXPECT_THAT(Rows("TaxRates", "Jurisdiction, FuelAbbrev, Surcharge, TaxRate",
                     "Year=2026 and Quarter=1 and Jurisdiction in ('KY', 'VA', 'IN', 'OR', 'QC') and FuelAbbrev='D'",
                     "Jurisdiction, Surcharge"),
                ElementsAre("IN|D|N|0.61", "KY|D|N|0.22", "KY|D|Y|0.105", "OR|D|N|0", "QC|D|N|0.5555",
                            "VA|D|N|0.327", "VA|D|Y|0.143"));
    EXPECT_THAT(Rows("TaxRates", "COUNT(*)", "Year=2025 and Quarter=4 and Surcharge='N' and FuelAbbrev='D'"),
                ElementsAre("58"));  // every member jurisdiction
    EXPECT_THAT(Rows("ConversionRates", "Year, Quarter, Rate", "", "Year, Quarter"),
                ElementsAre("2025|1|0.7027", "2025|4|0.7248", "2026|1|0.7265", "2026|2|0.7308", "2026|3|0.7151"));
    EXPECT_THAT(Rows("FuelTypes", "Abbreviation, Name", "", "Abbreviation"),
                ElementsAre("D|Diesel", "G|Gasoline", "GH|Gasohol", "NG|Natural Gas", "P|Propane"));
}

TEST_P(TaxReferenceRowsTest, WeightDistanceClassesOfTheFourStates) {
    auto rate = [this](const char* where) {
        auto rows = Rows("WeightDistRates", "Rate", where);
        return rows.size() == 1 ? rows[0] : "rows: " + std::to_string(rows.size());
    };
    EXPECT_EQ(rate("Jurisdiction='NY' and Special='GWM' and Loaded='Y' and LoLimit=78001"), "0.0546");
    EXPECT_EQ(rate("Jurisdiction='NY' and Special='GWM' and Loaded='Y' and LoLimit=80001"), "0.0574");
    EXPECT_EQ(rate("Jurisdiction='NY' and Special='GWM' and Equip='Tractor' and LoLimit=18001"), "0.0147");
    EXPECT_EQ(rate("Jurisdiction='NM' and Special is null and LoLimit=78001 and HiLimit=999999"), "0.04378");
    EXPECT_EQ(rate("Jurisdiction='NM' and Special='RED' and LoLimit=26001"), "0.00734");
    EXPECT_EQ(rate("Jurisdiction='OR' and Special is null and LoLimit=78001"), "0.2512");
    EXPECT_EQ(rate("Jurisdiction='OR' and Special='5' and LoLimit=80001"), "0.2594");
    EXPECT_EQ(rate("Jurisdiction='KY' and FuelType='D'"), "0.0285");
    EXPECT_EQ(rate("Jurisdiction='OR' and Special='9' and LoLimit=104001"), "0.2411");
    // New York's unladen and unloaded-weight classes name the unit types the program offers.
    EXPECT_THAT(Rows("WeightDistRates", "DISTINCT Equip", "Jurisdiction='NY' and Equip is not null", "Equip"),
                ElementsAre("Straight Truck", "Tractor"));
    EXPECT_THAT(Rows("UnitTypes", "Description", "Description in ('Straight Truck', 'Tractor')", "Description"),
                ElementsAre("Straight Truck", "Tractor"));
    EXPECT_THAT(Rows("Jurisdictions", "Abbreviation, TaxCalcMethod", "Abbreviation in ('NY', 'OR', 'KY')",
                     "Abbreviation"),
                ElementsAre("KY|", "NY|GWM", "OR|UWM"));
}

TEST_P(TaxReferenceRowsTest, DueDatesFormsAndTheReturnsSelection) {
    // Every jurisdiction's returns are due on the last day of the month after the quarter, but Oregon's
    // weight-mile report, on the last day of the second month after it.
    EXPECT_EQ(Rows("Jurisdictions", "Abbreviation").size(), Rows("DueDates", "Abbreviation").size());
    EXPECT_THAT(Rows("DueDates", "DISTINCT IFTADueDay1, IFTADueDay2, IFTADueDay3, IFTADueDay4, DueDay1, DueDay2,"
                                 " DueDay3, DueDay4", "Abbreviation<>'OR'"),
                ElementsAre("04/30|07/31|10/31|01/31|04/30|07/31|10/31|01/31"));
    EXPECT_THAT(Rows("DueDates",
                     "IFTADueDay1, IFTADueDay2, IFTADueDay3, IFTADueDay4, DueDay1, DueDay2, DueDay3, DueDay4",
                     "Abbreviation='OR'"),
                ElementsAre("04/30|07/31|10/31|01/31|05/31|08/31|11/30|02/28"));
    DV_TaxCalcs calcs(4, 2025, false);
    TaxForm form;
    ASSERT_TRUE(calcs.ReadTaxForms(&form, "QC"));
    EXPECT_EQ(form.FormID, "qcifta05");
    EXPECT_FALSE(calcs.ReadTaxForms(&form, nullptr));
    std::vector<std::string> ny;
    for (const char* first = "NY"; calcs.ReadTaxForms(&form, first); first = nullptr) ny.push_back(form.FormID);
    std::sort(ny.begin(), ny.end());
    EXPECT_THAT(ny, ElementsAre("nyifta01", "nystat01"));
    DB_Record selection("SelectionOptions", "*", "SelectionCode='RET'");
    EXPECT_TRUE(selection.Read());
}

TEST_P(TaxReferenceRowsTest, AQuarterComputedOnTheShippedRates) {
    AddUnit({.id = "U1"});
    AddTrip("T1", "U1");
    AddLeg({.trip = "T1", .jurisdiction = "KY", .date = "2026-02-01", .nonToll = 300});
    AddLeg({.trip = "T1", .jurisdiction = "OR", .date = "2026-02-02", .nonToll = 150});
    AddStop({.trip = "T1", .jurisdiction = "KY", .date = "2026-02-01", .gallons = 60});
    DV_TaxCalcs calcs(1, 2026, true);
    EXPECT_THAT(Rows("TaxData", "State, TaxRate, Surcharge, TaxableDist, DirectFuel", "State in ('KY', 'OR') and FuelType='D'",
                     "State, Surcharge"),
                ElementsAre("KY|0.22|N|300|60", "KY|0.105|Y|300|60", "OR|0|N|150|NULL"));
    EXPECT_EQ(Rows("TaxData", "State").size(), Rows("TaxRates", "Jurisdiction", "Year=2026 and Quarter=1 and Jurisdiction<>'OA'").size());
}

// Cells of the shipped matrix that the copy it was taken from had wrong, each checked against the state's own
// rates (tools/taxrows/data says which source): a 3rd quarter 2026 Indiana gasoline left blank and Indiana's July
// 2026 rates carried into the 2nd quarter. Each case is a fleet that bought its fuel there tax-unpaid, 1,000 miles
// on 200 gallons (5.00 miles per gallon), so its return owes the rate on 200 gallons.
TEST_P(TaxReferenceRowsTest, ReturnsOfTheQuartersWhoseCopiedRatesWereMended) {
    struct Case {
        int year, quarter;
        const char *jurisdiction, *fuel, *abbrev, *date;
        double rate;
        const char* tax;
    };
    const Case cases[] = {
        {2026, 3, "IN", "Gasoline", "G", "2026-08-03", 0.37, "74.00"},
        {2026, 3, "IN", "Gasohol", "GH", "2026-08-04", 0.37, "74.00"},
        {2026, 2, "IN", "Diesel", "D", "2026-05-04", 0.61, "122.00"},
        {2026, 2, "IN", "Gasoline", "G", "2026-05-05", 0.36, "72.00"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string id = "M" + std::to_string(++n);
        AddUnit({.id = id, .fuel = c.fuel});
        AddTrip(id, id);
        AddLeg({.trip = id, .jurisdiction = c.jurisdiction, .date = c.date, .nonToll = 1000});
        AddStop({.trip = id, .jurisdiction = c.jurisdiction, .date = c.date, .gallons = 200, .taxPaid = 'N'});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.quarter) + "Q" + std::to_string(c.year) + " " + c.jurisdiction + " " + c.abbrev);
        DV_TaxCalcs calcs(c.quarter, c.year, true);
        std::vector<IftaFuelSummary> fuels;
        std::vector<IftaLineInput> inputs;
        CollectIftaInputs(calcs, fuels, inputs);
        const IftaReturnFigures figures = ComputeIftaReturn(fuels, inputs, 0, 0);
        const IftaLine* line = nullptr;
        for (const IftaLine& l : figures.lines)
            if (l.input.jurisdiction == c.jurisdiction && l.input.fuelType == c.abbrev) line = &l;
        if (line == nullptr) {
            ADD_FAILURE() << "no line on the return";
            continue;
        }
        EXPECT_DOUBLE_EQ(line->input.rate, c.rate);
        EXPECT_EQ(line->taxableGallons, 200);
        EXPECT_EQ(CentsText(line->taxCents), c.tax);
    }
    // The Canadian row of the mended Indiana cells, at each quarter's exchange rate.
    EXPECT_THAT(Rows("CanadianTaxRates", "Quarter, FuelAbbrev, TaxRate",
                     "Year=2026 and Jurisdiction='IN' and Surcharge='N' and ((Quarter=3 and FuelAbbrev in ('G', 'GH')) "
                     "or (Quarter=2 and FuelAbbrev in ('D', 'G')))",
                     "Quarter, FuelAbbrev"),
                ElementsAre("2|D|0.2206", "2|G|0.1301", "3|G|0.1368", "3|GH|0.1368"));
}

DERVANE_DB_TEST_SUITE(TaxReferenceRowsTest);

}  // namespace
