// Data-entry dialogs and sheets over a test row of Units on both engines: Undo follows the first change and goes
// with Undo, Close (button or close box) stores, saves and commits, Help reaches the main window, and a change on
// a page reaches the sheet's Undo.
#include "foundation/ui/UnitDialogs.h"
#include "platform/window/Application.h"
#include "platform/window/ModalScript.h"
#include "platform/window/Notifications.h"
#include "platform/window/WindowGrab.h"
#include "testsupport/TestDatabase.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace unitdialogs;

namespace {

class DataDialogs : public testsupport::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        platform::Application::Ensure();
        Exec("insert into Units (ID, Driver, Comments, PurchasePrice, FuelType, ActiveUnit, OdometerRecords) "
             "values ('T100', 'Smith', '', 123456, 'Diesel', 'N', 'M')");
        gDatabase.CommitWork();
    }

    // The unit's row as the database holds it after everything not committed is rolled back.
    static std::unique_ptr<DB_Record> Committed() {
        gDatabase.RollbackWork();
        auto row = std::make_unique<DB_Record>("Units", kColumns, "ID = 'T100'");
        row->Read();
        return row;
    }
    static std::string Text(DB_Record& row, const char* column) {
        std::string text;
        row.GetString(column, text);
        return text;
    }
    static bool UndoEnabled(platform::Dialog& d) { return d.Control(2)->isEnabled(); }
};

} // namespace

TEST_P(DataDialogs, UndoEnablesOnTheFirstChangeAndUndoReloadsAndDisables) {
    UnitDialog dialog;
    dialog.Create();
    dialog.show();
    EXPECT_FALSE(UndoEnabled(dialog));
    EXPECT_EQ(dialog.driver->Text(), "Smith");
    EXPECT_EQ(dialog.price->Text(), "123,456");
    EXPECT_FALSE(dialog.active->GetCheck());
    EXPECT_TRUE(dialog.miles->IsChecked());

    QTest::keyClicks(dialog.driver->Widget(), "on");
    EXPECT_TRUE(UndoEnabled(dialog));
    EXPECT_TRUE(dialog.unit.IsModified());

    QTest::mouseClick(dialog.Control(2), Qt::LeftButton);
    EXPECT_FALSE(UndoEnabled(dialog));
    EXPECT_FALSE(dialog.unit.IsModified());
    EXPECT_EQ(dialog.driver->Text(), "Smith");

    // Each kind of control marks the record at the user's first change.
    QTest::mouseClick(dialog.active->Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(8, 11));
    EXPECT_TRUE(UndoEnabled(dialog));
    QTest::mouseClick(dialog.Control(2), Qt::LeftButton);
    QTest::mouseClick(dialog.kilometres->Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(8, 11));
    EXPECT_TRUE(UndoEnabled(dialog));
}

TEST_P(DataDialogs, CloseButtonAndCloseBoxStoreSaveAndCommit) {
    for (bool closeBox : {false, true}) {
        UnitDialog dialog;
        platform::ScriptedModals script;
        script.OnDialog([&](QDialog&) {
            auto* driver = static_cast<QLineEdit*>(dialog.driver->Widget());
            driver->selectAll();
            QTest::keyClicks(driver, closeBox ? "Jones" : "Brown");
            auto* price = static_cast<QLineEdit*>(dialog.price->Widget());
            price->selectAll();
            QTest::keyClicks(price, "234,567");
            QTest::mouseClick(dialog.active->Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(8, 11));
            QTest::mouseClick(dialog.kilometres->Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(8, 11));
            dialog.fuel->SetSelIndex(2);
            if (closeBox) {
                dialog.close();
            } else {
                QTest::mouseClick(dialog.Control(1), Qt::LeftButton);
            }
        });
        EXPECT_EQ(dialog.Execute(), 2);
        EXPECT_EQ(dialog.transfers, 1);
        auto committed = Committed();
        DB_Record& row = *committed;
        EXPECT_EQ(Text(row, "Driver"), closeBox ? "Jones" : "Brown");
        long price = 0;
        row.GetLong("PurchasePrice", price);
        EXPECT_EQ(price, 234567);
        EXPECT_EQ(Text(row, "ActiveUnit"), "Y");
        EXPECT_EQ(Text(row, "OdometerRecords"), "K");
        EXPECT_EQ(Text(row, "FuelType"), "Propane");
        Exec("update Units set OdometerRecords = 'M', ActiveUnit = 'N', FuelType = 'Diesel' where ID = 'T100'");
        gDatabase.CommitWork();
    }
}

