// The base data of the tax-forms dialog from the real main window on both engines: "Generate base data" makes the
// application's tax computation for the quarter, year and fleet chosen, and what a failed read, a fleet choice that
// is not stored or a rollback leaves of it.
#include "tax/DV_TaxFormsDlg.h"

#include "foundation/db/DBTrace.h"
#include "foundation/db/DB_General.h"
#include "platform/window/Application.h"
#include "platform/window/ModalScript.h"
#include "platform/window/Notifications.h"
#include "shell/DV_AppServices.h"
#include "shell/DV_Application.h"
#include "shell/DV_IniSearch.h"
#include "shell/DV_MainMenu.h"
#include "shell/DV_QtAppWindows.h"
#include "tax/BookFormSheet.h"
#include "tax/DV_TaxCalcs.h"
#include "tax/TaxCommands.h"
#include "tax/TaxFixture.h"
#include "tax/TaxFormsDialogFixture.h"

#include <gmock/gmock.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QListWidget>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

class TaxFormsBaseDataTest : public taxtest::TaxFormsDialogTest {};

TEST_P(TaxFormsBaseDataTest, GenerateBaseDataMakesTheApplicationsComputation) {
    DV_Application app(search_, services_);
    app.SetUpMainWindow();
    EXPECT_TRUE(platform::QueryCommand(cm::kTaxForms, windows_.MainWindow()).enabled);
    RunTaxForms([&](DV_TaxFormsDlg& dialog) {
        EXPECT_EQ(State(dialog), "\nBase data not generated");
        EXPECT_FALSE(dialog.Control(DV_TaxFormsDlg::kJurisdictions)->isEnabled());
        Choose(dialog, 0, "2026");
        dialog.Dispatch(DV_TaxFormsDlg::kGenerate);
        EXPECT_EQ(State(dialog), "Base data generated for 1st Quarter, 2026\nFleet: Entire Company");
        EXPECT_TRUE(dialog.Control(DV_TaxFormsDlg::kJurisdictions)->isEnabled());
        EXPECT_FALSE(dialog.Control(DV_TaxFormsDlg::kOpen)->isEnabled());
        if (const char* dir = std::getenv("DERVANE_GRAB_DIR")) {
            std::filesystem::create_directories(dir);
            dialog.grab().save(QString::fromUtf8(dir) + "/tax-forms-dialog.png");
        }
    });
    DV_TaxCalcs* calcs = app.CurrentTaxCalcs();
    ASSERT_NE(calcs, nullptr);
    EXPECT_EQ(calcs->Year, 2026);
    EXPECT_DOUBLE_EQ(DV_TaxCalcs::FindFuelTotals("D", calcs->FuelTotals)->NonTollDist, 800);
    EXPECT_EQ(calcs->Business.Name, "Acme");
    EXPECT_THAT(Rows("SelectionOptions", "TaxQuarter, TaxYear", "SelectionCode='RET'"),
                ::testing::ElementsAre("1|2026"));

    // The state told at set-up is that of the base data held, whatever quarter the controls show; a quarter
    // without rates: the old base data are gone and none is made.
    Exec("update SelectionOptions set TaxQuarter=3 where SelectionCode='RET'");
    RunTaxForms([&](DV_TaxFormsDlg& dialog) {
        EXPECT_EQ(dialog.ControlAs<QComboBox>(DV_TaxFormsDlg::kQuarter)->currentIndex(), 2);
        EXPECT_EQ(State(dialog), "Base data generated for 1st Quarter, 2026\nFleet: Entire Company");
        EXPECT_TRUE(dialog.Control(DV_TaxFormsDlg::kJurisdictions)->isEnabled());
        Choose(dialog, 3, "2026");
        dialog.Dispatch(DV_TaxFormsDlg::kGenerate);
        EXPECT_EQ(State(dialog), "\nBase data not generated");
    });
    EXPECT_EQ(app.CurrentTaxCalcs(), nullptr);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "There are no rates for the selected tax period ");
}

