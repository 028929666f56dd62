// The stops and fuel purchases pane over a real database on both engines: volumes convert exactly between litres
// and US gallons, choices step and couple currency to unit, entries are checked as typed, rows grow and shrink,
// and a save that fails leaves the trip's stops as they were. The pane runs with its real template, no window.
#include "foundation/db/DB_General.h"
#include "foundation/db/DB_Record.h"
#include "foundation/util/Conversions.h"
#include "platform/spreadsheet/Book.h"
#include "platform/spreadsheet/Workbook.h"
#include "platform/window/Application.h"
#include "platform/window/ModalScript.h"
#include "shell/DV_StopSheet.h"
#include "shell/DV_TripSheetLayout.h"
#include "shell/testing/OtherUser.h"
#include "shell/testing/WindowTesting.h"
#include "testsupport/TestDatabase.h"

#include <QDialog>
#include <QListWidget>

#include <gtest/gtest.h>

#include <memory>

using shelltest::Stored;

namespace {

class StopSheetTest : public testsupport::DbTest {
protected:
    static void SetUpTestSuite() {
        platform::Application::Ensure();
        SetTripSheetTemplateFolder(TRIPSHEET_TEMPLATE_DIR);
    }
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;  // no server: nothing to set up, nothing to fail
        Exec("insert into Units (ID, ActiveUnit, OdometerRecords) values ('U1', 'Y', 'M')");
        Exec("insert into Trips (Number, UnitID, StartDate, EndDate) values ('T1', 'U1', '2026-03-01 08:00:00', "
             "'2026-03-03 17:00:00')");
        Exec("insert into Trips (Number, UnitID, StartDate, EndDate) values ('T2', 'U1', '2026-03-05 08:00:00', "
             "'2026-03-05 17:00:00')");
    }

    // A pane on the trip's stops, as the stops window builds it.
    std::unique_ptr<DV_StopSheet> Open(const std::string& trip = "T1") {
        auto pane = std::make_unique<DV_StopSheet>();
        EXPECT_TRUE(pane->LoadTemplate(TripSheetTemplatePath("TSStops")));
        pane->SetTripStartDate(trip == "T1" ? "03/01/2026" : "03/05/2026");
        pane->SetTripStartTime("8:00 am");
        pane->SetTripEndDate(trip == "T1" ? "03/03/2026" : "03/05/2026");
        pane->SetTripEndTime("5:00 pm");
        pane->FindColumns();
        EXPECT_TRUE(pane->LoadStops(trip));
        return pane;
    }
    void Stop(const std::string& trip, int number, const char* units, double gallons, const char* currency = "'US'") {
        Exec("insert into TripStops (TripNumber, StopSequence, CityZip, StopDate, VolumeUnits, Gallons, Currency) "
             "values ('" + trip + "', " + std::to_string(number) + ", 'Place " + std::to_string(number) +
             "', '2026-03-02 10:00:00', '" + units + "', " + std::to_string(gallons) + ", " + currency + ")");
    }
    // Types into the cell of a stop's column as the sheet's end-of-edit hands it over; false when rejected.
    static bool Type(DV_StopSheet& pane, int stop, DV_StopSheet::Column column, std::string text) {
        const int row = pane.GetHeaderRow() + stop, col = pane.GetColumn(column);
        pane.GetBook()->SetSelection(row, col, row, col);
        pane.GetBook()->SetActiveCell(row, col);
        int cancel = 0;
        pane.OnEndEdit(text, &cancel);
        DV_BaseSS::EditAccepted = true;
        return cancel == 0;
    }
    static std::string Cell(DV_StopSheet& pane, int stop, DV_StopSheet::Column column) {
        return pane.GetBook()->GetTextRC(pane.GetHeaderRow() + stop, pane.GetColumn(column));
    }
    static double Number(DV_StopSheet& pane, int stop, DV_StopSheet::Column column) {
        return pane.GetBook()->GetNumberRC(pane.GetHeaderRow() + stop, pane.GetColumn(column));
    }
    static void Click(DV_StopSheet& pane, int stop, DV_StopSheet::Column column, int times = 1) {
        for (int i = 0; i < times; ++i)
            pane.OnClick(pane.GetHeaderRow() + stop, pane.GetColumn(column));
    }
    // Every stored value of the trip's stops, to compare before and after.
    static std::string Dump(const std::string& trip) {
        std::string where, out;
        DB_Query::MakeCondition(where, "TripNumber", trip);
        DB_Query q("TripStops", "*", where.c_str(), nullptr, nullptr, "StopSequence");
        if (!q.RunSelect())
            return "select failed";
        while (q.FetchNext()) {
            for (int i = 0; i < q.GetFieldCount(); ++i) {
                std::string value;
                q.GetString(i, value);
                out += (q.IsNull(i) ? std::string("NULL") : value) + "|";
            }
            out += "\n";
        }
        q.CloseTable();
        return out;
    }
    std::string LastBox() const { return boxes.Shown().empty() ? std::string() : boxes.Shown().back().text; }
    // A close-out written while the pane is open: by another clerk on a server, by this program's tax forms on a
    // local database.
    void CloseOutMeanwhile(const std::string& sql) {
        if (IsPostgres()) {
            shelltest::OtherUser other(Database());
            ASSERT_TRUE(other.Exec(sql));
            ASSERT_TRUE(other.Db().CommitWork());
        } else {
            Exec(sql);
            gDatabase.CommitWork();
        }
    }
    // The command of the pane's window on a stop's row.
    static void OnStop(DV_StopSheet& pane, int stop, void (DV_StopSheet::*command)()) {
        pane.GetBook()->SetActiveCell(pane.GetHeaderRow() + stop, pane.GetColumn(DV_StopSheet::kCityZip));
        (pane.*command)();
    }
};

