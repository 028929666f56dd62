// The bound controls on their own: thousands grouping, text limits from the column, NULL numbers, check and radio
// values, combo boxes over number columns, and the check squares of DC_LBXChecks.
#include "foundation/ui/UnitDialogs.h"
#include "platform/window/Application.h"
#include "testsupport/TestDatabase.h"

#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace unitdialogs;

TEST(BoundControls, GroupThousandsBetweenGroupsOfThreeIntegerDigits) {
    const std::pair<const char*, const char*> cases[] = {
        {"1234", "1,234"},
        {"123456", "123,456"},
        {"1234567", "1,234,567"},
        {"-1234", "-1,234"},
        {"-123456.000000", "-123,456.000000"},
        {"1234.567890", "1,234.567890"},
        {"999", "999"},
        {"0.123456", "0.123456"},
        {"", ""},
    };
    for (auto [in, out] : cases) {
        EXPECT_EQ(DB_Edit::GroupThousands(in), out) << in;
        EXPECT_EQ(DB_Edit::StripGrouping(out), in) << out;
    }
}

TEST(BoundControls, LeadingWholeNumbersOfTypedTexts) {
    const std::pair<const char*, long> cases[] = {
        {"12x", 12},
        {"  -7 days", -7},
        {"+5", 5},
        {"abc", 0},
        {"", 0},
        {"2,500", 2},                 // grouping is stripped before, when the edit groups
        {"99999999999", 2147483647},  // beyond 32 bits: the largest value an integer column holds
        {"-99999999999", -2147483647L - 1},
    };
    for (auto [text, number] : cases) {
        EXPECT_EQ(LeadingWholeNumber(text), number) << text;
    }
}

namespace {

class BoundColumns : public testsupport::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        platform::Application::Ensure();
        // A leg whose close-out year is NULL: Jurisdiction is 2 characters wide, PermitCost a double.
        Exec("insert into Trips (Number) values ('TR1')");
        Exec("insert into TripLegs (TripNumber, LegSequence, Jurisdiction, PermitCost, CloseOutYear, Loaded, Taxable) "
             "values ('TR1', 1, 'OH', 1234567.5, null, 'N', 'Y')");
        gDatabase.CommitWork();
        dialog = std::make_unique<DB_Dialog>(nullptr, kUnitDialog, kUnitDialog);
        record = std::make_unique<DB_Record>("TripLegs",
                                             "TripNumber, LegSequence, Jurisdiction, PermitCost, "
                                             "CloseOutYear, Loaded, Taxable",
                                             "TripNumber = 'TR1'");
        ASSERT_TRUE(record->Read());
    }

    void TearDown() override {
        for (const auto& box : boxes.Shown()) {
            ADD_FAILURE() << "box: " << box.title << ": " << box.text;
        }
        DbTest::TearDown();
    }

    std::unique_ptr<DB_Dialog> dialog;
    std::unique_ptr<DB_Record> record;
};

} // namespace

TEST_P(BoundColumns, EditsTakeTheirLimitFromTheColumnAndKeepNullUntilChanged) {
    DB_Edit state(dialog.get(), 301, "Jurisdiction", record.get());
    state.LoadField();
    EXPECT_EQ(state.Text(), "OH");
    auto* stateEdit = static_cast<QLineEdit*>(state.Widget());
    stateEdit->selectAll();
    QTest::keyClicks(stateEdit, "NYC"); // a column of width 2 takes 2
    EXPECT_EQ(state.Text(), "NY");

    DB_Edit amount(dialog.get(), 302, "CloseOutYear", record.get());
    amount.LoadField();
    EXPECT_EQ(amount.Text(), "");
    record->SetModified(false);
    EXPECT_FALSE(amount.StoreField());
    EXPECT_TRUE(record->IsNull("CloseOutYear"));
    QTest::keyClicks(amount.Widget(), "12x");
    EXPECT_TRUE(amount.StoreField());
    short value = 0;
    record->GetShort("CloseOutYear", value);
    EXPECT_EQ(value, 12); // the leading whole number
    auto* yearEdit = static_cast<QLineEdit*>(amount.Widget());
    yearEdit->selectAll();
    QTest::keyClicks(yearEdit, "70000");
    // Beyond a small integer: refused (the dialog's save tells), never stored as another number.
    EXPECT_TRUE(amount.NumberRefused());
    EXPECT_TRUE(amount.StoreField());
    record->GetShort("CloseOutYear", value);
    EXPECT_EQ(value, 12);
    yearEdit->selectAll();
    QTest::keyClicks(yearEdit, "32767");
    EXPECT_FALSE(amount.NumberRefused());
    EXPECT_TRUE(amount.StoreField());
    record->GetShort("CloseOutYear", value);
    EXPECT_EQ(value, 32767);
}

TEST_P(BoundColumns, ATimestampShowsWholeInAnEditAndACombo) {
    Exec("update TripLegs set EnterDate = '2004-03-31 13:05:00' where TripNumber = 'TR1'");
    DB_Record dated("TripLegs", "EnterDate", "TripNumber = 'TR1'");
    ASSERT_TRUE(dated.Read());
    DB_Edit edit(dialog.get(), 301, "EnterDate", &dated);
    DB_ComboBox combo(dialog.get(), 303, "EnterDate", &dated);
    edit.LoadField();
    combo.LoadField();
    EXPECT_EQ(edit.Text(), "2004-03-31 01:05:00 pm");
    EXPECT_EQ(combo.Text(), "2004-03-31 01:05:00 pm");
    EXPECT_FALSE(combo.IsModified());
}

