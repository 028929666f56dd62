// The tax-forms dialog from the real main window on both engines: "Open" shows the forms of the jurisdictions
// chosen (each form per fuel type, forms that refer to each other once each) and tells which cannot be shown,
// "Close quarter" stamps the late data (printing them: DV_TaxFormsPrint_test.cpp).
#include "tax/DV_TaxFormsDlg.h"

#include "foundation/db/DBTrace.h"
#include "foundation/db/DB_General.h"
#include "platform/spreadsheet/DateSerial.h"
#include "platform/window/Application.h"
#include "platform/window/ModalScript.h"
#include "platform/window/Notifications.h"
#include "shell/DV_AppServices.h"
#include "shell/DV_Application.h"
#include "shell/DV_IniSearch.h"
#include "shell/DV_MainMenu.h"
#include "shell/DV_QtAppWindows.h"
#include "tax/DV_TaxCalcs.h"
#include "tax/TaxCommands.h"
#include "tax/TaxFixture.h"
#include "tax/TaxFormsDialogFixture.h"
#include "shell/DV_MainWindow.h"
#include "shell/MainWinMDIChild.h"
#include "shell/MainWinMDIClient.h"
#include "tax/BookFormSheet.h"
#include "tax/CanadianTaxRates.h"
#include "tax/DV_TaxFormWindow.h"
#include "tax/IftaReturn.h"

#include <gmock/gmock.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinter>
#include <QMdiArea>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>

using taxtest::Leg;
using taxtest::Stop;
using taxtest::Unit;

namespace {


using taxtest::TaxFormsDialogTest;

TEST_P(TaxFormsDialogTest, OpenTellsWhichFormsCannotBeShown) {
    DV_Application app(search_, services_);
    app.SetUpMainWindow();
    Exec("delete from TaxForms where Jurisdiction='KY' and FormID like '%ifta%'");
    RunTaxForms([&](DV_TaxFormsDlg& dialog) {
        Choose(dialog, 0, "2026");
        dialog.Dispatch(DV_TaxFormsDlg::kGenerate);
        auto* list = dialog.ControlAs<QListWidget>(DV_TaxFormsDlg::kJurisdictions);
        for (const char* code : {"KY:", "TX:"}) {
            list->findItems(code, Qt::MatchStartsWith).front()->setSelected(true);
        }
        EXPECT_TRUE(dialog.Control(DV_TaxFormsDlg::kOpen)->isEnabled());
        dialog.Dispatch(DV_TaxFormsDlg::kOpen);
    });
    std::vector<std::string> shown;
    for (const auto& box : boxes.Shown()) shown.push_back(box.title + ": " + box.text);
    EXPECT_THAT(shown, ::testing::ElementsAre(
                           "No Valid Tax Form: No IFTA tax form(s) available for Jurisdiction KY in the database.",
                           "No Tax Form File: The tax form file for Texas IFTA Quarterly Fuel Tax Return for "
                           "Jurisdiction TX does not exist."));
}

// Open shows the tax forms' readme texts that the tax-forms folder holds: the general ones once, then the
// jurisdiction's own before its first form.
TEST_P(TaxFormsDialogTest, OpenShowsTheReadmeTexts) {
    DV_Application app(search_, services_);
    app.SetUpMainWindow();
    const std::filesystem::path folder = app.GetTaxFormsPath();
    std::filesystem::create_directories(folder);
    for (const char* name : {"formreadme.txt", "onreadme.txt", "tnreadme.txt"}) {
        std::ofstream(folder / name) << "Read me first.";
    }
    RunTaxForms([&](DV_TaxFormsDlg& dialog) {
        Choose(dialog, 0, "2026");
        dialog.Dispatch(DV_TaxFormsDlg::kGenerate);
        auto* list = dialog.ControlAs<QListWidget>(DV_TaxFormsDlg::kJurisdictions);
        for (const char* code : {"NY:", "ON:"}) list->findItems(code, Qt::MatchStartsWith).front()->setSelected(true);
        dialog.Dispatch(DV_TaxFormsDlg::kOpen);
    });
    std::vector<std::string> readmes;
    for (const std::string& asked : modals_.Asked()) {
        if (asked.find("readme") != std::string::npos) readmes.push_back(asked);
    }
    EXPECT_THAT(readmes, ::testing::ElementsAre("dialog formreadme.txt", "dialog onreadme.txt"));
}

TEST_P(TaxFormsDialogTest, CloseQuarterStampsTheLateDataOnceAndShowsWhen) {
    DV_Application app(search_, services_);
    app.SetUpMainWindow();
    RunTaxForms([&](DV_TaxFormsDlg& dialog) {
        Choose(dialog, 0, "2026");
        dialog.ShowCloseOutState();
        auto* button = dialog.ControlAs<QAbstractButton>(DV_TaxFormsDlg::kCloseOut);
        EXPECT_EQ(button->text().toStdString(), "Update Late Data");
        // A moment that is no date is refused and the dialog stays; then a real one is taken.
        modals_.OnDialog([&](QDialog& ask) {
            auto& dialog = dynamic_cast<platform::Dialog&>(ask);
            dialog.ControlAs<QLineEdit>(100)->setText("02/30/2026 10:00:00 am");
            dialog.Dispatch(1);
            dialog.ControlAs<QLineEdit>(100)->setText("04/15/26 9:05:03 am");
            dialog.Dispatch(1);
        });
        dialog.Dispatch(DV_TaxFormsDlg::kCloseOut);
        EXPECT_EQ(button->text().toStdString(), "Re-update Late Data");
        EXPECT_EQ(dialog.ControlAs<QLabel>(DV_TaxFormsDlg::kCloseOutState)->text().toStdString(),
                  "Late Data was updated on\n04/15/2026 09:05:03 am");
        Choose(dialog, 1, "2026");  // another quarter: not closed out
        EXPECT_EQ(button->text().toStdString(), "Update Late Data");
        // The caption follows the quarter list only: a year typed alone leaves it as it was.
        Choose(dialog, 0, "2026");
        EXPECT_EQ(button->text().toStdString(), "Re-update Late Data");
        dialog.ControlAs<QLineEdit>(DV_TaxFormsDlg::kYear)->setText("2031");
        EXPECT_EQ(button->text().toStdString(), "Re-update Late Data");
        Choose(dialog, 1, "2031");
        Choose(dialog, 0, "2031");
        EXPECT_EQ(button->text().toStdString(), "Update Late Data");
        // A two-digit year from 90 is of the 1990s, as everywhere else in the program.
        modals_.OnDialog([&](QDialog& ask) {
            auto& dialog = dynamic_cast<platform::Dialog&>(ask);
            dialog.ControlAs<QLineEdit>(100)->setText("12/31/99 11:59:59 pm");
            dialog.Dispatch(1);
        });
        dialog.Dispatch(DV_TaxFormsDlg::kCloseOut);
        EXPECT_EQ(dialog.ControlAs<QLabel>(DV_TaxFormsDlg::kCloseOutState)->text().toStdString(),
                  "Late Data was updated on\n12/31/1999 11:59:59 pm");
    });
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "Invalid date or time entered");
    EXPECT_THAT(Rows("TripLegs", "CloseOutQuarter, CloseOutYear"), ::testing::ElementsAre("1|2026", "1|2026"));
    EXPECT_THAT(Rows("CloseOutDates", "Year, Quarter"), ::testing::ElementsAre("2026|1", "2031|1"));
}