TEST_P(StopSheetTest, ATripWithoutStopsShowsEmptyRowsAndTheFirstEntryMakesStopOneWithTheDefaults) {
    auto pane = Open();
    EXPECT_EQ(pane->RowsInUse(), pane->MinRows());
    EXPECT_EQ(pane->FirstStop(), nullptr);
    ASSERT_TRUE(Type(*pane, 1, DV_StopSheet::kCityZip, "Joliet, IL"));
    const StopRow* stop = pane->FindStop(1);
    ASSERT_NE(stop, nullptr);
    EXPECT_EQ(stop->StopType, "FS");
    EXPECT_EQ(stop->Loaded, "Y");
    EXPECT_EQ(stop->ValidReceipt + stop->Taxable + stop->TaxPaid, "YYY");
    EXPECT_EQ(stop->StopDate, "03/01/2026 8:00 am");
    EXPECT_EQ(Cell(*pane, 1, DV_StopSheet::kStopType), "Fuel Stop");
    EXPECT_EQ(Cell(*pane, 1, DV_StopSheet::kUnits), "Gallons");
    EXPECT_EQ(Cell(*pane, 1, DV_StopSheet::kCurrency), "U.S. $");
    EXPECT_TRUE(pane->IsModified());
}

// A volume typed in the row's unit is stored in US gallons with the exact factor and shown again as typed.
struct VolumeCase {
    int unitClicks; // clicks on the Units cell from the default gallons
    double typed, stored;
    const char* currency;
};

TEST_P(StopSheetTest, VolumesAreStoredInUSGallonsAndShownAgainInTheRowsUnit) {
    for (const VolumeCase& c : {VolumeCase{1, 100, 100 / 3.7854118, "CDN"}, VolumeCase{0, 100, 100, "US"},
                                VolumeCase{1, 1234.567, 1234.567 / 3.7854118, "CDN"}}) {
        Exec("delete from TripStops");
        auto pane = Open();
        ASSERT_TRUE(Type(*pane, 1, DV_StopSheet::kCityZip, "Gary, IN"));
        Click(*pane, 1, DV_StopSheet::kUnits, c.unitClicks);
        ASSERT_TRUE(Type(*pane, 1, DV_StopSheet::kVolume, std::to_string(c.typed)));
        ASSERT_TRUE(Type(*pane, 1, DV_StopSheet::kCost, "1,234.50"));
        ASSERT_TRUE(pane->SaveStops("T1", false));
        gDatabase.CommitWork();
        EXPECT_DOUBLE_EQ(Stored("select Gallons from TripStops where TripNumber = 'T1'"), c.stored) << c.typed;
        EXPECT_DOUBLE_EQ(Stored("select Cost from TripStops where TripNumber = 'T1'"), 1234.5);
        EXPECT_EQ(DBCountRows("TripStops", ("Currency = '" + std::string(c.currency) + "'").c_str()), 1);
        auto again = Open();
        EXPECT_NEAR(again->FindStop(1)->Volume, c.typed, 1e-9);
        EXPECT_NEAR(Number(*again, 1, DV_StopSheet::kVolume), c.typed, 1e-9);
    }
    EXPECT_NEAR(ConvertVolume(100, 'L', 'G', false), 26.4172052, 1e-7); // 100 / 3.7854118
}

// A row whose unit the sheet does not know (written by another tool: empty, lower case) keeps its gallons through a
// load and a save of the trip's stops, and a litre row next to it still converts.
TEST_P(StopSheetTest, AStopWithAnUnknownVolumeUnitKeepsItsGallonsThroughLoadAndSave) {
    Stop("T1", 1, "", 120.5);
    Stop("T1", 2, "l", 80.25);
    Stop("T1", 3, "L", 50);
    auto pane = Open();
    EXPECT_DOUBLE_EQ(pane->FindStop(1)->Volume, 120.5);
    EXPECT_DOUBLE_EQ(pane->FindStop(2)->Volume, 80.25);
    EXPECT_NEAR(pane->FindStop(3)->Volume, 50 * 3.7854118, 1e-9);
    ASSERT_TRUE(Type(*pane, 3, DV_StopSheet::kInvoice, "A-17"));
    ASSERT_TRUE(pane->SaveStops("T1", false));
    gDatabase.CommitWork();
    EXPECT_DOUBLE_EQ(Stored("select Gallons from TripStops where StopSequence = 1"), 120.5);
    EXPECT_DOUBLE_EQ(Stored("select Gallons from TripStops where StopSequence = 2"), 80.25);
    EXPECT_NEAR(Stored("select Gallons from TripStops where StopSequence = 3"), 50, 1e-9);
}

