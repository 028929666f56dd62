// The report selection sheet from the running program's main window, on both engines, when the database refuses
// the rows of the user's selection: Generate stops with a message instead of printing a report of another
// selection, the selection stored before stays whole, and a pick list that cannot be stored stays open.
#include "reports/ReportWindowFixture.h"

#include "platform/sql/FaultInjection.h"

using namespace reports::test;

namespace {

const char* const kNotGenerated =
    "The report's selection could not be saved in the database, so the report was not generated.";

class ReportSelectionWritesTest : public ReportWindowTest {
protected:
    void TearDown() override {
        boxes.Clear();  // the refusals' database boxes are these tests' business
        ReportWindowTest::TearDown();
    }
    // Close Month for June 2026 on the sheet of the weight-distance report; `more` runs on the sheet afterwards
    // and ends it.
    void CloseJune(const std::function<void(DV_ReportDialog&)>& more) {
        platform::ScriptedModals modals;
        modals.OnDialog([&](QDialog& d) {
            auto& sheet = dynamic_cast<DV_ReportDialog&>(d);
            PickReport(sheet, 0, "Weight-Distance Tax");
            modals.OnDialog([](QDialog& m) {
                auto& dialog = dynamic_cast<GetMonthYearDlg&>(m);
                dialog.ControlAs<QComboBox>(GetMonthYearDlg::kMonth)->setCurrentIndex(5);
                dialog.ControlAs<QLineEdit>(GetMonthYearDlg::kYear)->setText("2026");
                dialog.Dispatch(platform::IDOK);
            });
            sheet.Dispatch(DV_ReportDialog::kCloseMonth);
            more(sheet);
        });
        ASSERT_TRUE(ChooseReports());
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const auto& box : boxes.Shown()) texts.push_back(box.text);
        return texts;
    }
};

struct RefusedSelection {
    const char* name;
    const char* table;
    const char* event;
    const char* title;
    const char* code;
    // Chooses the selection on the sheet.
    std::function<void(DV_ReportDialog&)> choose;
    // The report's rows of the table, as stored before and so after the refusal.
    const char* rows;
    long before;
};

TEST_P(ReportSelectionWritesTest, GenerateStopsWhenTheSelectionCannotBeStored) {
    const auto trips = [](DV_ReportDialog& sheet) {
        sheet.SelectPage(2);
        auto& page = *sheet.ReportPage(2);
        Click(page, DV_ReportPage3Dlg::kSelectedTrips);
        auto* list = page.ControlAs<QListWidget>(DV_ReportPage3Dlg::kTrips);
        list->clearSelection();
        list->item(0)->setSelected(true);
        list->item(2)->setSelected(true);
    };
    const auto states = [](DV_ReportDialog& sheet) {
        auto& page = *sheet.ReportPage(3);
        Click(page, DV_ReportPage4Dlg::kSelectedJurisdictions);
        auto* codes = page.ControlAs<QListWidget>(DV_ReportPage4Dlg::kJurisdictions);
        codes->setCurrentItem(codes->findItems("OH", Qt::MatchExactly).front());
    };
    const RefusedSelection cases[] = {
        // The old rows go, the new ones are refused: the old ones come back.
        {"fleet", "SelectedFleets", "insert", "Tax Data by Jurisdiction", "TXD",
         [](DV_ReportDialog& sheet) { ChooseQuarterAndNorth(sheet, 2, "2026"); },
         "SelectionCode='TXD' and FleetID='North' and MainFleet='Y'", 1},
        // The old rows cannot go.
        {"trips", "SelectedTrips", "delete", "Trip Details", "TDT", trips,
         "SelectionCode='TDT' and TripNumber='T2'", 1},
        {"jurisdiction", "SelectedStates", "insert", "Trip Details", "TDT", states, "SelectionCode='TDT'", 0},
    };
    Exec("insert into SelectedFleets (SelectionCode, FleetID, MainFleet) values ('TXD', 'North', 'Y')");
    Exec("insert into SelectedTrips (SelectionCode, TripNumber) values ('TDT', 'T2')");
    gDatabase.CommitWork();
    for (const RefusedSelection& c : cases) {
        SCOPED_TRACE(c.name);
        RefuseWrites(c.table, c.event);
        boxes.Clear();
        platform::ScriptedModals modals;
        modals.OnDialog([&](QDialog& d) {
            auto& sheet = dynamic_cast<DV_ReportDialog&>(d);
            PickReport(sheet, 0, c.title);
            c.choose(sheet);
            sheet.Dispatch(DV_ReportDialog::kGenerate);
            EXPECT_TRUE(sheet.isVisible());
            sheet.Dispatch(platform::IDCANCEL);
        });
        ASSERT_TRUE(ChooseReports());
        EXPECT_EQ(modals.Asked().size(), 1u) << "no criteria box: " << ::testing::PrintToString(modals.Asked());
        EXPECT_TRUE(ReportWindows(c.title).empty());
        const std::vector<std::string> texts = Texts();
        ASSERT_EQ(texts.size(), 2u) << ::testing::PrintToString(texts);
        EXPECT_NE(texts[0].find("refused by the test"), std::string::npos) << texts[0];
        EXPECT_EQ(texts[1], kNotGenerated);
        gDatabase.RollbackWork();
        EXPECT_EQ(DBCountRows(c.table, c.rows), c.before);
        EXPECT_EQ(DBCountRows(c.table, ("SelectionCode='" + std::string(c.code) + "'").c_str()), c.before);
        AllowWrites(c.table, c.event);
    }
}

