// The reference-data dialogs driven from the running program's main window (menus, dialogs, boxes), on both
// engines: what is entered is there when the dialogs open again, refusals change nothing, and pictures of the
// units property sheet and the tax-rates grid are written.
#include <algorithm>
#include <fstream>

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <functional>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QRadioButton>

#include "foundation/db/DBTrace.h"
#include "foundation/db/DB_General.h"
#include "foundation/db/DB_Record.h"
#include "foundation/sheet/CSS.h"
#include "foundation/ui/DB_DialogCore.h"
#include "foundation/ui/DC_LBXChecks.h"
#include "foundation/ui/TPropertyTab.h"
#include "platform/spreadsheet/Book.h"
#include "platform/spreadsheet/SheetView.h"
#include "platform/window/Application.h"
#include "platform/window/WindowGrab.h"
#include "refdata/DV_EqpInfoDlg.h"
#include "refdata/DV_EqpInfoPages.h"
#include "refdata/DV_FleetDlg.h"
#include "refdata/DV_FleetDlgPages.h"
#include "refdata/DV_FuelVenDlg.h"
#include "refdata/DV_JurisdictionsDlg.h"
#include "refdata/DV_OneRowDlg.h"
#include "refdata/DV_TrailInfoDlg.h"
#include "refdata/DV_TaxRatesDlg.h"
#include "refdata/RefDataCommands.h"
#include "refdata/RefDataHelpers.h"
#include "refdata/RefDataTestSupport.h"
#include "refdata/RefDataWindowFixture.h"
#include "refdata/SS_TaxRates.h"
#include "shell/DV_Application.h"
#include "shell/DV_GeneralDatabase.h"
#include "shell/DV_MainWindow.h"
#include "shell/DV_QtAppWindows.h"
#include "shell/DV_TripSheetCommands.h"
#include "shell/DV_TripSheetBody.h"
#include "shell/DV_TripSheetID.h"
#include "shell/DV_TripSheetLayout.h"
#include "shell/MainWinMDIClient.h"
#include "shell/TripSheetMDIChild.h"
#include "testsupport/DeskLocale.h"

using namespace refdata::test;

namespace {

TEST_P(RefDataWindowTest, UnitsEnteredThroughTheMenuOpenAgainAsSaved)
{
    platform::ScriptedModals modals;
    modals.OnDialog([&](QDialog& d) {
        auto& dialog = dynamic_cast<DV_EqpInfoDlg&>(d);
        AnswerInput(modals, "  T100 ");
        dialog.Dispatch(DV_EqpInfoDlg::kNewUnit);
        Type(*dialog.Page(0), 510, "Sam Driver");
        Type(*dialog.Page(1), 522, "80,000");
        AnswerInput(modals, "K200");
        dialog.Dispatch(DV_EqpInfoDlg::kNewUnit);
        dialog.Page(1)->ControlAs<QRadioButton>(526)->click();
        Type(*dialog.Page(2), 535, "2");
        auto* features = static_cast<DV_EqpInfoPage4Dlg*>(dialog.Page(3))->Features();
        features->SetItemData(1, DC_LBXChecks::MarkChanged(1));
        dialog.Dispatch(DB_DialogCore::kClose);
    });
    ASSERT_TRUE(ChooseMenu(Window(), "&Edit", "&Equipment Information..."));
    EXPECT_EQ(Column("Units", "Driver", "ID = 'T100'"), "Sam Driver");
    EXPECT_EQ(Column("Units", "GWeight", "ID = 'T100'"), "80000");
    EXPECT_EQ(Column("Units", "OdometerRecords", "ID = 'T100'"), "M");
    EXPECT_EQ(Column("Units", "OdometerRecords", "ID = 'K200'"), "K");
    EXPECT_EQ(Column("Units", "AxleCount", "ID = 'K200'"), "2");
    EXPECT_EQ(Column("Units", "FuelType", "ID = 'K200'"), "Diesel");
    EXPECT_EQ(DBCountRows("UnitFeatures", "UnitID = 'K200' and FeatureCode = 2"), 1);
    EXPECT_TRUE(app_->HasActiveUnits());

    // Opened again: the list holds both units, the owner's first five characters, and the picture is taken.
    modals.OnDialog([&](QDialog& d) {
        auto& dialog = dynamic_cast<DV_EqpInfoDlg&>(d);
        QListWidget* list = dialog.UnitList();
        ASSERT_EQ(list->count(), 2);
        EXPECT_EQ(list->item(1)->text().toStdString(), "T100\tSam D\t");
        list->setCurrentRow(1);
        EXPECT_EQ(dialog.Page(0)->ControlAs<QLineEdit>(510)->text().toStdString(), "Sam Driver");
        EXPECT_EQ(dialog.Page(1)->ControlAs<QLineEdit>(522)->text().toStdString(), "80,000");
        dialog.resize(dialog.size());
        EXPECT_EQ(dialog.TabStrip()->TabPen(), QColor(255, 0, 0)); // the current tab's edges in light red
        dialog.TabStrip()->SelectPage(1);
        EXPECT_TRUE(platform::GrabPng(&dialog, GrabPath("refdata_units_sheet.png")));
        dialog.Dispatch(DB_DialogCore::kClose);
    });
    ASSERT_TRUE(ChooseMenu(Window(), "&Edit", "&Equipment Information..."));
}

// The unit and trailer lists show an owner's first five letters: an accented letter is two bytes of the stored
// text and is shown whole or not at all, as stored and as typed; a key with a quote or a wildcard finds its own row.
TEST_P(RefDataWindowTest, ListLinesShowTheOwnersFirstFiveLettersWhole)
{
    // On a German desk, whose language orders "O'Hare__ Côté" before "O'Hare_% D'Ami" (marks passed over): the lists
    // keep the database's order of the keys.
    const testsupport::DeskLocale desk(QLocale(QLocale::German, QLocale::Germany));
    struct Case {
        const char* id;
        const char* owner;
        const char* shown;
    };
    const Case cases[] = {
        {"U1", "Andrée Roy", "André"},   // the fifth letter is two bytes
        {"U2", "Éloïse", "Éloïs"},        // seven bytes in the first five letters
        {"U3", "Zoë", "Zoë"},              // short: whole
        {"O'Hare_%", "D'Amico", "D'Ami"}, // quote and wildcards in the key
        {"O'Hare__", "Côté, Luc", "Côté,"},
    };
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        Exec("insert into Units (ID, Driver) values (" + DBQuote(c.id) + ", " + DBQuote(c.owner) + ")");
        Exec("insert into Trailers (Number, Owner) values (" + DBQuote(c.id) + ", " + DBQuote(c.owner) + ")");
        expected.push_back(std::string(c.id) + "\t" + c.shown + "\t");
    }
    gDatabase.CommitWork();
    std::sort(expected.begin(), expected.end());
    const auto lines = [](QListWidget* list) {
        std::vector<std::string> all;
        for (int i = 0; i < list->count(); ++i) all.push_back(list->item(i)->text().toStdString());
        return all;
    };