TEST_P(TaxFormsDialogTest, ACloseOutWhoseCommitFailsStampsNothingAndSaysSoOnce) {
    DV_Application app(search_, services_);
    app.SetUpMainWindow();
    RunTaxForms([&](DV_TaxFormsDlg& dialog) {
        Choose(dialog, 0, "2026");
        CloseOutWhoseCommitFails(dialog);
        // Not closed out: the stamps and the date went back together, and the dialog says so.
        EXPECT_EQ(dialog.ControlAs<QAbstractButton>(DV_TaxFormsDlg::kCloseOut)->text().toStdString(),
                  "Update Late Data");
    });
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_NE(boxes.Shown()[0].text.find("disk I/O error"), std::string::npos);
    EXPECT_THAT(Rows("TripLegs", "CloseOutQuarter"), ::testing::ElementsAre("NULL", "NULL"));
    EXPECT_TRUE(Rows("CloseOutDates", "Year, Quarter").empty());
}

// The first and last years the dialog takes close out alike on both engines: the first quarter of the year 1 has
// no quarter before it (a server refused the year 0 its range began in, with a database error box), the fourth of
// 9999 takes its last day whole.
TEST_P(TaxFormsDialogTest, TheFirstAndLastYearsCloseOutOnBothEngines) {
    DV_Application app(search_, services_);
    app.SetUpMainWindow();
    RunTaxForms([&](DV_TaxFormsDlg& dialog) {
        for (const auto& [quarter, year] : {std::pair{0, "1"}, std::pair{3, "9999"}}) {
            SCOPED_TRACE(year);
            Choose(dialog, quarter, year);
            modals_.OnDialog([&](QDialog& ask) {
                auto& moment = dynamic_cast<platform::Dialog&>(ask);
                moment.ControlAs<QLineEdit>(100)->setText("04/15/2026 9:05:03 am");
                moment.Dispatch(1);
            });
            dialog.Dispatch(DV_TaxFormsDlg::kCloseOut);
            EXPECT_EQ(dialog.ControlAs<QAbstractButton>(DV_TaxFormsDlg::kCloseOut)->text().toStdString(),
                      "Re-update Late Data");
        }
        dialog.ControlAs<QLineEdit>(DV_TaxFormsDlg::kYear)->setText("2026");
    });
    for (const auto& box : boxes.Shown()) ADD_FAILURE() << box.text;
    EXPECT_THAT(Rows("CloseOutDates", "Year, Quarter", "", "Year"), ::testing::ElementsAre("1|1", "9999|4"));
}

// A return of the fourth quarter of 2100 dates its period and its due date on the spreadsheet's calendar, which
// has no 29 February 2100: its first day is 1 October 2100 and it is due on Monday 31 January 2101 (the day count
// of one leap day every four years showed it due on 2 February).
TEST_P(TaxFormsDialogTest, AReturnPastTheYear2100IsDatedOnTheSpreadsheetsCalendar) {
    UseReturnQuarterWithShippedForms();
    Exec("update Trips set StartDate='2100-11-15 08:00:00', EndDate='2100-11-16 18:00:00'");
    Exec("update TripLegs set EnterDate='2100-11-15 10:00:00'");
    Exec("update TripStops set StopDate='2100-11-15 11:00:00'");
    Exec("insert into TaxRates (Year, Quarter, Jurisdiction, FuelAbbrev, Surcharge, TaxRate) select 2100, 4, "
         "Jurisdiction, FuelAbbrev, Surcharge, TaxRate from TaxRates where Year=2026 and Quarter=1");
    gDatabase.CommitWork();
    DV_Application app(search_, services_);
    app.SetUpMainWindow();
    RunTaxForms([](DV_TaxFormsDlg& dialog) {
        Choose(dialog, 3, "2100");
        dialog.Dispatch(DV_TaxFormsDlg::kGenerate);
        auto* list = dialog.ControlAs<QListWidget>(DV_TaxFormsDlg::kJurisdictions);
        const auto newYork = list->findItems("NY:", Qt::MatchStartsWith);
        ASSERT_FALSE(newYork.empty());
        newYork.front()->setSelected(true);
        dialog.Dispatch(DV_TaxFormsDlg::kOpen);
    });
    for (const auto& box : boxes.Shown()) ADD_FAILURE() << box.text;
    MainWinMDIChild* child = taxtest::FormWindow(*windows_.MDIClient(), "New York IFTA Quarterly Fuel Tax Return");
    ASSERT_NE(child, nullptr);
    auto* form = dynamic_cast<DV_TaxFormWindow*>(child->ClientWindow());
    ASSERT_NE(form, nullptr);
    BookFormSheet sheet(*form->GetBook());
    EXPECT_EQ(sheet.Number("FirstDayOfPeriod"), platform::ss::DateToSerial(2100, 10, 1));
    EXPECT_EQ(sheet.Number("LastDayOfPeriod"), platform::ss::DateToSerial(2100, 12, 31));
    EXPECT_EQ(sheet.Number("DueDate"), platform::ss::DateToSerial(2101, 1, 31));
}

