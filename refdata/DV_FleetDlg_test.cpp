// The fleet dialog on both engines: new fleets and sub-fleets, the hierarchy that never holds a cycle, retiring,
// renaming (never onto a retired fleet's name; every reference follows in one transaction), unit assignments from
// dates read into real dates, and the cached tax computation dropped after each change.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>

#include "foundation/db/DBHelpers.h"
#include "foundation/db/DB_General.h"
#include "foundation/db/DB_Record.h"
#include "foundation/ui/DB_DialogCore.h"
#include "foundation/ui/DC_LBXChecks.h"
#include "platform/window/Application.h"
#include "refdata/AssignmentDate.h"
#include "refdata/DV_FleetDlg.h"
#include "refdata/DV_FleetDlgPages.h"
#include "refdata/RefDataHelpers.h"
#include "refdata/RefDataTestSupport.h"

using namespace refdata::test;

namespace {

class FleetDlgTest : public testsupport::DbTest {
protected:
    static void SetUpTestSuite() { platform::Application::Ensure(); }
    void SetUp() override {
        DbTest::SetUp();
        DB_DialogCore::SetTaxCalcsInvalidator([this] { ++dropped; });
    }
    void TearDown() override {
        DB_DialogCore::SetTaxCalcsInvalidator({});
        DbTest::TearDown();
    }

    // Runs the fleet dialog with the action; the dialog is closed afterwards when the action left it open.
    void Run(const std::function<void(DV_FleetDlg&)>& action) {
        modals.OnDialog([&](QDialog& d) {
            auto& dialog = dynamic_cast<DV_FleetDlg&>(d);
            action(dialog);
            if (dialog.isVisible()) {
                dialog.Dispatch(DB_DialogCore::kClose);
            }
        });
        DV_FleetDlg dialog(nullptr);
        dialog.Execute();
    }
    // Answers the fleet pick dialog with the fleet.
    void PickFleet(const std::string& name) {
        modals.OnDialog([name](QDialog& d) {
            auto& pick = static_cast<platform::Dialog&>(d);
            auto* list = pick.ControlAs<QComboBox>(2105);
            list->setCurrentIndex(list->findText(QString::fromStdString(name)));
            pick.Dispatch(platform::IDOK);
        });
    }
    // Answers a date dialog with each text in turn, pressing OK after each.
    void AnswerDates(std::vector<std::string> texts, const std::string& unit = {}) {
        modals.OnDialog([texts, unit](QDialog& d) {
            auto& dialog = static_cast<platform::Dialog&>(d);
            if (auto* list = dialog.ControlAs<QComboBox>(2109); list && !unit.empty()) {
                list->setCurrentIndex(list->findText(QString::fromStdString(unit)));
            }
            for (const std::string& text : texts) {
                dialog.ControlAs<QLineEdit>(100)->setText(QString::fromStdString(text));
                dialog.Dispatch(platform::IDOK);
            }
        });
    }
    static std::string Value(const char* table, const char* column, const char* where) {
        DB_Record row(table, column, where);
        row.Read();
        std::string value;
        row.GetString(column, value);
        return value;
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const auto& box : boxes.Shown()) {
            texts.push_back(box.text);
        }
        return texts;
    }

    platform::ScriptedModals modals;
    int dropped = 0;
};

// Writes the database refuses leave the dialog showing what the database holds: no refused fleet in the lists, a
// registration mark still to be saved, a sub-fleet still in its place; and nothing of them is stored.
TEST_P(FleetDlgTest, RefusedWritesLeaveTheDialogShowingWhatTheDatabaseHolds)
{
    Exec("insert into Fleets (FleetName, Active) values ('North', 'Y')");
    Exec("insert into Fleets (FleetName, Active) values ('West', 'Y')");
    Exec("insert into FleetFamilies (FleetID, ParentFleetID) values ('West', 'North')");
    gDatabase.CommitWork();
    RefuseWrites("Fleets", "insert", "NEW.FleetName = 'BAD'");
    RefuseWrites("FleetRegistered", "insert");
    RefuseWrites("FleetFamilies", "delete");
    Run([&](DV_FleetDlg& dialog) {
        AnswerInput(modals, "BAD");
        dialog.Dispatch(DV_FleetDlg::kNewFleet);
        EXPECT_EQ(DV_FleetDlg::FleetNameList(), (std::vector<std::string>{"North", "West"}));
        EXPECT_EQ(dialog.CurrentFleet(), "North");
        EXPECT_EQ(dialog.Page(0)->Selector()->currentText().toStdString(), "North");

        auto* registered = static_cast<DV_FleetDlgPage1*>(dialog.Page(0))->Registered();
        ASSERT_GT(registered->Count(), 0);
        registered->SetItemData(0, DC_LBXChecks::MarkChanged(1));
        dialog.Dispatch(DB_DialogCore::kClose);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_TRUE(DC_LBXChecks::IsChanged(registered->ItemData(0))) << "to be saved again";
        registered->SetItemData(0, 0);

        dialog.TabStrip()->SelectPage(1);
        QListWidget* subFleets = static_cast<DV_FleetDlgPage2*>(dialog.Page(1))->SubFleets();
        ASSERT_EQ(subFleets->count(), 1);
        subFleets->setCurrentRow(0);
        dialog.Dispatch(DV_FleetDlg::kRemove);
        EXPECT_EQ(subFleets->count(), 1);
    });
    EXPECT_EQ(DBCountRows("Fleets"), 2);
    EXPECT_EQ(DBCountRows("FleetRegistered"), 0);
    EXPECT_EQ(DBCountRows("FleetFamilies", "FleetID = 'West' and ParentFleetID = 'North'"), 1);
    for (const std::string& text : Texts()) {
        EXPECT_NE(text.find("refused by the test"), std::string::npos) << text;
    }
    EXPECT_FALSE(Texts().empty());
}

