// The small option dialogs on both engines: the late data report's sections, the odometer threshold, and the
// month and year of Close Month.
#include "reports/DisplayLateDataDialog.h"
#include "reports/DistanceThresholdDialog.h"
#include "reports/GetMonthYearDlg.h"

#include "foundation/db/DB_General.h"
#include "foundation/db/DB_Record.h"
#include "platform/window/Application.h"
#include "platform/window/CheckBox.h"
#include "platform/window/ModalScript.h"
#include "testsupport/TestDatabase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class ReportOptionDialogsTest : public testsupport::DbTest {
protected:
    // Qt widgets need an application object to exist first, so it is ensured once, before the
    // first case builds a dialog.
    static void SetUpTestSuite() { platform::Application::Ensure(); }
    // Reads the LAT row afresh through its own record, so it reports what the database holds and
    // not what a dialog still has in memory. NULL comes back as the text "NULL", which keeps it
    // apart from an empty value.
    std::string Lat(const char* column) {
        DB_Record row("SelectionOptions", column, "SelectionCode='LAT'");
        row.Read();
        std::string value;
        row.GetString(column, value);
        return row.IsNull(column) ? "NULL" : value;
    }
};

TEST_P(ReportOptionDialogsTest, LateDataSectionsReadNullAsCheckedAndStoreWhatIsChecked) {
    // Three different stored forms, one per box: a lower-case y, no value at all, and N.
    Exec("update SelectionOptions set LateData1='y', LateData2=NULL, LateData3='N' where SelectionCode='LAT'");
    // All three start true, so a false afterwards can only have been written by the dialog.
    bool first = true, second = true, third = true;
    platform::ScriptedModals modals;
    // The handler is queued before Execute opens the dialog, because Execute does not return until
    // the dialog is closed.
    modals.OnDialog([](QDialog& d) {
        auto& dialog = dynamic_cast<DisplayLateDataDialog&>(d);
        EXPECT_TRUE(dialog.ControlAs<QCheckBox>(DisplayLateDataDialog::kActualPeriods)->isChecked());
        EXPECT_TRUE(dialog.ControlAs<QCheckBox>(DisplayLateDataDialog::kNotFiled)->isChecked());
        EXPECT_FALSE(dialog.ControlAs<QCheckBox>(DisplayLateDataDialog::kNotFiledWeightDistance)->isChecked());
        dialog.ControlAs<QCheckBox>(DisplayLateDataDialog::kActualPeriods)->setChecked(false);
        dialog.Dispatch(1);
    });
    DisplayLateDataDialog dialog(nullptr, first, second, third);
    dialog.Execute();
    EXPECT_FALSE(first);
    EXPECT_TRUE(second);
    EXPECT_FALSE(third);
    // The store writes the state of the boxes, not just the changes: y becomes N because it was
    // unchecked, and NULL becomes Y though nobody touched that box.
    EXPECT_EQ(Lat("LateData1"), "N");
    EXPECT_EQ(Lat("LateData2"), "Y");
    EXPECT_EQ(Lat("LateData3"), "N");
}