    platform::ScriptedModals modals;
    modals.OnDialog([&](QDialog& d) {
        auto& dialog = dynamic_cast<DV_EqpInfoDlg&>(d);
        QListWidget* list = dialog.UnitList();
        EXPECT_EQ(lines(list), expected);
        // Each line selects its own unit, the one with a quote and wildcards among them.
        for (int i = 0; i < list->count(); ++i) {
            list->setCurrentRow(i);
            const std::string line = list->item(i)->text().toStdString();
            const Case& c = *std::find_if(std::begin(cases), std::end(cases), [&](const Case& k) {
                return line.rfind(std::string(k.id) + "\t", 0) == 0;
            });
            EXPECT_EQ(dialog.Page(0)->ControlAs<QLineEdit>(510)->text().toStdString(), c.owner) << line;
        }
        // A typed owner shows its first five letters as soon as the box is left.
        list->setCurrentRow(0);
        const std::string id = refdata::KeyOfLine(list->item(0)->text().toStdString());
        Type(*dialog.Page(0), 510, "Hélène Côté");
        Type(*dialog.Page(0), 511, "Saint-Léonard, Québec");
        static_cast<DV_EqpInfoPage1Dlg*>(dialog.Page(0))->EvOwnerKillFocus();
        EXPECT_EQ(list->item(list->currentRow())->text().toStdString(), id + "\tHélèn\tSaint-Léonard, Québec");
        dialog.Dispatch(DB_DialogCore::kClose);
    });
    ASSERT_TRUE(ChooseMenu(Window(), "&Edit", "&Equipment Information..."));
    EXPECT_EQ(Column("Units", "Driver", "ID = 'O''Hare_%'"), "Hélène Côté");
    EXPECT_EQ(Column("Units", "Comments", "ID = 'O''Hare_%'"), "Saint-Léonard, Québec");
    EXPECT_EQ(Column("Units", "Driver", "ID = 'O''Hare__'"), "Côté, Luc");

    for (std::string& line : expected) line.pop_back(); // no model year: no last tab
    modals.OnDialog([&](QDialog& d) {
        auto& dialog = dynamic_cast<DV_TrailInfoDlg&>(d);
        QListWidget* list = dialog.TrailerList();
        EXPECT_EQ(lines(list), expected);
        list->setCurrentRow(0);
        const std::string number = refdata::KeyOfLine(list->item(0)->text().toStdString());
        Type(*dialog.Page(0), 106, "Hélène Côté");
        static_cast<DV_TrailInfoPage1Dlg*>(dialog.Page(0))->EvOwnerKillFocus();
        EXPECT_EQ(list->item(list->currentRow())->text().toStdString(), number + "\tHélèn");
        dialog.Dispatch(DB_DialogCore::kClose);
    });
    ASSERT_TRUE(ChooseMenu(Window(), "&Edit", "T&railer Information..."));
    EXPECT_EQ(Column("Trailers", "Owner", "Number = 'O''Hare_%'"), "Hélène Côté");
}

TEST_P(RefDataWindowTest, TaxRateEditedInTheGridIsStoredAndDropsTheTaxBase)
{
    Exec("delete from TaxRates"); // only the test's own rates, not the shipped ones
    Exec("insert into TaxRates (Year, Quarter, Jurisdiction, FuelAbbrev, Surcharge, TaxRate) values "
         "(2026, 1, 'AL', 'D', 'N', 0.29), (2026, 1, 'ME', 'D', 'N', 0.312), (2026, 1, 'ME', 'G', 'Y', 0.05), "
         "(2026, 1, 'ON', 'D', 'N', 0.541)");
    int dropped = 0;
    DB_DialogCore::SetTaxCalcsInvalidator([&dropped] { ++dropped; });
    platform::ScriptedModals modals;
    modals.OnDialog([&](QDialog& d) {
        auto& dialog = dynamic_cast<DV_TaxRatesDlg&>(d);
        SS_TaxRates* grid = dialog.Grid();
        CSS& css = grid->Sheet();
        const int maine = grid->RowOf("ME", true);
        ASSERT_GT(maine, 1);
        EXPECT_EQ(grid->RowOf("ME", false), maine - 1);
        EXPECT_EQ(css->GetRowHeadingText(maine), "ME");
        EXPECT_EQ(css->GetTextRC(maine, 1), "08/01");
        EXPECT_DOUBLE_EQ(css->GetNumberRC(maine, 3), 0.05);
        css->SetActiveCell(maine, 3);
        std::string text = "0.061";
        int cancel = 0;
        grid->OnEndEdit(text, &cancel);
        EXPECT_TRUE(platform::GrabPng(&dialog, GrabPath("refdata_tax_rates.png")));
        dialog.Dispatch(DB_DialogCore::kClose);
    });
    ASSERT_TRUE(ChooseMenu(Window(), "&View", "Tax &Rates"));
    DB_Record rate("TaxRates", "TaxRate", "Jurisdiction = 'ME' and FuelAbbrev = 'G' and Surcharge = 'Y'");
    ASSERT_TRUE(rate.Read());
    double stored = 0;
    rate.GetDouble("TaxRate", stored);
    EXPECT_DOUBLE_EQ(stored, 0.061);
    EXPECT_GE(dropped, 1);
    DB_DialogCore::SetTaxCalcsInvalidator({});
}

