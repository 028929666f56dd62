// Filling a form on both engines, over a workbook of named cells kept in memory: which names get which figures,
// per fuel type or per the cell's own list, in miles or kilometres, the rate formats, dates and due dates, the
// averages per fuel unit and the weight-distance names.
#include "tax/TaxFormFill.h"

#include "foundation/db/DBHelpers.h"
#include "foundation/util/Conversions.h"
#include "platform/sql/FaultInjection.h"
#include "tax/DV_TaxFormWindow.h"
#include "tax/TaxFixture.h"
#include "tax/TaxScheduleFixture.h"

#include <gmock/gmock.h>

#include <map>

using taxtest::Leg;
using taxtest::Stop;
using taxtest::Unit;

namespace {

// A workbook of named cells: each name's text (the template's content), number, formula, format and lock.
class MemorySheet : public TaxFormSheet {
public:
    struct Cell {
        Cell(std::string text = "", double number = 0, std::string formula = "")
            : text(std::move(text)), number(number), formula(std::move(formula)) {}
        std::string text;
        double number = 0;
        std::string formula;
        bool written = false;
        std::string format;
        bool locked = false;
    };
    explicit MemorySheet(std::initializer_list<std::pair<const std::string, Cell>> cells) : cells_(cells) {}
    bool HasName(std::string_view name) const override { return cells_.count(std::string(name)) > 0; }
    std::string Text(std::string_view name) const override { return Get(name).text; }
    double Number(std::string_view name) const override { return Get(name).number; }
    std::string Formula(std::string_view name) const override { return Get(name).formula; }
    void WriteText(std::string_view name, std::string_view text) override {
        if (Cell* c = Find(name)) c->text = text, c->written = true;
    }
    void WriteNumber(std::string_view name, double value) override {
        if (Cell* c = Find(name)) c->number = value, c->text.clear(), c->written = true;
    }
    void SetFormat(std::string_view name, std::string_view format) override {
        formats_[std::string(name)] = format;
        if (Cell* c = Find(name)) c->format = format;
    }
    void Lock(std::string_view name) override {
        if (Cell* c = Find(name)) c->locked = true;
    }
    const Cell& operator[](const std::string& name) const { return cells_.at(name); }
    std::string FormatOf(const std::string& name) const { return formats_.count(name) ? formats_.at(name) : ""; }
    bool AnyWritten() const {
        for (const auto& [name, cell] : cells_) {
            if (cell.written) return true;
        }
        return false;
    }

private:
    const Cell& Get(std::string_view name) const {
        static const Cell none;
        auto it = cells_.find(std::string(name));
        return it == cells_.end() ? none : it->second;
    }
    Cell* Find(std::string_view name) {
        auto it = cells_.find(std::string(name));
        return it == cells_.end() ? nullptr : &it->second;
    }
    std::map<std::string, Cell> cells_;
    std::map<std::string, std::string> formats_;
};

class TaxFormFillTest : public taxtest::TaxTest {
protected:
    // A quarter of 2026: a diesel and a gasoline unit in Kentucky, Ontario and Oregon.
    void Fleet() {
        AddUnit({.id = "D1"});
        AddUnit({.id = "G1", .fuel = "Gasoline"});
        AddTrip("T1", "D1");
        AddTrip("T2", "G1");
        AddLeg({.trip = "T1", .jurisdiction = "KY", .date = "2026-02-01", .toll = 20, .nonToll = 980});
        AddLeg({.trip = "T1", .jurisdiction = "ON", .date = "2026-02-02", .nonToll = 500});
        AddLeg({.trip = "T2", .jurisdiction = "KY", .date = "2026-02-01", .nonToll = 300});
        AddStop({.trip = "T1", .jurisdiction = "KY", .date = "2026-02-01", .gallons = 150.4});
        AddStop({.trip = "T1", .jurisdiction = "KY", .date = "2026-02-02", .gallons = 49.6, .bulk = 'Y'});
        AddStop({.trip = "T1", .jurisdiction = "ON", .date = "2026-02-02", .gallons = 100});
        AddStop({.trip = "T2", .jurisdiction = "KY", .date = "2026-02-01", .gallons = 40});
    }
    TaxForm Form(const char* id) {
        TaxForm form;
        form.FormID = id;
        return form;
    }
};

// A form kept per fuel type marks its fuel type: an empty single cell takes the fuel type's name, a single cell
// listing others ends the fill, a series marks its member "TRUE", and a form without the cells is reported.
TEST_P(TaxFormFillTest, FormsKeptPerFuelTypeMarkTheirFuelType) {
    Fleet();
    DV_TaxCalcs calcs(1, 2026, true);
    struct Case {
        std::initializer_list<std::pair<const std::string, MemorySheet::Cell>> cells;
        bool completed;
        const char* marked;  // the cell that changed and its text, "" when none
        const char* text;
    } cases[] = {
        {{{"FuelType1", {""}}, {"FleetDist1", {""}}}, true, "FuelType1", "Gasoline"},
        {{{"FuelType1", {"D, G"}}, {"FleetDist1", {""}}}, true, "", ""},
        {{{"FuelType1", {"D"}}, {"FleetDist1", {""}}}, false, "", ""},
        {{{"FuelType1", {"D"}}, {"FuelType2", {"G"}}, {"FleetDist1", {""}}}, true, "FuelType2", "TRUE"},
        {{{"FleetDist1", {""}}}, false, "", ""},
    };
    for (const Case& c : cases) {
        MemorySheet sheet(c.cells);
        TaxForm form = Form("kyifta01");
        form.FuelSeparated = true;
        TaxFormFill fill(calcs, form, "G", false, "03/15/2026");
        EXPECT_TRUE(fill.Fill(sheet, "KY"));
        EXPECT_EQ(fill.Completed(), c.completed);
        EXPECT_EQ(sheet["FleetDist1"].written, c.completed);
        if (*c.marked) {
            EXPECT_EQ(sheet[c.marked].text, c.text);
        }
    }
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "Unable to find Fuel Type cell");
}