TEST_P(BoundColumns, GroupedEditShowsCommasAndStoresThePlainNumber) {
    DB_Edit price(dialog.get(), 302, "PermitCost", record.get());
    price.grouping = true;
    price.LoadField();
    EXPECT_EQ(price.Text(), "1,234,567.500000");
    auto* edit = static_cast<QLineEdit*>(price.Widget());
    edit->selectAll();
    QTest::keyClicks(edit, "2,500,000.25");
    EXPECT_TRUE(price.StoreField());
    double stored = 0;
    record->GetDouble("PermitCost", stored);
    EXPECT_DOUBLE_EQ(stored, 2500000.25);
}

TEST_P(BoundColumns, CheckBoxAndRadioGroupWriteTheirValues) {
    DB_CheckBox flag(dialog.get(), 304, "Loaded", record.get(), "Y", "N");
    DB_RadioButton miles(dialog.get(), 305, "Taxable", record.get(), "Y");
    DB_RadioButton kilometres(dialog.get(), 306, "Taxable", record.get(), "N");
    flag.LoadField();
    miles.LoadField();
    kilometres.LoadField();
    EXPECT_EQ(flag.GetCheck(), platform::Unchecked);
    EXPECT_TRUE(miles.IsChecked());
    EXPECT_FALSE(flag.IsModified());

    flag.SetCheck(platform::Checked);
    kilometres.SetChecked(true); // the user moves the check within the group
    EXPECT_FALSE(miles.IsChecked());
    EXPECT_TRUE(flag.StoreField());
    EXPECT_TRUE(miles.StoreField()); // changed, but an unchecked button writes nothing
    EXPECT_EQ(record->IsModified(), true);
    std::string mode;
    record->GetString("Taxable", mode);
    EXPECT_EQ(mode, "Y");
    EXPECT_TRUE(kilometres.StoreField());
    record->GetString("Taxable", mode);
    EXPECT_EQ(mode, "N");
    std::string value;
    record->GetString("Loaded", value);
    EXPECT_EQ(value, "Y");

    flag.SetCheck(platform::Indeterminate);
    EXPECT_TRUE(flag.IsModified()); // an indeterminate box always counts as changed
}

TEST_P(BoundColumns, ComboBoxComparesNumberColumnsAsWholeNumbers) {
    record->SetShort("CloseOutYear", 7);
    DB_ComboBox combo(dialog.get(), 303, "CloseOutYear", record.get());
    combo.LoadField();
    EXPECT_EQ(combo.Text(), "7");
    combo.SetText("7 days");
    EXPECT_FALSE(combo.IsModified());
    combo.SetText("8");
    EXPECT_TRUE(combo.StoreField());
    short value = 0;
    record->GetShort("CloseOutYear", value);
    EXPECT_EQ(value, 8);

    DB_ComboBox missing(dialog.get(), 303, "NoSuchColumn", record.get());
    EXPECT_EQ(missing.Position(), -1);
    ASSERT_EQ(boxes.Shown().size(), 1u); // the row storage reports the unknown column
    boxes.Clear();
    missing.LoadField(); // loads and stores nothing
    EXPECT_FALSE(missing.StoreField());
}

DERVANE_DB_TEST_SUITE(BoundColumns);

TEST(CheckList, ClickOnASquareSelectsTheEntryAndTogglesIt) {
    platform::Application::Ensure();
    DB_Dialog dialog(nullptr, kUnitDialog, kUnitDialog);
    dialog.Create();
    dialog.show();
    DC_LBXChecks list(&dialog, 307);
    ASSERT_TRUE(list.IsValid());
    EXPECT_EQ(list.SetCheckCount(32), 0);
    EXPECT_EQ(list.SetCheckCount(2), 2);
    list.SetCheckOffset(0, 80);
    list.SetCheckOffset(1, 100);
    list.SetCheckOffset(5, 1); // not below the count: ignored
    EXPECT_EQ(list.GetCheckOffset(5), 0);
    list.AddString("IFTA");
    list.AddString("Weight-distance");
    list.SetSelIndex(0);
    EXPECT_FALSE(dialog.Control(2)->isEnabled());

    auto* widget = static_cast<QListWidget*>(list.Widget());
    const QRect second = widget->visualItemRect(widget->item(1));
    QTest::mouseClick(widget->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(105, second.center().y()));
    EXPECT_EQ(list.SelIndex(), 1);
    EXPECT_EQ(list.ItemData(1), 0x80000002u);
    EXPECT_TRUE(DC_LBXChecks::IsChanged(list.ItemData(1)));
    EXPECT_TRUE(dialog.Control(2)->isEnabled());

    // Between the squares: the entry is selected, nothing toggles.
    const QRect first = widget->visualItemRect(widget->item(0));
    QTest::mouseClick(widget->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(95, first.center().y()));
    EXPECT_EQ(list.SelIndex(), 0);
    EXPECT_EQ(list.ItemData(0), 0u);
}