// Rates shown in Canadian dollars per liter: a cell left without a change keeps its stored rate, and a typed rate
// is converted once. Texas's 0.20 U.S. $/gallon shows as 0.0528 per liter over 0.75 = 0.0704 CDN $; converted back
// it would be 0.0704 x 3.785 = 0.2665 x 0.75 = 0.199875. Typed 0.08 is 0.3028 x 0.75 = 0.2271.
TEST_P(RefDataWindowTest, TaxRateCellsLeftUnchangedInCanadianDollarsPerLiterKeepTheirRates)
{
    Exec("delete from TaxRates; delete from ConversionRates");
    Exec("insert into ConversionRates (Year, Quarter, Rate) values (2026, 1, 0.75)");
    Exec("insert into TaxRates (Year, Quarter, Jurisdiction, FuelAbbrev, Surcharge, TaxRate) values "
         "(2026, 1, 'TX', 'D', 'N', 0.20), (2026, 1, 'ON', 'D', 'N', 0.541), (2026, 1, 'IN', 'D', 'N', 0.58)");
    const auto stored = [](const char* jurisdiction) {
        DB_Record rate("TaxRates", "TaxRate",
                       (std::string("Jurisdiction = '") + jurisdiction + "' and FuelAbbrev = 'D'").c_str());
        double value = -1;
        if (rate.Read()) {
            rate.GetDouble("TaxRate", value);
        }
        return value;
    };
    platform::ScriptedModals modals;
    modals.OnDialog([&](QDialog& d) {
        auto& dialog = dynamic_cast<DV_TaxRatesDlg&>(d);
        dialog.ControlAs<QRadioButton>(DV_TaxRatesDlg::kCdnLiter)->click();
        SS_TaxRates* grid = dialog.Grid();
        CSS& css = grid->Sheet();
        platform::ss::SheetView* view = grid->View();
        // Through the cell editor, as a double click or F2 opens it and Enter or a click elsewhere closes it.
        const auto edit = [&](const char* jurisdiction, const char* typed) {
            css->SetActiveCell(grid->RowOf(jurisdiction, false), 2);
            ASSERT_TRUE(view->StartEdit());
            if (typed) {
                view->Editor()->setText(typed);
            }
            ASSERT_TRUE(view->CommitEdit());
        };
        EXPECT_NEAR(css->GetNumberRC(grid->RowOf("TX", false), 2), 0.0704, 1e-12);
        edit("TX", nullptr);
        EXPECT_DOUBLE_EQ(stored("TX"), 0.20);
        edit("TX", "$0.0704"); // the value shown, typed again
        EXPECT_DOUBLE_EQ(stored("TX"), 0.20);
        edit("ON", nullptr);
        EXPECT_DOUBLE_EQ(stored("ON"), 0.541);
        edit("IN", "0.08");
        EXPECT_DOUBLE_EQ(stored("IN"), 0.2271);
        edit("IN", nullptr);
        EXPECT_DOUBLE_EQ(stored("IN"), 0.2271);
        dialog.Dispatch(DB_DialogCore::kClose);
    });
    ASSERT_TRUE(ChooseMenu(Window(), "&View", "Tax &Rates"));
    EXPECT_DOUBLE_EQ(stored("TX"), 0.20);
    EXPECT_DOUBLE_EQ(stored("ON"), 0.541);
    EXPECT_DOUBLE_EQ(stored("IN"), 0.2271);
}

// The close box takes no focus from the grid as a click on Close does: a rate still being typed is ended there,
// stored and committed with the rest; one that is no rate keeps the dialog open with the text as typed.
TEST_P(RefDataWindowTest, TaxRateStillBeingTypedWhenTheCloseBoxIsClickedIsStored)
{
    Exec("delete from TaxRates; delete from ConversionRates");
    Exec("insert into TaxRates (Year, Quarter, Jurisdiction, FuelAbbrev, Surcharge, TaxRate) values "
         "(2026, 1, 'IN', 'D', 'N', 0.58)");
    gDatabase.CommitWork();
    bool keptOpen = false;
    std::string keptText;
    platform::ScriptedModals modals;
    modals.OnDialog([&](QDialog& d) {
        auto& dialog = dynamic_cast<DV_TaxRatesDlg&>(d);
        SS_TaxRates* grid = dialog.Grid();
        platform::ss::SheetView* view = grid->View();
        grid->Sheet()->SetActiveCell(grid->RowOf("IN", false), 2);
        ASSERT_TRUE(view->StartEdit());
        view->Editor()->setText("0.6x");
        boxes.Answer(platform::BoxAnswer::Ok);
        dialog.close();
        keptOpen = dialog.isVisible() && view->IsEditing();
        keptText = view->IsEditing() ? view->Editor()->text().toStdString() : "";
        if (view->IsEditing())
            view->Editor()->setText("0.61");
        dialog.close();
    });
    ASSERT_TRUE(ChooseMenu(Window(), "&View", "Tax &Rates"));
    EXPECT_TRUE(keptOpen);
    EXPECT_EQ(keptText, "0.6x");
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_NE(boxes.Shown()[0].text.find("is not a rate"), std::string::npos) << boxes.Shown()[0].text;
    gDatabase.RollbackWork(); // only what was committed stays
    DB_Record rate("TaxRates", "TaxRate", "Jurisdiction = 'IN' and FuelAbbrev = 'D' and Surcharge = 'N'");
    ASSERT_TRUE(rate.Read());
    double stored = 0;
    rate.GetDouble("TaxRate", stored);
    EXPECT_DOUBLE_EQ(stored, 0.61);
}