// A choice typed on a row without stop (the "Any Key" way) is stored as the list's code whatever its case or
// spelling, so the tax computation's exact comparisons and the volume conversion see it; other text stays as typed.
TEST_P(StopSheetTest, AChoiceTypedOnANewRowIsStoredAsItsCode) {
    struct Case {
        DV_StopSheet::Column column;
        const char* typed;
        std::string StopRow::*field;
        const char* stored;
    };
    const Case cases[] = {{DV_StopSheet::kTaxable, "n", &StopRow::Taxable, "N"},
                          {DV_StopSheet::kTaxPaid, " No ", &StopRow::TaxPaid, "N"},
                          {DV_StopSheet::kUnits, "liters", &StopRow::VolumeUnits, "L"},
                          {DV_StopSheet::kCurrency, "cdn", &StopRow::Currency, "CDN"},
                          {DV_StopSheet::kStopType, "fuel rec.", &StopRow::StopType, "FP"},
                          {DV_StopSheet::kBulk, "yes", &StopRow::Bulk, "Y"},
                          {DV_StopSheet::kLoaded, "?", &StopRow::Loaded, "?"}};
    auto pane = Open();
    int n = 0;
    for (const Case& c : cases) {
        ++n;
        ASSERT_TRUE(Type(*pane, n, c.column, c.typed)) << c.typed;
        ASSERT_NE(pane->FindStop(static_cast<short>(n)), nullptr) << c.typed;
        EXPECT_EQ(pane->FindStop(static_cast<short>(n))->*c.field, c.stored) << c.typed;
    }
    EXPECT_EQ(Cell(*pane, 3, DV_StopSheet::kUnits), "Liters");
    EXPECT_EQ(Cell(*pane, 5, DV_StopSheet::kStopType), "Fuel Rec.");
    ASSERT_TRUE(Type(*pane, 3, DV_StopSheet::kVolume, "100"));
    ASSERT_TRUE(pane->SaveStops("T1", false));
    gDatabase.CommitWork();
    EXPECT_EQ(DBCountRows("TripStops", "Taxable = 'N' or TaxPaid = 'N'"), 2);
    EXPECT_NEAR(Stored("select Gallons from TripStops where StopSequence = 3"), 100 / 3.7854118, 1e-9);
    EXPECT_EQ(DBCountRows("TripStops", "Currency = 'CDN' and StopSequence = 4"), 1);
    EXPECT_EQ(DBCountRows("TripStops", "StopType = 'FP' and StopSequence = 5"), 1);
}

TEST_P(StopSheetTest, ChoicesStepCyclicallyAndTheCurrencyFollowsTheUnit) {
    Stop("T1", 1, "G", 10);
    Stop("T1", 2, "G", 10, "NULL");
    auto pane = Open();
    EXPECT_EQ(Cell(*pane, 2, DV_StopSheet::kCurrency), "???");
    // The currency alternates between U.S. and Canadian dollars; from unknown a click gives U.S. dollars.
    Click(*pane, 1, DV_StopSheet::kCurrency);
    EXPECT_EQ(pane->FindStop(1)->Currency, "CDN");
    Click(*pane, 1, DV_StopSheet::kCurrency);
    EXPECT_EQ(Cell(*pane, 1, DV_StopSheet::kCurrency), "U.S. $");
    Click(*pane, 2, DV_StopSheet::kCurrency);
    EXPECT_EQ(pane->FindStop(2)->Currency, "US");
    pane->OnRClick(pane->GetHeaderRow() + 2, pane->GetColumn(DV_StopSheet::kCurrency));
    EXPECT_EQ(pane->FindStop(2)->Currency, "CDN");
    // Litres are paid in Canadian dollars, gallons in U.S. dollars.
    Click(*pane, 1, DV_StopSheet::kUnits);
    EXPECT_EQ(pane->FindStop(1)->VolumeUnits, "L");
    EXPECT_EQ(Cell(*pane, 1, DV_StopSheet::kCurrency), "CDN $");
    Click(*pane, 1, DV_StopSheet::kUnits);
    EXPECT_EQ(pane->FindStop(1)->Currency, "US");
    // Stop types step through all six entries; a fuel receipt shows red.
    Click(*pane, 1, DV_StopSheet::kStopType, 4);
    EXPECT_EQ(pane->FindStop(1)->StopType, "FP");
    const auto color = [&] {
        const int row = pane->GetHeaderRow() + 1, col = pane->GetColumn(DV_StopSheet::kStopType);
        return pane->GetBook()->GetWorkbook().GetFormat(pane->GetBook()->CurrentSheet(), row, col).font.color;
    };
    EXPECT_EQ(color(), 255u);
    Click(*pane, 1, DV_StopSheet::kStopType, 2);
    EXPECT_EQ(pane->FindStop(1)->StopType, "FS");
    EXPECT_EQ(color(), 0u);
    // The list's own step modes work as the signed steps: previous from the first type is the empty last one.
    const int typeRow = pane->GetHeaderRow() + 1, typeCol = pane->GetColumn(DV_StopSheet::kStopType);
    ASSERT_TRUE(pane->CycleChoice(typeRow, typeCol, DV_ScrollEntry::kPrevious));
    EXPECT_EQ(pane->FindStop(1)->StopType, "");
    ASSERT_TRUE(pane->CycleChoice(typeRow, typeCol, DV_ScrollEntry::kNext));
    EXPECT_EQ(pane->FindStop(1)->StopType, "FS");
    pane->FindStop(2)->Currency = "UNK";
    ASSERT_TRUE(pane->CycleChoice(pane->GetHeaderRow() + 2, pane->GetColumn(DV_StopSheet::kCurrency),
                                  DV_ScrollEntry::kPrevious));
    EXPECT_EQ(pane->FindStop(2)->Currency, "CDN");
    // A choice cell of a row without stop, or another column, changes nothing.
    EXPECT_FALSE(pane->CycleChoice(pane->GetHeaderRow() + 3, pane->GetColumn(DV_StopSheet::kLoaded), 1));
    EXPECT_FALSE(pane->CycleChoice(pane->GetHeaderRow() + 1, pane->GetColumn(DV_StopSheet::kVendor), 1));
}