// A fleet whose sub-fleets cannot be read (their table is gone) is refused as a write the database refuses: no
// report for the fleet without its sub-fleets' trucks, and the fleet stored before stays the report's.
TEST_P(ReportSelectionWritesTest, AFleetWhoseSubFleetsCannotBeReadIsNotStoredOrReported) {
    Exec("insert into SelectedFleets (SelectionCode, FleetID, MainFleet) values ('TXD', 'South', 'Y')");
    Exec("drop table FleetFamilies");
    gDatabase.CommitWork();
    boxes.Clear();
    platform::ScriptedModals modals;
    modals.OnDialog([&](QDialog& d) {
        auto& sheet = dynamic_cast<DV_ReportDialog&>(d);
        PickReport(sheet, 0, "Tax Data by Jurisdiction");
        ChooseQuarterAndNorth(sheet, 2, "2026");
        sheet.Dispatch(DV_ReportDialog::kGenerate);
        EXPECT_TRUE(sheet.isVisible());
        sheet.Dispatch(platform::IDCANCEL);
    });
    ASSERT_TRUE(ChooseReports());
    EXPECT_TRUE(ReportWindows("Tax Data by Jurisdiction").empty());
    const std::vector<std::string> texts = Texts();
    ASSERT_EQ(texts.size(), 2u) << ::testing::PrintToString(texts);
    EXPECT_EQ(texts[1], kNotGenerated);
    gDatabase.RollbackWork();
    EXPECT_EQ(DBCountRows("SelectedFleets", "SelectionCode='TXD' and FleetID='South' and MainFleet='Y'"), 1);
    EXPECT_EQ(DBCountRows("SelectedFleets", "SelectionCode='TXD'"), 1);
}

// Close with a page whose rows the database refuses keeps the sheet open with what was chosen, and stores none of
// the pages after it: their commit would otherwise keep the refused page's options ("Selected fleet") without its
// rows, a report restricted to a fleet that has none.
TEST_P(ReportSelectionWritesTest, CloseWithARefusedPageKeepsTheSheetOpenAndStoresNoLaterPage) {
    RefuseWrites("SelectedFleets", "insert");
    boxes.Clear();
    platform::ScriptedModals modals;
    bool openAfterClose = false;
    modals.OnDialog([&](QDialog& d) {
        auto& sheet = dynamic_cast<DV_ReportDialog&>(d);
        PickReport(sheet, 0, "Tax Data by Jurisdiction");
        ChooseQuarterAndNorth(sheet, 2, "2026");
        Click(*sheet.ReportPage(4), DV_ReportPage5Dlg::kKilometers);
        sheet.Dispatch(DB_DialogCore::kClose);
        openAfterClose = sheet.isVisible();
        auto& fleets = *sheet.ReportPage(1);
        EXPECT_TRUE(fleets.ControlAs<QRadioButton>(DV_ReportPage2Dlg::kSelectedFleet)->isChecked());
        const auto marked = fleets.ControlAs<QListWidget>(DV_ReportPage2Dlg::kFleets)->selectedItems();
        ASSERT_EQ(marked.size(), 1);
        EXPECT_EQ(marked.front()->text(), "North");
        sheet.Dispatch(platform::IDCANCEL);
    });
    ASSERT_TRUE(ChooseReports());
    EXPECT_TRUE(openAfterClose);
    const std::vector<std::string> texts = Texts();
    ASSERT_EQ(texts.size(), 1u) << ::testing::PrintToString(texts);
    EXPECT_NE(texts[0].find("refused by the test"), std::string::npos) << texts[0];
    gDatabase.RollbackWork();
    EXPECT_EQ(Option("TXD", "RestrictByFleets"), "N");
    EXPECT_EQ(Option("TXD", "DistUnitsReport"), "M") << "the pages after the refused one are not stored";
    EXPECT_EQ(DBCountRows("SelectedFleets", "SelectionCode='TXD'"), 0);
    EXPECT_EQ(DBCountRows("SelectionOptions", "SelectionCode='TXD' and TaxQuarter=2"), 1)
        << "the dates page, stored before, stays stored";
}

