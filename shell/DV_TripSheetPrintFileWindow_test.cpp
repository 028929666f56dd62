// The trip sheet printed into a file from the running program's tool bar: a file that does not reach the disk
// whole (here a device that refuses every write, as a full disk does) is told, never passed over as printed, and
// the next print is made whole again.
#include "foundation/db/DB_General.h"
#include "platform/window/ModalScript.h"
#include "shell/DV_MainMenu.h"
#include "shell/DV_TripSheetID.h"
#include "shell/testing/RoutedProgram.h"
#include "testsupport/TestDatabase.h"
#include "testsupport/TestFiles.h"

#include <QPrinter>

#include <gtest/gtest.h>

#include <filesystem>

using namespace shelltest;

namespace {

class TripSheetPrintFileTest : public SheetWindowTest {};

TEST_P(TripSheetPrintFileTest, APrintIntoAFileThatDidNotReachTheDiskWholeIsTold) {
    Exec("insert into Units (ID, OdometerRecords) values ('U1', 'M')");
    Exec("insert into Trips (Number, UnitID, StartDate, EndDate) values "
         "('T1', 'U1', '2026-03-01 08:00:00', '2026-03-01 18:00:00')");
    gDatabase.CommitWork();
    platform::ScriptedBoxes boxes;
    RoutedProgram program(false);
    DV_TripSheetLayout* layout = program.OpenTripSheet();
    ASSERT_NE(layout, nullptr);
    ASSERT_EQ(layout->GetHeaderPane()->GetTripNumber(), "T1");
    MainWinMDIClient& client = *program.windows.MDIClient();
    client.PrinterSetup().setOutputFormat(QPrinter::PdfFormat);
    client.PrinterSetup().setPageOrientation(QPageLayout::Landscape);

    // After the failed print the next one prints whole again, with the choices the user made.
    const std::string good = (std::filesystem::path(program.file).parent_path() / "trip.pdf").string();
    const struct {
        std::string path;
        bool told;
    } cases[] = {{good, false}, {"/dev/full", true}, {good, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        client.PrinterSetup().setOutputFileName(QString::fromStdString(c.path));
        boxes.Clear();
        ASSERT_TRUE(platform::RouteCommand(cm::kPrintButton, program.windows.MainWindow()));
        ASSERT_EQ(boxes.Shown().size(), c.told ? 1u : 0u) << (boxes.Shown().empty() ? "" : boxes.Shown()[0].text);
        if (c.told) {
            EXPECT_EQ(boxes.Shown()[0].text, "Error printing Trip Sheet.\nEror code: 1");
            EXPECT_EQ(boxes.Shown()[0].icon, platform::BoxIcon::Error);
        }
    }
    EXPECT_EQ(testsupport::ReadAll(good).rfind("%PDF", 0), 0u);
    EXPECT_EQ(client.PrinterSetup().outputFormat(), QPrinter::PdfFormat);
    EXPECT_EQ(client.PrinterSetup().pageLayout().orientation(), QPageLayout::Landscape);
}

// Window tests start the program on a local database file; what is printed reads no
// database.
INSTANTIATE_TEST_SUITE_P(Engines, TripSheetPrintFileTest, ::testing::Values(testsupport::Engine::SQLite),
                         [](const ::testing::TestParamInfo<testsupport::Engine>& info) {
                             return testsupport::EngineName(info.param);
                         });

} // namespace