// Undo brings back the stored quarter and U.S. $/gallon: the grid then shows that quarter's rates per gallon, not
// the Canadian dollars per liter it showed before, and a rate typed after it is taken per gallon.
TEST_P(RefDataWindowTest, TaxRatesUndoShowsTheRatesInTheUnitsItChecks)
{
    Exec("delete from TaxRates; delete from ConversionRates");
    Exec("insert into ConversionRates (Year, Quarter, Rate) values (2026, 1, 0.75)");
    Exec("insert into TaxRates (Year, Quarter, Jurisdiction, FuelAbbrev, Surcharge, TaxRate) values "
         "(2026, 1, 'TX', 'D', 'N', 0.20)");
    platform::ScriptedModals modals;
    modals.OnDialog([&](QDialog& d) {
        auto& dialog = dynamic_cast<DV_TaxRatesDlg&>(d);
        dialog.ControlAs<QRadioButton>(DV_TaxRatesDlg::kCdnLiter)->click();
        SS_TaxRates* grid = dialog.Grid();
        CSS& css = grid->Sheet();
        const int texas = grid->RowOf("TX", false);
        ASSERT_NEAR(css->GetNumberRC(texas, 2), 0.0704, 1e-12);
        dialog.Dispatch(DB_DialogCore::kUndo);
        EXPECT_TRUE(dialog.ControlAs<QRadioButton>(DV_TaxRatesDlg::kUsGallon)->isChecked());
        EXPECT_DOUBLE_EQ(css->GetNumberRC(texas, 2), 0.20);
        css->SetActiveCell(texas, 2);
        std::string text = "0.25";
        int cancel = 0;
        grid->OnEndEdit(text, &cancel);
        EXPECT_EQ(cancel, 0);
        dialog.Dispatch(DB_DialogCore::kClose);
    });
    ASSERT_TRUE(ChooseMenu(Window(), "&View", "Tax &Rates"));
    DB_Record rate("TaxRates", "TaxRate", "Jurisdiction = 'TX' and FuelAbbrev = 'D'");
    ASSERT_TRUE(rate.Read());
    double stored = 0;
    rate.GetDouble("TaxRate", stored);
    EXPECT_DOUBLE_EQ(stored, 0.25);
}

// Counts the paint events of a widget.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        count += event->type() == QEvent::Paint;
        return false;
    }
};

// The grid is painted again at once when the program fills it anew: another quarter, the other units.
TEST_P(RefDataWindowTest, TheTaxRatesGridRepaintsForAnotherQuarterAndTheOtherUnits)
{
    Window().show();
    platform::ScriptedModals modals;
    std::vector<std::string> unpainted;
    modals.OnDialog([&](QDialog& d) {
        auto& dialog = dynamic_cast<DV_TaxRatesDlg&>(d);
        SS_TaxRates* grid = dialog.Grid();
        PaintCounter paints(grid->View()->viewport());
        const auto painted = [&](const char* what, const std::function<void()>& change) {
            Settle();
            paints.count = 0;
            change();
            Settle();
            if (paints.count == 0) {
                unpainted.push_back(what);
            }
        };
        painted("units", [&] { dialog.ControlAs<QRadioButton>(DV_TaxRatesDlg::kCdnLiter)->click(); });
        painted("quarter", [&] {
            auto* quarter = dialog.ControlAs<QComboBox>(DV_TaxRatesDlg::kQuarter);
            quarter->setCurrentIndex((quarter->currentIndex() + 1) % quarter->count());
            emit quarter->activated(quarter->currentIndex());
        });
        dialog.Dispatch(DB_DialogCore::kClose);
    });
    ASSERT_TRUE(ChooseMenu(Window(), "&View", "Tax &Rates"));
    EXPECT_TRUE(unpainted.empty()) << unpainted.front();
}

// The fourth quarter of 2026 from View > Tax Rates: the database's exchange rates end with the third, whose rate
// converts the quarter's Canadian dollars. Shown in U.S. dollars per gallon nothing is converted and nothing is
// said; in Canadian dollars per litre the clerk is told whose rate stands in, and for the third quarter, which has
// its own, nothing.
TEST_P(RefDataWindowTest, TaxRatesInCanadianDollarsOfAQuarterWithoutItsExchangeRateSayWhoseIsUsed)
{
    ASSERT_EQ(DBCountRows("ConversionRates", "Year = 2026 and Quarter = 4"), 0);
    Exec("update SelectionOptions set TaxQuarter=4, TaxYear=2026 where SelectionCode='RET'");
    gDatabase.CommitWork();
    std::vector<std::vector<std::string>> told;  // after opening, after CDN $/litre, after the third quarter
    const auto texts = [&] {
        std::vector<std::string> shown;
        for (const auto& box : boxes.Shown()) shown.push_back(box.text);
        told.push_back(shown);
        boxes.Clear();
    };
    platform::ScriptedModals modals;
    modals.OnDialog([&](QDialog& d) {
        auto& dialog = dynamic_cast<DV_TaxRatesDlg&>(d);
        texts();
        dialog.ControlAs<QRadioButton>(DV_TaxRatesDlg::kCdnLiter)->click();
        EXPECT_DOUBLE_EQ(dialog.ConversionRate(), 0.7151);
        texts();
        auto* quarter = dialog.ControlAs<QComboBox>(DV_TaxRatesDlg::kQuarter);
        quarter->setCurrentIndex(2);
        emit quarter->activated(2);
        texts();
        dialog.Dispatch(DB_DialogCore::kClose);
    });
    boxes.Clear();
    ASSERT_TRUE(ChooseMenu(Window(), "&View", "Tax &Rates"));
    const std::vector<std::vector<std::string>> expected = {
        {},
        {"There is no U.S./Canada exchange rate for the 4th quarter of 2026 in the database: rates in Canadian dollars "
         "are converted at the rate of the 3rd quarter of 2026 (0.7151 U.S. dollars for one Canadian dollar)."},
        {}};
    EXPECT_EQ(told, expected);
}