TEST_P(FleetDlgTest, NewFleetsGetASubFleetAndACycleIsRefused)
{
    std::string first, second;
    const int counter = DV_FleetDlg::NewFleetCounter();
    Run([&](DV_FleetDlg& dialog) {
        AnswerInput(modals, "North", true, &first);
        dialog.Dispatch(DV_FleetDlg::kNewFleet);
        AnswerInput(modals, "West", true, &second);
        dialog.Dispatch(DV_FleetDlg::kNewFleet);
        EXPECT_EQ(DV_FleetDlg::FleetNameList(), (std::vector<std::string>{"North", "West"}));
        EXPECT_EQ(dialog.CurrentFleet(), "West");
        Type(*dialog.Page(0), 105, "LIC-9");

        // West below North.
        dialog.Page(0)->Selector()->setCurrentIndex(0);
        dialog.Page(0)->FleetSelected();
        dialog.TabStrip()->SelectPage(1);
        PickFleet("West");
        dialog.Dispatch(DV_FleetDlg::kAdd);
        EXPECT_EQ(static_cast<DV_FleetDlgPage2*>(dialog.Page(1))->SubFleets()->count(), 1);

        // North below West would be a cycle.
        dialog.Page(1)->Selector()->setCurrentIndex(1);
        dialog.Page(1)->FleetSelected();
        PickFleet("North");
        dialog.Dispatch(DV_FleetDlg::kAdd);
    });
    // Proposals count on through the run.
    EXPECT_EQ(first, "NewFleet" + std::to_string(counter + 1));
    EXPECT_EQ(second, "NewFleet" + std::to_string(counter + 2));
    EXPECT_EQ(Value("Fleets", "LicenseNumber", "FleetName = 'West'"), "LIC-9");
    EXPECT_EQ(Value("FleetFamilies", "ParentFleetID", "FleetID = 'West'"), "North");
    EXPECT_EQ(DBCountRows("FleetFamilies"), 1);
    EXPECT_EQ(Texts(), std::vector<std::string>{"Fleet West is a subfleet of fleet North."});
    EXPECT_GE(dropped, 1);
}

TEST_P(FleetDlgTest, NewFleetNamesAreCheckedBeforeTheyAreLookedUp)
{
    Exec("insert into Fleets (FleetName) values ('North')");
    Run([&](DV_FleetDlg& dialog) {
        for (const char* name : {"O'Hare", "Tab\tName", "   ", "North"}) {
            AnswerInput(modals, name);
            dialog.Dispatch(DV_FleetDlg::kNewFleet);
        }
    });
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Apostrophes are not allowed in fleet name",
                                                 "Tabs are not allowed in fleet name",
                                                 "Empty fleet names are not allowed", "Fleet North already exists!"}));
    EXPECT_EQ(DBCountRows("Fleets"), 1);
}

TEST_P(FleetDlgTest, RenameTakesEveryReferenceAlongButNeverARetiredName)
{
    Exec("insert into Fleets (FleetName) values ('Alpha')");
    Exec("insert into Fleets (FleetName, Active) values ('Old', 'N')");
    Exec("insert into Units (ID, FleetID) values ('U1', 'Alpha')");
    Exec("insert into UnitHistory (RecordNumber, UnitID, AssignmentDate, FleetName) values (1, 'U1', '2026-01-01', "
         "'Alpha')");
    Exec("insert into Trips (Number, UnitID, FleetID, StartDate) values ('T1', 'U1', 'Alpha', '2026-01-05')");
    Exec("insert into Trips (Number, UnitID, FleetID, StartDate) values ('T2', 'U1', 'Old', '2025-01-05')");
    Exec("insert into FleetFamilies (FleetID, ParentFleetID) values ('Alpha', 'Old')");
    Exec("insert into FleetRegistered (FleetID, Jurisdiction) values ('Alpha', 'ON')");
    Run([&](DV_FleetDlg& dialog) {
        AnswerInput(modals, "Old");
        AnswerInput(modals, "Beta");
        dialog.Dispatch(DV_FleetDlg::kChangeName);
        EXPECT_EQ(dialog.CurrentFleet(), "Beta");
    });
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "Fleet Old exists in historic records. A fleet cannot be renamed to the name of "
                                     "a retired fleet; choose another name.");
    EXPECT_EQ(DBCountRows("Fleets", "FleetName = 'Beta' and Active = 'Y'"), 1);
    EXPECT_EQ(DBCountRows("Fleets", "FleetName = 'Old' and Active = 'N'"), 1);
    EXPECT_EQ(DBCountRows("Fleets", "FleetName = 'Alpha'"), 0);
    EXPECT_EQ(Value("Units", "FleetID", "ID = 'U1'"), "Beta");
    EXPECT_EQ(Value("UnitHistory", "FleetName", "RecordNumber = 1"), "Beta");
    EXPECT_EQ(Value("Trips", "FleetID", "Number = 'T1'"), "Beta");
    EXPECT_EQ(Value("Trips", "FleetID", "Number = 'T2'"), "Old");
    EXPECT_EQ(Value("FleetFamilies", "FleetID", "ParentFleetID = 'Old'"), "Beta");
    EXPECT_EQ(Value("FleetRegistered", "FleetID", "Jurisdiction = 'ON'"), "Beta");
    EXPECT_GE(dropped, 1);
}