// A year no date has (a typo such as 202666 for 2026, or none at all) is told the same way on both engines and
// nothing is stored under it: a server refused a year past 16 bits in its conditions with a database error, and
// SQLite stamped the late data and recorded the close-out under the year wrapped into another (202666 as 6058).
// The year typed stays in the edit to be mended.
TEST_P(TaxFormsDialogTest, AYearNoDateHasIsToldAlikeAndNothingIsStoredUnderIt) {
    DV_Application app(search_, services_);
    app.SetUpMainWindow();
    RunTaxForms([&](DV_TaxFormsDlg& dialog) {
        for (const char* year : {"", "0", "-1", "10000", "32768", "202666"}) {
            SCOPED_TRACE(year);
            boxes.Clear();
            Choose(dialog, 1, year);
            Choose(dialog, 0, year);  // the close-out state is looked up for the quarter and year
            dialog.Dispatch(DV_TaxFormsDlg::kGenerate);
            // Were the moment asked for, it would be taken as offered.
            modals_.OnDialog([](QDialog& ask) { dynamic_cast<platform::Dialog&>(ask).Dispatch(1); });
            dialog.Dispatch(DV_TaxFormsDlg::kCloseOut);
            EXPECT_EQ(dialog.ControlAs<QLineEdit>(DV_TaxFormsDlg::kYear)->text().toStdString(), year);
            EXPECT_EQ(dialog.ControlAs<QAbstractButton>(DV_TaxFormsDlg::kCloseOut)->text().toStdString(),
                      "Update Late Data");
            ASSERT_EQ(boxes.Shown().size(), 2u);
            EXPECT_EQ(boxes.Shown()[0].text, "There are no rates for the selected tax period ");
            EXPECT_EQ(boxes.Shown()[1].text,
                      "Choose the tax period and type its year (1 to 9999) first: the late data are stamped for "
                      "that quarter.");
            EXPECT_EQ(app.CurrentTaxCalcs(), nullptr);
        }
        dialog.ControlAs<QLineEdit>(DV_TaxFormsDlg::kYear)->setText("2026");  // so that leaving stores it
    });
    EXPECT_THAT(modals_.Asked(), ::testing::ElementsAre(::testing::HasSubstr("dialog ")));
    EXPECT_THAT(Rows("TripLegs", "CloseOutQuarter"), ::testing::ElementsAre("NULL", "NULL"));
    EXPECT_THAT(Rows("TripStops", "CloseOutQuarter"), ::testing::ElementsAre("NULL"));
    EXPECT_TRUE(Rows("CloseOutDates", "Year, Quarter").empty());
}

// The main road's end from the running program: the return quarter's base data generated, New York's return
// opened and filled to the cent, saved through File > Save, read back through File > Open identical (also under a
// name as long as the system takes), and a form that cannot be read refused without leaving a window.
TEST_P(TaxFormsDialogTest, TheReturnOpensFilledSavesAndReopensFromTheMainWindow) {
    UseReturnQuarterWithShippedForms();
    DV_Application app(search_, services_);
    app.SetUpMainWindow();
    MainWinMDIClient& client = *windows_.MDIClient();
    RunTaxForms([](DV_TaxFormsDlg& dialog) { OpenNewYork(dialog); });
    EXPECT_TRUE(boxes.Shown().empty());
    MainWinMDIChild* child = taxtest::FormWindow(client, "New York IFTA Quarterly Fuel Tax Return");
    ASSERT_NE(child, nullptr);
    auto* form = dynamic_cast<DV_TaxFormWindow*>(child->ClientWindow());
    ASSERT_NE(form, nullptr);
    BookFormSheet sheet(*form->GetBook());
    EXPECT_EQ(sheet.Text("CompanyName"), "Acme Freight");
    EXPECT_DOUBLE_EQ(sheet.Number("AvgDPF1"), 5.37);
    // Dated today, the return counts its months late from the due date to today.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char iso[16];
    std::strftime(iso, sizeof iso, "%Y-%m-%d", &local);
    EXPECT_DOUBLE_EQ(sheet.Number("MonthsLate"), MonthsLate("2026-04-30", iso));
    taxtest::FiledOnTheDueDate(sheet);
    EXPECT_DOUBLE_EQ(sheet.Number("ReturnTotal"), -15.07);
    // The form keeps its quarter after the base data are dropped.
    app.InvalidateTaxCalcs();
    EXPECT_EQ(form->Year(), 2026);
    EXPECT_TRUE(platform::QueryCommand(cm::kPrintAllForms, windows_.MainWindow()).enabled);
    EXPECT_TRUE(platform::QueryCommand(cm::kOpen, windows_.MainWindow()).enabled);

    const std::string saved = (Database().Folder() / "ny-return.tfm").string();
    std::ofstream(Database().Folder() / "junk.tfm") << "not a form";
    std::string next;
    const auto answer = [&next](const std::string&, const DV_FileFilters& filters, std::string& path) {
        EXPECT_EQ(filters.front().second, "*.tfm");
        path = next;
        return 1;
    };
    client.SetFileDialogs(answer, answer);
    child->setFocus();
    client.Area()->setActiveSubWindow(child);
    next = saved;
    ASSERT_TRUE(platform::RouteCommand(cm::kSave, windows_.MainWindow()));
    ASSERT_TRUE(std::filesystem::exists(saved));
    next = saved;
    ASSERT_TRUE(platform::RouteCommand(cm::kOpen, windows_.MainWindow()));
    MainWinMDIChild* reopened = client.FindTaxFormWindow("ny-return.tfm");
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(dynamic_cast<DV_TaxFormWindow*>(reopened->ClientWindow())->GetBook()->WriteText(),
              form->GetBook()->WriteText());
    const size_t windows = client.TaxFormChildren().size();
    next = (Database().Folder() / "junk.tfm").string();
    ASSERT_TRUE(platform::RouteCommand(cm::kOpen, windows_.MainWindow()));
    EXPECT_EQ(client.TaxFormChildren().size(), windows);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_THAT(boxes.Shown()[0].text, ::testing::StartsWith("Unable to open file " + next));

    // A name as long as the system takes, in the office's own letters, is saved and opens again.
    std::string longName = "Transports Bélanger & Fils - O'Brien ";
    while (longName.size() + 2 <= 255 - 4) longName += "é";
    longName += std::string(255 - 4 - longName.size(), 'x') + ".tfm";
    const std::string longSaved = (Database().Folder() / longName).string();
    boxes.Clear();
    child->setFocus();
    client.Area()->setActiveSubWindow(child);
    next = longSaved;
    ASSERT_TRUE(platform::RouteCommand(cm::kSave, windows_.MainWindow()));
    EXPECT_TRUE(boxes.Shown().empty()) << (boxes.Shown().empty() ? "" : boxes.Shown()[0].text);
    ASSERT_TRUE(std::filesystem::exists(longSaved));
    ASSERT_TRUE(platform::RouteCommand(cm::kOpen, windows_.MainWindow()));
    MainWinMDIChild* longOne = client.FindTaxFormWindow(longName);
    ASSERT_NE(longOne, nullptr);
    EXPECT_EQ(dynamic_cast<DV_TaxFormWindow*>(longOne->ClientWindow())->GetBook()->WriteText(),
              form->GetBook()->WriteText());
}

