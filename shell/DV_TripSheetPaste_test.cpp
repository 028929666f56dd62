// Cells copied from a sheet pasted into a trip sheet on both engines: a copied cell's text ends in a line break,
// which the entry loses, so a pasted number is taken where a typed one is and a pasted text is stored without the
// break; a block of cells pasted into one cell changes nothing.
#include "foundation/db/DB_General.h"
#include "platform/window/Application.h"
#include "shell/DV_TripSheetBody.h"
#include "shell/DV_TripSheetID.h"
#include "shell/DV_TripSheetLayout.h"
#include "shell/testing/WindowTesting.h"
#include "shell/TripSheetTestFixture.h"
#include "testsupport/TestDatabase.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <memory>

using shelltest::LegText;
using shelltest::NamedCell;
using shelltest::NamedText;
using shelltest::Stored;
using shelltest::StoredText;

namespace {

// Opens the cell's editor, pastes the clipboard's text over what the cell holds and presses Enter; false when the
// sheet refused the entry.
bool Paste(DV_BaseSS& pane, int row, int col, const char* clip) {
    pane.GetBook()->SetSelection(row, col, row, col);
    pane.GetBook()->SetActiveCell(row, col);
    if (!pane.View()->StartEdit())
        return false;
    QGuiApplication::clipboard()->setText(QString::fromUtf8(clip));
    pane.View()->Editor()->selectAll();
    pane.View()->Editor()->paste();
    const bool accepted = pane.View()->CommitEdit();
    if (!accepted)
        pane.View()->CancelEdit();
    return accepted;
}

class TripSheetPasteTest : public TripSheetTest {
protected:
    void SetUp() override {
        TripSheetTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        DV_BaseSS::EditAccepted = true;
        Exec("insert into Units (ID, ActiveUnit, OdometerRecords) values ('U1', 'Y', 'M')");
        Exec("insert into Trips (Number, UnitID, StartDate, EndDate, StartOdometer) values ('T1', 'U1', "
             "'2026-03-01 08:00:00', '2026-03-03 17:00:00', 1000)");
        Exec("insert into TripLegs (TripNumber, LegSequence, Jurisdiction, EnterDate, NonTollMiles, ExitOdometer, "
             "MajorHighways) values ('T1', 1, 'IL', '2026-03-01 09:00:00', 10, 1010, 'I-55')");
        gDatabase.CommitWork();
    }
    void TearDown() override {
        DV_BaseSS::EditAccepted = true;
        TripSheetTest::TearDown();
    }
    // The panes with their sheet views, which the cell editor needs.
    std::unique_ptr<Sheet> OpenWithViews(const std::string& trip) {
        auto sheet = Open(trip);
        if (!sheet->legs->View())
            sheet->legs->Create();
        if (!sheet->header->View())
            sheet->header->Create();
        return sheet;
    }
};

TEST_P(TripSheetPasteTest, ACopiedCellIsTakenAsTypedAndStoredWithoutItsLineBreak) {
    auto sheet = OpenWithViews("T1");
    DV_TripSheetBody& legs = *sheet->legs;
    auto leg = [&](int n, DV_TripSheetBody::Column column, const char* clip) {
        return Paste(legs, legs.GetHeaderRow() + n, legs.GetColumn(column), clip);
    };
    ASSERT_TRUE(leg(1, DV_TripSheetBody::kDistNonToll, "125.5\r\n"));
    ASSERT_TRUE(leg(1, DV_TripSheetBody::kMajorHighways, "I-80, I-94\r\n"));
    ASSERT_TRUE(leg(2, DV_TripSheetBody::kJurisdiction, "in\n"));
    ASSERT_TRUE(leg(2, DV_TripSheetBody::kDistNonToll, "40\r\n"));
    EXPECT_EQ(legs.LegCount(), 2);
    EXPECT_DOUBLE_EQ(legs.FindLeg(1)->NonTollMiles, 125.5);
    EXPECT_EQ(legs.FindLeg(1)->MajorHighways, "I-80, I-94");
    EXPECT_EQ(LegText(legs, 2, DV_TripSheetBody::kJurisdiction), "IN");
    EXPECT_TRUE(legs.IsModified());

    // A block of cells into one cell: nothing of it goes in, the cell keeps its value and no leg is made.
    EXPECT_TRUE(leg(1, DV_TripSheetBody::kMajorHighways, "I-90\r\nI-70\r\n"));
    EXPECT_TRUE(leg(1, DV_TripSheetBody::kDistToll, "12\t30\r\n")); // the cell's own value, entered again
    EXPECT_FALSE(leg(3, DV_TripSheetBody::kJurisdiction, "OH\tPA\r\n"));
    EXPECT_EQ(legs.FindLeg(1)->MajorHighways, "I-80, I-94");
    EXPECT_DOUBLE_EQ(legs.FindLeg(1)->TollMiles, 0);
    EXPECT_EQ(legs.LegCount(), 2);

    // The header's text cells the same way.
    const auto [originRow, originCol] = NamedCell(*sheet->header, "Origin");
    ASSERT_TRUE(Paste(*sheet->header, originRow, originCol, "Joliet, IL\r\n"));
    EXPECT_EQ(NamedText(*sheet->header, "Origin"), "Joliet, IL");

    ASSERT_TRUE(sheet->header->SaveTrip(true, true));
    EXPECT_DOUBLE_EQ(Stored("select NonTollMiles from TripLegs where TripNumber = 'T1' and LegSequence = 1"), 125.5);
    EXPECT_EQ(StoredText("select MajorHighways from TripLegs where TripNumber = 'T1' and LegSequence = 1"),
              "I-80, I-94");
    EXPECT_EQ(StoredText("select Jurisdiction from TripLegs where TripNumber = 'T1' and LegSequence = 2"), "IN");
    EXPECT_EQ(StoredText("select Origin from Trips where Number = 'T1'"), "Joliet, IL");
}

DERVANE_DB_TEST_SUITE(TripSheetPasteTest);

} // namespace