// The identity of the form: the business, the form jurisdiction's fuel account, the FEIN (also in the SSN cell)
// and the fleet's licence number.
TEST_P(TaxFormFillTest, AccountNumbersComeFromTheJurisdictionTheBusinessAndTheFleet) {
    Fleet();
    Exec("insert into Company (Name, Address1, City, Jurisdiction, ZipCode, FEIN) values ('Acme', '1 Main', 'Dayton',"
         " 'OH', '45402', '11-111')");
    Exec("insert into Fleets (FleetName, LicenseNumber) values ('East', 'L-1')");
    Exec("update Jurisdictions set FuelAccountID='KY-5501' where Abbreviation='KY'");
    DV_TaxCalcs calcs(1, 2026, true);
    calcs.ReadBusinessData();
    MemorySheet sheet({{"CompanyName", {}}, {"CityStateZip", {}}, {"AccountNumber", {}}, {"FEINNumber", {}},
                       {"SSNNumber", {}}, {"LicenseNumber", {}}});
    TaxFormFill fill(calcs, Form("kyifta01"), "", false, "03/15/2026");
    ASSERT_TRUE(fill.Fill(sheet, "KY"));
    EXPECT_EQ(sheet["CompanyName"].text, "Acme");
    EXPECT_EQ(sheet["CityStateZip"].text, "Dayton, OH  45402");
    EXPECT_EQ(sheet["AccountNumber"].text, "KY-5501");
    EXPECT_EQ(sheet["FEINNumber"].text, "11-111");
    EXPECT_EQ(sheet["SSNNumber"].text, "11-111");
    EXPECT_EQ(sheet["LicenseNumber"].text, "L-1");
    MemorySheet other({{"AccountNumber", {"x"}}});
    ASSERT_TRUE(TaxFormFill(calcs, Form("ohifta01"), "", false, "03/15/2026").Fill(other, "OH"));
    EXPECT_EQ(other["AccountNumber"].text, "");
}

TEST_P(TaxFormFillTest, ATemplateWithoutNamesGetsNothing) {
    Fleet();
    DV_TaxCalcs calcs(1, 2026, true);
    MemorySheet sheet({{"Unrelated", {}}});
    TaxFormFill fill(calcs, Form("kyifta01"), "", false, "03/15/2026");
    EXPECT_TRUE(fill.Fill(sheet, "KY"));
    EXPECT_FALSE(sheet.AnyWritten());
    EXPECT_FALSE(fill.HasData());
}

TEST_P(TaxFormFillTest, FigurePerFuelTypeOfTheFormOrOfTheCellsList) {
    Fleet();
    DV_TaxCalcs calcs(1, 2026, true);
    auto fill = [&](const char* fuelType) {
        MemorySheet sheet({{"FleetDist1", {"D,G"}}, {"FleetFuel1", {"D,G"}}, {"FleetFuel2", {" G "}},
                           {"StateDist1", {"D, G"}}, {"StateNetDist1", {"D"}}, {"StateFuel1", {"D,G"}},
                           {"StateBulkFuel1", {"D"}}, {"TaxRate1", {"D"}}, {"SurchargeRate1", {"D"}}});
        TaxFormFill filler(calcs, Form("kyifta01"), fuelType, false, "03/15/2026");
        EXPECT_TRUE(filler.Fill(sheet, "KY"));
        EXPECT_TRUE(filler.HasData());
        return sheet;
    };
    MemorySheet both = fill("");
    EXPECT_EQ(both["FleetDist1"].number, 1500 + 300);
    EXPECT_EQ(both["FleetFuel1"].number, 300 + 40);
    EXPECT_EQ(both["FleetFuel2"].number, 40);
    EXPECT_EQ(both["StateDist1"].number, 1000 + 300);
    EXPECT_EQ(both["StateNetDist1"].number, 1000);
    EXPECT_EQ(both["StateFuel1"].number, 200 + 40);
    EXPECT_EQ(both["StateBulkFuel1"].number, 50);  // 49.6 rounded
    EXPECT_DOUBLE_EQ(both["TaxRate1"].number, 0.22);
    EXPECT_DOUBLE_EQ(both["SurchargeRate1"].number, 0.105);
    EXPECT_TRUE(both["TaxRate1"].locked);
    EXPECT_EQ(both["TaxRate1"].format, "$#.00##");
    EXPECT_EQ(both.FormatOf("TaxRate"), "#.000");  // Kentucky's rates show three decimals
    MemorySheet gasoline = fill("G");  // a form kept for gasoline takes its own fuel whatever the cell lists
    EXPECT_EQ(gasoline["FleetFuel1"].number, 40);
    EXPECT_EQ(gasoline["StateDist1"].number, 300);
    EXPECT_DOUBLE_EQ(gasoline["TaxRate1"].number, 0.25);  // Kentucky gasoline, first quarter of 2026
}

