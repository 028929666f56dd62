// An import from the main window whose database goes away in the middle of the file, on both engines: the local
// file's disk fills (the engine then undoes the whole transaction), or the server cuts the connection. "Save Data"
// then says the data could not be saved and stores none of the file, not the lines read after the failure either,
// and the import history says the same; once the database is back the same file is imported in full.
#include "import/ImportWindowFixture.h"

#include "foundation/util/TextFormat.h"

#include <gtest/gtest.h>

namespace {

using namespace importwindow;
using importtest::TrpLine;

class ImportStorageLostTest : public ImportWindowTest {
protected:
    void SetUp() override {
        ImportWindowTest::SetUp();
        if (IsSkipped()) return;
        // The program connects again by its settings: those of the test database, not the fixture's stand-in file.
        Database().Configure(gDatabase);
    }
};

// Seventy trips of unit U1, three lines each: more than the pages that stand in the file can take.
std::vector<std::string> SeventyTrips() {
    std::vector<std::string> lines;
    for (int t = 1; t <= 70; ++t) {
        const std::string trip = FormatText("W%03d", t);
        const std::string day = FormatText("%02d/%02d/2026", 1 + (t - 1) / 28, 1 + (t - 1) % 28);
        lines.push_back(TrpLine(trip, "U1", day, "0600AM", "Chicago, IL"));
        lines.push_back(TrpLine(trip, "U1", day, "1000AM", "Indianapolis, IN", "150"));
        lines.push_back(TrpLine(trip, "U1", day, "0200PM", "Columbus, OH"));
    }
    return lines;
}

TEST_P(ImportStorageLostTest, SaveDataAfterTheDatabaseWentAwayStoresNothingAndSaysSo) {
    const fs::path file = WriteFile("may.trp", SeventyTrips());
    if (IsPostgres()) {
        // The server ends this connection as the thirty-fifth trip is written.
        Exec("create or replace function cut_link() returns trigger language plpgsql as "
             "$$ begin perform pg_terminate_backend(pg_backend_pid()); return new; end $$");
        Exec("create trigger cut_link before insert on Trips for each row when (NEW.Number = 'W035') "
             "execute procedure cut_link()");
    } else {
        // The file may grow no more (the engine keeps it at its present size).
        Exec("pragma max_page_count = 1");
    }
    ASSERT_TRUE(gDatabase.CommitWork());

    decisions_.decision = DV_ProcessingDlg::kSaveData;
    ImportThroughTheMenu(file);
    EXPECT_EQ(decisions_.finalMessage, "Process cancelled. Report is in may.LOG file.");
    const auto said = [this](const std::string& text) {
        return std::any_of(boxes.Shown().begin(), boxes.Shown().end(),
                           [&](const platform::BoxRequest& box) { return box.text == text; });
    };
    EXPECT_TRUE(said("The imported data could not be saved to the database."));
    EXPECT_EQ(Count("Trips"), 0) << "no trip of the file, not even those read after the failure";
    EXPECT_EQ(Count("TripStops"), 0);
    // The history says the data could not be saved, not that the clerk chose not to save it.
    // Other test programs may write into the same history file at the same time, their lines between this
    // import's: its failure line is looked for after its first line.
    const std::string history = ReadFile(HistoryFile());
    const auto at = history.rfind(file.string() + " was imported on ");
    ASSERT_NE(at, std::string::npos) << history;
    EXPECT_NE(history.find("\nThe imported data could not be saved to the database. \n", at), std::string::npos)
        << history.substr(at);
    boxes.Clear(); // the failure's own database error, which the fixture counts against an import

    // The database is back: the same file goes in whole.
    if (IsPostgres()) {
        Exec("drop trigger cut_link on Trips");
    } else {
        Exec("pragma max_page_count = 1073741823");
    }
    ASSERT_TRUE(gDatabase.CommitWork());
    boxes.Clear();
    decisions_ = Decisions{};
    decisions_.decision = DV_ProcessingDlg::kSaveData;
    ImportThroughTheMenu(file);
    EXPECT_EQ(decisions_.finalMessage, "Process finished. Report is in may.LOG file.");
    EXPECT_EQ(Count("Trips"), 70);
    EXPECT_EQ(Count("TripStops"), 70);
}

DERVANE_DB_TEST_SUITE(ImportStorageLostTest);

} // namespace