// Every engine call of Close failed in turn while a fleet with sub-fleets over two levels replaces the report's
// fleet: the report keeps either the fleet stored before or the whole new family, never the new fleet without some
// of its sub-fleets (a family read in part would narrow the report unseen).
TEST_P(ReportSelectionWritesTest, AFleetIsStoredWithItsWholeFamilyOrNotAtAll) {
    Exec("update SelectionOptions set RestrictByFleets='Y' where SelectionCode='TXD'");
    Exec("insert into SelectedFleets (SelectionCode, FleetID, MainFleet) values ('TXD', 'South', 'Y')");
    gDatabase.CommitWork();
    const auto chooseAndClose = [this](long fault, long* calls) {
        platform::ScriptedModals modals;
        modals.OnDialog([&](QDialog& d) {
            auto& sheet = dynamic_cast<DV_ReportDialog&>(d);
            PickReport(sheet, 0, "Tax Data by Jurisdiction");
            auto* list = sheet.ReportPage(1)->ControlAs<QListWidget>(DV_ReportPage2Dlg::kFleets);
            list->setCurrentItem(list->findItems("North", Qt::MatchExactly).front());
            const long before = platform::sql::EngineCalls();
            platform::sql::InjectFault(fault);
            sheet.Dispatch(DB_DialogCore::kClose);
            platform::sql::InjectFault(0);
            if (calls != nullptr) *calls = platform::sql::EngineCalls() - before;
        });
        ASSERT_TRUE(ChooseReports());
    };
    const auto fleets = [] {
        std::vector<std::string> rows;
        DB_Query query("SelectedFleets", "FleetID, MainFleet", "SelectionCode='TXD'", nullptr, nullptr, "FleetID");
        EXPECT_TRUE(query.RunSelect());
        std::string fleet, main;
        while (query.FetchNext()) {
            query.GetString(0, fleet);
            query.GetString(1, main);
            rows.push_back(fleet + ":" + main);
        }
        query.CloseTable();
        return rows;
    };
    const std::vector<std::string> before{"South:Y"};
    const std::vector<std::string> family{"North:Y", "NorthDeep:N", "NorthEast:N"};
    long calls = 0;
    chooseAndClose(0, &calls);
    ASSERT_EQ(fleets(), family);
    ASSERT_GT(calls, 6);
    for (long step = 1; step <= calls; ++step) {
        Exec("delete from SelectedFleets where SelectionCode='TXD'");
        Exec("insert into SelectedFleets (SelectionCode, FleetID, MainFleet) values ('TXD', 'South', 'Y')");
        gDatabase.CommitWork();
        boxes.Clear();
        chooseAndClose(step, nullptr);
        EXPECT_FALSE(Texts().empty()) << "step " << step;
        gDatabase.RollbackWork();
        const std::vector<std::string> stored = fleets();
        EXPECT_TRUE(stored == before || stored == family)
            << "step " << step << ": " << ::testing::PrintToString(stored);
        EXPECT_EQ(Option("TXD", "RestrictByFleets"), "Y") << "step " << step;
    }
}