TEST_P(StopSheetTest, EntriesAreCheckedAsTyped) {
    Stop("T1", 1, "G", 10);
    Stop("T2", 1, "G", 10);
    auto pane = Open();
    EXPECT_FALSE(Type(*pane, 1, DV_StopSheet::kVolume, "12a"));
    EXPECT_DOUBLE_EQ(pane->FindStop(1)->Volume, 10);
    EXPECT_FALSE(Type(*pane, 1, DV_StopSheet::kDate, "not a date"));
    // A date outside the trip only warns; the stored date stays.
    const std::string before = pane->FindStop(1)->StopDate;
    EXPECT_TRUE(Type(*pane, 1, DV_StopSheet::kDate, "02/20/2026"));
    EXPECT_EQ(pane->FindStop(1)->StopDate, before);
    EXPECT_NE(LastBox().find("The stop date that you entered falls out of range."), std::string::npos);
    EXPECT_TRUE(Type(*pane, 1, DV_StopSheet::kDate, "03/02/2026"));
    EXPECT_EQ(pane->FindStop(1)->StopDate.substr(0, 10), "03/02/2026");
    EXPECT_TRUE(Type(*pane, 1, DV_StopSheet::kTime, "11:00 pm")); // a trip of several days takes any time
    EXPECT_TRUE(Type(*pane, 1, DV_StopSheet::kJurisdiction, "zz"));
    EXPECT_EQ(pane->FindStop(1)->Jurisdiction, "ZZ");
    EXPECT_EQ(LastBox(), "An invalid jurisdiction code has been specified.  You may choose to correct this issue, "
                         "or continue as is.");
    // On a one-day trip the time must lie within the trip.
    auto oneDay = Open("T2");
    EXPECT_FALSE(Type(*oneDay, 1, DV_StopSheet::kTime, "11:00 pm"));
    EXPECT_TRUE(Type(*oneDay, 1, DV_StopSheet::kTime, "11:00 am"));
}