// A retirement the database refuses halfway leaves the fleet as it was: active, in the list, and still a sub-fleet
// of its parent, whichever of its two writes (the retire, the unlink from the parent) is refused.
TEST_P(FleetDlgTest, ARetireRefusedHalfwayLeavesTheFleetUnderItsParent)
{
    struct Case {
        const char* table;
        const char* event;
    };
    for (const Case& c : {Case{"Fleets", "update"}, Case{"FleetFamilies", "delete"}}) {
        SCOPED_TRACE(c.table);
        Exec("delete from FleetFamilies");
        Exec("delete from Fleets");
        Exec("insert into Fleets (FleetName, Active) values ('Beta', 'Y'), ('Gamma', 'Y')");
        Exec("insert into FleetFamilies (FleetID, ParentFleetID) values ('Gamma', 'Beta')");
        ASSERT_TRUE(gDatabase.CommitWork());
        RefuseWrites(c.table, c.event);
        boxes.Clear();
        Run([&](DV_FleetDlg& dialog) {
            dialog.Page(0)->Selector()->setCurrentIndex(1);
            dialog.Page(0)->FleetSelected();
            ASSERT_EQ(dialog.CurrentFleet(), "Gamma");
            boxes.Answer(platform::BoxAnswer::Yes);
            dialog.Dispatch(DV_FleetDlg::kDeleteFleet);
            EXPECT_EQ(DV_FleetDlg::FleetNameList(), (std::vector<std::string>{"Beta", "Gamma"}));
        });
        AllowWrites(c.table, c.event);
        EXPECT_EQ(Value("Fleets", "Active", "FleetName = 'Gamma'"), "Y");
        EXPECT_EQ(DBCountRows("FleetFamilies", "FleetID = 'Gamma' and ParentFleetID = 'Beta'"), 1);
        ASSERT_EQ(Texts().size(), 2u) << ::testing::PrintToString(Texts());
        EXPECT_NE(Texts()[1].find("refused by the test"), std::string::npos) << Texts()[1];
    }
}

TEST_P(FleetDlgTest, AFleetWithActiveUnitsOrSubFleetsStaysActive)
{
    Exec("insert into Fleets (FleetName) values ('Alpha'), ('Beta'), ('Gamma')");
    Exec("insert into Units (ID, FleetID) values ('U1', 'Alpha')");
    Exec("insert into Units (ID, FleetID, ActiveUnit) values ('U2', 'Gamma', 'N')");
    Exec("insert into FleetFamilies (FleetID, ParentFleetID) values ('Gamma', 'Beta')");
    Exec("insert into FleetRegistered (FleetID, Jurisdiction) values ('Gamma', 'OH')");
    Exec("insert into Trips (Number, UnitID, FleetID) values ('T1', 'U2', 'Gamma')");
    Run([&](DV_FleetDlg& dialog) {
        for (int index : {0, 1, 2}) {
            dialog.Page(0)->Selector()->setCurrentIndex(index);
            dialog.Page(0)->FleetSelected();
            boxes.Answer(platform::BoxAnswer::Yes);
            dialog.Dispatch(DV_FleetDlg::kDeleteFleet);
        }
    });
    EXPECT_EQ(Texts(), (std::vector<std::string>{
                           "Are you sure you want to delete fleet Alpha?",
                           "There are units assigned to fleet Alpha. Fleet cannot be deleted.",
                           "Are you sure you want to delete fleet Beta?",
                           "Fleet Beta has sub-fleets. Fleet cannot be deleted.",
                           "Are you sure you want to delete fleet Gamma?"}));
    EXPECT_EQ(DBCountRows("Fleets", "Active = 'Y'"), 2);
    // Gamma, with only a retired unit, is retired and leaves the hierarchy; its registrations and its name in
    // the trips stay.
    EXPECT_EQ(Value("Fleets", "Active", "FleetName = 'Gamma'"), "N");
    EXPECT_EQ(DBCountRows("FleetFamilies"), 0);
    EXPECT_EQ(DBCountRows("FleetRegistered", "FleetID = 'Gamma'"), 1);
    EXPECT_EQ(Value("Trips", "FleetID", "Number = 'T1'"), "Gamma");
}