// The base data lie in work tables of the connection they were made on. Once the connection is opened anew (a
// backup closes and reopens the local file, archiving switches files, a server comes back) those tables are gone:
// the dialog asks for the base data again rather than open every return from empty tables as without data.
TEST_P(TaxFormsBaseDataTest, BaseDataGoWithTheConnectionTheyWereMadeOn) {
    DV_Application app(search_, services_);
    app.SetUpMainWindow();
    RunTaxForms([&](DV_TaxFormsDlg& dialog) {
        Choose(dialog, 0, "2026");
        dialog.Dispatch(DV_TaxFormsDlg::kGenerate);
        EXPECT_EQ(State(dialog), "Base data generated for 1st Quarter, 2026\nFleet: Entire Company");
    });
    ASSERT_NE(app.CurrentTaxCalcs(), nullptr);
    ASSERT_TRUE(gDatabase.CloseDB());
    ASSERT_TRUE(gDatabase.OpenDB());
    ASSERT_EQ(Rows("TaxData", "State").size(), 0u) << "the work tables went with the old connection";
    RunTaxForms([&](DV_TaxFormsDlg& dialog) {
        EXPECT_EQ(State(dialog), "\nBase data not generated");
        EXPECT_FALSE(dialog.Control(DV_TaxFormsDlg::kJurisdictions)->isEnabled());
        dialog.Dispatch(DV_TaxFormsDlg::kGenerate);
        EXPECT_EQ(State(dialog), "Base data generated for 1st Quarter, 2026\nFleet: Entire Company");
    });
    ASSERT_NE(app.CurrentTaxCalcs(), nullptr);
    EXPECT_DOUBLE_EQ(DV_TaxCalcs::FindFuelTotals("D", app.CurrentTaxCalcs()->FuelTotals)->NonTollDist, 800);
    EXPECT_TRUE(boxes.Shown().empty());
}

// "Generate base data" when the company cannot be read: the error is shown and no base data are made, so that no
// return is filled without the name, address and FEIN it is filed under.
TEST_P(TaxFormsBaseDataTest, NoBaseDataWhenTheCompanyCannotBeRead) {
    DV_Application app(search_, services_);
    app.SetUpMainWindow();
    Exec("drop table Company");
    ASSERT_TRUE(gDatabase.CommitWork());
    RunTaxForms([&](DV_TaxFormsDlg& dialog) {
        Choose(dialog, 0, "2026");
        dialog.Dispatch(DV_TaxFormsDlg::kGenerate);
        EXPECT_EQ(State(dialog), "\nBase data not generated");
        EXPECT_FALSE(dialog.Control(DV_TaxFormsDlg::kJurisdictions)->isEnabled());
    });
    EXPECT_EQ(app.CurrentTaxCalcs(), nullptr);
    ASSERT_FALSE(boxes.Shown().empty());
    EXPECT_EQ(boxes.Shown().back().text, "Unable to compute the quarter: the tax period, the preparer, the fuel types"
                                         " or the business data could not be read");
}

TEST_P(TaxFormsBaseDataTest, AChosenFleetRestrictsTheBaseData) {
    DV_Application app(search_, services_);
    app.SetUpMainWindow();
    RunTaxForms([&](DV_TaxFormsDlg& dialog) {
        ChooseOneFleet(dialog, "North");
        Choose(dialog, 0, "2026");
        dialog.Dispatch(DV_TaxFormsDlg::kGenerate);
        EXPECT_EQ(State(dialog), "Base data generated for 1st Quarter, 2026\nFleet: North");
    });
    DV_TaxCalcs* calcs = app.CurrentTaxCalcs();
    ASSERT_NE(calcs, nullptr);
    EXPECT_DOUBLE_EQ(DV_TaxCalcs::FindFuelTotals("D", calcs->FuelTotals)->NonTollDist, 300);
    EXPECT_EQ(calcs->Business.Name, "Acme/North");
    EXPECT_THAT(Rows("SelectionOptions", "RestrictByFleets", "SelectionCode='RET'"), ::testing::ElementsAre("Y"));
    EXPECT_THAT(Rows("SelectedFleets", "FleetID, MainFleet", "SelectionCode='RET'"), ::testing::ElementsAre("North|Y"));
}