// A jurisdiction code or invoice number longer than the stop's column holds is refused as it is typed, with a box
// naming the limit (stored, "MISS" would have become Michigan's "MI"); a text that fits, counted in characters, is
// stored whole on both engines.
TEST_P(StopSheetTest, AStopTextLongerThanItsColumnIsRefusedAsTyped) {
    Stop("T1", 1, "G", 10);
    auto pane = Open();
    const std::string invoice20 = "\xC3\x89" + std::string(19, '4'); // "É" and 19 digits: 20 characters, 21 bytes
    const auto refusal = [](const char* label, int limit, int typed) {
        return std::string("The ") + label + " holds at most " + std::to_string(limit) + " characters; " +
               std::to_string(typed) + " were typed. Shorten it, or press Escape to keep the one stored.";
    };
    const struct {
        DV_StopSheet::Column column;
        std::string typed;
        std::string box; // the refusal, empty when the text is taken
        std::string kept; // the stop's value afterwards
    } cases[] = {
        {DV_StopSheet::kJurisdiction, "MISS", refusal("jurisdiction", 2, 4), ""},
        {DV_StopSheet::kJurisdiction, "ms", "", "MS"},
        {DV_StopSheet::kInvoice, invoice20 + "5", refusal("invoice number", 20, 21), ""},
        {DV_StopSheet::kInvoice, invoice20, "", invoice20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        boxes.Clear();
        EXPECT_EQ(Type(*pane, 1, c.column, c.typed), c.box.empty());
        if (c.box.empty()) {
            EXPECT_TRUE(boxes.Shown().empty()) << boxes.Shown()[0].text;
        } else {
            ASSERT_EQ(boxes.Shown().size(), 1u);
            EXPECT_EQ(boxes.Shown()[0].title, "Too long");
            EXPECT_EQ(boxes.Shown()[0].text, c.box);
        }
        const StopRow& stop = *pane->FindStop(1);
        EXPECT_EQ(c.column == DV_StopSheet::kJurisdiction ? stop.Jurisdiction : stop.InvoiceNumber, c.kept);
    }
    ASSERT_TRUE(pane->SaveStops("T1", false));
    ASSERT_TRUE(gDatabase.CommitWork());
    std::string where = "TripNumber = 'T1' and Jurisdiction = 'MS'";
    DB_Query::AddCondition(where, "InvoiceNumber", invoice20);
    EXPECT_EQ(DBCountRows("TripStops", where.c_str()), 1);
}

TEST_P(StopSheetTest, AStopNumberTypedTwiceInATripIsRefused) {
    Stop("T1", 1, "G", 10);
    Stop("T1", 2, "G", 20);
    auto pane = Open();
    boxes.Clear();
    EXPECT_FALSE(Type(*pane, 2, DV_StopSheet::kStopSequence, "1"));
    EXPECT_EQ(LastBox(), "Stop 1 is already in this trip.\nEnter a stop number that is not used yet.");
    EXPECT_EQ(pane->FindStop(2)->Volume, 20);
}

TEST_P(StopSheetTest, AFailedStopInsertLeavesTheTripsStopsAsTheyWere) {
    Stop("T1", 1, "G", 10);
    Stop("T1", 2, "G", 20);
    gDatabase.CommitWork();
    const std::string before = Dump("T1");
    auto pane = Open();
    ASSERT_TRUE(Type(*pane, 1, DV_StopSheet::kVolume, "99"));
    // Two stops with one number: the second insert breaks the key on either engine.
    StopRow* twin = pane->NewStop();
    twin->StopSequence = 2;
    EXPECT_EQ(pane->SaveStopsResult("T1", false), DV_StopSheet::SaveResult::Failed);
    gDatabase.RollbackWork();
    EXPECT_EQ(Dump("T1"), before);
    EXPECT_TRUE(pane->IsModified()); // nothing typed is lost
    twin->StopSequence = 3;
    EXPECT_TRUE(pane->SaveStops("T1", false));
    gDatabase.CommitWork();
    EXPECT_EQ(DBCountRows("TripStops", "TripNumber = 'T1'"), 3);
}

// A save writes every field typed on the trip's stops, and another trip's stops stay as they were, through the first
// save and a later one.
TEST_P(StopSheetTest, ASaveWritesEveryTypedFieldAndLeavesAnotherTripsStopsAlone) {
    Stop("T2", 1, "G", 10);
    Stop("T2", 2, "L", 20);
    gDatabase.CommitWork();
    const std::string otherTrip = Dump("T2");
    auto pane = Open("T1");
    const struct {
        DV_StopSheet::Column column;
        const char* typed;
        const char* stored;  // the condition on the stop's row
    } cases[] = {{DV_StopSheet::kVendor, "Pilot 412", "Vendor = 'Pilot 412'"},
                 {DV_StopSheet::kCityZip, "Gary, IN", "CityZip = 'Gary, IN'"},
                 {DV_StopSheet::kVolume, "50", "Gallons = 50"},
                 {DV_StopSheet::kCost, "150.25", "Cost = 150.25"},
                 {DV_StopSheet::kInvoice, "INV-9", "InvoiceNumber = 'INV-9'"},
                 {DV_StopSheet::kTaxable, "n", "Taxable = 'N'"},
                 {DV_StopSheet::kTaxPaid, "n", "TaxPaid = 'N'"},
                 {DV_StopSheet::kBulk, "yes", "Bulk = 'Y'"}};
    for (const auto& c : cases) ASSERT_TRUE(Type(*pane, 1, c.column, c.typed)) << c.typed;
    ASSERT_TRUE(pane->SaveStops("T1", false));
    ASSERT_TRUE(gDatabase.CommitWork());
    for (const auto& c : cases)
        EXPECT_EQ(DBCountRows("TripStops", ("TripNumber = 'T1' and StopSequence = 1 and " +
                                            std::string(c.stored)).c_str()), 1) << c.stored;
    EXPECT_EQ(Dump("T2"), otherTrip);

    ASSERT_TRUE(Type(*pane, 2, DV_StopSheet::kVolume, "5"));
    ASSERT_TRUE(pane->SaveStops("T1", false));
    ASSERT_TRUE(gDatabase.CommitWork());
    EXPECT_EQ(DBCountRows("TripStops", "TripNumber = 'T1'"), 2);
    EXPECT_EQ(Dump("T2"), otherTrip);
}

TEST_P(StopSheetTest, SavingKeepsWhatTheTableHoldsAndCutsLongPlaces) {
    Exec("insert into TripStops (TripNumber, StopSequence, CloseOutQuarter, CloseOutYear, DateImport, StopDate) "
         "values ('T1', 1, 2, 2026, '2026-04-02 09:30:00', '2026-03-02 10:00:00')");
    auto pane = Open();
    EXPECT_FALSE(pane->SaveStops("T1", false)); // nothing changed: nothing written
    ASSERT_TRUE(Type(*pane, 1, DV_StopSheet::kVendor, std::string(45, 'V')));
    ASSERT_TRUE(pane->SaveStops("T1", false));
    gDatabase.CommitWork();
    EXPECT_EQ(pane->FindStop(1)->Vendor, std::string(39, 'V'));
    EXPECT_EQ(DBCountRows("TripStops", ("Vendor = '" + std::string(39, 'V') + "'").c_str()), 1);
    // A vendor of accented letters keeps 39 letters, each whole (half a letter is no text to the server).
    const std::string accented = std::string(38, 'M') + "\xC3\xA9" + "al";
    ASSERT_TRUE(Type(*pane, 1, DV_StopSheet::kVendor, accented));
    ASSERT_TRUE(pane->SaveStops("T1", false));
    gDatabase.CommitWork();
    EXPECT_EQ(pane->FindStop(1)->Vendor, std::string(38, 'M') + "\xC3\xA9");
    EXPECT_EQ(DBCountRows("TripStops", ("Vendor = '" + std::string(38, 'M') + "\xC3\xA9'").c_str()), 1);
    EXPECT_TRUE(boxes.Shown().empty()) << boxes.Shown().front().text;
    EXPECT_EQ(Stored("select CloseOutQuarter from TripStops"), 2);
    EXPECT_EQ(Stored("select CloseOutYear from TripStops"), 2026);
    EXPECT_EQ(DBCountRows("TripStops", "DateImport is not null"), 1);
    // The duplicate command's save dates every stop with the trip start.
    pane->SetModified(true);
    ASSERT_TRUE(pane->SaveStops("T1", true));
    EXPECT_EQ(DBCountRows("TripStops", "StopDate = '2026-03-01 08:00:00'"), 1);
}

TEST_P(StopSheetTest, InsertingAndDeletingRenumberTheStopsAndTheRowsFollow) {
    for (int n = 1; n <= 20; ++n)
        Stop("T1", n, "G", n);
    auto pane = Open();
    EXPECT_EQ(pane->RowsInUse(), 21); // one empty row below the last stop
    const int header = pane->GetHeaderRow();
    pane->GetBook()->SetActiveCell(header + 2, pane->GetColumn(DV_StopSheet::kCityZip));
    pane->InsertStop();
    EXPECT_EQ(pane->HighestStop(), 21);
    EXPECT_EQ(pane->RowsInUse(), 22);
    EXPECT_EQ(pane->FindStop(3)->CityZip, "Place 2");
    EXPECT_EQ(pane->FindStop(2)->CityZip, "");
    EXPECT_EQ(pane->FindStop(2)->StopDate, pane->FindStop(1)->StopDate);
    EXPECT_EQ(Cell(*pane, 3, DV_StopSheet::kCityZip), "Place 2");
    pane->DeleteStop();
    EXPECT_EQ(pane->FindStop(2)->CityZip, "Place 2");
    EXPECT_EQ(pane->RowsInUse(), 21);
    // The empty row below the last stop holds no stop: deleting it changes nothing.
    pane->SetModified(false);
    pane->GetBook()->SetActiveCell(header + 21, pane->GetColumn(DV_StopSheet::kCityZip));
    pane->DeleteStop();
    EXPECT_FALSE(pane->IsModified());
    EXPECT_EQ(pane->HighestStop(), 20);
}

TEST_P(StopSheetTest, APickedFuelVendorGoesIntoTheActiveRowsVendorCell) {
    Exec("insert into Vendors (ID) values ('PILOT-114')");
    Exec("insert into Vendors (ID) values ('LOVES-22')");
    Stop("T1", 1, "G", 10);
    auto pane = Open();
    pane->GetBook()->SetActiveCell(pane->GetHeaderRow() + 1, pane->GetColumn(DV_StopSheet::kVolume));
    platform::ScriptedModals modals;
    modals.OnDialog([](QDialog& dialog) {
        auto* list = dialog.findChild<QListWidget*>();
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->count(), 2); // by ID
        list->setCurrentRow(1);
        dialog.accept();
    });
    modals.OnDialog([](QDialog& dialog) { dialog.reject(); }); // cancelled: nothing changes
    pane->PickVendor();
    EXPECT_EQ(pane->FindStop(1)->Vendor, "PILOT-114");
    EXPECT_EQ(Cell(*pane, 1, DV_StopSheet::kVendor), "PILOT-114");
    EXPECT_TRUE(pane->IsModified());
    pane->PickVendor();
    EXPECT_EQ(pane->FindStop(1)->Vendor, "PILOT-114");
    // The program can put its own vendor dialog in place of the plain list.
    DV_StopSheet::SetVendorPicker([](QWidget*) { return std::string("LOVES-22"); });
    pane->PickVendor();
    EXPECT_EQ(pane->FindStop(1)->Vendor, "LOVES-22");
    // Closed without a pick, it hands back no vendor and the cell keeps its own.
    DV_StopSheet::SetVendorPicker([](QWidget*) { return std::string(); });
    pane->PickVendor();
    DV_StopSheet::SetVendorPicker({});
    EXPECT_EQ(pane->FindStop(1)->Vendor, "LOVES-22");
    EXPECT_EQ(Cell(*pane, 1, DV_StopSheet::kVendor), "LOVES-22");
}