// A fleet with a sub-fleet and a unit, a trailer, the company and the preparer, entered through the menus; each
// dialog opened again shows what was saved, and the refusals change nothing.
TEST_P(RefDataWindowTest, FleetsTrailersCompanyAndPreparerEnteredThroughTheMenus)
{
    Exec("insert into Units (ID) values ('U1')");
    Exec("insert into Trips (Number, UnitID, StartDate) values ('T1', 'U1', '2026-02-01')");
    platform::ScriptedModals modals;
    modals.OnDialog([&](QDialog& d) {
        auto& dialog = dynamic_cast<DV_FleetDlg&>(d);
        AnswerInput(modals, "Main");
        dialog.Dispatch(DV_FleetDlg::kNewFleet);
        AnswerInput(modals, "Sub");
        dialog.Dispatch(DV_FleetDlg::kNewFleet);
        // Main (index 0) gets Sub below it and unit U1 from the first of the year.
        dialog.Page(0)->Selector()->setCurrentIndex(0);
        dialog.Page(0)->FleetSelected();
        dialog.TabStrip()->SelectPage(1);
        modals.OnDialog([](QDialog& pick) {
            auto* list = static_cast<platform::Dialog&>(pick).ControlAs<QComboBox>(2105);
            list->setCurrentIndex(list->findText("Sub"));
            static_cast<platform::Dialog&>(pick).Dispatch(platform::IDOK);
        });
        dialog.Dispatch(DV_FleetDlg::kAdd);
        dialog.TabStrip()->SelectPage(2);
        modals.OnDialog([](QDialog& pick) {
            auto& select = static_cast<platform::Dialog&>(pick);
            select.ControlAs<QLineEdit>(100)->setText("01/01/2026");
            select.Dispatch(platform::IDOK);
        });
        dialog.Dispatch(DV_FleetDlg::kAdd);
        // Refused: Main below Sub, and retiring Main while U1 belongs to it.
        dialog.Page(2)->Selector()->setCurrentIndex(1);
        dialog.Page(2)->FleetSelected();
        dialog.TabStrip()->SelectPage(1);
        modals.OnDialog([](QDialog& pick) {
            auto* list = static_cast<platform::Dialog&>(pick).ControlAs<QComboBox>(2105);
            list->setCurrentIndex(list->findText("Main"));
            static_cast<platform::Dialog&>(pick).Dispatch(platform::IDOK);
        });
        dialog.Dispatch(DV_FleetDlg::kAdd);
        dialog.Page(1)->Selector()->setCurrentIndex(0);
        dialog.Page(1)->FleetSelected();
        dialog.TabStrip()->SelectPage(0);
        boxes.Answer(platform::BoxAnswer::Yes);
        dialog.Dispatch(DV_FleetDlg::kDeleteFleet);
        dialog.Dispatch(DB_DialogCore::kClose);
    });
    ASSERT_TRUE(ChooseMenu(Window(), "&Edit", "&Fleet Information..."));

    modals.OnDialog([&](QDialog& d) {
        auto& dialog = dynamic_cast<DV_EqpInfoDlg&>(d);
        dialog.Dispatch(DV_EqpInfoDlg::kDeleteUnit); // U1 has a trip
        dialog.Dispatch(DB_DialogCore::kClose);
    });
    ASSERT_TRUE(ChooseMenu(Window(), "&Edit", "&Equipment Information..."));

    modals.OnDialog([&](QDialog& d) {
        auto& dialog = dynamic_cast<DV_TrailInfoDlg&>(d);
        AnswerInput(modals, "TR1");
        dialog.Dispatch(DV_TrailInfoDlg::kNewTrailer);
        Type(*dialog.Page(0), 106, "Road Co");
        dialog.Dispatch(DB_DialogCore::kClose);
    });
    ASSERT_TRUE(ChooseMenu(Window(), "&Edit", "T&railer Information..."));
    modals.OnDialog([&](QDialog& d) {
        auto& dialog = dynamic_cast<DV_CompanyDlg&>(d);
        Type(dialog, 1302, "Dervane Freight");
        dialog.Dispatch(DB_DialogCore::kClose);
    });
    ASSERT_TRUE(ChooseMenu(Window(), "&Edit", "&Company Information..."));
    modals.OnDialog([&](QDialog& d) {
        auto& dialog = dynamic_cast<DV_PreparerDlg&>(d);
        Type(dialog, 2001, "Pat Preparer");
        Type(dialog, 2003, "555-0100");
        dialog.Dispatch(DB_DialogCore::kClose);
    });
    ASSERT_TRUE(ChooseMenu(Window(), "&Edit", "&Preparer Information..."));

    std::vector<std::string> texts;
    for (const auto& box : boxes.Shown()) {
        texts.push_back(box.text);
    }
    EXPECT_EQ(texts, (std::vector<std::string>{
                         "Fleet Sub is a subfleet of fleet Main.", "Are you sure you want to delete fleet Main?",
                         "There are units assigned to fleet Main. Fleet cannot be deleted.",
                         "The selected truck may not be deleted because it is being used by trip(s) in the "
                         "database!"}));

    // Everything opens again as saved.
    modals.OnDialog([&](QDialog& d) {
        auto& dialog = dynamic_cast<DV_FleetDlg&>(d);
        EXPECT_EQ(DV_FleetDlg::FleetNameList(), (std::vector<std::string>{"Main", "Sub"}));
        dialog.TabStrip()->SelectPage(1);
        auto* subFleets = static_cast<DV_FleetDlgPage2*>(dialog.Page(1))->SubFleets();
        ASSERT_EQ(subFleets->count(), 1);
        EXPECT_EQ(subFleets->item(0)->text().toStdString(), "Sub");
        auto* units = static_cast<DV_FleetDlgPage3*>(dialog.Page(2))->Units();
        ASSERT_EQ(units->count(), 1);
        EXPECT_EQ(units->item(0)->text().toStdString(), "U1");
        dialog.Dispatch(DB_DialogCore::kClose);
    });
    ASSERT_TRUE(ChooseMenu(Window(), "&Edit", "&Fleet Information..."));
    modals.OnDialog([&](QDialog& d) {
        auto& dialog = dynamic_cast<DV_EqpInfoDlg&>(d);
        EXPECT_EQ(dialog.Page(0)->ControlAs<QLineEdit>(512)->text().toStdString(), "Main");
        dialog.Dispatch(DB_DialogCore::kClose);
    });
    ASSERT_TRUE(ChooseMenu(Window(), "&Edit", "&Equipment Information..."));
    modals.OnDialog([&](QDialog& d) {
        auto& dialog = dynamic_cast<DV_TrailInfoDlg&>(d);
        EXPECT_EQ(dialog.TrailerList()->item(0)->text().toStdString(), "TR1\tRoad ");
        EXPECT_EQ(dialog.Page(1)->ControlAs<QComboBox>(112)->currentText().toStdString(), "Dry Van");
        dialog.Dispatch(DB_DialogCore::kClose);
    });
    ASSERT_TRUE(ChooseMenu(Window(), "&Edit", "T&railer Information..."));
    modals.OnDialog([&](QDialog& d) {
        auto& dialog = dynamic_cast<DV_CompanyDlg&>(d);
        EXPECT_EQ(dialog.ControlAs<QLineEdit>(1302)->text().toStdString(), "Dervane Freight");
        dialog.Dispatch(DB_DialogCore::kClose);
    });
    ASSERT_TRUE(ChooseMenu(Window(), "&Edit", "&Company Information..."));
    modals.OnDialog([&](QDialog& d) {
        auto& dialog = dynamic_cast<DV_PreparerDlg&>(d);
        EXPECT_EQ(dialog.ControlAs<QLineEdit>(2001)->text().toStdString(), "Pat Preparer");
        EXPECT_EQ(dialog.ControlAs<QLineEdit>(2003)->text().toStdString(), "555-0100");
        dialog.Dispatch(DB_DialogCore::kClose);
    });
    ASSERT_TRUE(ChooseMenu(Window(), "&Edit", "&Preparer Information..."));
    EXPECT_EQ(Column("Trips", "FleetID", "Number = 'T1'"), "Main");
    EXPECT_EQ(Column("UnitHistory", "AssignmentDate", "UnitID = 'U1'").substr(0, 10), "2026-01-01");
    EXPECT_EQ(DBCountRows("Fleets", "Active = 'Y'"), 2);
}