TEST_P(FleetDlgTest, UnitsAreAssignedFromRealDatesAndLaterAssignmentsWin)
{
    Exec("insert into Fleets (FleetName) values ('Alpha'), ('Beta')");
    Exec("insert into Units (ID) values ('U1'), ('U2')");
    Exec("insert into Trips (Number, UnitID, StartDate) values ('T1', 'U1', '2005-04-01')");
    Run([&](DV_FleetDlg& dialog) {
        dialog.TabStrip()->SelectPage(2);
        // Alpha from 5 March 2005, typed with a two-digit year; a day that does not exist is refused first.
        AnswerDates({"02/30/05", "3/5/05", "03-05-05"}, "U1");
        dialog.Dispatch(DV_FleetDlg::kAdd);
        EXPECT_EQ(static_cast<DV_FleetDlgPage3*>(dialog.Page(2))->Units()->count(), 1);
        // Beta from before that day is refused: the later row names Alpha.
        dialog.Page(2)->Selector()->setCurrentIndex(1);
        dialog.Page(2)->FleetSelected();
        AnswerDates({"01.15.2005"}, "U1");
        dialog.Dispatch(DV_FleetDlg::kAdd);
    });
    EXPECT_EQ(Texts(), (std::vector<std::string>{
                           "Invalid date format!", "Invalid date format!",
                           "Unit U1 has been assigned to a different fleet on a later date.\nCannot perform the "
                           "specified fleet assignment!"}));
    EXPECT_EQ(Value("UnitHistory", "AssignmentDate", "UnitID = 'U1'").substr(0, 10), "2005-03-05");
    EXPECT_EQ(Value("Units", "FleetID", "ID = 'U1'"), "Alpha");
    EXPECT_EQ(Value("Trips", "FleetID", "Number = 'T1'"), "Alpha");
    EXPECT_GE(dropped, 1);
}

// An assignment is stored at once or not at all: the unit's fleet, its history row and its trips' fleet are three
// writes, and one the database refuses takes the others back, so that Close commits no half of it.
TEST_P(FleetDlgTest, AnAssignmentTheDatabaseRefusesLeavesTheUnitAsItWas)
{
    Exec("insert into Fleets (FleetName) values ('Alpha')");
    Exec("insert into Units (ID) values ('U1')");
    Exec("insert into Trips (Number, UnitID, StartDate) values ('T1', 'U1', '2005-04-01')");
    RefuseWrites("Trips", "update");
    Run([&](DV_FleetDlg& dialog) {
        dialog.TabStrip()->SelectPage(2);
        AnswerDates({"03-05-05"}, "U1");
        dialog.Dispatch(DV_FleetDlg::kAdd);
        EXPECT_EQ(static_cast<DV_FleetDlgPage3*>(dialog.Page(2))->Units()->count(), 0);
    });
    const std::vector<std::string> shown = Texts();
    ASSERT_FALSE(shown.empty());
    EXPECT_NE(shown.front().find("refused by the test"), std::string::npos) << shown.front();
    EXPECT_EQ(Value("Units", "FleetID", "ID = 'U1'"), "");
    EXPECT_EQ(DBCountRows("UnitHistory", "UnitID = 'U1'"), 0);
    EXPECT_EQ(Value("Trips", "FleetID", "Number = 'T1'"), "");

    AllowWrites("Trips", "update");
    Run([&](DV_FleetDlg& dialog) {
        dialog.TabStrip()->SelectPage(2);
        AnswerDates({"03-05-05"}, "U1");
        dialog.Dispatch(DV_FleetDlg::kAdd);
    });
    EXPECT_EQ(Value("Units", "FleetID", "ID = 'U1'"), "Alpha");
    EXPECT_EQ(Value("Trips", "FleetID", "Number = 'T1'"), "Alpha");
}