// The rate cells take their jurisdiction's number format over the whole series; elsewhere the rate's own.
TEST_P(TaxFormFillTest, RateCellsShowTheirJurisdictionsDecimals) {
    Fleet();
    DV_TaxCalcs calcs(1, 2026, true);
    const std::pair<const char*, const char*> cases[] = {
        {"KY", "#.000"}, {"NV", "0.000"}, {"MI", "#.00##"}, {"QC", "#.00##"}, {"OH", ""}, {"NY", ""}};
    for (const auto& [j, format] : cases) {
        SCOPED_TRACE(j);
        MemorySheet sheet({{"TaxRate1", {"D"}}});
        TaxFormFill fill(calcs, Form("xxifta01"), "", false, "03/15/2026");
        ASSERT_TRUE(fill.Fill(sheet, j));
        EXPECT_EQ(sheet.FormatOf("TaxRate"), format);
        EXPECT_EQ(sheet["TaxRate1"].format, "$#.00##");  // each member's own, before the series'
    }
}

// On a form kept for gasoline the country and agreement totals still sum the fuel types their cell lists; an
// empty cell takes the form's fuel type. A vehicle count in one cell is the form's fuel type's, while the members
// of a series count the fuel types each lists.
TEST_P(TaxFormFillTest, CountryTotalsAndVehicleSeriesFollowTheCellsListOnAFormKeptPerFuelType) {
    Fleet();
    DV_TaxCalcs calcs(1, 2026, true);
    TaxForm form = Form("kyifta01");
    form.FuelSeparated = true;
    MemorySheet sheet({{"FuelType1", {""}}, {"TotalCountryDist", {"D,G"}}, {"TotalCountryFuel", {""}},
                       {"IFTADist1", {"D, G"}}, {"IFTADist2", {""}}, {"NumVehicles1", {"D"}},
                       {"NumVehicles2", {"D,G"}}, {"NumVehicles3", {""}}});
    TaxFormFill fill(calcs, form, "G", false, "03/15/2026");
    ASSERT_TRUE(fill.Fill(sheet, "KY"));
    fill.FillIFTADist();
    EXPECT_EQ(sheet["TotalCountryDist"].number, 1000 + 300);  // Kentucky's diesel and gasoline miles
    EXPECT_EQ(sheet["TotalCountryFuel"].number, 40);          // the gasoline bought in the U.S.
    EXPECT_EQ(sheet["IFTADist1"].number, 1000 + 500 + 300);
    EXPECT_EQ(sheet["IFTADist2"].number, 300);
    EXPECT_EQ(sheet["NumVehicles1"].number, 1);
    EXPECT_EQ(sheet["NumVehicles2"].number, 2);
    EXPECT_EQ(sheet["NumVehicles3"].number, 2);
    MemorySheet single({{"FuelType1", {""}}, {"NumVehicles", {"D,G"}}});
    ASSERT_TRUE(TaxFormFill(calcs, form, "G", false, "03/15/2026").Fill(single, "KY"));
    EXPECT_EQ(single["NumVehicles"].number, 1);  // the gasoline unit only
}

// Penalty, interest and balance start at zero for the workbook's formulas to fill; a single "Balance" cell takes
// the place of its series. Zeros alone do not make a form one with data.
TEST_P(TaxFormFillTest, PenaltyInterestAndBalanceStartAtZero) {
    Fleet();
    DV_TaxCalcs calcs(1, 2026, true);
    for (bool single : {true, false}) {
        SCOPED_TRACE(single ? "one Balance cell" : "a Balance series");
        MemorySheet sheet = single ? MemorySheet({{"PenaltyDue1", {"D"}}, {"InterestDue1", {"D"}},
                                                  {"InterestDue2", {"G"}}, {"Balance", {"D"}}, {"Balance1", {"D"}}})
                                   : MemorySheet({{"PenaltyDue1", {"D"}}, {"InterestDue1", {"D"}},
                                                  {"InterestDue2", {"G"}}, {"Balance1", {"D"}}, {"Balance2", {"G"}}});
        TaxFormFill fill(calcs, Form("ohifta01"), "", false, "03/15/2026");
        ASSERT_TRUE(fill.Fill(sheet, "OH"));
        for (const char* name : {"PenaltyDue1", "InterestDue1", "InterestDue2", single ? "Balance" : "Balance2"}) {
            EXPECT_TRUE(sheet[name].written) << name;
            EXPECT_EQ(sheet[name].number, 0) << name;
            EXPECT_EQ(sheet[name].text, "") << name;
        }
        EXPECT_EQ(sheet["Balance1"].written, !single);
        EXPECT_FALSE(fill.HasData());
    }
}