TEST_P(StopSheetTest, ACloseOutBetweenTheStopsLoadAndTheirSaveSurvivesTheSave) {
    Stop("T1", 1, "G", 100);
    Stop("T1", 2, "G", 50);
    Exec("update TripStops set Jurisdiction = 'IN'");
    gDatabase.CommitWork();
    auto pane = Open();
    // The quarter is closed out meanwhile (the tax forms of this or another program), then a stop is changed.
    Exec("update TripStops set CloseOutQuarter = 1, CloseOutYear = 2026 where StopSequence = 1");
    gDatabase.CommitWork();
    ASSERT_TRUE(Type(*pane, 2, DV_StopSheet::kCost, "99.50"));
    ASSERT_EQ(pane->SaveStopsResult("T1", false), DV_StopSheet::SaveResult::Saved);
    gDatabase.CommitWork();
    EXPECT_EQ(DBCountRows("TripStops", "StopSequence = 1 and CloseOutQuarter = 1 and CloseOutYear = 2026"), 1);
    EXPECT_EQ(DBCountRows("TripStops", "StopSequence = 2 and Cost = 99.5 and CloseOutQuarter is null"), 1);
    // A newly closed-out stop that the sheet typed over is not erased: the save is refused and says why.
    pane->FindStop(2)->Jurisdiction = "OH";
    pane->SetModified(true);
    Exec("update TripStops set CloseOutQuarter = 1, CloseOutYear = 2026 where StopSequence = 2");
    gDatabase.CommitWork();
    boxes.Clear();
    EXPECT_EQ(pane->SaveStopsResult("T1", false), DV_StopSheet::SaveResult::Failed);
    gDatabase.RollbackWork();
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].title, "Stops not saved");
    EXPECT_EQ(DBCountRows("TripStops", "StopSequence = 2 and Jurisdiction = 'IN' and CloseOutQuarter = 1"), 1);
}

// A quarter closed out on a stored stop while the stops are open, with stops inserted or deleted above it on the
// sheet meanwhile: the stamp stays on the stop the filing counted, whatever number it has now, and never goes to
// the stop that took its old number. The save is still refused when the stamped stop is gone from the sheet or its
// jurisdiction was typed over.
struct RenumberedStampCase {
    const char* name;
    void (DV_StopSheet::*command)();
    int onStop;                   // the row the command acts on
    const char* newJurisdiction;  // given to an inserted stop
    int stamped;                  // the stored stop closed out meanwhile
    int retyped;                  // a stop (as numbered now) whose jurisdiction is typed over, 0 for none
    bool saved;
    int stampedAt;                // the stamped stop's number once saved
};