// A Close whose commit fails stores nothing, says so once and keeps the dialog open with what was typed; the next
// Close stores it.
TEST_P(RefDataWindowTest, ACloseWhoseCommitFailsKeepsTheDialogOpenWithWhatWasTyped)
{
    platform::ScriptedModals modals;
    modals.OnDialog([&](QDialog& d) {
        auto& dialog = dynamic_cast<DV_CompanyDlg&>(d);
        Type(dialog, 1302, "Dervane Freight");
        DBFailCommits(1);
        dialog.Dispatch(DB_DialogCore::kClose);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_TRUE(dialog.CommitFailed());
        EXPECT_EQ(dialog.ControlAs<QLineEdit>(1302)->text().toStdString(), "Dervane Freight");
        EXPECT_EQ(DBCountRows("Company"), 0);
        dialog.Dispatch(DB_DialogCore::kClose);
    });
    ASSERT_TRUE(ChooseMenu(Window(), "&Edit", "&Company Information..."));
    modals.OnDialog([&](QDialog& d) {
        auto& dialog = dynamic_cast<DV_TrailInfoDlg&>(d);
        AnswerInput(modals, "TR1");
        dialog.Dispatch(DV_TrailInfoDlg::kNewTrailer);
        Type(*dialog.Page(0), 106, "Road Co");
        DBFailCommits(1);
        dialog.Dispatch(DB_DialogCore::kClose);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(DBCountRows("Trailers"), 0);
        dialog.Dispatch(DB_DialogCore::kClose);
    });
    ASSERT_TRUE(ChooseMenu(Window(), "&Edit", "T&railer Information..."));
    std::vector<std::string> texts;
    for (const auto& box : boxes.Shown()) {
        texts.push_back(box.text);
    }
    ASSERT_EQ(texts.size(), 2u) << ::testing::PrintToString(texts);
    for (const auto& text : texts) {
        EXPECT_NE(text.find("disk I/O error"), std::string::npos) << text;
    }
    EXPECT_EQ(Column("Company", "Name", ""), "Dervane Freight");
    EXPECT_EQ(DBCountRows("Trailers", "Number = 'TR1'"), 1);
}

// A new unit the database refuses is told once and leaves no line in the list; what was typed for the unit shown
// before is saved, and a unit refused while being saved holds the New command back with its typing kept.
TEST_P(RefDataWindowTest, ANewUnitTheDatabaseRefusesLeavesNoLineAndKeepsWhatWasTyped)
{
    Exec("insert into Units (ID, ActiveUnit) values ('U1', 'Y')");
    RefuseWrites("Units", "insert", "NEW.ID = 'BAD'");
    const auto lines = [](QListWidget* list) {
        std::vector<std::string> keys;
        for (int i = 0; i < list->count(); ++i) {
            keys.push_back(refdata::KeyOfLine(list->item(i)->text().toStdString()));
        }
        return keys;
    };
    platform::ScriptedModals modals;
    modals.OnDialog([&](QDialog& d) {
        auto& dialog = dynamic_cast<DV_EqpInfoDlg&>(d);
        Type(*dialog.Page(0), 510, "Sam Driver");
        AnswerInput(modals, "BAD");
        dialog.Dispatch(DV_EqpInfoDlg::kNewUnit);
        EXPECT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(lines(dialog.UnitList()), (std::vector<std::string>{"U1"}));
        EXPECT_EQ(refdata::SelectedLine(dialog.UnitList()).substr(0, 2), "U1");
        EXPECT_EQ(dialog.Page(0)->ControlAs<QLineEdit>(510)->text().toStdString(), "Sam Driver");
        AnswerInput(modals, "GOOD");
        dialog.Dispatch(DV_EqpInfoDlg::kNewUnit);
        EXPECT_EQ(lines(dialog.UnitList()), (std::vector<std::string>{"GOOD", "U1"}));
        Type(*dialog.Page(0), 510, "Ann");
        dialog.Dispatch(DB_DialogCore::kClose);
        EXPECT_FALSE(dialog.isVisible());
    });
    ASSERT_TRUE(ChooseMenu(Window(), "&Edit", "&Equipment Information..."));
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_NE(boxes.Shown()[0].text.find("refused by the test"), std::string::npos) << boxes.Shown()[0].text;
    EXPECT_EQ(Column("Units", "Driver", "ID = 'U1'"), "Sam Driver");
    EXPECT_EQ(Column("Units", "Driver", "ID = 'GOOD'"), "Ann");
    EXPECT_EQ(DBCountRows("Units", "ID = 'BAD'"), 0);

    // The unit shown cannot be saved: New asks for no ID, the typing stays, and Close keeps the dialog open.
    RefuseWrites("Units", "update", "NEW.ID = 'GOOD'");
    boxes.Clear();
    modals.OnDialog([&](QDialog& d) {
        auto& dialog = dynamic_cast<DV_EqpInfoDlg&>(d);
        dialog.UnitList()->setCurrentRow(refdata::FindKeyLine(dialog.UnitList(), "GOOD"));
        Type(*dialog.Page(0), 510, "Bob");
        dialog.Dispatch(DV_EqpInfoDlg::kNewUnit);
        EXPECT_EQ(lines(dialog.UnitList()), (std::vector<std::string>{"GOOD", "U1"}));
        EXPECT_EQ(dialog.Page(0)->ControlAs<QLineEdit>(510)->text().toStdString(), "Bob");
        dialog.Dispatch(DB_DialogCore::kClose);
        EXPECT_TRUE(dialog.isVisible());
        dialog.Dispatch(platform::IDCANCEL);
    });
    ASSERT_TRUE(ChooseMenu(Window(), "&Edit", "&Equipment Information..."));
    EXPECT_EQ(boxes.Shown().size(), 1u) << "one command, told once";
    EXPECT_EQ(Column("Units", "Driver", "ID = 'GOOD'"), "Ann");
    EXPECT_EQ(DBCountRows("Units"), 2);
}