// Whole miles and gallons on a return are exact half-up: a fraction just under a half rounds down.
TEST_P(TaxFormFillTest, WholeMilesAndGallonsRoundExactlyHalfUp) {
    AddUnit({.id = "D1"});
    AddTrip("T1", "D1");
    AddLeg({.trip = "T1", .jurisdiction = "KY", .date = "2026-02-01", .nonToll = 200.4996});
    AddLeg({.trip = "T1", .jurisdiction = "IN", .date = "2026-02-01", .nonToll = 100.5});
    AddStop({.trip = "T1", .jurisdiction = "KY", .date = "2026-02-01", .gallons = 49.4996, .bulk = 'Y'});
    AddStop({.trip = "T1", .jurisdiction = "IN", .date = "2026-02-01", .gallons = 20.5});
    DV_TaxCalcs calcs(1, 2026, true);
    auto fill = [&](const char* juris) {
        MemorySheet sheet({{"StateDist1", {"D"}}, {"StateBulkFuel1", {"D"}}, {"StateFuel1", {"D"}}});
        TaxFormFill filler(calcs, Form("kyifta01"), "", false, "03/15/2026");
        EXPECT_TRUE(filler.Fill(sheet, juris));
        return sheet;
    };
    MemorySheet kentucky = fill("KY");
    EXPECT_EQ(kentucky["StateDist1"].number, 200);
    EXPECT_EQ(kentucky["StateBulkFuel1"].number, 49);
    MemorySheet indiana = fill("IN");
    EXPECT_EQ(indiana["StateDist1"].number, 101);
    EXPECT_EQ(indiana["StateFuel1"].number, 21);
}

TEST_P(TaxFormFillTest, CanadianFormsShowKilometresLitresAndCanadianDollars) {
    Fleet();
    DV_TaxCalcs calcs(1, 2026, true);
    MemorySheet sheet({{"StateDist1", {"D"}}, {"StateBulkFuel1", {"D"}}, {"StateDirectFuel1", {"D"}}, {"TaxRate1", {"D"}},
                       {"TotalCountryDist", {"D"}}, {"TotalCountryFuel", {""}}, {"ConversionRate", {}},
                       {"IFTADist1", {"D"}}});
    TaxFormFill fill(calcs, Form("onifta01"), "", true, "03/15/2026");
    ASSERT_TRUE(fill.Fill(sheet, "ON"));
    fill.FillIFTADist();
    EXPECT_EQ(sheet["IFTADist1"].number, 2414);  // the diesel's 1,500 miles in Kentucky and Ontario
    MemorySheet kentucky({{"StateFuel1", {"D"}}});
    ASSERT_TRUE(TaxFormFill(calcs, Form("onifta01"), "", true, "03/15/2026").Fill(kentucky, "KY"));
    EXPECT_EQ(kentucky["StateFuel1"].number, 757);  // 150.4 gallons retail and 49.6 bulk
    EXPECT_EQ(sheet["StateDist1"].number, 805);        // 500 miles
    EXPECT_EQ(sheet["StateDirectFuel1"].number, 379);  // 100 gallons
    EXPECT_DOUBLE_EQ(sheet["ConversionRate"].number, 0.7265);
    EXPECT_EQ(sheet["ConversionRate"].format, "#.0000");
    EXPECT_DOUBLE_EQ(sheet["TaxRate1"].number, ConvertFuelPrice(0.2475, 'U', 'C', 0.7265, "USA"));
    EXPECT_EQ(sheet["TotalCountryDist"].number, 805);
    EXPECT_EQ(sheet["TotalCountryFuel"].number, 379);
}

TEST_P(TaxFormFillTest, DatesAndDueDates) {
    DV_TaxCalcs calcs(4, 2025, false);
    MemorySheet sheet({{"CurrentDate", {}}, {"DueDate", {}}, {"TaxPeriod4", {}}, {"TaxYear", {}}, {"TaxMonth", {}},
                       {"FirstDayOfPeriod", {}}, {"LastDayOfPeriod", {}}});
    TaxFormFill fill(calcs, Form("orifta01"), "", false, "02/10/2026");
    ASSERT_TRUE(fill.Fill(sheet, "OR"));
    // Oregon's return of the fourth quarter is due on Saturday 31 January 2026: it moves to Monday.
    EXPECT_EQ(sheet["DueDate"].number, DateToSerial(2, 2, 2026));
    EXPECT_EQ(sheet["DueDate"].format, "m/d/yy");
    EXPECT_EQ(sheet["CurrentDate"].number, DateToSerial(2, 10, 2026));
    EXPECT_EQ(sheet["FirstDayOfPeriod"].number, DateToSerial(10, 1, 2025));
    EXPECT_EQ(sheet["LastDayOfPeriod"].number, DateToSerial(12, 31, 2025));
    EXPECT_EQ(sheet["TaxPeriod4"].text, "4th Quarter");
    EXPECT_EQ(sheet["TaxYear"].number, 2025);
    EXPECT_EQ(sheet["TaxMonth"].text, "12");
    MemorySheet texas({{"DueDate", {}}});
    TaxFormFill(calcs, Form("txifta01"), "", false, "02/10/2026").Fill(texas, "TX");
    EXPECT_EQ(texas["DueDate"].number, DateToSerial(2, 2, 2026));  // every base's moves
}