// "Selected fleet" with no fleet line chosen restricts the return to no fleet: the fleets chosen before are gone,
// and the base data cover the whole company.
TEST_P(TaxFormsBaseDataTest, ASelectedFleetWithoutALineGivesTheWholeCompany) {
    DV_Application app(search_, services_);
    app.SetUpMainWindow();
    Exec("insert into SelectedFleets (SelectionCode, FleetID, MainFleet) values ('RET', 'South', 'Y')");
    RunTaxForms([&](DV_TaxFormsDlg& dialog) {
        modals_.OnDialog([](QDialog& fleets) {
            auto& dialog = dynamic_cast<platform::Dialog&>(fleets);
            auto* list = dialog.ControlAs<QListWidget>(213);
            ASSERT_NE(list->currentItem(), nullptr);
            EXPECT_EQ(list->currentItem()->text(), "South");  // the return's fleet so far
            dialog.ControlAs<QAbstractButton>(214)->click();
            list->clearSelection();
            dialog.Dispatch(1);
        });
        dialog.Dispatch(DV_TaxFormsDlg::kFleet);
        Choose(dialog, 0, "2026");
        dialog.Dispatch(DV_TaxFormsDlg::kGenerate);
        EXPECT_EQ(State(dialog), "Base data generated for 1st Quarter, 2026\nFleet: Entire Company");
    });
    DV_TaxCalcs* calcs = app.CurrentTaxCalcs();
    ASSERT_NE(calcs, nullptr);
    EXPECT_TRUE(calcs->FleetNames.empty());
    EXPECT_DOUBLE_EQ(DV_TaxCalcs::FindFuelTotals("D", calcs->FuelTotals)->NonTollDist, 800);
    EXPECT_EQ(calcs->Business.Name, "Acme");
    EXPECT_THAT(Rows("SelectionOptions", "RestrictByFleets", "SelectionCode='RET'"), ::testing::ElementsAre("Y"));
    EXPECT_THAT(Rows("SelectedFleets", "FleetID", "SelectionCode='RET'"), ::testing::IsEmpty());
}

// A return restricted to a fleet whose sub-fleets cannot be read (here their table is gone) builds no base data
// after the database error box: neither the fleet's return without its sub-fleets' trucks nor the whole company's.
TEST_P(TaxFormsBaseDataTest, AFleetWhoseSubFleetsCannotBeReadBuildsNoBaseData) {
    DV_Application app(search_, services_);
    app.SetUpMainWindow();
    Exec("update SelectionOptions set RestrictByFleets='Y' where SelectionCode='RET'");
    Exec("insert into SelectedFleets (SelectionCode, FleetID, MainFleet) values ('RET', 'North', 'Y')");
    Exec("drop table FleetFamilies");
    gDatabase.CommitWork();
    boxes.Clear();
    RunTaxForms([&](DV_TaxFormsDlg& dialog) {
        Choose(dialog, 0, "2026");
        dialog.Dispatch(DV_TaxFormsDlg::kGenerate);
        EXPECT_EQ(State(dialog), "\nBase data not generated");
    });
    EXPECT_EQ(app.CurrentTaxCalcs(), nullptr);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].title, "TRAKVEL|Dervane Database Error");
}