TEST_P(FleetDlgTest, ARetiredFleetComesBackWithItsDataAndADeeperSubFleetMovesUp)
{
    Exec("insert into Fleets (FleetName, Active, LicenseNumber) values ('Old', 'N', 'KEPT')");
    Exec("insert into Fleets (FleetName) values ('Top'), ('Mid'), ('Low'), ('Leaf'), ('Stay')");
    Exec("insert into FleetFamilies (FleetID, ParentFleetID) values ('Mid', 'Top'), ('Low', 'Mid'), ('Leaf', 'Low'), "
         "('Stay', 'Mid')");
    boxes.Answer(platform::BoxAnswer::Yes); // re-activate Old
    boxes.Answer(platform::BoxAnswer::Yes); // move Low directly below Top
    Run([&](DV_FleetDlg& dialog) {
        AnswerInput(modals, "Old");
        dialog.Dispatch(DV_FleetDlg::kNewFleet);
        EXPECT_EQ(dialog.CurrentFleet(), "Old");
        EXPECT_EQ(dialog.Page(0)->ControlAs<QLineEdit>(105)->text().toStdString(), "KEPT");
        const auto& names = DV_FleetDlg::FleetNameList();
        dialog.Page(0)->Selector()->setCurrentIndex(
            static_cast<int>(std::find(names.begin(), names.end(), "Top") - names.begin()));
        dialog.Page(0)->FleetSelected();
        dialog.TabStrip()->SelectPage(1);
        PickFleet("Low");
        dialog.Dispatch(DV_FleetDlg::kAdd);
        // Removing Mid from Top keeps Mid's own sub-fleets below it.
        QListWidget* list = static_cast<DV_FleetDlgPage2*>(dialog.Page(1))->SubFleets();
        ASSERT_EQ(list->count(), 2);
        list->setCurrentRow(refdata::FindLine(list, "Mid"));
        dialog.Dispatch(DV_FleetDlg::kRemove);
        EXPECT_EQ(list->count(), 1);
    });
    EXPECT_EQ(Texts(), (std::vector<std::string>{
                           "Fleet Old exists in historic records. Do you want to re-activate this fleet?",
                           "Fleet Low is already assigned to fleet Mid. Do you want reassign it to fleet Top"}));
    EXPECT_EQ(Value("Fleets", "Active", "FleetName = 'Old'"), "Y");
    EXPECT_EQ(Value("Fleets", "LicenseNumber", "FleetName = 'Old'"), "KEPT");
    EXPECT_EQ(Value("FleetFamilies", "ParentFleetID", "FleetID = 'Low'"), "Top");
    EXPECT_EQ(Value("FleetFamilies", "ParentFleetID", "FleetID = 'Leaf'"), "Low");
    EXPECT_EQ(DBCountRows("FleetFamilies", "FleetID = 'Mid'"), 0);
    EXPECT_EQ(Value("FleetFamilies", "ParentFleetID", "FleetID = 'Stay'"), "Mid");
}

// A fleet two levels above the current one is refused as well as its direct parent: the walk goes to the top.
TEST_P(FleetDlgTest, AFleetAboveTheParentIsNoSubFleetEither)
{
    Exec("insert into Fleets (FleetName) values ('Top'), ('Mid'), ('Low')");
    Exec("insert into FleetFamilies (FleetID, ParentFleetID) values ('Mid', 'Top'), ('Low', 'Mid')");
    Run([&](DV_FleetDlg& dialog) {
        const auto& names = DV_FleetDlg::FleetNameList();
        dialog.Page(1)->Selector()->setCurrentIndex(
            static_cast<int>(std::find(names.begin(), names.end(), "Low") - names.begin()));
        dialog.Page(1)->FleetSelected();
        dialog.TabStrip()->SelectPage(1);
        PickFleet("Top");
        dialog.Dispatch(DV_FleetDlg::kAdd);
        EXPECT_EQ(static_cast<DV_FleetDlgPage2*>(dialog.Page(1))->SubFleets()->count(), 0);
    });
    EXPECT_EQ(Texts(), std::vector<std::string>{"Fleet Low is a subfleet of fleet Top."});
    EXPECT_EQ(DBCountRows("FleetFamilies"), 2);
    EXPECT_EQ(DBCountRows("FleetFamilies", "FleetID = 'Top'"), 0);
}

// The dialog opens on the first active fleet by name on every page; with no active fleet the selector is empty,
// the commands that need a fleet are off and the pages show column defaults, and Close writes nothing.
TEST_P(FleetDlgTest, TheDialogOpensOnTheFirstActiveFleetOrOnColumnDefaults)
{
    Exec("insert into Fleets (FleetName, Active, Description) values ('Zeta', 'Y', 'Last'), ('Beta', 'Y', 'First'), "
         "('Alpha', 'N', 'Retired')");
    Run([&](DV_FleetDlg& dialog) {
        EXPECT_EQ(DV_FleetDlg::FleetNameList(), (std::vector<std::string>{"Beta", "Zeta"}));
        for (int page = 0; page < 4; ++page) {
            EXPECT_EQ(dialog.Page(page)->Selector()->currentText().toStdString(), "Beta") << page;
        }
        EXPECT_EQ(dialog.Page(0)->ControlAs<QLineEdit>(103)->text().toStdString(), "First");
        EXPECT_TRUE(dialog.Control(DV_FleetDlg::kChangeName)->isEnabled());
        EXPECT_TRUE(dialog.Control(DV_FleetDlg::kDeleteFleet)->isEnabled());
    });
    Exec("update Fleets set Active = 'N'");
    gDatabase.CommitWork();
    Run([&](DV_FleetDlg& dialog) {
        EXPECT_TRUE(DV_FleetDlg::FleetNameList().empty());
        for (int page = 0; page < 4; ++page) {
            EXPECT_EQ(dialog.Page(page)->Selector()->count(), 0) << page;
        }
        EXPECT_EQ(dialog.Page(0)->ControlAs<QLineEdit>(103)->text().toStdString(), "");
        EXPECT_FALSE(dialog.Control(DV_FleetDlg::kChangeName)->isEnabled());
        EXPECT_FALSE(dialog.Control(DV_FleetDlg::kDeleteFleet)->isEnabled());
        dialog.TabStrip()->SelectPage(1);
        EXPECT_FALSE(dialog.Control(DV_FleetDlg::kAdd)->isEnabled());
    });
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_EQ(DBCountRows("Fleets", "Active = 'N'"), 3);
    EXPECT_EQ(Value("Fleets", "Description", "FleetName = 'Zeta'"), "Last");
}