TEST_P(TaxFormFillTest, AveragesPerFuelUnitTakeTheTemplatesDecimals) {
    Fleet();
    DV_TaxCalcs calcs(1, 2026, true);
    MemorySheet sheet({{"AvgDPF1", {"", 0, "ROUND(FleetDist1/FleetFuel1,3)"}}, {"DiscountGallons1", {"D"}}});
    TaxFormFill fill(calcs, Form("kyifta01"), "", false, "03/15/2026");
    ASSERT_TRUE(fill.Fill(sheet, "KY"));
    ASSERT_FALSE(fill.AvgDPF().empty());
    EXPECT_EQ(fill.AvgDPF()[0].fuelTypes, "D");
    EXPECT_DOUBLE_EQ(fill.AvgDPF()[0].value, 5.0);  // 1,500 miles on 300 gallons
    EXPECT_DOUBLE_EQ(fill.AvgDPF()[1].value, 7.5);  // 300 on 40
    EXPECT_EQ(sheet["DiscountGallons1"].number, 200);  // Kentucky's 1,000 taxable miles at 5.000
}

// The decimals of the averages come from the first "AvgDPF" formula's ROUND (blanks before the digit aside), 2
// without one or without the series; the averages computed so are kept, never written to the sheet.
TEST_P(TaxFormFillTest, AverageDecimalsFollowTheFirstRoundOfTheTemplate) {
    AddUnit({.id = "D1"});
    AddTrip("T1", "D1");
    AddLeg({.trip = "T1", .jurisdiction = "KY", .date = "2026-02-01", .nonToll = 1000});
    AddStop({.trip = "T1", .jurisdiction = "KY", .date = "2026-02-01", .gallons = 300});
    DV_TaxCalcs calcs(1, 2026, true);
    struct Case {
        const char* formula;  // nullptr: the template has no "AvgDPF" cell
        double average;
    } cases[] = {{"ROUND(FleetDist1/FleetFuel1,3)", 3.333}, {"round(FleetDist1/FleetFuel1, 1)", 3.3},
                 {"ROUND(FleetDist1/FleetFuel1,0)", 3},     {"FleetDist1/FleetFuel1", 3.33},
                 {nullptr, 3.33}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.formula ? c.formula : "no AvgDPF");
        MemorySheet sheet = c.formula ? MemorySheet({{"AvgDPF1", {"", 0, c.formula}}}) : MemorySheet({{"Other", {}}});
        TaxFormFill fill(calcs, Form("kyifta01"), "", false, "03/15/2026");
        ASSERT_TRUE(fill.Fill(sheet, "KY"));
        const AvgDPFEntry* diesel = nullptr;
        for (const AvgDPFEntry& entry : fill.AvgDPF()) {
            if (entry.fuelTypes == "D") diesel = &entry;
        }
        ASSERT_NE(diesel, nullptr);
        EXPECT_DOUBLE_EQ(diesel->value, c.average);
        EXPECT_FALSE(sheet.AnyWritten());
    }
}

// The distance outside the agreement on Quebec's return (kilometres as summed, with the codes named) and on New
// Brunswick's (miles of its own sum, which alone does not make the form one with data); other forms leave the
// names alone.
TEST_P(TaxFormFillTest, DistanceOutsideTheAgreementOnQuebecAndNewBrunswickForms) {
    AddUnit({.id = "D1"});
    AddTrip("T1", "D1");
    AddLeg({.trip = "T1", .jurisdiction = "AK", .date = "2026-02-01", .nonToll = 101});
    AddLeg({.trip = "T1", .jurisdiction = "DC", .date = "2026-02-01", .nonToll = 1});
    DV_TaxCalcs calcs(1, 2026, true);
    auto fill = [&](const char* formID, const char* j, bool* hasData = nullptr) {
        MemorySheet sheet({{"TotalOtherDist1", {"D"}}, {"NonMemJuris", {"x"}}, {"NonMemJuris1", {"x"}}});
        TaxFormFill filler(calcs, Form(formID), "", true, "03/15/2026");
        EXPECT_TRUE(filler.Fill(sheet, j));
        if (hasData) *hasData = filler.HasData();
        return sheet;
    };
    MemorySheet quebec = fill("qcifta05", "QC");
    EXPECT_EQ(quebec["TotalOtherDist1"].number, 163 + 2);  // each row's kilometres, rounded before they are added
    EXPECT_EQ(quebec["NonMemJuris"].text, "   AK   DC");
    EXPECT_EQ(quebec["NonMemJuris1"].text, "   AK   DC");
    MemorySheet otherQuebec = fill("qcifta01", "QC");
    EXPECT_FALSE(otherQuebec["TotalOtherDist1"].written);
    EXPECT_FALSE(otherQuebec["NonMemJuris"].written);
    bool hasData = true;
    MemorySheet brunswick = fill("nbifta01", "NB", &hasData);
    EXPECT_EQ(brunswick["TotalOtherDist1"].number, 164);  // 102 miles in kilometres, rounded
    EXPECT_FALSE(brunswick["NonMemJuris"].written);
    EXPECT_FALSE(hasData);
    EXPECT_FALSE(fill("onifta01", "ON")["TotalOtherDist1"].written);
}