// The close box stores as OK does; a choice the database refuses still applies to this run and leaves the stored
// one as it was.
TEST_P(ReportOptionDialogsTest, LateDataSectionsAreStoredByTheCloseBoxAndARefusedStoreKeepsTheOldChoice) {
    Exec("update SelectionOptions set LateData1='Y', LateData2='Y', LateData3='Y' where SelectionCode='LAT'");
    // The starting values are committed so that the rollback in the first round cannot take them
    // away.
    gDatabase.CommitWork();
    // The order of the rounds matters: the first stores N in LateData2, and the second tries to
    // put Y there and must leave the N.
    for (bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "refused" : "stored");
        if (refused) RefuseWrites("SelectionOptions", "update");
        // Boxes of the earlier round are dropped, so the counts below belong to this round alone.
        boxes.Clear();
        bool first = true, second = true, third = true;
        platform::ScriptedModals modals;
        modals.OnDialog([refused](QDialog& d) {
            auto& dialog = dynamic_cast<DisplayLateDataDialog&>(d);
            // The first round unchecks the box and the refused one checks it again. The refused
            // choice thus differs from the stored N, and a write that got through would show.
            dialog.ControlAs<QCheckBox>(DisplayLateDataDialog::kNotFiled)->setChecked(refused);
            dialog.ControlAs<QCheckBox>(DisplayLateDataDialog::kNotFiledWeightDistance)->setChecked(false);
            if (refused) {
                dialog.Dispatch(1);
            } else {
                // Leaves by closing the window itself, without dispatching a command.
                dialog.close();
            }
        });
        DisplayLateDataDialog dialog(nullptr, first, second, third);
        dialog.Execute();
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_TRUE(first);
        // In the refused round the caller still gets true, while the table keeps N.
        EXPECT_EQ(second, refused);
        EXPECT_FALSE(third);
        // Throws away what is not committed before the columns are read. LateData2 being N after
        // this shows that the dialog committed its own store.
        gDatabase.RollbackWork();
        EXPECT_EQ(Lat("LateData1"), "Y");
        EXPECT_EQ(Lat("LateData2"), "N") << "stored by the first run, kept through the refused one";
        EXPECT_EQ(Lat("LateData3"), "N");
        if (refused) {
            ASSERT_EQ(boxes.Shown().size(), 1u);
            EXPECT_NE(boxes.Shown()[0].text.find("refused by the test"), std::string::npos);
            AllowWrites("SelectionOptions", "update");
        } else {
            EXPECT_TRUE(boxes.Shown().empty());
        }
    }
}

TEST_P(ReportOptionDialogsTest, ThresholdIsSavedOnOkOnly) {
    // One record, read once, is handed to each of the dialogs below in turn.
    DB_Record options("SelectionOptions", "*", "SelectionCode='TRO'");
    ASSERT_TRUE(options.Read());
    options.CloseTable();
    platform::ScriptedModals modals;
    // Cancel goes first: after an OK the row would already hold 250000, and the count could not
    // tell whether Cancel had stored it.
    for (bool ok : {false, true}) {
        modals.OnDialog([ok](QDialog& d) {
            auto& dialog = dynamic_cast<DistanceThresholdDialog&>(d);
            auto* edit = dialog.ControlAs<QLineEdit>(DistanceThresholdDialog::kThreshold);
            edit->setText("250000");
            // QLineEdit::setText clears the modified flag, so it is set by hand to make the text
            // look typed.
            edit->setModified(true);
            dialog.Dispatch(ok ? platform::IDOK : platform::IDCANCEL);
        });
        DistanceThresholdDialog dialog(nullptr, options);
        EXPECT_EQ(dialog.Execute(), ok ? platform::IDOK : platform::IDCANCEL);
        // The threshold is part of the condition, so the count is 1 only when the new value
        // reached the row, and 0 while the old one stands.
        EXPECT_EQ(DBCountRows("SelectionOptions", "SelectionCode='TRO' and Mileage=250000"), ok ? 1 : 0);
    }
    // OK on the threshold proposed, untouched: the report runs on it (there is nothing to store).
    modals.OnDialog([](QDialog& d) { dynamic_cast<DistanceThresholdDialog&>(d).Dispatch(platform::IDOK); });
    // No text is set this time, so the field stays unmodified. Execute must still return IDOK, and
    // the 250000 of the round before must survive.
    DistanceThresholdDialog again(nullptr, options);
    EXPECT_EQ(again.Execute(), platform::IDOK);
    EXPECT_EQ(DBCountRows("SelectionOptions", "SelectionCode='TRO' and Mileage=250000"), 1);
}