// A form kept per fuel type opens once for every fuel type (those without data are closed afterwards as empty),
// and counts as having data when any of them has: it is told as without data only when none had any.
TEST_P(TaxFormsDialogTest, AFormPerFuelTypeOpensForEveryFuelType) {
    Exec("update TaxForms set FuelSeparated='Y' where FormID='nyifta01'");
    gDatabase.CommitWork();
    DV_Application app(search_, services_);
    app.SetUpMainWindow();
    for (const char* withData : {"G", ""}) {
        SCOPED_TRACE(*withData ? "gasoline has data" : "no fuel type has data");
        boxes.Clear();
        std::vector<std::string> opened;
        DV_TaxFormsDlg dialog(nullptr, app, [&opened, withData](const std::shared_ptr<DV_TaxCalcs>&,
                                                                const std::string&, const TaxForm& form,
                                                                const std::string& fuelType) {
            opened.push_back(form.FormID + " " + fuelType);
            if (form.FormID != "nyifta01") return 1;
            return fuelType == withData ? 1 : 0;
        });
        modals_.OnDialog([&](QDialog& window) {
            auto& shown = dynamic_cast<DV_TaxFormsDlg&>(window);
            OpenNewYork(shown);
        });
        dialog.Execute();
        EXPECT_THAT(opened, ::testing::ElementsAre("nystat01 ", "nyifta01 D", "nyifta01 G", "nyifta01 GH",
                                                   "nyifta01 NG", "nyifta01 P"));
        std::vector<std::string> titles;
        for (const auto& box : boxes.Shown()) titles.push_back(box.title);
        if (*withData) {
            EXPECT_THAT(titles, ::testing::IsEmpty());
        } else {
            EXPECT_THAT(titles, ::testing::ElementsAre("No Data On Form"));
        }
    }
}

// A form kept per fuel type whose read of the fuel types breaks off after the first is a database error, which ends
// the run, not a form without data.
TEST_P(TaxFormsDialogTest, AFormPerFuelTypeWhoseFuelTypesCannotBeReadIsADatabaseError) {
    Exec("update TaxForms set FuelSeparated='Y' where FormID='nyifta01'");
    gDatabase.CommitWork();
    DV_Application app(search_, services_);
    app.SetUpMainWindow();
    std::vector<std::string> opened;
    DV_TaxFormsDlg dialog(nullptr, app, [&opened](const std::shared_ptr<DV_TaxCalcs>&, const std::string&,
                                                  const TaxForm& form, const std::string& fuelType) {
        opened.push_back(form.FormID + " " + fuelType);
        if (form.FormID != "nyifta01") return 1;
        DBFailEngineCalls(1);  // the fetch of the next fuel type
        return 0;
    });
    modals_.OnDialog([&](QDialog& window) {
        auto& shown = dynamic_cast<DV_TaxFormsDlg&>(window);
        Choose(shown, 0, "2026");
        shown.Dispatch(DV_TaxFormsDlg::kGenerate);
        auto* list = shown.ControlAs<QListWidget>(DV_TaxFormsDlg::kJurisdictions);
        for (const char* code : {"NY:", "TX:"}) list->findItems(code, Qt::MatchStartsWith).front()->setSelected(true);
        boxes.Clear();
        shown.Dispatch(DV_TaxFormsDlg::kOpen);
    });
    dialog.Execute();
    DBFailEngineCalls(0);
    EXPECT_THAT(opened, ::testing::ElementsAre("nystat01 ", "nyifta01 D"));
    std::vector<std::string> titles;
    for (const auto& box : boxes.Shown()) titles.push_back(box.title);
    ASSERT_EQ(titles.size(), 2u);  // the database layer's box, then the dialog's
    EXPECT_EQ(boxes.Shown()[1].title + ": " + boxes.Shown()[1].text,
              "Error Accessing Database: Error accessing Jurisdictions table for Jurisdiction NY.");
}