// Quebec's return names the jurisdictions outside the agreement beside their kilometres, which it totals over every
// fuel type: the names of every fuel type, each once, not only the diesel units'. Kept per fuel type, the form names
// its own fuel type's.
TEST_P(TaxFormFillTest, QuebecNamesTheOutsideJurisdictionsOfEveryFuelType) {
    AddUnit({.id = "D1"});
    AddUnit({.id = "G1", .fuel = "Gasoline"});
    AddTrip("T1", "D1");
    AddTrip("T2", "G1");
    AddLeg({.trip = "T1", .jurisdiction = "AK", .date = "2026-02-01", .nonToll = 100});
    AddLeg({.trip = "T1", .jurisdiction = "YT", .date = "2026-02-01", .nonToll = 50});
    AddLeg({.trip = "T2", .jurisdiction = "CA", .date = "2026-02-02", .nonToll = 40});
    AddLeg({.trip = "T2", .jurisdiction = "CA", .date = "2026-02-02", .nonToll = 10, .taxable = 'N'});
    AddLeg({.trip = "T2", .jurisdiction = "YT", .date = "2026-02-02", .nonToll = 20});
    DV_TaxCalcs calcs(1, 2026, true);
    struct Case {
        const char* fuel;  // the form's own fuel type, or "" for a form of every fuel type
        const char* names;
        double kilometres;  // each row's kilometres, rounded before they are added
    } cases[] = {{"", "   AK   YT   CA", 161 + 80 + 64 + 16 + 32}, {"G", "   CA   YT", 64 + 16 + 32}, {"D", "   AK   YT", 161 + 80}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fuel);
        MemorySheet sheet({{"TotalOtherDist1", {}}, {"NonMemJuris", {}}, {"NonMemJuris1", {}}});
        TaxFormFill filler(calcs, Form("qcifta05"), c.fuel, true, "03/15/2026");
        ASSERT_TRUE(filler.Fill(sheet, "QC"));
        EXPECT_EQ(sheet["TotalOtherDist1"].number, c.kilometres);
        EXPECT_EQ(sheet["NonMemJuris"].text, c.names);
        EXPECT_EQ(sheet["NonMemJuris1"].text, c.names);
    }
}

// Michigan's return splits the tax-paid gallons by registration: a Michigan fuel account or a fleet registered
// there fills the registered boxes and zeros the others; neither, the other way round. The plain bulk and pump
// boxes stay as the template left them.
TEST_P(TaxFormFillTest, MichiganGallonsGoToTheBoxesOfTheCarriersRegistration) {
    AddUnit({.id = "D1"});
    AddTrip("T1", "D1");
    AddLeg({.trip = "T1", .jurisdiction = "MI", .date = "2026-02-01", .nonToll = 400});
    AddStop({.trip = "T1", .jurisdiction = "MI", .date = "2026-02-01", .gallons = 60.4, .bulk = 'Y'});
    AddStop({.trip = "T1", .jurisdiction = "MI", .date = "2026-02-02", .gallons = 20.5});
    DV_TaxCalcs calcs(1, 2026, true);
    struct Case {
        const char* account;
        bool fleetRegistered;
        bool registered;
    } cases[] = {{"", false, false}, {"MI-77", false, true}, {"", true, true}, {"  ", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("account '") + c.account + "', fleet " + (c.fleetRegistered ? "yes" : "no"));
        Exec(std::string("update Jurisdictions set FuelAccountID='") + c.account + "' where Abbreviation='MI'");
        Exec("delete from FleetRegistered");
        if (c.fleetRegistered) Exec("insert into FleetRegistered (FleetID, Jurisdiction) values ('East', 'MI')");
        MemorySheet sheet({{"StateBulkFuelR1", {"D"}}, {"StateBulkFuelNR1", {"D"}}, {"StateDirectFuelR1", {"D"}},
                           {"StateDirectFuelNR1", {"D"}}, {"StateBulkFuel1", {"D"}}, {"StateDirectFuel1", {"D"}}});
        TaxFormFill fill(calcs, Form("miifta01"), "", false, "03/15/2026");
        ASSERT_TRUE(fill.Fill(sheet, "MI"));
        const std::string yes = c.registered ? "R1" : "NR1", no = c.registered ? "NR1" : "R1";
        EXPECT_EQ(sheet["StateBulkFuel" + yes].number, 60);
        EXPECT_EQ(sheet["StateDirectFuel" + yes].number, 21);  // 20.5 rounds up
        EXPECT_TRUE(sheet["StateBulkFuel" + no].written);
        EXPECT_EQ(sheet["StateBulkFuel" + no].number, 0);
        EXPECT_EQ(sheet["StateDirectFuel" + no].number, 0);
        EXPECT_FALSE(sheet["StateBulkFuel1"].written);
        EXPECT_FALSE(sheet["StateDirectFuel1"].written);
        EXPECT_TRUE(fill.HasData());
    }
}

