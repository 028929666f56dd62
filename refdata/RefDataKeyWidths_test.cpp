// New unit, trailer and vendor keys typed to the end of their input box, on both engines: the box takes as many
// characters as the key's column holds (accented letters counted as one, as both engines count them), so the key
// the list shows is the key stored, an existing key is told as existing, and what is typed next belongs to it.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QDialog>
#include <QListWidget>

#include "foundation/ui/DB_DialogCore.h"
#include "platform/window/ModalScript.h"
#include "refdata/DV_EqpInfoDlg.h"
#include "refdata/DV_EqpInfoPages.h"
#include "refdata/DV_FuelVenDlg.h"
#include "refdata/DV_TrailInfoDlg.h"
#include "refdata/RefDataHelpers.h"
#include "refdata/RefDataWindowFixture.h"

using namespace refdata::test;

namespace {

// `count` copies of a letter of two UTF-8 bytes.
std::string Accented(const char* letter, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += letter;
    return text;
}

std::vector<std::string> Texts(const platform::ScriptedBoxes& boxes) {
    std::vector<std::string> texts;
    for (const auto& box : boxes.Shown()) texts.push_back(box.text);
    return texts;
}

class RefDataKeyWidthsTest : public RefDataWindowTest {};

// Units.ID holds 20 characters. An existing unit of 20 accented letters typed with one letter more is told as
// existing, not sent to the database as a second unit of the same ID; a new one typed one letter long is stored
// under the 20 letters the list shows, with the owner typed after it.
TEST_P(RefDataKeyWidthsTest, ANewUnitTypedPastItsColumnIsTheUnitTheListShows)
{
    const std::string existing = Accented("\xC3\xA9", 20);  // é
    const std::string fresh = Accented("\xC3\xBC", 20);     // ü
    Exec("insert into Units (ID, ActiveUnit) values ('" + existing + "', 'Y')");
    platform::ScriptedModals modals;
    modals.OnDialog([&](QDialog& d) {
        auto& dialog = dynamic_cast<DV_EqpInfoDlg&>(d);
        AnswerInput(modals, existing + "x");
        dialog.Dispatch(DV_EqpInfoDlg::kNewUnit);
        AnswerInput(modals, fresh + "z");
        dialog.Dispatch(DV_EqpInfoDlg::kNewUnit);
        EXPECT_EQ(refdata::KeyOfLine(refdata::SelectedLine(dialog.UnitList())), fresh);
        Type(*dialog.Page(0), 510, "Ann Owner");
        dialog.Dispatch(DB_DialogCore::kClose);
    });
    ASSERT_TRUE(ChooseMenu(Window(), "&Edit", "&Equipment Information..."));
    EXPECT_EQ(Texts(boxes), std::vector<std::string>{"Unit ID '" + existing + "' already exists"});
    EXPECT_EQ(DBCountRows("Units"), 2);
    EXPECT_EQ(Column("Units", "Driver", "ID = '" + fresh + "'"), "Ann Owner");
}

// Trailers.Number holds 20 characters: the same through the trailer dialog.
TEST_P(RefDataKeyWidthsTest, ANewTrailerTypedPastItsColumnIsTheTrailerTheListShows)
{
    const std::string existing = Accented("\xC3\xA9", 20);
    const std::string fresh = Accented("\xC3\xBC", 20);
    Exec("insert into Trailers (Number) values ('" + existing + "')");
    platform::ScriptedModals modals;
    modals.OnDialog([&](QDialog& d) {
        auto& dialog = dynamic_cast<DV_TrailInfoDlg&>(d);
        AnswerInput(modals, existing + "x");
        dialog.Dispatch(DV_TrailInfoDlg::kNewTrailer);
        AnswerInput(modals, fresh + "z");
        dialog.Dispatch(DV_TrailInfoDlg::kNewTrailer);
        EXPECT_EQ(refdata::KeyOfLine(refdata::SelectedLine(dialog.TrailerList())), fresh);
        Type(*dialog.Page(0), 106, "Ann Owner");
        dialog.Dispatch(DB_DialogCore::kClose);
    });
    ASSERT_TRUE(ChooseMenu(Window(), "&Edit", "T&railer Information..."));
    EXPECT_EQ(Texts(boxes), std::vector<std::string>{"Trailer Number '" + existing + "' already exists"});
    EXPECT_EQ(DBCountRows("Trailers"), 2);
    EXPECT_EQ(Column("Trailers", "Owner", "Number = '" + fresh + "'"), "Ann Owner");
}

// Vendors.ID holds 20 characters: a vendor typed one letter long is stored as the list shows it, and deleting
// that line deletes the vendor.
TEST_P(RefDataKeyWidthsTest, ANewVendorTypedPastItsColumnIsTheVendorTheListShows)
{
    const std::string existing = Accented("\xC3\xA9", 20);
    const std::string fresh = Accented("\xC3\xBC", 20);
    Exec("insert into Vendors (ID) values ('" + existing + "')");
    platform::ScriptedModals modals;
    modals.OnDialog([&](QDialog& d) {
        auto& dialog = dynamic_cast<DV_FuelVenDlg&>(d);
        AnswerInput(modals, existing + "x");
        dialog.Dispatch(DV_FuelVenDlg::kNewVendor);
        AnswerInput(modals, fresh + "z");
        dialog.Dispatch(DV_FuelVenDlg::kNewVendor);
        EXPECT_EQ(refdata::SelectedLine(dialog.VendorList()), fresh);
        EXPECT_EQ(DBCountRows("Vendors", ("ID = '" + fresh + "'").c_str()), 1);
        dialog.Dispatch(DV_FuelVenDlg::kDeleteVendor);
        dialog.Dispatch(DB_DialogCore::kClose);
    });
    DV_FuelVenDlg dialog(&Window());
    dialog.Execute();
    EXPECT_EQ(Texts(boxes), std::vector<std::string>{"Vendor '" + existing + "' already exists"});
    EXPECT_EQ(DBCountRows("Vendors"), 1);
}

DERVANE_DB_TEST_SUITE(RefDataKeyWidthsTest);

} // namespace