// Choosing another unit, trailer, fleet or jurisdiction first stores the one shown; when that commit fails, the
// choice is taken back: the one shown stays shown with what was typed, and the next Close stores it.
TEST_P(RefDataWindowTest, ChoosingAnotherEntryWhoseStoreFailsKeepsTheShownOneAsTyped)
{
    Exec("insert into Units (ID, ActiveUnit) values ('U1', 'Y'), ('U2', 'Y')");
    Exec("insert into Trailers (Number) values ('TR1'), ('TR2')");
    Exec("insert into Fleets (FleetName, Active) values ('F1', 'Y'), ('F2', 'Y')");
    ASSERT_TRUE(gDatabase.CommitWork());
    const auto key = [](QListWidget* list) { return refdata::KeyOfLine(refdata::SelectedLine(list)); };
    platform::ScriptedModals modals;

    modals.OnDialog([&](QDialog& d) {
        auto& dialog = dynamic_cast<DV_EqpInfoDlg&>(d);
        ASSERT_EQ(key(dialog.UnitList()), "U1");
        Type(*dialog.Page(0), 510, "Sam Driver");
        DBFailCommits(1);
        dialog.UnitList()->setCurrentRow(refdata::FindKeyLine(dialog.UnitList(), "U2"));
        EXPECT_EQ(key(dialog.UnitList()), "U1");
        EXPECT_EQ(dialog.Page(0)->ControlAs<QLineEdit>(510)->text().toStdString(), "Sam Driver");
        dialog.Dispatch(DB_DialogCore::kClose);
        EXPECT_FALSE(dialog.isVisible());
    });
    ASSERT_TRUE(ChooseMenu(Window(), "&Edit", "&Equipment Information..."));
    EXPECT_EQ(Column("Units", "Driver", "ID = 'U1'"), "Sam Driver");
    EXPECT_EQ(Column("Units", "Driver", "ID = 'U2'"), "");

    modals.OnDialog([&](QDialog& d) {
        auto& dialog = dynamic_cast<DV_TrailInfoDlg&>(d);
        ASSERT_EQ(key(dialog.TrailerList()), "TR1");
        Type(*dialog.Page(0), 106, "Road Co");
        DBFailCommits(1);
        dialog.TrailerList()->setCurrentRow(refdata::FindKeyLine(dialog.TrailerList(), "TR2"));
        EXPECT_EQ(key(dialog.TrailerList()), "TR1");
        EXPECT_EQ(dialog.Page(0)->ControlAs<QLineEdit>(106)->text().toStdString(), "Road Co");
        dialog.Dispatch(DB_DialogCore::kClose);
    });
    ASSERT_TRUE(ChooseMenu(Window(), "&Edit", "T&railer Information..."));
    EXPECT_EQ(Column("Trailers", "Owner", "Number = 'TR1'"), "Road Co");
    EXPECT_EQ(Column("Trailers", "Owner", "Number = 'TR2'"), "");

    modals.OnDialog([&](QDialog& d) {
        auto& dialog = dynamic_cast<DV_FleetDlg&>(d);
        ASSERT_EQ(dialog.CurrentFleet(), "F1");
        Type(*dialog.Page(0), 103, "Long haul");
        DBFailCommits(1);
        QComboBox* selector = dialog.Page(3)->Selector();
        selector->setCurrentIndex(1);
        emit selector->activated(1);
        EXPECT_EQ(dialog.CurrentFleet(), "F1");
        for (int page = 0; page < 4; ++page) {
            EXPECT_EQ(dialog.Page(page)->Selector()->currentText().toStdString(), "F1") << page;
        }
        EXPECT_EQ(dialog.Page(0)->ControlAs<QLineEdit>(103)->text().toStdString(), "Long haul");
        // Nor is the fleet renamed while what was typed for it is not stored.
        dialog.TabStrip()->SelectPage(0);
        {
            platform::ScriptedModals rename;
            AnswerInput(rename, "F9");
            DBFailCommits(1);
            dialog.Dispatch(DV_FleetDlg::kChangeName);
            EXPECT_TRUE(rename.Asked().empty()) << "no new name is asked for";
        }
        EXPECT_EQ(dialog.CurrentFleet(), "F1");
        EXPECT_EQ(dialog.Page(0)->ControlAs<QLineEdit>(103)->text().toStdString(), "Long haul");
        dialog.Dispatch(DB_DialogCore::kClose);
    });
    ASSERT_TRUE(ChooseMenu(Window(), "&Edit", "&Fleet Information..."));
    EXPECT_EQ(Column("Fleets", "Description", "FleetName = 'F1'"), "Long haul");
    EXPECT_EQ(Column("Fleets", "Description", "FleetName = 'F2'"), "");
    EXPECT_EQ(DBCountRows("Fleets", "FleetName = 'F9'"), 0);

    std::string shown;
    modals.OnDialog([&](QDialog& d) {
        auto& dialog = dynamic_cast<DV_JurisdictionsDlg&>(d);
        QComboBox* list = dialog.Page(0)->List();
        shown = list->currentText().toStdString();
        ASSERT_FALSE(shown.empty());
        Type(*dialog.Page(2), 1505, "ACC-77");
        DBFailCommits(1);
        list->setCurrentIndex(list->findText(shown == "OH" ? "TX" : "OH"));
        dialog.Page(0)->EvJurisdictionSelChange();
        for (int page = 0; page < 4; ++page) {
            EXPECT_EQ(dialog.Page(page)->List()->currentText().toStdString(), shown) << page;
        }
        EXPECT_EQ(dialog.Page(2)->ControlAs<QLineEdit>(1505)->text().toStdString(), "ACC-77");
        dialog.Dispatch(DB_DialogCore::kClose);
    });
    ASSERT_TRUE(ChooseMenu(Window(), "&Edit", "&Jurisdiction Information..."));
    EXPECT_EQ(Column("Jurisdictions", "FuelAccountID", "Abbreviation = '" + shown + "'"), "ACC-77");
    EXPECT_EQ(DBCountRows("Jurisdictions", "FuelAccountID = 'ACC-77'"), 1);
    std::vector<std::string> texts;
    for (const auto& box : boxes.Shown()) {
        texts.push_back(box.text);
    }
    // Told once per dialog: the menu command is one user command.
    ASSERT_EQ(texts.size(), 4u) << ::testing::PrintToString(texts);
    for (const std::string& text : texts) {
        EXPECT_NE(text.find("disk I/O error"), std::string::npos) << text;
    }
}