TEST_P(ReportOptionDialogsTest, ThresholdRefusedBySaveKeepsTheDialogOpenWithWhatWasTyped) {
    DB_Record options("SelectionOptions", "*", "SelectionCode='TRO'");
    ASSERT_TRUE(options.Read());
    options.CloseTable();
    RefuseWrites("SelectionOptions", "update");
    platform::ScriptedModals modals;
    modals.OnDialog([this](QDialog& d) {
        auto& dialog = dynamic_cast<DistanceThresholdDialog&>(d);
        auto* edit = dialog.ControlAs<QLineEdit>(DistanceThresholdDialog::kThreshold);
        edit->setText("1234");
        edit->setModified(true);
        // The first attempt runs into the refusal; the checks that follow look at the dialog while
        // it is still open.
        dialog.Dispatch(platform::IDOK);
        EXPECT_TRUE(dialog.isVisible()) << "a refused save must not close the dialog as if it were stored";
        EXPECT_EQ(edit->text().toStdString(), "1234");
        // Exactly one box must be there before its text is read by index.
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_NE(boxes.Shown()[0].text.find("refused by the test"), std::string::npos);
        // Cancel ends the dialog that the refusal left open, so that Execute can return.
        dialog.Dispatch(platform::IDCANCEL);
    });
    DistanceThresholdDialog dialog(nullptr, options);
    EXPECT_EQ(dialog.Execute(), platform::IDCANCEL);
    // After the rollback the count below sees committed rows only.
    gDatabase.RollbackWork();
    AllowWrites("SelectionOptions", "update");
    EXPECT_EQ(DBCountRows("SelectionOptions", "SelectionCode='TRO' and Mileage=1234"), 0);
}

// "12,5" typed with a decimal comma would be a threshold of 125: it is refused, the dialog stays open with it;
// commas between thousands are read as before.
TEST_P(ReportOptionDialogsTest, ThresholdTypedWithADecimalCommaKeepsTheDialogOpen) {
    DB_Record options("SelectionOptions", "*", "SelectionCode='TRO'");
    ASSERT_TRUE(options.Read());
    options.CloseTable();
    platform::ScriptedModals modals;
    modals.OnDialog([this](QDialog& d) {
        auto& dialog = dynamic_cast<DistanceThresholdDialog&>(d);
        auto* edit = dialog.ControlAs<QLineEdit>(DistanceThresholdDialog::kThreshold);
        edit->setText("12,5");
        edit->setModified(true);
        dialog.Dispatch(platform::IDOK);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(edit->text().toStdString(), "12,5");
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_NE(boxes.Shown()[0].text.find("\"12,5\" is not a number"), std::string::npos);
        // 125 is what "12,5" gives when the comma is simply dropped; no such row may exist.
        EXPECT_EQ(DBCountRows("SelectionOptions", "SelectionCode='TRO' and Mileage=125"), 0);
        // The second attempt happens in the same open dialog: "125,000" is accepted and stored as
        // 125000.
        edit->setText("125,000");
        edit->setModified(true);
        dialog.Dispatch(platform::IDOK);
        EXPECT_FALSE(dialog.isVisible());
    });
    DistanceThresholdDialog dialog(nullptr, options);
    EXPECT_EQ(dialog.Execute(), platform::IDOK);
    EXPECT_EQ(DBCountRows("SelectionOptions", "SelectionCode='TRO' and Mileage=125000"), 1);
}

