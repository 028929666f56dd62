// An import started from the main window while another user holds the local database (their trip sheet shows a
// trip, which holds the engine's write lock until they move on; their own import): the import cannot make its work
// table, says so once, offers no save, ends as cancelled and stores nothing, where it said "Process finished" after
// asking whether to save what it never read. Once the other user moves on, the same file goes in whole. The other
// user is a second connection: the engine's lock is the same between two connections as between two programs.
#include "import/ImportWindowFixture.h"

#include "foundation/util/TextFormat.h"

#include <gtest/gtest.h>

namespace {

using namespace importwindow;
using importtest::TrpLine;

class ImportHeldDatabaseTest : public ImportWindowTest {};

TEST_P(ImportHeldDatabaseTest, AnImportThatCannotStartEndsAsCancelledAndStoresNothing) {
    if (IsPostgres())
        GTEST_SKIP() << "a server holds rows, not the database";
    std::vector<std::string> lines;
    for (int t = 1; t <= 5; ++t) {
        const std::string trip = FormatText("W%03d", t);
        const std::string day = FormatText("01/%02d/2026", t);
        lines.push_back(TrpLine(trip, "U1", day, "0600AM", "Chicago, IL"));
        lines.push_back(TrpLine(trip, "U1", day, "1000AM", "Indianapolis, IN", "150"));
    }
    const fs::path file = WriteFile("may.trp", lines);
    DB_General other;
    Database().Configure(other);
    ASSERT_TRUE(other.OpenDB());
    DB_Query hold;
    hold.UseDatabase(other);
    hold.SetStatement("insert into Fleets (FleetName) values ('HELD')");
    ASSERT_TRUE(hold.RunStatement());

    decisions_.decision = DV_ProcessingDlg::kSaveData;
    ImportThroughTheMenu(file);
    EXPECT_EQ(decisions_.finalMessage, "Process cancelled. Report is in may.LOG file.");
    EXPECT_EQ(decisions_.waits, 1) << "a choice to save was offered for an import that never started";
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text.rfind("Another user holds the database", 0), 0u) << boxes.Shown()[0].text;
    EXPECT_EQ(Count("Trips"), 0);
    boxes.Clear(); // the one database error, which the fixture counts against an import

    ASSERT_TRUE(other.RollbackWork());
    decisions_ = Decisions{};
    decisions_.decision = DV_ProcessingDlg::kSaveData;
    ImportThroughTheMenu(file);
    EXPECT_EQ(decisions_.finalMessage, "Process finished. Report is in may.LOG file.");
    EXPECT_EQ(Count("Trips"), 5);
    other.CloseDB();
}

DERVANE_DB_TEST_SUITE(ImportHeldDatabaseTest);

} // namespace