TEST_P(StopSheetTest, AStampThatArrivesWhileStopsAreRenumberedStaysOnTheStopItWasWrittenOn) {
    const RenumberedStampCase cases[] = {
        {"an insert above, of the same jurisdiction", &DV_StopSheet::InsertStop, 1, "IL", 1, 0, true, 2},
        {"an insert right above", &DV_StopSheet::InsertStop, 2, "IN", 2, 0, true, 3},
        {"a delete above", &DV_StopSheet::DeleteStop, 1, "", 3, 0, true, 2},
        {"a delete above, the next stop of the same jurisdiction", &DV_StopSheet::DeleteStop, 1, "", 2, 0, true, 1},
        {"the stamped stop deleted", &DV_StopSheet::DeleteStop, 2, "", 2, 0, false, 2},
        {"the stamped stop moved down and typed over", &DV_StopSheet::InsertStop, 1, "IL", 1, 2, false, 1},
    };
    for (const RenumberedStampCase& c : cases) {
        SCOPED_TRACE(c.name);
        Exec("delete from TripStops");
        for (int n = 1; n <= 3; ++n)
            Stop("T1", n, "G", 10 * n);
        Exec("update TripStops set Jurisdiction = case StopSequence when 1 then 'IL' else 'IN' end");
        gDatabase.CommitWork();
        boxes.Clear();
        auto pane = Open();
        OnStop(*pane, c.onStop, c.command);
        if (c.command == &DV_StopSheet::InsertStop)
            pane->FindStop(static_cast<short>(c.onStop))->Jurisdiction = c.newJurisdiction;
        if (c.retyped)
            pane->FindStop(static_cast<short>(c.retyped))->Jurisdiction = "OH";
        CloseOutMeanwhile("update TripStops set CloseOutQuarter = 1, CloseOutYear = 2026 where TripNumber = 'T1' "
                          "and StopSequence = " + std::to_string(c.stamped));
        const std::string place = "'Place " + std::to_string(c.stamped) + "'";
        if (c.saved) {
            ASSERT_EQ(pane->SaveStopsResult("T1", false), DV_StopSheet::SaveResult::Saved);
            EXPECT_TRUE(boxes.Shown().empty()) << LastBox();
            gDatabase.CommitWork();
            EXPECT_EQ(DBCountRows("TripStops", "TripNumber = 'T1'"), c.command == &DV_StopSheet::InsertStop ? 4 : 2);
        } else {
            EXPECT_EQ(pane->SaveStopsResult("T1", false), DV_StopSheet::SaveResult::Failed);
            gDatabase.RollbackWork();
            ASSERT_EQ(boxes.Shown().size(), 1u);
            EXPECT_EQ(boxes.Shown()[0].title, "Stops not saved");
            EXPECT_TRUE(pane->IsModified());
        }
        EXPECT_EQ(DBCountRows("TripStops", "CloseOutQuarter is not null"), 1);
        EXPECT_EQ(DBCountRows("TripStops", ("CityZip = " + place + " and StopSequence = " +
                                            std::to_string(c.stampedAt) +
                                            " and CloseOutQuarter = 1 and CloseOutYear = 2026").c_str()),
                  1);
        if (c.saved) { // the sheet carries the stamp on that stop now
            EXPECT_EQ(pane->FindStop(static_cast<short>(c.stampedAt))->CloseOutQuarter, "1");
        }
    }
}

// The stops as a failed commit leaves them: the rows are back under their old numbers, so a stamp that arrived
// before that save and one that arrives after it both stay on their own stops when the stops are saved again.
TEST_P(StopSheetTest, AFailedCommitOfRenumberedStopsLeavesTheNextSaveToKeepEachStampOnItsStop) {
    for (int n = 1; n <= 2; ++n)
        Stop("T1", n, "G", 10 * n);
    Exec("update TripStops set Jurisdiction = 'IL'");
    gDatabase.CommitWork();
    auto pane = Open();
    OnStop(*pane, 1, &DV_StopSheet::InsertStop);
    pane->FindStop(1)->Jurisdiction = "IL";
    pane->FindStop(1)->CityZip = "Joliet, IL";
    CloseOutMeanwhile("update TripStops set CloseOutQuarter = 1, CloseOutYear = 2026 where TripNumber = 'T1' and "
                      "StopSequence = 1");
    ASSERT_EQ(pane->SaveStopsResult("T1", false), DV_StopSheet::SaveResult::Saved);
    // The commit fails: the window rolls the save back and keeps the stops to be saved again.
    gDatabase.RollbackWork();
    pane->SaveRolledBack();
    pane->SetModified(true);
    EXPECT_EQ(DBCountRows("TripStops", "StopSequence = 1 and CityZip = 'Place 1' and CloseOutQuarter = 1"), 1);

    CloseOutMeanwhile("update TripStops set CloseOutQuarter = 2, CloseOutYear = 2026 where TripNumber = 'T1' and "
                      "StopSequence = 2");
    ASSERT_EQ(pane->SaveStopsResult("T1", false), DV_StopSheet::SaveResult::Saved);
    EXPECT_TRUE(boxes.Shown().empty()) << LastBox();
    gDatabase.CommitWork();
    EXPECT_EQ(DBCountRows("TripStops", "TripNumber = 'T1'"), 3);
    EXPECT_EQ(DBCountRows("TripStops", "StopSequence = 1 and CityZip = 'Joliet, IL' and CloseOutQuarter is null"), 1);
    EXPECT_EQ(DBCountRows("TripStops", "StopSequence = 2 and CityZip = 'Place 1' and CloseOutQuarter = 1"), 1);
    EXPECT_EQ(DBCountRows("TripStops", "StopSequence = 3 and CityZip = 'Place 2' and CloseOutQuarter = 2"), 1);
}