// From the main window a form kept per fuel type gets a window of every fuel type that has data: the window of
// one fuel type does not pass for the form's being open already.
TEST_P(TaxFormsDialogTest, AFormPerFuelTypeOpensAWindowOfEachFuelTypeWithData) {
    Exec("update TaxForms set FuelSeparated='Y' where FormID='nyifta01'");
    AddUnit({.id = "G1", .fuel = "Gasoline", .fleet = "North"});
    AddTrip("T3", "G1");
    AddLeg({.trip = "T1", .jurisdiction = "NY", .date = "2026-02-02", .nonToll = 200});
    AddLeg({.trip = "T3", .jurisdiction = "NY", .date = "2026-02-02", .nonToll = 120});
    AddStop({.trip = "T3", .jurisdiction = "NY", .date = "2026-02-02", .gallons = 20});
    gDatabase.CommitWork();
    // New York's return with a cell that names the window's fuel type, as a form kept per fuel type has.
    const std::filesystem::path folder = Database().Folder() / "forms";
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(std::filesystem::path(TAXFORM_DIR) / "nystat01.tft", folder / "nystat01.tft");
    {
        TaxForm ny;
        ny.FormID = "nyifta01";
        DV_TaxFormWindow form("NY", ny, "");
        ASSERT_TRUE(form.OpenTemplate(TAXFORM_DIR));
        form.GetBook()->SetDefinedName("FuelType1", "$Z$1");
        ASSERT_TRUE(form.SaveForm((folder / "nyifta01.tft").string()));
    }
    std::ofstream(Database().Folder() / "dervapp.ini") << "[DataBase]\nName=" << (Database().Folder() / "x.db").string()
                                                       << "\n[Tax Forms]\nPath=" << folder.string() << "\n[Trip Sheets]\nPath=s\n";
    DV_Application app(search_, services_);
    app.SetUpMainWindow();
    MainWinMDIClient& client = *windows_.MDIClient();
    const auto openNewYork = [&](bool generate) {
        RunTaxForms([generate](DV_TaxFormsDlg& dialog) { OpenNewYork(dialog, generate); });
    };
    const auto fuelWindows = [&] {
        std::vector<std::string> fuels;
        for (MainWinMDIChild* child : client.TaxFormChildren()) {
            auto* form = dynamic_cast<DV_TaxFormWindow*>(child->ClientWindow());
            if (form && form->FormID() == "nyifta01") fuels.push_back(form->GetFuelType());
        }
        return fuels;
    };
    openNewYork(true);
    EXPECT_THAT(fuelWindows(), ::testing::ElementsAre("D", "G"));
    EXPECT_TRUE(boxes.Shown().empty());
    // Opened again for the quarter: the form is open already, and no window is added.
    const size_t windows = client.TaxFormChildren().size();
    openNewYork(false);
    EXPECT_EQ(client.TaxFormChildren().size(), windows);
    EXPECT_THAT(fuelWindows(), ::testing::ElementsAre("D", "G"));
    EXPECT_TRUE(boxes.Shown().empty());
}

// Forms that refer to each other open once each, the referenced one first; a reference to a form the
// jurisdiction does not have is passed over; the result of a referenced form gives no box of its own.
TEST_P(TaxFormsDialogTest, FormsReferringToEachOtherOpenOnceEachReferencedFirst) {
    Exec("update TaxForms set RefForm1='txifta02', RefForm2='zzstat01' where FormID='txifta01'");
    Exec("insert into TaxForms (Jurisdiction, Quarter, FormID, FormName, FuelSeparated, StateUnitsOnly,"
         " StatesInAlpha, AllStates, RefForm1) values ('TX', '1234', 'txifta02', 'Texas schedule', 'N', 'N', 'Y', 'N',"
         " 'txifta01')");
    gDatabase.CommitWork();
    DV_Application app(search_, services_);
    app.SetUpMainWindow();
    std::vector<std::string> opened;
    DV_TaxFormsDlg dialog(nullptr, app, [&opened](const std::shared_ptr<DV_TaxCalcs>&, const std::string& jurisdiction,
                                                  const TaxForm& form, const std::string&) {
        opened.push_back(jurisdiction + " " + form.FormID);
        return form.FormID == "txifta02" ? 0 : 1;
    });
    modals_.OnDialog([&](QDialog& window) {
        auto& shown = dynamic_cast<DV_TaxFormsDlg&>(window);
        Choose(shown, 0, "2026");
        shown.Dispatch(DV_TaxFormsDlg::kGenerate);
        auto* list = shown.ControlAs<QListWidget>(DV_TaxFormsDlg::kJurisdictions);
        list->findItems("TX:", Qt::MatchStartsWith).front()->setSelected(true);
        shown.Dispatch(DV_TaxFormsDlg::kOpen);
    });
    dialog.Execute();
    EXPECT_THAT(opened, ::testing::ElementsAre("TX txifta02", "TX txifta01"));
    EXPECT_TRUE(boxes.Shown().empty());
}

