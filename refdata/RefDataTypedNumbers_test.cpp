// A number typed with a decimal comma ("12,5") in the record dialogs and the manual MPG dialog, driven from the
// running program's main window on both engines: Close refuses it with a box naming the text, the dialog stays open
// with what was typed and nothing is saved; commas between thousands are read as before.
#include <string>

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>

#include "foundation/db/DB_General.h"
#include "foundation/ui/DB_DialogCore.h"
#include "refdata/DV_EqpInfoDlg.h"
#include "refdata/DV_EqpInfoPages.h"
#include "refdata/DV_ManualMPGDlg.h"
#include "refdata/DV_TrailInfoDlg.h"
#include "refdata/RefDataTestSupport.h"
#include "refdata/RefDataWindowFixture.h"
#include "shell/ManualMPGSettings.h"

using namespace refdata::test;

namespace {

class TypedNumbersTest : public RefDataWindowTest {};

std::string EditText(platform::Dialog& dialog, int id) {
    return dialog.ControlAs<QLineEdit>(id)->text().toStdString();
}

double Number(const char* table, const char* column, const std::string& where) {
    return std::stod(Column(table, column, where));
}

// The last box's text, which must name the refused text.
void ExpectRefusalNaming(const platform::ScriptedBoxes& boxes, size_t count, const std::string& text) {
    ASSERT_EQ(boxes.Shown().size(), count);
    const std::string& shown = boxes.Shown().back().text;
    EXPECT_NE(shown.find("\"" + text + "\" is not a number"), std::string::npos) << shown;
}

// The unit's weights are grouped by thousands, its axle count is not: either one typed with a decimal comma holds
// the Close back, and the driver typed beside it is not saved either.
TEST_P(TypedNumbersTest, AUnitNumberTypedWithADecimalCommaIsRefusedAtClose)
{
    Exec("insert into Units (ID, Driver, GWeight, AxleCount, ActiveUnit) values ('U1', 'Old', 80000, 3, 'Y')");
    gDatabase.CommitWork();
    platform::ScriptedModals modals;
    modals.OnDialog([&](QDialog& d) {
        auto& dialog = dynamic_cast<DV_EqpInfoDlg&>(d);
        dialog.UnitList()->setCurrentRow(0);
        Type(*dialog.Page(0), 510, "Sam Driver");
        Type(*dialog.Page(1), 522, "12,5");
        dialog.Dispatch(DB_DialogCore::kClose);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_TRUE(dialog.CommitFailed());
        ExpectRefusalNaming(boxes, 1, "12,5");
        EXPECT_EQ(EditText(*dialog.Page(1), 522), "12,5");
        EXPECT_EQ(EditText(*dialog.Page(0), 510), "Sam Driver");
        EXPECT_EQ(Column("Units", "Driver", "ID = 'U1'"), "Old");
        EXPECT_EQ(Column("Units", "GWeight", "ID = 'U1'"), "80000");

        // Commas between thousands pass; the axle count, without grouping, is refused the same way.
        Type(*dialog.Page(1), 522, "12,500");
        Type(*dialog.Page(2), 535, "2,5");
        dialog.Dispatch(DB_DialogCore::kClose);
        EXPECT_TRUE(dialog.isVisible());
        ExpectRefusalNaming(boxes, 2, "2,5");
        EXPECT_EQ(Column("Units", "GWeight", "ID = 'U1'"), "80000");
        EXPECT_EQ(Column("Units", "AxleCount", "ID = 'U1'"), "3");

        Type(*dialog.Page(2), 535, "4");
        dialog.Dispatch(DB_DialogCore::kClose);
        EXPECT_FALSE(dialog.isVisible());
    });
    ASSERT_TRUE(ChooseMenu(Window(), "&Edit", "&Equipment Information..."));
    EXPECT_EQ(boxes.Shown().size(), 2u);
    EXPECT_EQ(Column("Units", "Driver", "ID = 'U1'"), "Sam Driver");
    EXPECT_EQ(Column("Units", "GWeight", "ID = 'U1'"), "12500");
    EXPECT_EQ(Column("Units", "AxleCount", "ID = 'U1'"), "4");
}

// Choosing another unit stores the one shown first: a refused number keeps it shown, as typed.
TEST_P(TypedNumbersTest, ChoosingAnotherUnitKeepsOneWithADecimalCommaShown)
{
    Exec("insert into Units (ID, GWeight, ActiveUnit) values ('U1', 80000, 'Y')");
    Exec("insert into Units (ID, GWeight, ActiveUnit) values ('U2', 60000, 'Y')");
    gDatabase.CommitWork();
    platform::ScriptedModals modals;
    modals.OnDialog([&](QDialog& d) {
        auto& dialog = dynamic_cast<DV_EqpInfoDlg&>(d);
        dialog.UnitList()->setCurrentRow(0);
        Type(*dialog.Page(1), 521, "0,75");
        dialog.UnitList()->setCurrentRow(1);
        EXPECT_EQ(dialog.UnitList()->currentRow(), 0);
        EXPECT_EQ(EditText(*dialog.Page(1), 521), "0,75");
        ExpectRefusalNaming(boxes, 1, "0,75");
        Type(*dialog.Page(1), 521, "");
        dialog.Dispatch(DB_DialogCore::kClose);
        EXPECT_FALSE(dialog.isVisible());
    });
    ASSERT_TRUE(ChooseMenu(Window(), "&Edit", "&Equipment Information..."));
    EXPECT_EQ(DBCountRows("Units", "CGWeight = 75 or CGWeight = 750"), 0);
}

// The trailer's year and price have no grouping: "19,99" would be the year 19 and "12,5" a price of 125.
TEST_P(TypedNumbersTest, ATrailerNumberWithoutGroupingTypedWithADecimalCommaIsRefused)
{
    Exec("insert into Trailers (Number, Owner, ModelYear, PurchasePrice) values ('TR1', 'Road Co', 2001, 900)");
    gDatabase.CommitWork();
    platform::ScriptedModals modals;
    modals.OnDialog([&](QDialog& d) {
        auto& dialog = dynamic_cast<DV_TrailInfoDlg&>(d);
        dialog.TrailerList()->setCurrentRow(0);
        Type(*dialog.Page(0), 106, "New Owner");
        Type(*dialog.Page(0), 107, "19,99");
        dialog.Dispatch(DB_DialogCore::kClose);
        EXPECT_TRUE(dialog.isVisible());
        ExpectRefusalNaming(boxes, 1, "19,99");
        EXPECT_EQ(EditText(*dialog.Page(0), 107), "19,99");
        EXPECT_EQ(Column("Trailers", "Owner", "Number = 'TR1'"), "Road Co");

        Type(*dialog.Page(0), 107, "1999");
        Type(*dialog.Page(1), 103, "12,5");
        dialog.Dispatch(DB_DialogCore::kClose);
        EXPECT_TRUE(dialog.isVisible());
        ExpectRefusalNaming(boxes, 2, "12,5");
        EXPECT_DOUBLE_EQ(Number("Trailers", "PurchasePrice", "Number = 'TR1'"), 900);

        Type(*dialog.Page(1), 103, "1,250");
        dialog.Dispatch(DB_DialogCore::kClose);
        EXPECT_FALSE(dialog.isVisible());
    });
    ASSERT_TRUE(ChooseMenu(Window(), "&Edit", "T&railer Information..."));
    EXPECT_EQ(boxes.Shown().size(), 2u);
    EXPECT_EQ(Column("Trailers", "Owner", "Number = 'TR1'"), "New Owner");
    EXPECT_EQ(Column("Trailers", "ModelYear", "Number = 'TR1'"), "1999");
    EXPECT_DOUBLE_EQ(Number("Trailers", "PurchasePrice", "Number = 'TR1'"), 1250);
}

// "6,5" would be 65 MPG: Close refuses it and takes none of the values; commas between thousands pass.
TEST_P(TypedNumbersTest, AManualMpgTypedWithADecimalCommaIsRefusedAtClose)
{
    ManualMPGSettings& settings = app_->Settings().manualMPG;
    settings = {false, 5.5, 8.0, 6.0};
    platform::ScriptedModals modals;
    modals.OnDialog([&](QDialog& d) {
        auto& dialog = dynamic_cast<DV_ManualMPGDlg&>(d);
        dialog.ControlAs<QRadioButton>(DV_ManualMPGDlg::kYes)->click();
        Type(dialog, DV_ManualMPGDlg::kLower, "4");
        Type(dialog, DV_ManualMPGDlg::kManual, "6,5");
        dialog.Dispatch(platform::IDOK);
        EXPECT_TRUE(dialog.isVisible());
        ExpectRefusalNaming(boxes, 1, "6,5");
        EXPECT_EQ(EditText(dialog, DV_ManualMPGDlg::kManual), "6,5");
        EXPECT_FALSE(settings.useManual);
        EXPECT_DOUBLE_EQ(settings.lower, 5.5);
        EXPECT_DOUBLE_EQ(settings.manual, 6.0);

        Type(dialog, DV_ManualMPGDlg::kManual, "6.5");
        Type(dialog, DV_ManualMPGDlg::kUpper, "1,000");
        dialog.Dispatch(platform::IDOK);
        EXPECT_FALSE(dialog.isVisible());
    });
    ASSERT_TRUE(ChooseMenu(Window(), "&Edit", "&Manual MPG..."));
    EXPECT_EQ(boxes.Shown().size(), 1u);
    EXPECT_TRUE(settings.useManual);
    EXPECT_DOUBLE_EQ(settings.lower, 4);
    EXPECT_DOUBLE_EQ(settings.upper, 1000);
    EXPECT_DOUBLE_EQ(settings.manual, 6.5);
}

// A number is read up to a blank inside it or its second point: "80 500" typed with a blank between the thousands
// would be a weight of 80, "6 5" 6 MPG and "6.5.1" 6.5. Each is refused like a decimal comma; blanks around the
// number are taken.
TEST_P(TypedNumbersTest, ANumberWithABlankInsideOrASecondPointIsRefusedAtClose)
{
    Exec("insert into Units (ID, GWeight, AxleCount, ActiveUnit) values ('U1', 80000, 3, 'Y')");
    gDatabase.CommitWork();
    platform::ScriptedModals modals;
    modals.OnDialog([&](QDialog& d) {
        auto& dialog = dynamic_cast<DV_EqpInfoDlg&>(d);
        dialog.UnitList()->setCurrentRow(0);
        size_t shown = 0;
        for (const char* typed : {"80 500", "80.5.1"}) {
            SCOPED_TRACE(typed);
            Type(*dialog.Page(1), 522, typed);
            dialog.Dispatch(DB_DialogCore::kClose);
            EXPECT_TRUE(dialog.isVisible());
            ExpectRefusalNaming(boxes, ++shown, typed);
            EXPECT_EQ(EditText(*dialog.Page(1), 522), typed);
            EXPECT_EQ(Column("Units", "GWeight", "ID = 'U1'"), "80000");
        }
        Type(*dialog.Page(1), 522, " 80,500 ");
        Type(*dialog.Page(2), 535, " 4 ");
        dialog.Dispatch(DB_DialogCore::kClose);
        EXPECT_FALSE(dialog.isVisible());
    });
    ASSERT_TRUE(ChooseMenu(Window(), "&Edit", "&Equipment Information..."));
    EXPECT_EQ(Column("Units", "GWeight", "ID = 'U1'"), "80500");
    EXPECT_EQ(Column("Units", "AxleCount", "ID = 'U1'"), "4");

    ManualMPGSettings& settings = app_->Settings().manualMPG;
    settings = {false, 5.5, 8.0, 6.0};
    const size_t before = boxes.Shown().size();
    modals.OnDialog([&](QDialog& d) {
        auto& dialog = dynamic_cast<DV_ManualMPGDlg&>(d);
        size_t shown = before;
        for (const char* typed : {"6 5", "6.5.1"}) {
            SCOPED_TRACE(typed);
            Type(dialog, DV_ManualMPGDlg::kManual, typed);
            dialog.Dispatch(platform::IDOK);
            EXPECT_TRUE(dialog.isVisible());
            ExpectRefusalNaming(boxes, ++shown, typed);
            EXPECT_DOUBLE_EQ(settings.manual, 6.0);
        }
        Type(dialog, DV_ManualMPGDlg::kManual, " 6.5 ");
        dialog.Dispatch(platform::IDOK);
        EXPECT_FALSE(dialog.isVisible());
    });
    ASSERT_TRUE(ChooseMenu(Window(), "&Edit", "&Manual MPG..."));
    EXPECT_DOUBLE_EQ(settings.manual, 6.5);
}

// A whole number past what its column holds (32 bits for a weight, 16 for an axle count or a year) was stored as
// the largest value the column holds: Close refuses it with a box naming the text and the range, the dialog keeps
// it, and the limits themselves are stored.
TEST_P(TypedNumbersTest, AWholeNumberPastItsColumnIsRefusedAtClose)
{
    Exec("insert into Units (ID, GWeight, AxleCount, ActiveUnit) values ('U1', 80000, 3, 'Y')");
    gDatabase.CommitWork();
    const std::string wide = "Type a whole number from -2,147,483,648 to 2,147,483,647.";
    const std::string small = "Type a whole number from -32,768 to 32,767.";
    const struct {
        int page, control;
        const char* typed;
        std::string range; // empty: the number is taken
    } cases[] = {
        {1, 522, "3,000,000,000", wide},
        {1, 522, "2147483648", wide},
        {1, 522, "-2,147,483,649", wide},
        {1, 522, "99999999999999999999999", wide},
        {2, 535, "32768", small},
        {2, 535, "-40000", small},
        {1, 522, "2,147,483,647", ""},
        {2, 535, "-32768", ""},
    };
    platform::ScriptedModals modals;
    modals.OnDialog([&](QDialog& d) {
        auto& dialog = dynamic_cast<DV_EqpInfoDlg&>(d);
        dialog.UnitList()->setCurrentRow(0);
        Type(*dialog.Page(0), 510, "Sam Driver");
        size_t shown = 0;
        for (const auto& c : cases) {
            if (c.range.empty()) {
                Type(*dialog.Page(c.page), c.control, c.typed);
                continue;
            }
            SCOPED_TRACE(c.typed);
            Type(*dialog.Page(c.page), c.control, c.typed);
            dialog.Dispatch(DB_DialogCore::kClose);
            EXPECT_TRUE(dialog.isVisible());
            ASSERT_EQ(boxes.Shown().size(), ++shown);
            EXPECT_EQ(boxes.Shown().back().text,
                      "\"" + std::string(c.typed) + "\" is more than this field holds. " + c.range);
            EXPECT_EQ(EditText(*dialog.Page(c.page), c.control), c.typed);
            EXPECT_EQ(Column("Units", "Driver", "ID = 'U1'"), "");
            EXPECT_EQ(Column("Units", "GWeight", "ID = 'U1'"), "80000");
            EXPECT_EQ(Column("Units", "AxleCount", "ID = 'U1'"), "3");
            Type(*dialog.Page(c.page), c.control, c.page == 1 ? "80,000" : "3");
        }
        dialog.Dispatch(DB_DialogCore::kClose);
        EXPECT_FALSE(dialog.isVisible());
    });
    ASSERT_TRUE(ChooseMenu(Window(), "&Edit", "&Equipment Information..."));
    EXPECT_EQ(Column("Units", "Driver", "ID = 'U1'"), "Sam Driver");
    EXPECT_EQ(Column("Units", "GWeight", "ID = 'U1'"), "2147483647");
    EXPECT_EQ(Column("Units", "AxleCount", "ID = 'U1'"), "-32768");
}

DERVANE_DB_TEST_SUITE(TypedNumbersTest);

} // namespace
