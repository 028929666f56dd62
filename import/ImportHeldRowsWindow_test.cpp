// What an import from the main window holds while it waits on the user, on both engines, with a second connection
// standing for another clerk: a toll file that can only be discarded is rolled back before the user is told, and a
// failure of the finishing step of a saved import is told once the import is committed. Meanwhile the other
// clerk's read of a row the import had written, under a lock as a save reads it, is not refused.
#include "import/ImportWindowFixture.h"

#include "foundation/util/TextFormat.h"

#include <optional>

namespace {

using namespace importwindow;
using importtest::FpLine;
using importtest::HeldForOthers;

class ImportHeldRowsWindowTest : public ImportWindowTest {
protected:
    void TearDown() override {
        watch_.reset();
        ImportWindowTest::TearDown();
    }
    // Every box from here on is noted with whether the other clerk found the row held while it was up.
    void WatchBoxes(const char* table, std::string where) {
        watch_.emplace([this, table, where](const platform::BoxRequest& box) {
            watched_.push_back({box.title + ": " + box.text, HeldForOthers(Database(), table, where)});
        });
    }
    struct Watched {
        std::string box;
        bool held;
    };
    std::vector<Watched> watched_;

private:
    std::optional<importtest::BoxWatch> watch_;
};

// The month's toll file names, beside trip 3001's ticket, a ticket of unit 102, whose trip has no New York leg
// ("Trip is not found"): the import can only be discarded. The month's reset and the split of trip 3001 are undone
// before "Import Error" is shown, so the other clerk is not kept from trip 3001's New York leg while the box and the
// decision wait.
TEST_P(ImportHeldRowsWindowTest, ATollFileThatCanOnlyBeDiscardedHoldsNothingWhileTheUserIsTold) {
    Exec("insert into Units (ID, ActiveUnit) values ('101', 'Y')");
    Exec("insert into Units (ID, ActiveUnit) values ('102', 'Y')");
    ASSERT_TRUE(gDatabase.CommitWork());
    decisions_.decision = DV_ProcessingDlg::kSaveData;
    ImportThroughTheMenu(ShippedSample(Database().Folder(), "sample.sta"), false, 2);
    Exec("update Trips set StartDate = '2026-05-11 08:00:00' where Number = '3001'");
    Exec("update TripLegs set TollMiles = 7 where TripNumber = '3001' and Jurisdiction = 'NY'");
    ASSERT_TRUE(gDatabase.CommitWork());
    const std::string before = Snapshot();
    const std::string newYorkLeg = "TripNumber = '3001' and Jurisdiction = 'NY'";
    ASSERT_EQ(Count("TripLegs", newYorkLeg), 1);

    WatchBoxes("TripLegs", newYorkLeg);
    decisions_ = Decisions{};
    decisions_.decision = DV_ProcessingDlg::kDontSave;  // "Close", the only way out
    const fs::path tolls = WriteFile("sample.nyt", {"101       05/11/20260300PM     120.0L",
                                                    "102       05/13/20260900AM       5.5L"});
    ImportThroughTheMenu(tolls, false, 6, [](QDialog& d) {
        auto& dialog = dynamic_cast<GetMonthYearDlg&>(d);
        dialog.ControlAs<QComboBox>(GetMonthYearDlg::kMonth)->setCurrentIndex(4);
        dialog.ControlAs<QLineEdit>(GetMonthYearDlg::kYear)->setText("2026");
        dialog.Dispatch(platform::IDOK);
    });
    ASSERT_EQ(watched_.size(), 1u);
    EXPECT_EQ(watched_[0].box, "Import Error: Please see the log file to fix all reported problems and re-import all "
                               "the records.");
    EXPECT_FALSE(watched_[0].held) << "the New York leg the import had changed was held while the box was up";
    EXPECT_EQ(decisions_.finalMessage, "Process cancelled. Report is in sample.LOG file.");
    EXPECT_EQ(Snapshot(), before);
    EXPECT_NE(ReadFile(Database().Folder() / "sample.log").find(FormatText("%40s", "Trip is not found")),
              std::string::npos);
}

// A saved fuel purchase file whose finishing step fails for the trip it created (the database refuses that trip's
// dates): the failure is told once the import is committed, so the trip that took a purchase is not held from the
// other clerk while the box is up. The import is stored, and the report names the unfinished trip.
TEST_P(ImportHeldRowsWindowTest, AFailureOfTheFinishingStepIsToldOnceTheImportIsCommitted) {
    Exec("insert into Trips (Number, UnitID, StartDate, EndDate) values "
         "('T1', 'U1', '2026-03-01 08:00:00', '2026-03-10 18:00:00')");
    ASSERT_TRUE(gDatabase.CommitWork());
    RefuseWrites("Trips", "update", "NEW.Number = 'X1'");
    const fs::path file = WriteFile("march.fp", {FpLine("T1", "U1", "03/05/2026", "1000AM", "Albany, NY", "25"),
                                                 FpLine("X1", "U1", "05/02/2026", "1000AM", "Chicago, IL", "40")});

    WatchBoxes("Trips", "Number = 'T1'");
    decisions_.decision = DV_ProcessingDlg::kSaveData;
    ImportThroughTheMenu(file, false, 4);
    ASSERT_EQ(watched_.size(), 1u) << "the database's refusal";
    EXPECT_NE(watched_[0].box.find("Database Error"), std::string::npos) << watched_[0].box;
    EXPECT_FALSE(watched_[0].held) << "trip T1, which took a purchase, was held while the box was up";
    EXPECT_EQ(decisions_.finalMessage, "Process finished. Report is in march.LOG file.");
    EXPECT_EQ(Count("TripStops", "TripNumber = 'T1' and StopType = 'FP'"), 1);
    EXPECT_EQ(Count("TripStops", "TripNumber = 'X1'"), 1);
    const std::string report = ReadFile(Database().Folder() / "march.log");
    EXPECT_NE(report.find("Trip X1 : End of trip not saved in full"), std::string::npos) << report;
    boxes.Clear();  // the refusal's own database error, which the fixture counts against an import
    AllowWrites("Trips", "update");
}

DERVANE_DB_TEST_SUITE(ImportHeldRowsWindowTest);

} // namespace