// Every engine call of picking a report in the list failed in turn, then Close: a report whose catalogue or options
// row could not be read shows other options than its own (the columns' defaults, or the report shown before), so
// no page is stored; the report's fleet, stored with "Selected fleet", stays.
TEST_P(ReportSelectionWritesTest, AReportWhoseOptionsCannotBeReadIsNotStored) {
    Exec("update SelectionOptions set RestrictByFleets='Y', DistUnitsReport='K' where SelectionCode='TXD'");
    Exec("update SelectionOptions set RestrictByFleets='N' where SelectionCode<>'TXD'");
    Exec("insert into SelectedFleets (SelectionCode, FleetID, MainFleet) values ('TXD', 'North', 'Y'), "
         "('TXD', 'NorthEast', 'N'), ('TXD', 'NorthDeep', 'N')");
    gDatabase.CommitWork();
    const auto pickAndClose = [this](long fault, long* calls) {
        platform::ScriptedModals modals;
        modals.OnDialog([&](QDialog& d) {
            auto& sheet = dynamic_cast<DV_ReportDialog&>(d);
            PickReport(sheet, 0, "Trip Summary");
            const long before = platform::sql::EngineCalls();
            platform::sql::InjectFault(fault);
            PickReport(sheet, 0, "Tax Data by Jurisdiction");
            platform::sql::InjectFault(0);
            if (calls != nullptr) *calls = platform::sql::EngineCalls() - before;
            sheet.Dispatch(DB_DialogCore::kClose);
        });
        ASSERT_TRUE(ChooseReports());
    };
    long calls = 0;
    pickAndClose(0, &calls);
    ASSERT_EQ(DBCountRows("SelectedFleets", "SelectionCode='TXD'"), 3);
    ASSERT_GT(calls, 4);
    for (long step = 1; step <= calls; ++step) {
        boxes.Clear();
        pickAndClose(step, nullptr);
        EXPECT_FALSE(Texts().empty()) << "step " << step;
        gDatabase.RollbackWork();
        EXPECT_EQ(DBCountRows("SelectedFleets", "SelectionCode='TXD'"), 3) << "step " << step;
        EXPECT_EQ(DBCountRows("SelectedFleets", "SelectionCode='TXD' and FleetID='North' and MainFleet='Y'"), 1)
            << "step " << step;
        EXPECT_EQ(Option("TXD", "RestrictByFleets"), "Y") << "step " << step;
        EXPECT_EQ(Option("TXD", "DistUnitsReport"), "K") << "step " << step;
    }
}

// A pick list whose rows are refused is told so and stays open with what was marked; the report's units stay.
TEST_P(ReportSelectionWritesTest, APickListTheDatabaseRefusesStaysOpenAndKeepsTheUnitsStoredBefore) {
    Exec("insert into SelectedUnits (SelectionCode, UnitID) values ('TSM', 'U5')");
    gDatabase.CommitWork();
    RefuseWrites("SelectedUnits", "insert");
    boxes.Clear();
    platform::ScriptedModals modals;
    modals.OnDialog([&](QDialog& d) {
        auto& sheet = dynamic_cast<DV_ReportDialog&>(d);
        PickReport(sheet, 0, "Trip Summary");
        auto& page = *sheet.ReportPage(1);
        Click(page, DV_ReportPage2Dlg::kSelectedUnits);
        Type(page, DV_ReportPage2Dlg::kUnit, "U2");
        modals.OnDialog([](QDialog& p) {
            auto& pick = dynamic_cast<DV_PickUnitDlg&>(p);
            auto* list = pick.ControlAs<QListWidget>(DV_PickListDlg::kList);
            list->item(0)->setSelected(true);
            pick.Dispatch(platform::IDOK);
            EXPECT_TRUE(pick.isVisible());
            EXPECT_FALSE(pick.StoredAny());
            EXPECT_TRUE(list->item(0)->isSelected());
            pick.Dispatch(platform::IDCANCEL);
        });
        page.Dispatch(DV_ReportPage2Dlg::kPickUnits);
        EXPECT_EQ(page.ControlAs<QLineEdit>(DV_ReportPage2Dlg::kUnit)->text(), "U2") << "the unit typed stays";
        sheet.Dispatch(platform::IDCANCEL);
    });
    ASSERT_TRUE(ChooseReports());
    const std::vector<std::string> texts = Texts();
    ASSERT_EQ(texts.size(), 2u) << ::testing::PrintToString(texts);
    EXPECT_NE(texts[0].find("refused by the test"), std::string::npos) << texts[0];
    EXPECT_EQ(texts[1], "The choice could not be saved in the database.");
    gDatabase.RollbackWork();
    EXPECT_EQ(DBCountRows("SelectedUnits", "SelectionCode='TSM'"), 1);
    EXPECT_EQ(DBCountRows("SelectedUnits", "SelectionCode='TSM' and UnitID='U5'"), 1);
}