// Every box of New Fleet takes the next number, a cancelled one too; Change Name opens empty and, refused a name
// an active fleet has, opens again with what was typed.
TEST_P(FleetDlgTest, ProposalsCountOnAndARefusedRenameAsksAgainWithTheTypedName)
{
    Exec("insert into Fleets (FleetName) values ('Alpha'), ('Beta')");
    const int counter = DV_FleetDlg::NewFleetCounter();
    std::string first, second, third, rename, again;
    Run([&](DV_FleetDlg& dialog) {
        AnswerInput(modals, "", false, &first);
        dialog.Dispatch(DV_FleetDlg::kNewFleet);
        AnswerInput(modals, "O'Neil", true, &second);
        dialog.Dispatch(DV_FleetDlg::kNewFleet);
        AnswerInput(modals, "", false, &third);
        dialog.Dispatch(DV_FleetDlg::kNewFleet);

        AnswerInput(modals, "Beta", true, &rename);
        AnswerInput(modals, "", false, &again);
        dialog.Dispatch(DV_FleetDlg::kChangeName);
        EXPECT_EQ(dialog.CurrentFleet(), "Alpha");
    });
    EXPECT_EQ(first, "NewFleet" + std::to_string(counter + 1));
    EXPECT_EQ(second, "NewFleet" + std::to_string(counter + 2));
    EXPECT_EQ(third, "NewFleet" + std::to_string(counter + 3));
    EXPECT_EQ(rename, "");
    EXPECT_EQ(again, "Beta");
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Apostrophes are not allowed in fleet name",
                                                 "Fleet Beta already exists!"}));
    EXPECT_EQ(boxes.Shown().front().title, "Error");
    EXPECT_EQ(DBCountRows("Fleets"), 2);
    EXPECT_EQ(DBCountRows("Fleets", "FleetName = 'Alpha'"), 1);
}

// A registration is found by the beginning of its item ("on" marks "ON <account>"), and unmarking that item deletes
// the row whatever its case; "PQ" and "NF" are never offered; a new registration carries the fleet's license
// number. A fleet without a base jurisdiction shows the company's, stored only once the fleet is saved for a change.
TEST_P(FleetDlgTest, RegistrationsAreFoundByTheirAbbreviationAndTheBaseDefaultsToTheCompanys)
{
    Exec("update Jurisdictions set FuelAccountID = 'ON-77' where Abbreviation = 'ON'");
    Exec("insert into Company (Name, Jurisdiction) values ('Road Co', 'IL')");
    Exec("insert into Fleets (FleetName, LicenseNumber) values ('Alpha', 'LIC-1')");
    Exec("insert into FleetRegistered (FleetID, Jurisdiction) values ('Alpha', 'on')");
    const auto itemOf = [](DC_LBXChecks* list, const std::string& code) {
        for (int i = 0; i < list->Count(); ++i) {
            if (list->String(i).rfind(code + " ", 0) == 0) return i;
        }
        return -1;
    };
    Run([&](DV_FleetDlg& dialog) {
        auto* registered = static_cast<DV_FleetDlgPage1*>(dialog.Page(0))->Registered();
        EXPECT_EQ(itemOf(registered, "PQ"), -1);
        EXPECT_EQ(itemOf(registered, "NF"), -1);
        const int on = itemOf(registered, "ON");
        ASSERT_GE(on, 0);
        EXPECT_EQ(registered->String(on), "ON ON-77");
        for (int i = 0; i < registered->Count(); ++i) {
            EXPECT_EQ(registered->ItemData(i), i == on ? 1u : 0u) << registered->String(i);
        }
        auto* base = dialog.Page(0)->ControlAs<QComboBox>(102);
        EXPECT_EQ(base->currentText().toStdString(), "IL");
        EXPECT_EQ(base->findText("PQ"), -1);
        EXPECT_EQ(base->findText("NF"), -1);
        EXPECT_LT(base->findText("AB"), base->findText("AL"));
        const int qc = itemOf(registered, "QC");
        ASSERT_GE(qc, 0);
        registered->SetItemData(qc, DC_LBXChecks::MarkChanged(1));
        registered->SetItemData(on, DC_LBXChecks::MarkChanged(0));
    });
    EXPECT_EQ(Value("FleetRegistered", "LicenseNumber", "FleetID = 'Alpha' and Jurisdiction = 'QC'"), "LIC-1");
    EXPECT_EQ(DBCountRows("FleetRegistered"), 1) << "the unmarked registration goes, whatever its case";
    EXPECT_EQ(Value("Fleets", "BaseJurisdiction", "FleetName = 'Alpha'"), "");
    Run([&](DV_FleetDlg& dialog) { Type(*dialog.Page(0), 103, "Long haul"); });
    EXPECT_EQ(Value("Fleets", "BaseJurisdiction", "FleetName = 'Alpha'"), "IL");
    EXPECT_EQ(Value("Fleets", "Description", "FleetName = 'Alpha'"), "Long haul");
}