TEST_P(DataDialogs, HelpReachesTheMainWindowWithTheDialogsContext) {
    QWidget main;
    platform::Application::SetMainWindow(&main);
    std::vector<std::pair<std::intptr_t, void*>> requests;
    platform::ListenRegistered(&main, "dbdlg_HelpMSG", [&](std::intptr_t context, void* dialog) {
        requests.emplace_back(context, dialog);
        return std::intptr_t{1};
    });
    UnitDialog dialog(&main);
    dialog.Create();
    QTest::mouseClick(dialog.Control(9), Qt::LeftButton);
    UnitSheet sheet(&main);
    sheet.Create();
    QTest::mouseClick(sheet.Control(9), Qt::LeftButton);
    platform::Application::SetMainWindow(nullptr);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0],
              std::make_pair(std::intptr_t{kUnitDialog}, static_cast<void*>(static_cast<platform::Dialog*>(&dialog))));
    EXPECT_EQ(requests[1].first, kSheet);
}

TEST_P(DataDialogs, DialogWithoutUndoAndTaxCalcsOnlyWhenModified) {
    UnitDialog plain(nullptr, kNoUndoDialog);
    plain.Create();
    QTest::keyClicks(plain.driver->Widget(), "x"); // no Undo button: nothing to enable, nothing breaks
    EXPECT_TRUE(plain.unit.IsModified());

    int invalidated = 0;
    DB_DialogCore::SetTaxCalcsInvalidator([&] { ++invalidated; });
    plain.InvalidateTaxCalcs();
    UnitDialog untouched;
    untouched.Create();
    untouched.InvalidateTaxCalcs();
    DB_DialogCore::SetTaxCalcsInvalidator({});
    EXPECT_EQ(invalidated, 1);
}

TEST_P(DataDialogs, AChangeOnAnyPageEnablesTheSheetsUndoAndCloseSavesThePages) {
    UnitSheet sheet;
    platform::ScriptedModals script;
    script.OnDialog([&](QDialog&) {
        EXPECT_FALSE(UndoEnabled(sheet));
        sheet.SelectPage(1);
        QTest::keyClicks(sheet.second->comments->Widget(), "Reefer");
        EXPECT_TRUE(UndoEnabled(sheet));
        QTest::mouseClick(sheet.Control(2), Qt::LeftButton); // the sheet's Undo: disabled again
        EXPECT_FALSE(UndoEnabled(sheet));
        QTest::keyClicks(sheet.second->comments->Widget(), " unit");
        EXPECT_TRUE(UndoEnabled(sheet));
        QTest::mouseClick(sheet.Control(1), Qt::LeftButton);
    });
    EXPECT_EQ(sheet.Execute(), 2);
    auto committed = Committed();
    DB_Record& row = *committed;
    EXPECT_EQ(Text(row, "Comments"), "Reefer unit");
    EXPECT_EQ(Text(row, "Driver"), "Smith");
}

DERVANE_DB_TEST_SUITE(DataDialogs);

// A picture of the unit dialog with its bound controls loaded and a check list filled (the same on both engines,
// so it is taken once).
TEST_P(DataDialogs, GrabOfTheBoundDialog) {
    if (IsPostgres()) {
        GTEST_SKIP() << "the picture is the same on both engines";
    }
    UnitDialog dialog;
    DC_LBXChecks checks(&dialog, 307);
    checks.SetTextOffset(4);
    checks.SetCheckCount(2);
    checks.SetCheckOffset(0, 100);
    checks.SetCheckOffset(1, 120);
    checks.AddString("IFTA");
    checks.AddString("Weight");
    checks.SetItemData(0, 0x3);
    checks.SetItemData(1, 0x2);
    dialog.Create();
    dialog.show();
    QTest::keyClicks(dialog.driver->Widget(), "son");
    const char* dir = std::getenv("DERVANE_GRAB_DIR");
    const std::string folder = dir ? dir : "/tmp";
    QDir().mkpath(QString::fromStdString(folder));
    EXPECT_TRUE(platform::GrabPng(&dialog, folder + "/bound-dialog.png"));
    EXPECT_TRUE(UndoEnabled(dialog));
}
