// A quarter whose rates the clerk types into the grid over several sittings: the grid opened again on the part-typed
// quarter still lays out every member jurisdiction and the surcharge rows, so that the rest can be typed.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>

#include <string>
#include <vector>

#include "foundation/db/DB_General.h"
#include "foundation/sheet/CSS.h"
#include "foundation/ui/DB_DialogCore.h"
#include "platform/spreadsheet/SheetView.h"
#include "platform/window/ModalScript.h"
#include "refdata/DV_TaxRatesDlg.h"
#include "refdata/RefDataTestSupport.h"
#include "refdata/RefDataWindowFixture.h"
#include "refdata/SS_TaxRates.h"

using namespace refdata::test;

namespace {

class TaxRatesTypedQuarterTest : public RefDataWindowTest {
protected:
    // View > Tax Rates on the 4th quarter of 2026, the user's work in the grid, then Close.
    void TypeInGrid(const std::function<void(DV_TaxRatesDlg&, SS_TaxRates&)>& user) {
        platform::ScriptedModals modals;
        modals.OnDialog([&](QDialog& d) {
            auto& dialog = dynamic_cast<DV_TaxRatesDlg&>(d);
            auto* quarter = dialog.ControlAs<QComboBox>(DV_TaxRatesDlg::kQuarter);
            quarter->setCurrentIndex(3);
            dialog.ControlAs<QLineEdit>(DV_TaxRatesDlg::kYear)->setText("2026");
            emit quarter->activated(3);
            user(dialog, *dialog.Grid());
            dialog.Dispatch(DB_DialogCore::kClose);
        });
        ASSERT_TRUE(ChooseMenu(Window(), "&View", "Tax &Rates"));
    }
    static void Type(SS_TaxRates& grid, const std::string& jurisdiction, bool surcharge, const char* rate) {
        const int row = grid.RowOf(jurisdiction, surcharge);
        ASSERT_GT(row, 0) << jurisdiction << (surcharge ? " surcharge" : "");
        grid.Sheet()->SetActiveCell(row, 2);
        std::string text = rate;
        int cancel = 0;
        grid.OnEndEdit(text, &cancel);
        EXPECT_EQ(cancel, 0);
        grid.Sheet()->SetNumberRC(row, 2, std::stod(text));  // the cell takes the edit
    }
};

TEST_P(TaxRatesTypedQuarterTest, APartTypedQuarterStillListsEveryMemberAndSurchargeRow)
{
    const std::string quarter = "Year = 2026 and Quarter = 4";
    ASSERT_EQ(DBCountRows("TaxRates", quarter.c_str()), 0);  // the quarter ships without rates
    ASSERT_GT(DBCountRows("TaxRates", "Year = 2026 and Quarter = 3 and Jurisdiction = 'KY' and Surcharge = 'Y'"), 0);
    const int members = static_cast<int>(DBCountRows("Jurisdictions", "TaxMember = 'IFTA' and Abbreviation not in "
                                                                      "('PQ', 'NF')"));
    int rows = 0;
    TypeInGrid([&](DV_TaxRatesDlg&, SS_TaxRates& grid) {
        rows = grid.Sheet()->GetMaxRow();
        EXPECT_GE(rows, members);
        Type(grid, "AL", false, "0.2900");
        Type(grid, "KY", true, "0.0210");
    });
    ASSERT_EQ(DBCountRows("TaxRates", quarter.c_str()), 2);

    // The next sitting: the quarter has some rates now; the rows are those of the first sitting, in jurisdiction
    // order, the typed rates in theirs.
    TypeInGrid([&](DV_TaxRatesDlg&, SS_TaxRates& grid) {
        CSS& css = grid.Sheet();
        EXPECT_EQ(css->GetMaxRow(), rows);
        const int alabama = grid.RowOf("AL", false), kentucky = grid.RowOf("KY", false);
        ASSERT_GT(alabama, 0);
        ASSERT_GT(kentucky, 0);
        EXPECT_DOUBLE_EQ(css->GetNumberRC(alabama, 2), 0.29);
        EXPECT_EQ(grid.RowOf("KY", true), kentucky + 1);
        EXPECT_EQ(css->GetTextRC(kentucky + 1, 1), "S/C");
        EXPECT_DOUBLE_EQ(css->GetNumberRC(kentucky + 1, 2), 0.021);
        EXPECT_GT(grid.RowOf("OH", false), alabama);
        EXPECT_NE(grid.RowOf("IN", true), 0);
        EXPECT_NE(grid.RowOf("VA", true), 0);
        Type(grid, "OH", false, "0.4700");
        Type(grid, "KY", false, "0.2460");
    });
    EXPECT_EQ(DBCountRows("TaxRates", (quarter + " and ((Jurisdiction = 'OH' and TaxRate = 0.47 and Surcharge = 'N')"
                                                 " or (Jurisdiction = 'KY' and TaxRate = 0.246 and Surcharge = 'N')"
                                                 " or (Jurisdiction = 'KY' and TaxRate = 0.021 and Surcharge = 'Y'))")
                                          .c_str()),
              3);
    EXPECT_EQ(DBCountRows("TaxRates", quarter.c_str()), 4);
}

// Rates kept under the old codes of Quebec and Newfoundland (a database from before the codes changed) are no rows
// of the grid: their jurisdictions are typed under QC and NL, each once.
TEST_P(TaxRatesTypedQuarterTest, RatesUnderTheOldCodesAreNoRowsOfTheGrid)
{
    Exec("insert into TaxRates (Year, Quarter, Jurisdiction, FuelAbbrev, Surcharge, TaxRate) values "
         "(2026, 4, 'NF', 'D', 'N', 0.1), (2026, 4, 'PQ', 'D', 'N', 0.2), (2026, 4, 'NL', 'D', 'N', 0.3)");
    ASSERT_TRUE(gDatabase.CommitWork());
    TypeInGrid([&](DV_TaxRatesDlg&, SS_TaxRates& grid) {
        EXPECT_EQ(grid.RowOf("NF", false), 0);
        EXPECT_EQ(grid.RowOf("PQ", false), 0);
        EXPECT_GT(grid.RowOf("NL", false), 0);
        EXPECT_GT(grid.RowOf("QC", false), 0);
    });
}

// Typed as a user types into the cell: a rate written with a decimal comma is refused with a word and the cell kept
// for mending, never stored as thousands of dollars; commas between thousands, a dollar sign and blanks around the
// rate are taken, a blank inside it is refused.
TEST_P(TaxRatesTypedQuarterTest, ARateTypedWithADecimalCommaIsRefused)
{
    struct Case {
        const char* jurisdiction;
        const char* typed;
        bool taken;
        double stored;
    };
    const std::vector<Case> cases = {
        {"AL", "0,2850", false, 0},  {"AR", "0,285", false, 0},  {"AZ", "12,34", false, 0},
        {"CO", "$0.2850", true, 0.285}, {"CT", " .4920 ", true, 0.492}, {"DE", "1,000.5", true, 1000.5},
        // A blank inside the number ends it where it is read: "0. 2850" would be stored as a rate of 0 and
        // "1, 234" as 1. Blanks are taken only around the rate.
        {"FL", "0. 2850", false, 0}, {"IA", "1, 234", false, 0}, {"ID", "1 ,234.5", false, 0},
        {"IL", "0 .4540", false, 0}, {"IN", "$ 0.5500 ", true, 0.55},
        // A second point ends the number too: "0.28.50" would be stored as 0.28.
        {"KS", "0.28.50", false, 0}, {"KY", "1.000.5", false, 0},
    };
    TypeInGrid([&](DV_TaxRatesDlg&, SS_TaxRates& grid) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.typed);
            const int row = grid.RowOf(c.jurisdiction, false);
            ASSERT_GT(row, 0);
            grid.Sheet()->SetSelection(row, 2, row, 2);
            grid.Sheet()->SetActiveCell(row, 2);
            platform::ss::SheetView* view = grid.View();
            const QString typed = QString::fromUtf8(c.typed);
            ASSERT_TRUE(view->StartEdit(&typed));
            boxes.Clear();
            const bool taken = view->CommitEdit();
            if (!taken) view->CancelEdit();
            EXPECT_EQ(taken, c.taken);
            EXPECT_EQ(boxes.Shown().size(), c.taken ? 0u : 1u);
            if (!c.taken && !boxes.Shown().empty()) {
                EXPECT_NE(boxes.Shown()[0].text.find("is not a rate"), std::string::npos);
            }
        }
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const std::string where = std::string("Year = 2026 and Quarter = 4 and Jurisdiction = '") + c.jurisdiction + "'";
        EXPECT_EQ(DBCountRows("TaxRates", where.c_str()), c.taken ? 1 : 0);
        if (c.taken) {
            EXPECT_EQ(DBCountRows("TaxRates", (where + " and TaxRate = " + std::to_string(c.stored)).c_str()), 1);
        }
    }
}

} // namespace