// The fleet list of "Select a new subfleet" leaves the current fleet out; a direct sub-fleet chosen again changes
// nothing and adds no line; a fleet whose row names no parent is attached in that row.
TEST_P(FleetDlgTest, SubFleetChoicesLeaveTheCurrentFleetOutAndKeepOneRowPerFleet)
{
    Exec("insert into Fleets (FleetName) values ('Top'), ('Kid'), ('Loose'), ('Other')");
    Exec("insert into Fleets (FleetName, Active) values ('Gone', 'N')");
    Exec("insert into FleetFamilies (FleetID, ParentFleetID) values ('Kid', 'Top'), ('Loose', '')");
    std::vector<std::string> offered;
    Run([&](DV_FleetDlg& dialog) {
        const auto& names = DV_FleetDlg::FleetNameList();
        dialog.Page(1)->Selector()->setCurrentIndex(
            static_cast<int>(std::find(names.begin(), names.end(), "Top") - names.begin()));
        dialog.Page(1)->FleetSelected();
        dialog.TabStrip()->SelectPage(1);
        modals.OnDialog([&](QDialog& d) {
            auto& pick = static_cast<platform::Dialog&>(d);
            auto* list = pick.ControlAs<QComboBox>(2105);
            for (int i = 0; i < list->count(); ++i) offered.push_back(list->itemText(i).toStdString());
            list->setCurrentIndex(list->findText("Kid"));
            pick.Dispatch(platform::IDOK);
        });
        dialog.Dispatch(DV_FleetDlg::kAdd);
        QListWidget* list = static_cast<DV_FleetDlgPage2*>(dialog.Page(1))->SubFleets();
        EXPECT_EQ(list->count(), 1);
        PickFleet("Loose");
        dialog.Dispatch(DV_FleetDlg::kAdd);
        EXPECT_EQ(list->count(), 2);
    });
    std::sort(offered.begin(), offered.end());
    EXPECT_EQ(offered, (std::vector<std::string>{"Kid", "Loose", "Other"}));
    EXPECT_TRUE(boxes.Shown().empty()) << ::testing::PrintToString(Texts());
    EXPECT_EQ(DBCountRows("FleetFamilies"), 2);
    EXPECT_EQ(DBCountRows("FleetFamilies", "ParentFleetID = 'Top'"), 2);
}

// The unit list leaves out the fleet's own units and retired ones and offers units of other fleets and units of
// none; answering No to the reassignment changes nothing. Removing a unit on the day of its only history row
// takes its whole history away; removing it on a later day adds a row of no fleet.
TEST_P(FleetDlgTest, UnitChoicesAndRemovalsFollowTheUnitsHistory)
{
    Exec("insert into Fleets (FleetName) values ('Alpha'), ('Beta')");
    Exec("insert into Units (ID, FleetID, ActiveUnit) values ('U1', 'Alpha', 'Y'), ('U2', 'Beta', 'Y'), "
         "('U4', '', 'Y'), ('U5', 'Beta', 'N'), ('U6', 'Alpha', 'Y')");
    Exec("insert into Units (ID) values ('U3')");
    Exec("insert into UnitHistory (RecordNumber, UnitID, AssignmentDate, FleetName) values "
         "(1, 'U1', '2005-03-01', 'Alpha'), (2, 'U2', '2005-01-01', 'Beta')");
    std::vector<std::string> offered;
    boxes.Answer(platform::BoxAnswer::No);
    Run([&](DV_FleetDlg& dialog) {
        dialog.TabStrip()->SelectPage(2);
        modals.OnDialog([&](QDialog& d) {
            auto& select = static_cast<platform::Dialog&>(d);
            auto* list = select.ControlAs<QComboBox>(2109);
            for (int i = 0; i < list->count(); ++i) offered.push_back(list->itemText(i).toStdString());
            list->setCurrentIndex(list->findText("U2"));
            select.ControlAs<QLineEdit>(100)->setText("04/01/2005");
            select.Dispatch(platform::IDOK);
        });
        dialog.Dispatch(DV_FleetDlg::kAdd);
        QListWidget* units = static_cast<DV_FleetDlgPage3*>(dialog.Page(2))->Units();
        ASSERT_EQ(units->count(), 2);
        units->setCurrentRow(refdata::FindLine(units, "U1"));
        AnswerDates({"03/01/05"});
        dialog.Dispatch(DV_FleetDlg::kRemove);
        EXPECT_EQ(units->count(), 1);

        dialog.Page(2)->Selector()->setCurrentIndex(1);
        dialog.Page(2)->FleetSelected();
        ASSERT_EQ(units->count(), 1);
        units->setCurrentRow(0);
        AnswerDates({"06/01/2005"});
        dialog.Dispatch(DV_FleetDlg::kRemove);
        EXPECT_EQ(units->count(), 0);
    });
    EXPECT_EQ(offered, (std::vector<std::string>{"U2", "U3", "U4"}));
    EXPECT_EQ(Texts(), std::vector<std::string>{
                           "Unit U2 is already assigned to fleet Beta. Do you want reassign it to fleet Alpha?."});
    EXPECT_EQ(DBCountRows("UnitHistory", "UnitID = 'U1'"), 0);
    EXPECT_EQ(Value("Units", "FleetID", "ID = 'U1'"), "");
    EXPECT_EQ(DBCountRows("UnitHistory", "UnitID = 'U2'"), 2);
    EXPECT_EQ(DBCountRows("UnitHistory", "UnitID = 'U2' and AssignmentDate > '2005-05-31' and FleetName is null"), 1);
    EXPECT_EQ(Value("Units", "FleetID", "ID = 'U2'"), "");
}