// A pick list read in part, every engine call of filling it failed in turn: OK is refused with the pick list's
// message, and the report's units stay as stored (the units not read would otherwise go).
TEST_P(ReportSelectionWritesTest, APickListReadInPartKeepsTheUnitsStoredBefore) {
    Exec("insert into SelectedUnits (SelectionCode, UnitID) values ('TSM', 'U5'), ('TSM', 'U2')");
    Exec("update SelectionOptions set RestrictByUnits='Y' where SelectionCode='TSM'");
    gDatabase.CommitWork();
    const auto pickAndOk = [this](long fault, long* calls) {
        platform::ScriptedModals modals;
        modals.OnDialog([&](QDialog& d) {
            auto& sheet = dynamic_cast<DV_ReportDialog&>(d);
            PickReport(sheet, 0, "Trip Summary");
            auto& page = *sheet.ReportPage(1);
            const long before = platform::sql::EngineCalls();
            modals.OnDialog([&](QDialog& p) {
                platform::sql::InjectFault(0);
                if (calls != nullptr) *calls = platform::sql::EngineCalls() - before;
                auto& pick = dynamic_cast<DV_PickUnitDlg&>(p);
                pick.Dispatch(platform::IDOK);  // a list refused stays open and ends with Cancel
            });
            platform::sql::InjectFault(fault);
            page.Dispatch(DV_ReportPage2Dlg::kPickUnits);
            platform::sql::InjectFault(0);
            sheet.Dispatch(platform::IDCANCEL);
        });
        ASSERT_TRUE(ChooseReports());
    };
    long calls = 0;
    pickAndOk(0, &calls);
    ASSERT_EQ(DBCountRows("SelectedUnits", "SelectionCode='TSM'"), 2) << "a whole list stores the units marked";
    ASSERT_GT(calls, 2);
    for (long step = 1; step <= calls; ++step) {
        boxes.Clear();
        pickAndOk(step, nullptr);
        const std::vector<std::string> texts = Texts();
        EXPECT_FALSE(texts.empty()) << "step " << step;
        gDatabase.RollbackWork();
        EXPECT_EQ(DBCountRows("SelectedUnits", "SelectionCode='TSM' and UnitID in ('U5', 'U2')"), 2)
            << "step " << step << ": " << ::testing::PrintToString(texts);
        EXPECT_EQ(DBCountRows("SelectedUnits", "SelectionCode='TSM'"), 2) << "step " << step;
    }
}

// A stamp the database refuses stamps no leg and leaves the sheet's work whole; stamps made stay when a page that
// is stored later is refused and rolled back.
TEST_P(ReportSelectionWritesTest, CloseMonthKeepsItsStampsApartFromTheSheetsRefusedWrites) {
    const std::string june = "CloseOutWDMonth=6 and CloseOutWDYear=2026";
    RefuseWrites("TripLegs", "update");
    boxes.Clear();
    CloseJune([](DV_ReportDialog& sheet) {
        Click(*sheet.ReportPage(4), DV_ReportPage5Dlg::kKilometers);
        sheet.Dispatch(DB_DialogCore::kClose);
    });
    std::vector<std::string> texts = Texts();
    ASSERT_EQ(texts.size(), 1u) << ::testing::PrintToString(texts);
    EXPECT_NE(texts[0].find("refused by the test"), std::string::npos) << texts[0];
    gDatabase.RollbackWork();
    EXPECT_EQ(DBCountRows("TripLegs", june.c_str()), 0);
    EXPECT_EQ(Option("WDT", "DistUnitsReport"), "K") << "the page was stored and committed after the refusal";
    AllowWrites("TripLegs", "update");

    // The first page stored is refused and rolled back: the stamps made before are not taken with it.
    RefuseWrites("SelectionOptions", "update");
    boxes.Clear();
    CloseJune([](DV_ReportDialog& sheet) {
        Click(*sheet.ReportPage(0), DV_ReportPage1Dlg::kNoDates);
        sheet.Dispatch(DB_DialogCore::kClose);
    });
    texts = Texts();
    ASSERT_FALSE(texts.empty());
    for (const std::string& text : texts) EXPECT_NE(text.find("refused by the test"), std::string::npos) << text;
    gDatabase.RollbackWork();
    EXPECT_EQ(DBCountRows("TripLegs", june.c_str()), 2) << "T3's June legs";
    EXPECT_EQ(Option("WDT", "RestrictByDate"), "Q");
    AllowWrites("SelectionOptions", "update");
}