// The jurisdiction's figures failed at each engine call of the fill in turn: a fill that answers success holds
// the figures of all of the jurisdiction's rows, never those of the rows read before the failure.
TEST_P(TaxFormFillTest, AFillThatAnswersSuccessHoldsAllOfTheJurisdictionsFigures) {
    Fleet();
    DV_TaxCalcs calcs(1, 2026, true);
    ASSERT_TRUE(gDatabase.CommitWork());  // the base with it: each failed step is rolled back
    const auto fill = [&](MemorySheet& sheet) {
        return TaxFormFill(calcs, Form("kyifta01"), "", false, "03/15/2026").Fill(sheet, "KY");
    };
    const auto sheet = [] { return MemorySheet({{"StateDist1", {"D,G"}}, {"StateFuel1", {"D,G"}}}); };
    MemorySheet good = sheet();
    const long before = platform::sql::EngineCalls();
    ASSERT_TRUE(fill(good));
    const long calls = platform::sql::EngineCalls() - before;
    ASSERT_EQ(good["StateDist1"].number, 1000 + 300);
    ASSERT_EQ(good["StateFuel1"].number, 200 + 40);
    for (long step = 1; step <= calls; ++step) {
        MemorySheet failed = sheet();
        platform::sql::InjectFault(step);
        const bool filled = fill(failed);
        const bool delivered = platform::sql::FaultDelivered();
        platform::sql::InjectFault(0);
        ASSERT_TRUE(delivered) << "step " << step;
        if (filled) {
            EXPECT_EQ(failed["StateDist1"].number, 1000 + 300) << "step " << step;
            EXPECT_EQ(failed["StateFuel1"].number, 200 + 40) << "step " << step;
        }
        gDatabase.RollbackWork();
    }
}

TEST_P(TaxFormFillTest, WeightDistanceNamesReadTheClassesOfTheQuarter) {
    AddUnit({.id = "U1", .combined = 80000});
    AddTrip("T1", "U1");
    AddLeg({.trip = "T1", .jurisdiction = "KY", .date = "2026-02-01", .toll = 5, .nonToll = 95});
    AddStop({.trip = "T1", .jurisdiction = "KY", .date = "2026-02-01", .gallons = 30});
    DV_TaxCalcs calcs(1, 2026, true);
    ASSERT_TRUE(calcs.CalcWeightDistance("KY", false));
    MemorySheet sheet({{"Overweight", {"", 80000}}, {"OWStateDist1", {"D"}}, {"OWFleetFuel1", {"D"}},
                       {"OWTaxRate1", {"D"}}, {"OWFleetDist1", {"XX"}}});
    TaxFormFill fill(calcs, Form("kystat01"), "", false, "03/15/2026");
    ASSERT_TRUE(fill.Fill(sheet, "KY"));
    EXPECT_EQ(sheet["OWStateDist1"].number, 100);
    EXPECT_EQ(sheet["OWFleetFuel1"].number, 30);
    EXPECT_DOUBLE_EQ(sheet["OWTaxRate1"].number, 0.0285);
    EXPECT_FALSE(sheet["OWFleetDist1"].written);  // no class of that fuel type: the user is told
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "Unable to find weight distance tax data");
}

// New York's tax due per toll kind is Schedule 1's: each class's miles whole, at its rate, to the cent. 100.4 laden
// non-toll miles at 78,001 to 80,000 lb: 100 x 0.0546 = 5.46 (not 100.4 x 0.0546 = 5.48); no class taxes toll miles.
TEST_P(TaxFormFillTest, NewYorksTaxDueTakesEachClassesWholeMiles) {
    Exec("update Jurisdictions set TaxCalcMethod='GWM' where Abbreviation='NY'");
    AddUnit({.id = "U1", .combined = 80000});
    AddTrip("T1", "U1");
    AddLeg({.trip = "T1", .jurisdiction = "NY", .date = "2026-02-01", .nonToll = 100.4});
    DV_TaxCalcs calcs(1, 2026, true);
    ASSERT_TRUE(calcs.CalcWeightDistance("NY", false));
    MemorySheet sheet({{"WDTaxDue1", {"N"}}, {"WDTaxDue2", {"T"}}});
    TaxFormFill fill(calcs, Form("nystat01"), "", false, "03/15/2026");
    ASSERT_TRUE(fill.Fill(sheet, "NY"));
    EXPECT_DOUBLE_EQ(sheet["WDTaxDue1"].number, 5.46);
    EXPECT_DOUBLE_EQ(sheet["WDTaxDue2"].number, 0);
}