// A year typed past what a year holds (202666 for 2026) shows the headings alone on both engines: a server refused
// the year in its conditions with a database error, and a rate typed into the grid was stored under another year
// (the year column holds 16 bits: 202666 became 6058). A rate is refused with a word, nothing is stored, and Close
// refuses the year itself until it is mended.
TEST_P(TaxRatesTypedQuarterTest, NoRateIsStoredUnderAYearNoDateHas)
{
    const long before = DBCountRows("TaxRates", nullptr);
    platform::ScriptedModals modals;
    modals.OnDialog([&](QDialog& d) {
        auto& dialog = dynamic_cast<DV_TaxRatesDlg&>(d);
        auto* year = dialog.ControlAs<QLineEdit>(DV_TaxRatesDlg::kYear);
        year->setText("202666");
        year->setModified(true);
        emit dialog.ControlAs<QComboBox>(DV_TaxRatesDlg::kQuarter)->activated(0);
        SS_TaxRates& grid = *dialog.Grid();
        ASSERT_EQ(grid.Year(), 202666);
        for (const auto& box : boxes.Shown()) ADD_FAILURE() << box.title << ": " << box.text;
        EXPECT_EQ(grid.RowOf("AL", false), 0);
        grid.Sheet()->SetActiveCell(1, 2);
        std::string text = "0.2900";
        int cancel = 0;
        boxes.Clear();
        grid.OnEndEdit(text, &cancel);
        EXPECT_EQ(cancel, 1);
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(boxes.Shown()[0].text, "The year 202666 holds no rates: type the quarter's year, then its rates.");
        EXPECT_EQ(DBCountRows("TaxRates", nullptr), before);

        dialog.Dispatch(DB_DialogCore::kClose);
        EXPECT_TRUE(dialog.isVisible());
        ASSERT_EQ(boxes.Shown().size(), 2u);
        EXPECT_EQ(boxes.Shown()[1].text,
                  "\"202666\" is more than this field holds. Type a whole number from -32,768 to 32,767.");
        year->setText("2025");
        year->setModified(true);
        emit dialog.ControlAs<QComboBox>(DV_TaxRatesDlg::kQuarter)->activated(0);
        EXPECT_GT(grid.RowOf("AL", false), 0);
        dialog.Dispatch(DB_DialogCore::kClose);
        EXPECT_FALSE(dialog.isVisible());
    });
    ASSERT_TRUE(ChooseMenu(Window(), "&View", "Tax &Rates"));
    EXPECT_EQ(boxes.Shown().size(), 2u);
    EXPECT_EQ(DBCountRows("TaxRates", nullptr), before);
    EXPECT_EQ(DBCountRows("SelectionOptions", "SelectionCode = 'RET' and TaxYear = 2025"), 1);
}

DERVANE_DB_TEST_SUITE(TaxRatesTypedQuarterTest);