// The quarter is the number the chosen period's description begins with: one that begins otherwise is quarter 0,
// which has no rates.
TEST_P(TaxFormsBaseDataTest, APeriodWhoseDescriptionBeginsWithoutANumberHasNoRates) {
    DV_Application app(search_, services_);
    app.SetUpMainWindow();
    Exec("update TaxPeriods set Description='First Quarter' where Quarter=1");
    RunTaxForms([&](DV_TaxFormsDlg& dialog) {
        Choose(dialog, 0, "2026");
        dialog.Dispatch(DV_TaxFormsDlg::kGenerate);
        EXPECT_EQ(State(dialog), "\nBase data not generated");
    });
    EXPECT_EQ(app.CurrentTaxCalcs(), nullptr);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "There are no rates for the selected tax period ");
}

// A fleet choice the database refuses, or whose sub-fleets cannot be read (their table is gone), is told and not
// kept: the dialog stays open, and the fleets chosen before stay the return's, never the new fleet without its
// sub-fleets.
TEST_P(TaxFormsBaseDataTest, AFleetChoiceNotStoredKeepsTheFleetsChosenBefore) {
    DV_Application app(search_, services_);
    app.SetUpMainWindow();
    Exec("insert into SelectedFleets (SelectionCode, FleetID, MainFleet) values ('RET', 'South', 'Y')");
    gDatabase.CommitWork();
    const struct {
        const char* why;
        std::function<void()> arrange;
        std::function<void(const std::string&)> firstBox;
    } cases[] = {
        {"insert refused", [this] { RefuseWrites("SelectedFleets", "insert"); },
         [](const std::string& text) { EXPECT_NE(text.find("refused by the test"), std::string::npos) << text; }},
        {"sub-fleets unreadable",
         [this] {
             AllowWrites("SelectedFleets", "insert");
             Exec("drop table FleetFamilies");
             gDatabase.CommitWork();
         },
         [](const std::string&) {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        c.arrange();
        boxes.Clear();
        RunTaxForms([&](DV_TaxFormsDlg& dialog) {
            modals_.OnDialog([](QDialog& fleets) {
                auto& dialog = dynamic_cast<platform::Dialog&>(fleets);
                dialog.ControlAs<QAbstractButton>(214)->click();
                auto* list = dialog.ControlAs<QListWidget>(213);
                list->setCurrentItem(list->findItems("North", Qt::MatchExactly).front());
                dialog.Dispatch(1);
                EXPECT_TRUE(dialog.isVisible());
                dialog.Dispatch(2);
            });
            dialog.Dispatch(DV_TaxFormsDlg::kFleet);
        });
        ASSERT_EQ(boxes.Shown().size(), 2u);
        EXPECT_EQ(boxes.Shown()[0].title, "TRAKVEL|Dervane Database Error");
        c.firstBox(boxes.Shown()[0].text);
        EXPECT_EQ(boxes.Shown()[1].text, "The fleet choice could not be saved in the database.");
        EXPECT_THAT(Rows("SelectedFleets", "FleetID, MainFleet", "SelectionCode='RET'"),
                    ::testing::ElementsAre("South|Y"));
        EXPECT_THAT(Rows("SelectionOptions", "RestrictByFleets", "SelectionCode='RET'"),
                    ::testing::Not(::testing::ElementsAre("Y")));
    }
}

// The base data's work tables are written in the dialog's open transaction, so a step that rolls it back (a fleet
// choice the database refuses, a close-out whose commit fails, a Close whose commit fails and leaves the dialog
// open) takes them too: the base data go with them, and no form can open filled with nothing.
TEST_P(TaxFormsBaseDataTest, ARolledBackStepTakesTheBaseDataWithIt) {
    DV_Application app(search_, services_);
    app.SetUpMainWindow();
    const std::function<void(DV_TaxFormsDlg&)> steps[] = {
        [&](DV_TaxFormsDlg& dialog) {
            modals_.OnDialog([](QDialog& fleets) {
                auto& dialog = dynamic_cast<platform::Dialog&>(fleets);
                dialog.ControlAs<QAbstractButton>(214)->click();
                auto* list = dialog.ControlAs<QListWidget>(213);
                list->setCurrentItem(list->findItems("North", Qt::MatchExactly).front());
                dialog.Dispatch(1);
                dialog.Dispatch(2);
            });
            dialog.Dispatch(DV_TaxFormsDlg::kFleet);
        },
        [&](DV_TaxFormsDlg& dialog) {
            CloseOutWhoseCommitFails(dialog);
        },
        [&](DV_TaxFormsDlg& dialog) {
            DBFailCommits(1);
            dialog.Dispatch(1);
            DBFailCommits(0);
            EXPECT_TRUE(dialog.isVisible());
        },
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        if (i == 0) RefuseWrites("SelectedFleets", "insert");  // committed before the base data are made
        RunTaxForms([&](DV_TaxFormsDlg& dialog) {
            Choose(dialog, 0, "2026");
            dialog.Dispatch(DV_TaxFormsDlg::kGenerate);
            ASSERT_NE(app.CurrentTaxCalcs(), nullptr);
            ASSERT_FALSE(Rows("TaxData", "State").empty());
            steps[i](dialog);
            EXPECT_EQ(app.CurrentTaxCalcs(), nullptr);
            EXPECT_EQ(State(dialog), "\nBase data not generated");
            EXPECT_FALSE(dialog.Control(DV_TaxFormsDlg::kJurisdictions)->isEnabled());
            // Generated again, the base data have their work tables.
            dialog.Dispatch(DV_TaxFormsDlg::kGenerate);
            ASSERT_NE(app.CurrentTaxCalcs(), nullptr);
            EXPECT_FALSE(Rows("TaxData", "State").empty());
        });
        if (i == 0) AllowWrites("SelectedFleets", "insert");
        boxes.Clear();
    }
}

// A fleet chosen while the dialog is open waits in the open transaction for the dialog's commit. A step that rolls
// the transaction back (a later fleet choice the database refuses, a close-out or a Close whose commit fails) does
// not lose it: the base data generated next are the fleet's, and the Close that succeeds keeps its rows.
TEST_P(TaxFormsBaseDataTest, AFleetChosenBeforeARollbackStaysTheReturns) {
    DV_Application app(search_, services_);
    app.SetUpMainWindow();
    const auto chooseFleet = [&](DV_TaxFormsDlg& dialog, const char* fleet) {
        modals_.OnDialog([fleet](QDialog& fleets) {
            auto& dialog = dynamic_cast<platform::Dialog&>(fleets);
            dialog.ControlAs<QAbstractButton>(214)->click();
            auto* list = dialog.ControlAs<QListWidget>(213);
            list->setCurrentItem(list->findItems(fleet, Qt::MatchExactly).front());
            dialog.Dispatch(1);
            if (dialog.isVisible()) dialog.Dispatch(2);  // refused: given up
        });
        dialog.Dispatch(DV_TaxFormsDlg::kFleet);
    };
    const std::function<void(DV_TaxFormsDlg&)> rollbacks[] = {
        [&](DV_TaxFormsDlg& dialog) { chooseFleet(dialog, "South"); },
        [&](DV_TaxFormsDlg& dialog) {
            CloseOutWhoseCommitFails(dialog);
        },
        [&](DV_TaxFormsDlg& dialog) {
            DBFailCommits(1);
            dialog.Dispatch(1);
            DBFailCommits(0);
        },
    };
    RefuseWrites("SelectedFleets", "insert", "NEW.FleetID = 'South'");
    for (size_t i = 0; i < std::size(rollbacks); ++i) {
        SCOPED_TRACE(i);
        Exec("delete from SelectedFleets; update SelectionOptions set RestrictByFleets = 'N'");
        ASSERT_TRUE(gDatabase.CommitWork());
        RunTaxForms([&](DV_TaxFormsDlg& dialog) {
            chooseFleet(dialog, "North");
            rollbacks[i](dialog);
            ASSERT_TRUE(dialog.isVisible());
            Choose(dialog, 0, "2026");
            dialog.Dispatch(DV_TaxFormsDlg::kGenerate);
            EXPECT_EQ(State(dialog), "Base data generated for 1st Quarter, 2026\nFleet: North");
        });
        gDatabase.RollbackWork();  // only what was committed
        EXPECT_THAT(Rows("SelectionOptions", "RestrictByFleets", "SelectionCode='RET'"), ::testing::ElementsAre("Y"));
        EXPECT_THAT(Rows("SelectedFleets", "FleetID, MainFleet", "SelectionCode='RET'"),
                    ::testing::ElementsAre("North|Y"));
        boxes.Clear();
    }
}


// "Generate base data" whose work the database undoes whole (SQLite: a write that ends the transaction, as a full
// disk does; PostgreSQL: the server ends the connection). The failure is told, and the dialog goes on working without
// being closed: the next step runs on a fresh transaction, and the fleet chosen before stays the return's.
TEST_P(TaxFormsBaseDataTest, AfterTheDatabaseUndidTheWorkTheDialogsNextStepsWork) {
    DV_Application app(search_, services_);
    app.SetUpMainWindow();
    // The base data's work tables live with the connection: once made, a trigger on one of them undoes the work.
    RunTaxForms([&](DV_TaxFormsDlg& dialog) {
        Choose(dialog, 0, "2026");
        dialog.Dispatch(DV_TaxFormsDlg::kGenerate);
        ASSERT_NE(app.CurrentTaxCalcs(), nullptr);
    });
    if (IsPostgres()) {
        Exec("create or replace function cut_link() returns trigger language plpgsql as "
             "$$ begin perform pg_terminate_backend(pg_backend_pid()); return new; end $$");
        Exec("create trigger cut_link before insert on pg_temp.TaxData for each row execute procedure cut_link()");
    } else {
        Exec("create temp trigger cut_link before insert on TaxData begin select raise(rollback, 'disk I/O error'); "
             "end");
    }
    ASSERT_TRUE(gDatabase.CommitWork());
    RunTaxForms([&](DV_TaxFormsDlg& dialog) {
        ChooseOneFleet(dialog, "North");
        dialog.Dispatch(DV_TaxFormsDlg::kGenerate);
        EXPECT_EQ(State(dialog), "\nBase data not generated");
        EXPECT_EQ(app.CurrentTaxCalcs(), nullptr);
        EXPECT_FALSE(boxes.Shown().empty()) << "the failure is told";
        boxes.Clear();

        // The database works again (the server's trigger went with the connection it cut); the dialog's next
        // statements reach it.
        if (!IsPostgres()) Exec("drop trigger cut_link");
        dialog.Dispatch(DV_TaxFormsDlg::kGenerate);
        EXPECT_EQ(State(dialog), "Base data generated for 1st Quarter, 2026\nFleet: North");
        ASSERT_NE(app.CurrentTaxCalcs(), nullptr);
        EXPECT_DOUBLE_EQ(DV_TaxCalcs::FindFuelTotals("D", app.CurrentTaxCalcs()->FuelTotals)->NonTollDist, 300);
    });
    EXPECT_TRUE(boxes.Shown().empty());
    gDatabase.RollbackWork();  // only what was committed
    EXPECT_THAT(Rows("SelectedFleets", "FleetID, MainFleet", "SelectionCode='RET'"), ::testing::ElementsAre("North|Y"));
}

// A fleet's weight-distance return carries its own trucks only, as its fuel-tax return does: North's 300 Kentucky
// miles at 0.0285 a mile, not South's 500 besides.
TEST_P(TaxFormsBaseDataTest, AChosenFleetsWeightDistanceReturnCountsItsOwnTrucks) {
    UseShippedTaxForms();
    DV_Application app(search_, services_);
    app.SetUpMainWindow();
    RunTaxForms([&](DV_TaxFormsDlg& dialog) {
        ChooseOneFleet(dialog, "North");
        Choose(dialog, 0, "2026");
        dialog.Dispatch(DV_TaxFormsDlg::kGenerate);
        dialog.ControlAs<QListWidget>(DV_TaxFormsDlg::kJurisdictions)
            ->findItems("KY:", Qt::MatchStartsWith)
            .front()
            ->setSelected(true);
        dialog.Dispatch(DV_TaxFormsDlg::kOpen);
    });
    EXPECT_TRUE(boxes.Shown().empty());
    platform::ss::Book* kyu = taxtest::FormBook(*windows_.MDIClient(), "Kentucky Weight Distance Tax Return (KYU)");
    ASSERT_NE(kyu, nullptr);
    BookFormSheet sheet(*kyu);
    EXPECT_DOUBLE_EQ(sheet.Number("OWFleetDist1"), 300);
    EXPECT_DOUBLE_EQ(sheet.Number("OWStateDist1"), 300);
    EXPECT_DOUBLE_EQ(sheet.Number("OWFleetFuel1"), 50);
    EXPECT_DOUBLE_EQ(sheet.Number("TotalDue"), 8.55);
}


// A Canadian base's returns convert the quarter's rates at its exchange rate. The database brings none for a
// quarter after its last (the fourth of 2026, filed in January 2027): the returns then take the third quarter's,
// and Generate base data says so. A quarter with its own rate, or a U.S. base, is told nothing.
TEST_P(TaxFormsBaseDataTest, ACanadianBaseIsToldItsQuarterHasNoExchangeRateOfItsOwn) {
    DV_Application app(search_, services_);
    app.SetUpMainWindow();
    AddLeg({.trip = "T1", .jurisdiction = "KY", .date = "2026-11-02", .nonToll = 300});
    AddStop({.trip = "T1", .jurisdiction = "KY", .date = "2026-11-02", .gallons = 50});
    AddRate(2026, 4, "KY", "D", 0.22);
    const std::string fourthQuarter =
        "There is no U.S./Canada exchange rate for the 4th quarter of 2026 in the database: the returns convert U.S. "
        "dollars to Canadian dollars at the rate of the 3rd quarter of 2026 (0.7151 U.S. dollars for one Canadian "
        "dollar).";
    struct Case {
        const char* base;
        int quarterIndex;
        const char* change;  // made to ConversionRates first
        std::vector<std::string> told;
    } const cases[] = {
        {"ON", 3, nullptr, {fourthQuarter}},
        {"ON", 0, nullptr, {}},  // the first quarter of 2026 has its own
        {"KY", 3, nullptr, {}},  // a U.S. base converts nothing
        {"ON", 3, "insert into ConversionRates (Year, Quarter, Rate) values (2026, 4, 0.72)", {}},
        {"ON", 3, "delete from ConversionRates",
         {"There is no U.S./Canada exchange rate in the database for the 4th quarter of 2026 or one to take its "
          "place: the returns convert U.S. dollars to Canadian dollars at par."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.base << " " << c.quarterIndex + 1);
        Exec(std::string("update Company set Jurisdiction='") + c.base + "'");
        if (c.change) Exec(c.change);
        gDatabase.CommitWork();
        boxes.Clear();
        RunTaxForms([&](DV_TaxFormsDlg& dialog) {
            Choose(dialog, c.quarterIndex, "2026");
            dialog.Dispatch(DV_TaxFormsDlg::kGenerate);
            EXPECT_THAT(State(dialog), ::testing::StartsWith("Base data generated for "));
        });
        std::vector<std::string> told;
        for (const auto& box : boxes.Shown()) told.push_back(box.text);
        EXPECT_EQ(told, c.told);
        EXPECT_NE(app.CurrentTaxCalcs(), nullptr);
    }
}

DERVANE_DB_TEST_SUITE(TaxFormsBaseDataTest);

}  // namespace