// "Open" ends the dialog as Cancel does: the quarter and year shown are stored, and the fleet choice made while it
// was open is committed with them (a rollback afterwards takes none of it).
TEST_P(TaxFormsDialogTest, OpenStoresAndCommitsTheDialogsChoices) {
    Exec("update SelectionOptions set TaxQuarter=3, TaxYear=2025 where SelectionCode='RET'");
    gDatabase.CommitWork();
    DV_Application app(search_, services_);
    app.SetUpMainWindow();
    modals_.OnDialog([&](QDialog& window) {
        auto& dialog = dynamic_cast<DV_TaxFormsDlg&>(window);
        ChooseOneFleet(dialog, "North");
        Choose(dialog, 0, "2026");
        dialog.ControlAs<QLineEdit>(DV_TaxFormsDlg::kYear)->setModified(true);  // as typed
        dialog.Dispatch(DV_TaxFormsDlg::kGenerate);
        auto* list = dialog.ControlAs<QListWidget>(DV_TaxFormsDlg::kJurisdictions);
        list->findItems("TX:", Qt::MatchStartsWith).front()->setSelected(true);
        dialog.Dispatch(DV_TaxFormsDlg::kOpen);
        EXPECT_FALSE(dialog.isVisible());
    });
    ASSERT_TRUE(platform::RouteCommand(cm::kTaxForms, windows_.MainWindow()));
    gDatabase.RollbackWork();
    EXPECT_THAT(Rows("SelectionOptions", "TaxQuarter, TaxYear, RestrictByFleets", "SelectionCode='RET'"),
                ::testing::ElementsAre("1|2026|Y"));
    EXPECT_THAT(Rows("SelectedFleets", "FleetID", "SelectionCode='RET'"), ::testing::ElementsAre("North"));
    boxes.Clear();
}

// A form opened first because a return refers to it is told like any other when it cannot be shown: its template
// missing, or a database error, which ends the run and leaves the return unopened (it would lack the referenced
// form's figures). One without data stays quiet (it is open, as the return asked).
TEST_P(TaxFormsDialogTest, AReferencedFormThatCannotBeShownIsTold) {
    struct Case {
        const char* referenced;
        int result;
        std::vector<std::string> boxes;
        bool returnOpened = true;
    };
    const Case cases[] = {
        {"txstat01", -1, {"No Tax Form File: The tax form file for Texas referenced form for Jurisdiction TX does not exist."}},
        {"txifta02", -1, {"No Tax Form File: The tax form file for Texas referenced form for Jurisdiction TX does not exist."}},
        {"txstat01", -2, {"Error Accessing Database: Error accessing Jurisdictions table for Jurisdiction TX."}, false},
        {"txstat01", 0, {}},
    };
    DV_Application app(search_, services_);
    app.SetUpMainWindow();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.referenced) + " " + std::to_string(c.result));
        Exec("delete from TaxForms where FormID in ('txstat01', 'txifta02')");
        Exec(std::string("update TaxForms set RefForm1='") + c.referenced + "' where FormID='txifta01'");
        Exec(std::string("insert into TaxForms (Jurisdiction, Quarter, FormID, FormName, FuelSeparated, StateUnitsOnly,"
                         " StatesInAlpha, AllStates) values ('TX', '1234', '") +
             c.referenced + "', 'Texas referenced form', 'N', 'N', 'N', 'N')");
        gDatabase.CommitWork();
        boxes.Clear();
        std::vector<std::string> opened;
        DV_TaxFormsDlg dialog(nullptr, app, [&](const std::shared_ptr<DV_TaxCalcs>&, const std::string&,
                                                const TaxForm& form, const std::string&) {
            opened.push_back(form.FormID);
            return form.FormID == c.referenced ? c.result : 1;
        });
        modals_.OnDialog([&](QDialog& window) {
            auto& shown = dynamic_cast<DV_TaxFormsDlg&>(window);
            Choose(shown, 0, "2026");
            shown.Dispatch(DV_TaxFormsDlg::kGenerate);
            auto* list = shown.ControlAs<QListWidget>(DV_TaxFormsDlg::kJurisdictions);
            list->findItems("TX:", Qt::MatchStartsWith).front()->setSelected(true);
            shown.Dispatch(DV_TaxFormsDlg::kOpen);
        });
        dialog.Execute();
        if (c.returnOpened)
            EXPECT_THAT(opened, ::testing::ElementsAre(c.referenced, "txifta01"));
        else
            EXPECT_THAT(opened, ::testing::ElementsAre(c.referenced));
        std::vector<std::string> shown;
        for (const auto& box : boxes.Shown()) shown.push_back(box.title + ": " + box.text);
        EXPECT_EQ(shown, c.boxes);
    }
}

// A form already open for the quarter is not opened again and counts as having data: what the user typed into it
// stays.
TEST_P(TaxFormsDialogTest, AFormAlreadyOpenForTheQuarterIsKept) {
    UseReturnQuarterWithShippedForms();
    DV_Application app(search_, services_);
    app.SetUpMainWindow();
    MainWinMDIClient& client = *windows_.MDIClient();
    const auto openNewYork = [&](bool generate) {
        RunTaxForms([generate](DV_TaxFormsDlg& dialog) { OpenNewYork(dialog, generate); });
    };
    openNewYork(true);
    MainWinMDIChild* child = client.FindTaxFormWindow("New York IFTA Quarterly Fuel Tax Return for Acme Freight, 2026");
    ASSERT_NE(child, nullptr);
    auto* form = dynamic_cast<DV_TaxFormWindow*>(child->ClientWindow());
    ASSERT_NE(form, nullptr);
    BookFormSheet(*form->GetBook()).WriteNumber("MonthsLate", 3);
    const size_t windows = client.TaxFormChildren().size();

    openNewYork(false);
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_EQ(client.TaxFormChildren().size(), windows);
    EXPECT_EQ(client.FindTaxFormWindow("New York IFTA Quarterly Fuel Tax Return for Acme Freight, 2026"), child);
    EXPECT_DOUBLE_EQ(BookFormSheet(*form->GetBook()).Number("MonthsLate"), 3);
}