TEST_P(ReportOptionDialogsTest, MonthAndYearProposeLastMonthAndRefuseBadYears) {
    int year = 0, month = 0;
    // January has to step back into the year before: 15 January 2026 gives December 2025. The
    // second call starts on the first of a month, where 1 March 2024 gives February of the same
    // year.
    GetMonthYearDlg::PreviousMonth(2026, 1, 15, year, month);
    EXPECT_EQ(year, 2025);
    EXPECT_EQ(month, 12);
    GetMonthYearDlg::PreviousMonth(2024, 3, 1, year, month);
    EXPECT_EQ(year, 2024);
    EXPECT_EQ(month, 2);

    platform::ScriptedModals modals;
    modals.OnDialog([](QDialog& d) {
        auto& dialog = dynamic_cast<GetMonthYearDlg&>(d);
        auto* years = dialog.ControlAs<QLineEdit>(GetMonthYearDlg::kYear);
        EXPECT_EQ(dialog.ControlAs<QComboBox>(GetMonthYearDlg::kMonth)->count(), 12);
        // Apart from "202", each of these is four characters long, so length alone does not make a
        // year: letters, a sign, a leading space and the value zero are refused as well.
        for (const char* bad : {"202", "abcd", "0000", "-100", "12ab", " 999"}) {
            years->setText(bad);
            dialog.Dispatch(platform::IDOK);  // refused: the dialog stays open
        }
        // The list counts from 0, so position 1 is month 2.
        dialog.ControlAs<QComboBox>(GetMonthYearDlg::kMonth)->setCurrentIndex(1);
        years->setText("2004");
        dialog.Dispatch(platform::IDOK);
    });
    int pickedMonth = 0, pickedYear = 0;
    GetMonthYearDlg dialog(nullptr, pickedMonth, pickedYear);
    EXPECT_EQ(dialog.Execute(), platform::IDOK);
    EXPECT_EQ(pickedMonth, 2);
    EXPECT_EQ(pickedYear, 2004);
    // One box for each refused text, in the order typed, and none for 2004. "202" asks for four
    // digits, "abcd" and "0000" are invalid values, and "-100", "12ab" and " 999" ask for four
    // digits again.
    ASSERT_EQ(boxes.Shown().size(), 6u);
    EXPECT_EQ(boxes.Shown()[0].text, "Year must contain 4 digits!");
    EXPECT_EQ(boxes.Shown()[1].text, "Invalid value for year!");
    EXPECT_EQ(boxes.Shown()[2].text, "Invalid value for year!");
    for (int i : {3, 4, 5}) EXPECT_EQ(boxes.Shown()[i].text, "Year must contain 4 digits!") << i;
}

// The months are listed by their number, the entry at position i standing for month i + 1, though January and
// February are stored after December (written again, or edited on a server, where an edited row moves to the end).
TEST_P(ReportOptionDialogsTest, MonthsAreListedByTheirNumberWhateverOrderTheyAreStoredIn) {
    Exec("delete from Months where Month in (1, 2)");
    // February goes in ahead of January, so the order of insertion differs from the order of the
    // numbers.
    Exec("insert into Months (Month, Name) values (2, 'February'), (1, 'January')");
    Exec("update Months set Name = 'March' where Month = 3");
    std::vector<std::string> names;
    platform::ScriptedModals modals;
    modals.OnDialog([&names](QDialog& d) {
        auto& dialog = dynamic_cast<GetMonthYearDlg&>(d);
        auto* months = dialog.ControlAs<QComboBox>(GetMonthYearDlg::kMonth);
        for (int i = 0; i < months->count(); ++i) names.push_back(months->itemText(i).toStdString());
        months->setCurrentIndex(2);
        dialog.ControlAs<QLineEdit>(GetMonthYearDlg::kYear)->setText("2025");
        dialog.Dispatch(platform::IDOK);
    });
    int pickedMonth = 0, pickedYear = 0;
    GetMonthYearDlg dialog(nullptr, pickedMonth, pickedYear);
    EXPECT_EQ(dialog.Execute(), platform::IDOK);
    // The size is asserted first because the checks below index up to 11.
    ASSERT_EQ(names.size(), 12u);
    EXPECT_EQ(names[0], "January");
    EXPECT_EQ(names[1], "February");
    EXPECT_EQ(names[2], "March");
    EXPECT_EQ(names[11], "December");
    EXPECT_EQ(pickedMonth, 3) << "the third entry is March";
}

// TEST_P cases run only when instantiated with parameters, which this line does for the whole
// fixture.
DERVANE_DB_TEST_SUITE(ReportOptionDialogsTest);

} // namespace