// A page read in part, every engine call of filling it failed in turn: Close then keeps the report's choice as
// stored (storing the choice shown by a list, or marks, read in part would drop the quarter, fleet, trips or
// jurisdiction that were not read).
TEST_P(ReportSelectionWritesTest, APageReadInPartKeepsTheSelectionStoredBefore) {
    struct Case {
        const char* name;
        const char* title;
        const char* code;
        const char* table;
        const char* rows;  // the report's rows, stored before and so after
        long count;
        std::function<void(DV_ReportDialog&)> fill;
    } cases[] = {
        // The quarter is stored from the list of periods: one not read would be stored as none (0).
        {"tax periods", "Tax Data by Jurisdiction", "TXD", "SelectionOptions",
         "SelectionCode='TXD' and RestrictByDate='Q' and TaxQuarter=3", 1,
         [](DV_ReportDialog& sheet) { sheet.ReportPage(0)->LoadFields(); }},
        {"fleet", "Tax Data by Jurisdiction", "TXD", "SelectedFleets",
         "SelectionCode='TXD' and FleetID='North' and MainFleet='Y'", 1,
         [](DV_ReportDialog& sheet) { sheet.ReportPage(1)->LoadFields(); }},
        {"trips", "Trip Details", "TDT", "SelectedTrips", "SelectionCode='TDT' and TripNumber in ('T2', 'T3')", 2,
         [](DV_ReportDialog& sheet) { sheet.SelectPage(2); }},
        {"jurisdiction", "Trip Details", "TDT", "SelectedStates", "SelectionCode='TDT' and Jurisdiction='OH'", 1,
         [](DV_ReportDialog& sheet) { sheet.ReportPage(3)->LoadFields(); }},
    };
    Exec("update SelectionOptions set RestrictByFleets='Y', TaxQuarter=3 where SelectionCode='TXD'");
    Exec("insert into SelectedFleets (SelectionCode, FleetID, MainFleet) values ('TXD', 'North', 'Y')");
    Exec("insert into SelectedTrips (SelectionCode, TripNumber) values ('TDT', 'T2'), ('TDT', 'T3')");
    Exec("insert into SelectedStates (SelectionCode, Jurisdiction) values ('TDT', 'OH')");
    gDatabase.CommitWork();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string all = std::string("SelectionCode='") + c.code + "'";
        const auto fillAndClose = [&](long fault, long* calls) {
            platform::ScriptedModals modals;
            modals.OnDialog([&](QDialog& d) {
                auto& sheet = dynamic_cast<DV_ReportDialog&>(d);
                PickReport(sheet, 0, c.title);
                const long before = platform::sql::EngineCalls();
                platform::sql::InjectFault(fault);
                c.fill(sheet);
                platform::sql::InjectFault(0);
                if (calls != nullptr) *calls = platform::sql::EngineCalls() - before;
                sheet.Dispatch(DB_DialogCore::kClose);
            });
            ASSERT_TRUE(ChooseReports());
        };
        long calls = 0;
        fillAndClose(0, &calls);
        ASSERT_EQ(DBCountRows(c.table, c.rows), c.count);
        const long stored = DBCountRows(c.table, all.c_str());  // North's sub-fleets too
        ASSERT_GT(calls, 2);
        for (long step = 1; step <= calls; ++step) {
            boxes.Clear();
            fillAndClose(step, nullptr);
            EXPECT_FALSE(Texts().empty()) << "step " << step;
            gDatabase.RollbackWork();
            EXPECT_EQ(DBCountRows(c.table, c.rows), c.count) << "step " << step;
            EXPECT_EQ(DBCountRows(c.table, all.c_str()), stored) << "step " << step;
        }
    }
}

} // namespace

DERVANE_DB_TEST_SUITE(ReportSelectionWritesTest);