TEST_P(TaxFormsDialogTest, AReturnOpensItsWeightDistanceFormFirstAndQuebecsIsMetric) {
    UseShippedTaxForms();
    DV_Application app(search_, services_);
    app.SetUpMainWindow();
    MainWinMDIClient& client = *windows_.MDIClient();
    RunTaxForms([&](DV_TaxFormsDlg& dialog) {
        Choose(dialog, 0, "2026");
        dialog.Dispatch(DV_TaxFormsDlg::kGenerate);
        auto* list = dialog.ControlAs<QListWidget>(DV_TaxFormsDlg::kJurisdictions);
        for (const char* code : {"KY:", "QC:"}) list->findItems(code, Qt::MatchStartsWith).front()->setSelected(true);
        dialog.Dispatch(DV_TaxFormsDlg::kOpen);
    });
    EXPECT_TRUE(boxes.Shown().empty());
    std::vector<std::string> titles;
    for (MainWinMDIChild* child : client.TaxFormChildren()) titles.push_back(child->windowTitle().toStdString());
    EXPECT_THAT(titles, ::testing::ElementsAre("Kentucky Weight Distance Tax Return (KYU) for Acme, 2026",
                                               "Kentucky IFTA Quarterly Fuel Tax Return for Acme, 2026",
                                               "Quebec IFTA Quarterly Fuel Tax Return for Acme, 2026"));
    // Kentucky's weight-distance return: both units of 80,000 lb, 800 Kentucky miles at 0.0285 a mile.
    auto* kyu = dynamic_cast<DV_TaxFormWindow*>(client.FindTaxFormWindow("Kentucky Weight Distance Tax Return (KYU) for Acme, 2026")->ClientWindow());
    ASSERT_NE(kyu, nullptr);
    BookFormSheet sheet(*kyu->GetBook());
    EXPECT_DOUBLE_EQ(sheet.Number("OWFleetDist1"), 800);
    EXPECT_DOUBLE_EQ(sheet.Number("OWStateDist1"), 800);
    EXPECT_DOUBLE_EQ(sheet.Number("OWFleetFuel1"), 50);
    EXPECT_DOUBLE_EQ(sheet.Number("TotalDue"), 22.80);
    // Quebec's return shows the fleet in kilometres and litres: 800 miles, 50 gallons.
    auto* quebec = dynamic_cast<DV_TaxFormWindow*>(client.FindTaxFormWindow("Quebec IFTA Quarterly Fuel Tax Return for Acme, 2026")->ClientWindow());
    ASSERT_NE(quebec, nullptr);
    BookFormSheet qc(*quebec->GetBook());
    EXPECT_DOUBLE_EQ(qc.Number("FleetDist1"), 1287);
    EXPECT_DOUBLE_EQ(qc.Number("FleetFuel1"), 189);
    // Each window is as large as its form's used range wants, within the client area.
    const QSize room = client.Area()->viewport()->size();
    for (MainWinMDIChild* child : client.TaxFormChildren()) {
        SCOPED_TRACE(child->windowTitle().toStdString());
        auto* form = dynamic_cast<DV_TaxFormWindow*>(child->ClientWindow());
        form->ComputeExtent();
        EXPECT_GT(form->PreferredExtent.width, 300);
        EXPECT_GT(form->PreferredExtent.height, 300);
        EXPECT_GE(child->width(), std::min(form->PreferredExtent.width, room.width() - child->x()));
        EXPECT_LE(child->x() + child->width(), room.width());
        EXPECT_LE(child->y() + child->height(), room.height());
    }
}

// A Quebec-based carrier's return from the main window: kilometres, litres and the Canadian row's rates, every
// line as computed by hand (kCanadianLines).
TEST_P(TaxFormsDialogTest, QuebecsReturnOfACanadianBaseOpensFromTheMainWindow) {
    Exec("delete from TripLegs");
    Exec("delete from TripStops");
    Exec("delete from Company");
    AddCanadianQuarter();
    gDatabase.CommitWork();
    UseShippedTaxForms();
    DV_Application app(search_, services_);
    app.SetUpMainWindow();
    MainWinMDIClient& client = *windows_.MDIClient();
    RunTaxForms([&](DV_TaxFormsDlg& dialog) {
        Choose(dialog, 0, "2026");
        dialog.Dispatch(DV_TaxFormsDlg::kGenerate);
        dialog.ControlAs<QListWidget>(DV_TaxFormsDlg::kJurisdictions)->findItems("QC:", Qt::MatchStartsWith).front()->setSelected(true);
        dialog.Dispatch(DV_TaxFormsDlg::kOpen);
    });
    EXPECT_TRUE(boxes.Shown().empty());
    MainWinMDIChild* child = taxtest::FormWindow(client, "Quebec IFTA Quarterly Fuel Tax Return");
    ASSERT_NE(child, nullptr);
    platform::ss::Book& book = *dynamic_cast<DV_TaxFormWindow*>(child->ClientWindow())->GetBook();
    int row = 1;
    while (row < 100 && book.GetTextRC(row, 2) != "NY") ++row;
    for (const taxtest::CanadianLine& line : taxtest::kCanadianLines) {
        SCOPED_TRACE(line.jurisdiction);
        EXPECT_EQ(book.GetTextRC(row, 2), line.jurisdiction);
        EXPECT_DOUBLE_EQ(book.GetNumberRC(row, 4), line.km);
        EXPECT_DOUBLE_EQ(book.GetNumberRC(row, 6), line.taxableLitres);
        EXPECT_DOUBLE_EQ(book.GetNumberRC(row, 9), line.rate);
        EXPECT_DOUBLE_EQ(book.GetNumberRC(row++, 10), line.tax);
    }
    BookFormSheet sheet(book);
    taxtest::FiledOnTheDueDate(sheet);
    EXPECT_DOUBLE_EQ(sheet.Number("ReturnTotal"), -29.78);
}