DERVANE_DB_TEST_SUITE(TaxFormFillTest);

class TaxFormFillFailureTest : public TaxScheduleFixture {};

// Each engine call of a form window's fill failed in turn, the schedule's among them: the identity's and the due
// date's reads, the vehicles' count, the schedule's lists of rows, a line's jurisdiction and rate codes, the row a
// Quebec line adds, the jurisdiction's own figures, Michigan's registration, the country totals. Whichever fails,
// the form is not taken for a return: the window answers a database error, holds no data and passes for no form of
// the quarter, and the failure is told once (the reads after it fail silently or not at all).
TEST_P(TaxFormFillFailureTest, AFormIsNotFilledFromPartOfItsData) {
    // A small quarter on the shipped rates: a diesel unit in Kentucky (a surcharge line), Quebec and Michigan.
    AddUnit({.id = "D1"});
    AddTrip("T1", "D1");
    AddLeg({.trip = "T1", .jurisdiction = "KY", .date = "2026-02-01", .toll = 20, .nonToll = 480});
    AddLeg({.trip = "T1", .jurisdiction = "QC", .date = "2026-02-02", .nonToll = 300});
    AddLeg({.trip = "T1", .jurisdiction = "MI", .date = "2026-02-03", .nonToll = 200});
    AddStop({.trip = "T1", .jurisdiction = "KY", .date = "2026-02-01", .gallons = 100});
    AddStop({.trip = "T1", .jurisdiction = "MI", .date = "2026-02-03", .gallons = 50, .bulk = 'Y'});
    Exec("update Jurisdictions set FuelAccountID='MI-77' where Abbreviation='MI'");
    auto calcs = Computed();
    // The jurisdictions not driven in make no line (the forms do not list all states): without their rows each
    // read has a few rows to fail in.
    Exec("delete from TaxData where coalesce(TollDist, 0) = 0 and coalesce(NonTollDist, 0) = 0 and "
         "coalesce(BulkFuel, 0) = 0 and coalesce(DirectFuel, 0) = 0");
    ASSERT_TRUE(gDatabase.CommitWork());  // the base with it: each failed step is rolled back
    struct Case {
        const char* jurisdiction;
        const char* listed;  // the template's own list, "" for the generated one
        bool inAlpha;
    } cases[] = {
        {"NY", "", false},  // the base's own lines first, then the generated list
        {"KS", "", true},   // the country lists, with state codes
        {"MI", "MI", true}, // the template's own list; Michigan's registered boxes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.jurisdiction);
        TaxForm form;
        form.FormID = std::string(c.jurisdiction) + "ifta01";
        form.StatesInAlpha = c.inAlpha;
        const auto window = [&] {
            auto made = std::make_unique<DV_TaxFormWindow>(c.jurisdiction, form, "");
            EXPECT_EQ(made->Sheet().Ensure(), platform::ss::kSSOk);
            platform::ss::Book& book = *made->GetBook();
            SmallTemplate::Shape(book, c.listed);
            const char* names[] = {"AccountNumber", "LicenseNumber", "DueDate",   "NumVehicles",
                                   "FleetDist1",    "StateFuel1",    "IFTADist1", "TotalCountryFuel"};
            for (int col = 1; col <= 8; ++col) {
                book.SetDefinedName(names[col - 1], "$" + std::string(1, static_cast<char>('A' + col - 1)) + "$60");
            }
            return made;
        };
        long calls = 0;
        boxes.Clear();
        {
            auto good = window();
            const long before = platform::sql::EngineCalls();
            ASSERT_EQ(good->FillForm(calcs), 1);
            calls = platform::sql::EngineCalls() - before;
            ASSERT_TRUE(boxes.Shown().empty());
            ASSERT_GT(Codes(*good->GetBook(), 3).size(), 0u);
        }
        for (long step = 1; step <= calls; ++step) {
            auto failed = window();
            boxes.Clear();
            platform::sql::InjectFault(step);
            const int result = failed->FillForm(calcs);
            const bool delivered = platform::sql::FaultDelivered();
            platform::sql::InjectFault(0);
            ASSERT_TRUE(delivered) << "step " << step;
            EXPECT_EQ(result, -2) << "step " << step;
            EXPECT_FALSE(failed->HasData()) << "step " << step;
            EXPECT_EQ(failed->GetTaxYear(), 0) << "step " << step;
            EXPECT_EQ(boxes.Shown().size(), 1u) << "step " << step;
            gDatabase.RollbackWork();
        }
    }
    boxes.Clear();
}

DERVANE_DB_TEST_SUITE(TaxFormFillFailureTest);

}  // namespace