// A history row on the typed day itself is not a later assignment, however the dialog stored it: the unit moves to
// another fleet from that day (the row takes the new fleet), and a removal on that day leaves no history at all.
TEST_P(FleetDlgTest, AnAssignmentOnTheTypedDayIsNotALaterOne)
{
    Exec("insert into Fleets (FleetName) values ('Alpha'), ('Beta')");
    Exec("insert into Units (ID) values ('U1')");
    Exec("insert into Trips (Number, UnitID, StartDate) values ('T1', 'U1', '2005-04-01')");
    boxes.Answer(platform::BoxAnswer::Yes);
    Run([&](DV_FleetDlg& dialog) {
        dialog.TabStrip()->SelectPage(2);
        QListWidget* units = static_cast<DV_FleetDlgPage3*>(dialog.Page(2))->Units();
        AnswerDates({"03/05/2005"}, "U1");
        dialog.Dispatch(DV_FleetDlg::kAdd);
        ASSERT_EQ(units->count(), 1);

        dialog.Page(2)->Selector()->setCurrentIndex(1);
        dialog.Page(2)->FleetSelected();
        AnswerDates({"03/05/2005"}, "U1");
        dialog.Dispatch(DV_FleetDlg::kAdd);
        ASSERT_EQ(units->count(), 1);
        EXPECT_EQ(Value("UnitHistory", "FleetName", "UnitID = 'U1'"), "Beta");
        EXPECT_EQ(Value("Trips", "FleetID", "Number = 'T1'"), "Beta");

        units->setCurrentRow(0);
        AnswerDates({"03/05/2005"});
        dialog.Dispatch(DV_FleetDlg::kRemove);
        EXPECT_EQ(units->count(), 0);
    });
    EXPECT_EQ(Texts(), std::vector<std::string>{
                           "Unit U1 is already assigned to fleet Alpha. Do you want reassign it to fleet Beta?."});
    EXPECT_EQ(DBCountRows("UnitHistory", "UnitID = 'U1'"), 0);
    EXPECT_EQ(Value("Units", "FleetID", "ID = 'U1'"), "");
}

DERVANE_DB_TEST_SUITE(FleetDlgTest);

struct DateCase {
    const char* typed;
    const char* stored; // "" when refused
};

class AssignmentDateTest : public ::testing::TestWithParam<DateCase> {};

TEST_P(AssignmentDateTest, ReadsTheTypedDayOrRefusesIt)
{
    const auto date = refdata::ParseAssignmentDate(GetParam().typed);
    EXPECT_EQ(date.value_or(""), GetParam().stored) << GetParam().typed;
}

INSTANTIATE_TEST_SUITE_P(Dates, AssignmentDateTest,
                         ::testing::Values(DateCase{"03/05/05", "2005-03-05"}, DateCase{"03-05-2005", "2005-03-05"},
                                           DateCase{"12.31.99", "1999-12-31"}, DateCase{"02:29:2024", "2024-02-29"},
                                           // the database layer's century window: the trip list reads these alike
                                           DateCase{"06/01/75", "2075-06-01"}, DateCase{"01/02/89", "2089-01-02"},
                                           DateCase{"01/02/90", "1990-01-02"},
                                           DateCase{"02/29/2023", ""},  // not a leap year
                                           // a century's year leaps only when it divides by 400
                                           DateCase{"02/29/2000", "2000-02-29"}, DateCase{"02/29/2100", ""},
                                           DateCase{"13/01/2005", ""}, DateCase{"3/5/05", ""},
                                           DateCase{"03/05/5", ""}, DateCase{"03/05/20051", ""},
                                           DateCase{"03 05 05", ""}, DateCase{"00/10/10", ""}));

} // namespace