// The same carrier's return for a quarter after the last shipped exchange rate (the fourth of 2026, whose tax
// rates the user entered, here the third quarter's again): its rates are converted at the latest exchange rate
// before it, the third quarter's, so each line shows that quarter's Canadian rate, not the U.S. rate taken at par,
// and Generate base data says so.
TEST_P(TaxFormsDialogTest, AReturnAfterTheLastShippedRatesConvertsAtTheLastShippedExchangeRate) {
    Exec("delete from TripLegs");
    Exec("delete from TripStops");
    Exec("delete from Company");
    AddCanadianQuarter();
    Exec("update TripLegs set EnterDate='2026-11-02'");
    Exec("update TripStops set StopDate='2026-11-02'");
    Exec("insert into TaxRates (Year, Quarter, Jurisdiction, FuelAbbrev, Surcharge, TaxRate) select Year, 4, "
         "Jurisdiction, FuelAbbrev, Surcharge, TaxRate from TaxRates where Year=2026 and Quarter=3");
    ASSERT_TRUE(Rows("ConversionRates", "Rate", "Year=2026 and Quarter=4").empty());
    gDatabase.CommitWork();
    UseShippedTaxForms();
    DV_Application app(search_, services_);
    app.SetUpMainWindow();
    MainWinMDIClient& client = *windows_.MDIClient();
    RunTaxForms([&](DV_TaxFormsDlg& dialog) {
        Choose(dialog, 3, "2026");
        dialog.Dispatch(DV_TaxFormsDlg::kGenerate);
        dialog.ControlAs<QListWidget>(DV_TaxFormsDlg::kJurisdictions)->findItems("QC:", Qt::MatchStartsWith).front()->setSelected(true);
        dialog.Dispatch(DV_TaxFormsDlg::kOpen);
    });
    // The user is told which quarter's exchange rate stands in, and nothing else.
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text,
              "There is no U.S./Canada exchange rate for the 4th quarter of 2026 in the database: the returns convert "
              "U.S. dollars to Canadian dollars at the rate of the 3rd quarter of 2026 (0.7151 U.S. dollars for one "
              "Canadian dollar).");
    MainWinMDIChild* child = taxtest::FormWindow(client, "Quebec IFTA Quarterly Fuel Tax Return");
    ASSERT_NE(child, nullptr);
    platform::ss::Book& book = *dynamic_cast<DV_TaxFormWindow*>(child->ClientWindow())->GetBook();
    int row = 1;
    while (row < 100 && book.GetTextRC(row, 2) != "NY") ++row;
    for (const taxtest::CanadianLine& line : taxtest::kCanadianLines) {
        SCOPED_TRACE(line.jurisdiction);
        EXPECT_EQ(book.GetTextRC(row, 2), line.jurisdiction);
        EXPECT_DOUBLE_EQ(book.GetNumberRC(row, 4), line.km);
        const auto third = CanadianTaxRate(gDatabase, 2026, 3, line.jurisdiction, "D", false);
        ASSERT_TRUE(third.has_value());
        EXPECT_DOUBLE_EQ(book.GetNumberRC(row++, 9), *third);
    }
}

// A return for the whole company carries the licence number of the first fleet by name, opened from the main
// window, however the engine happens to hold the fleets' rows: South's row is stored first here.
TEST_P(TaxFormsDialogTest, TheWholeCompanysReturnCarriesTheFirstFleetsLicence) {
    Exec("delete from TripLegs");
    Exec("delete from TripStops");
    Exec("delete from Fleets where FleetName = 'North'");
    Exec("update Fleets set LicenseNumber = 'S-200' where FleetName = 'South'");
    Exec("insert into Fleets (FleetName, LicenseNumber) values ('North', 'N-100')");
    AddReturnQuarter();
    gDatabase.CommitWork();
    UseShippedTaxForms();
    DV_Application app(search_, services_);
    app.SetUpMainWindow();
    MainWinMDIClient& client = *windows_.MDIClient();
    RunTaxForms([](DV_TaxFormsDlg& dialog) { OpenNewYork(dialog); });
    platform::ss::Book* book = taxtest::FormBook(client, "New York Highway Use Tax Return (MT-903)");
    ASSERT_NE(book, nullptr);
    EXPECT_EQ(BookFormSheet(*book).Text("LicenseNumber"), "N-100");
}

// From the main window, New York's return whose schedule cannot read the rate codes of its lines: the return is
// not left open filled in part (its totals would come from the lines read before the failure), the database error
// is told once by the layer and once for the jurisdiction, and the quarter's other form, filled whole, stays open.
TEST_P(TaxFormsDialogTest, AReturnWhoseScheduleCannotBeReadIsNotLeftOpen) {
    Exec("delete from TripLegs");
    Exec("delete from TripStops");
    AddReturnQuarter();
    gDatabase.CommitWork();
    UseShippedTaxForms();
    DV_Application app(search_, services_);
    app.SetUpMainWindow();
    MainWinMDIClient& client = *windows_.MDIClient();
    RunTaxForms([this](DV_TaxFormsDlg& dialog) {
        Choose(dialog, 0, "2026");
        dialog.Dispatch(DV_TaxFormsDlg::kGenerate);
        Exec("alter table RateCodes rename to RateCodesGone");  // read by the lines of the schedule only
        boxes.Clear();
        OpenNewYork(dialog, false);
    });
    std::vector<std::string> titles;
    for (const auto& box : boxes.Shown()) titles.push_back(box.title);
    ASSERT_EQ(titles.size(), 2u);
    EXPECT_EQ(boxes.Shown()[1].title + ": " + boxes.Shown()[1].text,
              "Error Accessing Database: Error accessing Jurisdictions table for Jurisdiction NY.");
    EXPECT_EQ(taxtest::FormWindow(client, "New York IFTA Quarterly Fuel Tax Return"), nullptr);
    EXPECT_NE(taxtest::FormWindow(client, "New York Highway Use Tax Return (MT-903)"), nullptr);
    boxes.Clear();
}

DERVANE_DB_TEST_SUITE(TaxFormsDialogTest);

}  // namespace