// Delete stop with the active cell on a row above the stops (the headings, the title) finds no stop there: no stop
// is renumbered onto the headings and nothing is marked changed.
TEST_P(StopSheetTest, DeleteStopAboveTheStopsChangesNothing) {
    Stop("T1", 1, "G", 10);
    Stop("T1", 2, "G", 20);
    auto pane = Open();
    const int heading = pane->GetHeaderRow();
    const int cityCol = pane->GetColumn(DV_StopSheet::kCityZip);
    const std::string headingText = pane->GetBook()->GetTextRC(heading, cityCol);
    ASSERT_EQ(headingText, "City / Zip");
    for (int row : {heading, heading - 1}) {
        SCOPED_TRACE(row);
        pane->GetBook()->SetActiveCell(row, cityCol);
        pane->DeleteStop();
        EXPECT_FALSE(pane->IsModified());
        EXPECT_EQ(pane->HighestStop(), 2);
        ASSERT_NE(pane->FindStop(1), nullptr);
        EXPECT_EQ(pane->FindStop(1)->CityZip, "Place 1");
        EXPECT_EQ(pane->FindStop(2)->CityZip, "Place 2");
        EXPECT_EQ(pane->GetBook()->GetTextRC(heading, cityCol), headingText);
        EXPECT_EQ(Cell(*pane, 1, DV_StopSheet::kCityZip), "Place 1");
    }
}

// A stop given another number moves to the row of that number: its old row shows no stop any more (so nothing typed
// there is taken for it), the grid grows to hold it, and the save stores it under the new number.
TEST_P(StopSheetTest, AStopGivenAnotherNumberMovesToThatNumbersRow) {
    Stop("T1", 1, "G", 10);
    Stop("T1", 2, "G", 20);
    auto pane = Open();
    const int beyond = pane->RowsInUse() + 5;
    const int row = pane->GetHeaderRow() + 2, col = pane->GetColumn(DV_StopSheet::kStopSequence);
    pane->GetBook()->SetSelection(row, col, row, col);
    pane->GetBook()->SetActiveCell(row, col);
    std::string typed = std::to_string(beyond);
    int cancel = 0;
    pane->OnEndEdit(typed, &cancel);
    ASSERT_EQ(cancel, 0);
    EXPECT_EQ(typed, "2"); // the edited cell keeps its row's own number
    int activeRow = 0, activeCol = 0;
    pane->GetBook()->GetActiveCell(activeRow, activeCol);
    EXPECT_EQ(activeRow, row);
    EXPECT_EQ(activeCol, col);

    EXPECT_EQ(pane->FindStop(2), nullptr);
    ASSERT_NE(pane->FindStop(static_cast<short>(beyond)), nullptr);
    EXPECT_EQ(pane->RowsInUse(), beyond + 1);
    EXPECT_EQ(Cell(*pane, 2, DV_StopSheet::kCityZip), "");
    EXPECT_EQ(Cell(*pane, 2, DV_StopSheet::kUnits), "");
    EXPECT_EQ(Number(*pane, 2, DV_StopSheet::kVolume), 0);
    EXPECT_EQ(Cell(*pane, beyond, DV_StopSheet::kCityZip), "Place 2");
    EXPECT_EQ(Number(*pane, beyond, DV_StopSheet::kVolume), 20);

    ASSERT_TRUE(pane->SaveStops("T1", false));
    gDatabase.CommitWork();
    EXPECT_EQ(DBCountRows("TripStops", "TripNumber = 'T1'"), 2);
    EXPECT_EQ(Stored("select Gallons from TripStops where TripNumber = 'T1' and StopSequence = " +
                     std::to_string(beyond) + " and CityZip = 'Place 2'"),
              20);
}

// A purchase that its trip no longer covers (the trip's dates were moved after it was stored) shows its date red,
// and on a one-day trip a time outside the trip's hours shows red; a purchase inside shows black.
TEST_P(StopSheetTest, APurchaseOutsideItsTripShowsRed) {
    struct Case {
        const char* stopDate;
        unsigned dateColor, timeColor;
    } const cases[] = {
        {"2026-03-02 10:00:00", 255u, 0u}, // days before the trip
        {"2026-03-06 10:00:00", 255u, 0u}, // the day after
        {"2026-03-05 07:00:00", 0u, 255u}, // the trip's day, before its first minute
        {"2026-03-05 17:01:00", 0u, 255u}, // a minute after its last
        {"2026-03-05 08:00:00", 0u, 0u},   // its first minute
        {"2026-03-05 17:00:00", 0u, 0u},   // its last minute
    };
    int n = 0;
    for (const Case& c : cases) {
        ++n;
        Exec("insert into TripStops (TripNumber, StopSequence, CityZip, StopDate, VolumeUnits, Gallons, Currency) "
             "values ('T2', " + std::to_string(n) + ", 'Place', '" + c.stopDate + "', 'G', 10, 'US')");
    }
    gDatabase.CommitWork();
    auto pane = Open("T2");
    const auto color = [&](int stop, DV_StopSheet::Column column) {
        const int row = pane->GetHeaderRow() + stop, col = pane->GetColumn(column);
        return pane->GetBook()->GetWorkbook().GetFormat(pane->GetBook()->CurrentSheet(), row, col).font.color;
    };
    n = 0;
    for (const Case& c : cases) {
        ++n;
        EXPECT_EQ(color(n, DV_StopSheet::kDate), c.dateColor) << c.stopDate;
        EXPECT_EQ(color(n, DV_StopSheet::kTime), c.timeColor) << c.stopDate;
    }
}

DERVANE_DB_TEST_SUITE(StopSheetTest);

} // namespace