// A new vendor whose commit fails is neither left behind nor handed to the stop: choosing another line keeps it
// shown to be inserted again, and a Pick Vendor whose commit fails hands back no vendor when the dialog is left.
TEST_P(RefDataWindowTest, AVendorWhoseCommitFailsIsNotHandedToTheStop)
{
    Exec("insert into Vendors (ID) values ('Pilot')");
    ASSERT_TRUE(gDatabase.CommitWork());
    platform::ScriptedModals modals;
    const auto run = [&modals](const std::function<void(DV_FuelVenDlg&)>& action) {
        modals.OnDialog([&](QDialog& d) { action(dynamic_cast<DV_FuelVenDlg&>(d)); });
        DV_FuelVenDlg dialog(nullptr);
        dialog.Execute();
        std::string picked = "unset";
        dialog.GetPickedVendor(picked);
        return picked;
    };
    EXPECT_EQ(run([&](DV_FuelVenDlg& dialog) {
                  AnswerInput(modals, "Sheetz");
                  dialog.Dispatch(DV_FuelVenDlg::kNewVendor);
                  DBFailCommits(1);
                  dialog.VendorList()->setCurrentRow(refdata::FindLine(dialog.VendorList(), "Pilot"));
                  EXPECT_EQ(refdata::SelectedLine(dialog.VendorList()), "Sheetz");
                  dialog.Dispatch(DV_FuelVenDlg::kPickVendor);
              }),
              "Sheetz");
    EXPECT_EQ(DBCountRows("Vendors", "ID = 'Sheetz'"), 1);

    EXPECT_EQ(run([&](DV_FuelVenDlg& dialog) {
                  AnswerInput(modals, "Loves");
                  dialog.Dispatch(DV_FuelVenDlg::kNewVendor);
                  DBFailCommits(1);
                  dialog.Dispatch(DV_FuelVenDlg::kPickVendor);
                  EXPECT_TRUE(dialog.isVisible());
                  dialog.Dispatch(platform::IDCANCEL);
              }),
              "");
    EXPECT_EQ(DBCountRows("Vendors", "ID = 'Loves'"), 0);
    EXPECT_EQ(boxes.Shown().size(), 2u);
}

// A unit or trailer is kept when the trips that may use it cannot be read: the layer tells why, and nothing is
// retired or deleted.
TEST_P(RefDataWindowTest, AUnitOrTrailerIsKeptWhenItsTripsCannotBeRead)
{
    Exec("insert into Units (ID, ActiveUnit) values ('U1', 'Y')");
    Exec("insert into Trailers (Number) values ('TR1')");
    Exec("insert into Trips (Number, UnitID, Trailer) values ('T1', 'U1', 'TR1')");
    ASSERT_TRUE(gDatabase.CommitWork());
    platform::ScriptedModals modals;
    modals.OnDialog([&](QDialog& d) {
        auto& dialog = dynamic_cast<DV_EqpInfoDlg&>(d);
        DBFailEngineCalls(1);
        dialog.Dispatch(DV_EqpInfoDlg::kDeleteUnit);
        DBFailEngineCalls(0);
        EXPECT_EQ(dialog.UnitList()->count(), 1);
        dialog.Dispatch(DB_DialogCore::kClose);
    });
    ASSERT_TRUE(ChooseMenu(Window(), "&Edit", "&Equipment Information..."));
    modals.OnDialog([&](QDialog& d) {
        auto& dialog = dynamic_cast<DV_TrailInfoDlg&>(d);
        DBFailEngineCalls(1);
        dialog.Dispatch(DV_TrailInfoDlg::kDeleteTrailer);
        DBFailEngineCalls(0);
        EXPECT_EQ(dialog.TrailerList()->count(), 1);
        dialog.Dispatch(DB_DialogCore::kClose);
    });
    ASSERT_TRUE(ChooseMenu(Window(), "&Edit", "T&railer Information..."));
    EXPECT_EQ(Column("Units", "ActiveUnit", "ID = 'U1'"), "Y");
    EXPECT_EQ(DBCountRows("Trailers", "Number = 'TR1'"), 1);
    ASSERT_EQ(boxes.Shown().size(), 2u);
    for (const auto& box : boxes.Shown()) {
        EXPECT_NE(box.text.find("injected"), std::string::npos) << box.text;
    }
}

DERVANE_DB_TEST_SUITE(RefDataWindowTest);


} // namespace
