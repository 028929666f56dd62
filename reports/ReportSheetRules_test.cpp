// The report selection sheet from the running program's main window, on both engines: what its pages show and
// store for a report (dates, fleet, units, trailers, trips, jurisdictions), Undo after Generate, the print set-up
// that Generate leaves for the new windows, and the days Close Month takes for a month.
#include "reports/ReportWindowFixture.h"

using namespace reports::test;

namespace {

class ReportSheetRulesTest : public ReportWindowTest {
protected:
    // Runs the sheet once with `work`, which ends it.
    void WithSheet(const std::function<void(DV_ReportDialog&, platform::ScriptedModals&)>& work) {
        platform::ScriptedModals modals;
        modals.OnDialog([&](QDialog& d) { work(dynamic_cast<DV_ReportDialog&>(d), modals); });
        ASSERT_TRUE(ChooseReports());
    }
    static bool Enabled(DV_ReportDialog& sheet, int page, int id) {
        return sheet.ReportPage(page)->Control(id)->isEnabled();
    }
    static bool Checked(DV_ReportDialog& sheet, int page, int id) {
        return sheet.ReportPage(page)->ControlAs<QRadioButton>(id)->isChecked();
    }
    static std::vector<std::string> Marked(QListWidget& list) {
        std::vector<std::string> marked;
        for (int i = 0; i < list.count(); ++i) {
            if (list.item(i)->isSelected()) marked.push_back(list.item(i)->text().toStdString());
        }
        return marked;
    }
};

TEST_P(ReportSheetRulesTest, DatesPageShowsTheDatePartAndTheWeightNoteAndEnablesTheCheckedOptionsFields) {
    Exec("update SelectionOptions set RestrictByDate='D', FromDate='2025-02-01 08:30:00', "
         "ToDate='2025-03-15 23:59:00' where SelectionCode='TDT'");
    Exec("update SelectionOptions set RestrictByDate='D' where SelectionCode='EQI'");
    // A report whose title is empty: an empty text occurs in every text, so the weight note shows.
    Exec("insert into SelectionTitle (Code, Title, Type) values ('ZZZ', '', 'R')");
    WithSheet([&](DV_ReportDialog& sheet, platform::ScriptedModals&) {
        auto& dates = *sheet.ReportPage(0);
        PickReport(sheet, 0, "Trip Details");
        EXPECT_EQ(dates.ControlAs<QLineEdit>(DV_ReportPage1Dlg::kFrom)->text(), "2025-02-01");
        EXPECT_EQ(dates.ControlAs<QLineEdit>(DV_ReportPage1Dlg::kTo)->text(), "2025-03-15");

        const struct {
            const char* title;
            bool note;
        } notes[] = {{"Tax Data by Jurisdiction", true}, {"Owner-Operator Report", true}, {"", true},
                     {"Trip Details", false}, {"Trip Summary", false}};
        for (const auto& c : notes) {
            PickReport(sheet, 0, c.title);
            EXPECT_EQ(dates.Control(DV_ReportPage1Dlg::kGvwNote)->isVisibleTo(&dates), c.note) << "'" << c.title << "'";
        }

        // EQI takes no date option, yet the fields follow the option checked.
        PickReport(sheet, 0, "Equipment Information");
        for (int id : {DV_ReportPage1Dlg::kTaxPeriod, DV_ReportPage1Dlg::kRange, DV_ReportPage1Dlg::kNoDates}) {
            EXPECT_FALSE(Enabled(sheet, 0, id)) << id;
        }
        EXPECT_TRUE(Checked(sheet, 0, DV_ReportPage1Dlg::kRange));
        EXPECT_TRUE(Enabled(sheet, 0, DV_ReportPage1Dlg::kFrom));
        EXPECT_TRUE(Enabled(sheet, 0, DV_ReportPage1Dlg::kTo));
        EXPECT_FALSE(Enabled(sheet, 0, DV_ReportPage1Dlg::kQuarter));
        EXPECT_FALSE(Enabled(sheet, 0, DV_ReportPage1Dlg::kYear));

        // LAT: the tax period is the one option checked, the other two are off and disabled.
        Exec("update SelectionOptions set RestrictByDate='D' where SelectionCode='LAT'");
        PickReport(sheet, 0, "Late Data");
        EXPECT_TRUE(Checked(sheet, 0, DV_ReportPage1Dlg::kTaxPeriod));
        EXPECT_FALSE(Checked(sheet, 0, DV_ReportPage1Dlg::kRange));
        EXPECT_FALSE(Checked(sheet, 0, DV_ReportPage1Dlg::kNoDates));
        EXPECT_FALSE(Enabled(sheet, 0, DV_ReportPage1Dlg::kFrom));
        sheet.Dispatch(platform::IDCANCEL);
    });
}

TEST_P(ReportSheetRulesTest, UndoAfterGenerateShowsWhatGenerateStored) {
    WithSheet([&](DV_ReportDialog& sheet, platform::ScriptedModals& modals) {
        PickReport(sheet, 0, "Trip Summary");
        Click(*sheet.ReportPage(4), DV_ReportPage5Dlg::kKilometers);
        Generate(modals, sheet, nullptr, false);  // stored before the criteria are shown
        Click(*sheet.ReportPage(4), DV_ReportPage5Dlg::kMiles);
        Click(*sheet.ReportPage(4), DV_ReportPage5Dlg::kTrip);
        sheet.Dispatch(DV_ReportDialog::kUndo);
        EXPECT_TRUE(Checked(sheet, 4, DV_ReportPage5Dlg::kKilometers));
        EXPECT_TRUE(Checked(sheet, 4, DV_ReportPage5Dlg::kDate));
        sheet.Dispatch(platform::IDCANCEL);
    });
    EXPECT_EQ(Option("TSM", "DistUnitsReport"), "K");
    EXPECT_EQ(Option("TSM", "SortCode"), "DTE");
}

// A Close the database refuses keeps the sheet open with what was typed; Undo then shows the stored options again,
// not the typed ones as if they were stored, and the next Close leaves the stored options as they were.
TEST_P(ReportSheetRulesTest, UndoAfterARefusedCloseShowsTheStoredOptions) {
    RefuseWrites("SelectionOptions", "update");
    WithSheet([&](DV_ReportDialog& sheet, platform::ScriptedModals&) {
        PickReport(sheet, 0, "Trip Summary");
        ASSERT_TRUE(Checked(sheet, 4, DV_ReportPage5Dlg::kMiles));
        Click(*sheet.ReportPage(4), DV_ReportPage5Dlg::kKilometers);
        sheet.Dispatch(DB_DialogCore::kClose);
        ASSERT_TRUE(sheet.isVisible());
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_NE(boxes.Shown()[0].text.find("refused by the test"), std::string::npos);
        boxes.Clear();  // the refusal was told, as it should be
        EXPECT_TRUE(Checked(sheet, 4, DV_ReportPage5Dlg::kKilometers));
        sheet.Dispatch(DV_ReportDialog::kUndo);
        EXPECT_TRUE(Checked(sheet, 4, DV_ReportPage5Dlg::kMiles));
        EXPECT_FALSE(Checked(sheet, 4, DV_ReportPage5Dlg::kKilometers));
        sheet.Dispatch(DB_DialogCore::kClose);
        EXPECT_FALSE(sheet.isVisible());
    });
    gDatabase.RollbackWork();
    AllowWrites("SelectionOptions", "update");
    EXPECT_EQ(Option("TSM", "DistUnitsReport"), "M");
}

TEST_P(ReportSheetRulesTest, EntireCompanyDropsTheStoredFleetAndItsSubFleets) {
    Exec("update SelectionOptions set RestrictByFleets='Y' where SelectionCode='TXD'");
    Exec("insert into SelectedFleets (SelectionCode, FleetID, MainFleet) values ('TXD', 'NorthEast', 'Y'), "
         "('TXD', 'NorthDeep', 'N')");
    WithSheet([&](DV_ReportDialog& sheet, platform::ScriptedModals&) {
        PickReport(sheet, 0, "Tax Data by Jurisdiction");
        auto& page = *sheet.ReportPage(1);
        auto* fleets = page.ControlAs<QListWidget>(DV_ReportPage2Dlg::kFleets);
        EXPECT_EQ(Marked(*fleets), (std::vector<std::string>{"NorthEast"}));
        EXPECT_TRUE(fleets->isEnabled());
        Click(page, DV_ReportPage2Dlg::kEntireCompany);
        EXPECT_TRUE(Marked(*fleets).empty());
        EXPECT_FALSE(fleets->isEnabled());
        sheet.Dispatch(DB_DialogCore::kClose);
    });
    gDatabase.RollbackWork();  // what the sheet stored was committed
    EXPECT_EQ(Option("TXD", "RestrictByFleets"), "N");
    EXPECT_EQ(DBCountRows("SelectedFleets", "SelectionCode='TXD'"), 0);
}

// The typed unit or trailer replaces the report's rows only when it names a usable one; on Close no check runs.
TEST_P(ReportSheetRulesTest, TypedUnitsAndTrailersReplaceTheReportsRowsOnlyWhenUsable) {
    Exec("insert into Trailers (Number) values ('TR9')");
    Exec("update Units set ActiveUnit='N' where ID='U4'");
    const struct Case {
        const char* name;
        const char* title;
        const char* code;
        int option;  // the "Selected ..." option
        int field;
        const char* typed;
        const char* table;
        const char* column;
        const char* stored;  // what the report's one row holds after Close
    } cases[] = {
        {"empty unit keeps the picked units", "Trip Summary", "TSM", DV_ReportPage2Dlg::kSelectedUnits,
         DV_ReportPage2Dlg::kUnit, "", "SelectedUnits", "UnitID", "U5"},
        {"deleted unit is not stored", "Trip Summary", "TSM", DV_ReportPage2Dlg::kSelectedUnits,
         DV_ReportPage2Dlg::kUnit, "U4", "SelectedUnits", "UnitID", "U5"},
        {"unknown unit is not stored", "Trip Summary", "TSM", DV_ReportPage2Dlg::kSelectedUnits,
         DV_ReportPage2Dlg::kUnit, "U77", "SelectedUnits", "UnitID", "U5"},
        {"unit trimmed and stored", "Trip Summary", "TSM", DV_ReportPage2Dlg::kSelectedUnits,
         DV_ReportPage2Dlg::kUnit, " \tU3 ", "SelectedUnits", "UnitID", "U3"},
        {"unknown trailer is not stored", "Distance by Jurisdiction and Trailer", "JTL",
         DV_ReportPage2Dlg::kSelectedTrailers, DV_ReportPage2Dlg::kTrailer, "NOPE", "SelectedTrailers",
         "TrailerNumber", "TR1"},
        {"trailer stored", "Distance by Jurisdiction and Trailer", "JTL", DV_ReportPage2Dlg::kSelectedTrailers,
         DV_ReportPage2Dlg::kTrailer, " TR9", "SelectedTrailers", "TrailerNumber", "TR9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Exec(std::string("delete from ") + c.table);
        Exec(std::string("insert into ") + c.table + " (SelectionCode, " + c.column + ") values ('" + c.code +
             "', '" + (c.table == std::string("SelectedUnits") ? "U5" : "TR1") + "')");
        gDatabase.CommitWork();
        WithSheet([&](DV_ReportDialog& sheet, platform::ScriptedModals&) {
            PickReport(sheet, 0, c.title);
            Click(*sheet.ReportPage(1), c.option);
            Type(*sheet.ReportPage(1), c.field, c.typed);
            sheet.Dispatch(DB_DialogCore::kClose);
        });
        EXPECT_TRUE(boxes.Shown().empty());
        const std::string code = std::string("SelectionCode='") + c.code + "'";
        EXPECT_EQ(DBCountRows(c.table, code.c_str()), 1);
        EXPECT_EQ(DBCountRows(c.table, (code + " and " + c.column + "='" + c.stored + "'").c_str()), 1);
    }
}

TEST_P(ReportSheetRulesTest, AnUnknownTrailerStopsGenerate) {
    WithSheet([&](DV_ReportDialog& sheet, platform::ScriptedModals& modals) {
        PickReport(sheet, 0, "Distance by Jurisdiction and Trailer");
        auto& page = *sheet.ReportPage(1);
        EXPECT_TRUE(Enabled(sheet, 1, DV_ReportPage2Dlg::kSelectedTrailers));
        Click(page, DV_ReportPage2Dlg::kSelectedTrailers);
        EXPECT_TRUE(Enabled(sheet, 1, DV_ReportPage2Dlg::kTrailer));
        Type(page, DV_ReportPage2Dlg::kTrailer, " NOPE ");
        sheet.Dispatch(DV_ReportDialog::kGenerate);  // refused before anything is stored: no criteria box
        EXPECT_EQ(modals.Asked().size(), 1u) << ::testing::PrintToString(modals.Asked());
        sheet.Dispatch(platform::IDCANCEL);
    });
    EXPECT_TRUE(Client().ReportChildren().empty());
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "Trailer NOPE does not exist!");
    EXPECT_EQ(Option("JTL", "RestrictByTrailers"), "N");
}

TEST_P(ReportSheetRulesTest, TheTripListMarksTheTripsOfTheReportShown) {
    Exec("insert into SelectedTrips (SelectionCode, TripNumber) values ('TDT', 'T2'), ('TSM', 'T4'), ('TSM', 'T5')");
    WithSheet([&](DV_ReportDialog& sheet, platform::ScriptedModals&) {
        PickReport(sheet, 0, "Trip Details");
        sheet.SelectPage(2);
        auto* list = sheet.ReportPage(2)->ControlAs<QListWidget>(DV_ReportPage3Dlg::kTrips);
        EXPECT_EQ(Marked(*list), (std::vector<std::string>{"T2"}));
        PickReport(sheet, 2, "Trip Summary");
        EXPECT_EQ(Marked(*list), (std::vector<std::string>{"T4", "T5"}));
        sheet.ReportPage(2)->Dispatch(DV_ReportPage3Dlg::kClearAll);
        EXPECT_TRUE(Marked(*list).empty());
        list->item(0)->setSelected(true);
        // "All trips" removes every mark, and storing leaves the report without trips.
        Click(*sheet.ReportPage(2), DV_ReportPage3Dlg::kAllTrips);
        EXPECT_TRUE(Marked(*list).empty());
        sheet.Dispatch(DB_DialogCore::kClose);
    });
    EXPECT_EQ(DBCountRows("SelectedTrips", "SelectionCode='TSM'"), 0);
    EXPECT_EQ(DBCountRows("SelectedTrips", "SelectionCode='TDT'"), 1);
}

// A trip chosen for a report and deleted since takes its choice with it: the list neither shows nor marks it, and
// storing the shown page keeps the report's other trips.
TEST_P(ReportSheetRulesTest, ATripDeletedSinceMarksNothingAndTheOtherChoicesStay) {
    Exec("update SelectionOptions set RestrictByTrips='Y' where SelectionCode='TDT'");
    Exec("insert into Trips (Number, UnitID, StartDate) values ('GONE', 'U1', '2026-04-02 08:00:00')");
    Exec("insert into SelectedTrips (SelectionCode, TripNumber) values ('TDT', 'T2'), ('TDT', 'GONE')");
    Exec("delete from Trips where Number='GONE'");
    EXPECT_EQ(DBCountRows("SelectedTrips", "TripNumber='GONE'"), 0);
    WithSheet([&](DV_ReportDialog& sheet, platform::ScriptedModals&) {
        PickReport(sheet, 0, "Trip Details");
        sheet.SelectPage(2);
        auto* list = sheet.ReportPage(2)->ControlAs<QListWidget>(DV_ReportPage3Dlg::kTrips);
        EXPECT_TRUE(list->findItems("GONE", Qt::MatchExactly).isEmpty());
        EXPECT_EQ(Marked(*list), (std::vector<std::string>{"T2"}));
        sheet.Dispatch(DB_DialogCore::kClose);
    });
    EXPECT_EQ(DBCountRows("SelectedTrips", "SelectionCode='TDT' and TripNumber='GONE'"), 0);
    EXPECT_EQ(DBCountRows("SelectedTrips", "SelectionCode='TDT' and TripNumber='T2'"), 1);
}

// Close Month waits for a report picked in the list, even when the report the sheet opens on is the weight-distance
// report itself; picking another report disables it again.
TEST_P(ReportSheetRulesTest, CloseMonthWaitsForTheWeightDistanceReportToBePicked) {
    Exec("update SelectionTitle set Type='X' where Type='R' and Code <> 'WDT'");
    WithSheet([&](DV_ReportDialog& sheet, platform::ScriptedModals&) {
        auto* list = sheet.ReportPage(0)->ControlAs<QComboBox>(DV_ReportPageDlg::kReportList);
        ASSERT_EQ(list->count(), 1);
        EXPECT_EQ(list->currentText().toStdString(), "Weight-Distance Tax");
        EXPECT_FALSE(sheet.Control(DV_ReportDialog::kCloseMonth)->isEnabled());
        PickReport(sheet, 0, "Weight-Distance Tax");
        EXPECT_TRUE(sheet.Control(DV_ReportDialog::kCloseMonth)->isEnabled());
        sheet.Dispatch(platform::IDCANCEL);
    });
    Exec("update SelectionTitle set Type='R' where Code='TXD'");
    WithSheet([&](DV_ReportDialog& sheet, platform::ScriptedModals&) {
        PickReport(sheet, 0, "Weight-Distance Tax");
        EXPECT_TRUE(sheet.Control(DV_ReportDialog::kCloseMonth)->isEnabled());
        PickReport(sheet, 0, "Tax Data by Jurisdiction");
        EXPECT_FALSE(sheet.Control(DV_ReportDialog::kCloseMonth)->isEnabled());
        sheet.Dispatch(platform::IDCANCEL);
    });
}

TEST_P(ReportSheetRulesTest, AllJurisdictionsClearsTheStoredJurisdiction) {
    Exec("update SelectionOptions set RestrictByJuris='Y' where SelectionCode in ('TDT', 'TPM')");
    Exec("insert into SelectedStates (SelectionCode, Jurisdiction) values ('TDT', 'PA'), ('TPM', 'PQ')");
    WithSheet([&](DV_ReportDialog& sheet, platform::ScriptedModals&) {
        auto& page = *sheet.ReportPage(3);
        auto* codes = page.ControlAs<QListWidget>(DV_ReportPage4Dlg::kJurisdictions);
        PickReport(sheet, 3, "Trip Permits");
        EXPECT_TRUE(Marked(*codes).empty());  // an old code is not in the list
        EXPECT_TRUE(codes->findItems("NF", Qt::MatchExactly).isEmpty());
        PickReport(sheet, 3, "Trip Details");
        EXPECT_EQ(Marked(*codes), (std::vector<std::string>{"PA"}));
        EXPECT_TRUE(codes->isEnabled());
        Click(page, DV_ReportPage4Dlg::kAllJurisdictions);
        EXPECT_TRUE(Marked(*codes).empty());
        EXPECT_FALSE(codes->isEnabled());
        sheet.Dispatch(DB_DialogCore::kClose);
    });
    EXPECT_EQ(Option("TDT", "RestrictByJuris"), "N");
    EXPECT_EQ(DBCountRows("SelectedStates", "SelectionCode='TDT'"), 0);
}

// OOR and IRP print at 100 percent (their new windows only); OOR and FPS print landscape, and the orientation is
// every report window's next print.
TEST_P(ReportSheetRulesTest, GenerateSetsThePrintScaleOfItsOwnWindowsAndTheOrientationOfAll) {
    auto fitted = [](RPT_Win& win) {
        int scale = 0, down = 0, across = 0;
        bool fit = false;
        win.Sheet().Handle()->GetPrintScale(scale, fit, down, across);
        return fit;
    };
    const auto earlier = GenerateForNorth("Trip Details", 2, "2026");
    ASSERT_EQ(earlier.size(), 1u);
    EXPECT_TRUE(fitted(*earlier[0]));
    EXPECT_EQ(RPT_Win::GetLandscape(), 0);

    const auto irp = GenerateForNorth("IRP Distance Percentages", 2, "2026");
    ASSERT_FALSE(irp.empty());
    for (RPT_Win* win : irp) EXPECT_FALSE(fitted(*win));
    EXPECT_TRUE(fitted(*earlier[0]));
    EXPECT_EQ(RPT_Win::GetLandscape(), 0);

    ASSERT_FALSE(GenerateForNorth("Fuel Purchase Summary", 2, "2026").empty());
    EXPECT_EQ(RPT_Win::GetLandscape(), 1);
    for (RPT_Win* win : ReportWindows("Fuel Purchase Summary")) EXPECT_TRUE(fitted(*win));
    const auto again = GenerateForNorth("Trip Details", 2, "2026");
    ASSERT_EQ(again.size(), 2u);
    EXPECT_EQ(RPT_Win::GetLandscape(), 0);
}

TEST_P(ReportSheetRulesTest, CloseMonthTakesEveryDayOfTheMonthPicked) {
    struct Case {
        int month;
        const char* year;
        const char* lastDay;
        const char* nextDay;
    } cases[] = {{2, "2004", "2004-02-29", "2004-03-01"},
                 {2, "2003", "2003-02-28", "2003-03-01"},
                 {4, "2026", "2026-04-30", "2026-05-01"}};
    int trip = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lastDay);
        const std::string number = "C" + std::to_string(++trip);
        const std::string first = std::string(c.lastDay).substr(0, 8) + "01";
        Exec("insert into Trips (Number, UnitID, StartDate) values ('" + number + "', 'U1', '" + first +
             " 00:00:00')");
        // The first and last day are in; the day after is not; a leg closed out for March keeps its month.
        Exec("insert into TripLegs (TripNumber, LegSequence, Jurisdiction, EnterDate, CloseOutWDMonth) values ('" +
             number + "', 1, 'OH', '" + first + " 00:00:00', NULL), ('" + number + "', 2, 'OH', '" + c.lastDay +
             " 23:59:00', 0), ('" + number + "', 3, 'OH', '" + c.nextDay + " 00:00:00', NULL), ('" + number +
             "', 4, 'OH', '" + c.lastDay + " 12:00:00', 3)");
        gDatabase.CommitWork();
        WithSheet([&](DV_ReportDialog& sheet, platform::ScriptedModals& modals) {
            PickReport(sheet, 0, "Weight-Distance Tax");
            modals.OnDialog([&](QDialog& d) {
                auto& dialog = dynamic_cast<GetMonthYearDlg&>(d);
                dialog.ControlAs<QComboBox>(GetMonthYearDlg::kMonth)->setCurrentIndex(c.month - 1);
                dialog.ControlAs<QLineEdit>(GetMonthYearDlg::kYear)->setText(c.year);
                dialog.Dispatch(platform::IDOK);
            });
            sheet.Dispatch(DV_ReportDialog::kCloseMonth);
            sheet.Dispatch(platform::IDCANCEL);
        });
        gDatabase.RollbackWork();  // the stamps were committed
        const std::string stamped = "TripNumber='" + number + "' and CloseOutWDMonth=" + std::to_string(c.month) +
                                    " and CloseOutWDYear=" + c.year;
        EXPECT_EQ(DBCountRows("TripLegs", (stamped + " and LegSequence in (1, 2)").c_str()), 2);
        EXPECT_EQ(DBCountRows("TripLegs", stamped.c_str()), 2);
        EXPECT_EQ(DBCountRows("TripLegs", ("TripNumber='" + number + "' and LegSequence=4 and CloseOutWDMonth=3")
                                              .c_str()),
                  1);
    }
}

DERVANE_DB_TEST_SUITE(ReportSheetRulesTest);

} // namespace
