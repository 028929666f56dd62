// The trip sheet's trailer cell in the running program: a trailer typed with blanks around its number is the
// trailer of that number, as a truck typed so is that truck.
#include "foundation/db/DB_General.h"
#include "platform/window/ModalScript.h"
#include "shell/DV_TripSheetBody.h"
#include "shell/DV_TripSheetID.h"
#include "shell/testing/RoutedProgram.h"
#include "testsupport/TestDatabase.h"

#include <gtest/gtest.h>

using namespace shelltest;

namespace {

class TripSheetTrailerTest : public SheetWindowTest {};

TEST_P(TripSheetTrailerTest, ATrailerTypedWithBlanksAroundItsNumberIsThatTrailer) {
    Exec("insert into Units (ID, OdometerRecords) values ('U1', 'M')");
    Exec("insert into Trailers (Number) values ('TR1')");
    Exec("insert into Trailers (Number) values ('TR2')");
    Exec("insert into Trips (Number, UnitID, StartDate, EndDate) values "
         "('T1', 'U1', '2026-03-01 08:00:00', '2026-03-01 18:00:00')");
    gDatabase.CommitWork();
    platform::ScriptedBoxes boxes;
    RoutedProgram program(false);
    DV_TripSheetLayout* layout = program.OpenTripSheet();
    ASSERT_NE(layout, nullptr);
    DV_TripSheetID* header = layout->GetHeaderPane();
    ASSERT_EQ(header->GetTripNumber(), "T1");

    const struct {
        const char* typed;
        const char* shown;  // the cell afterwards
        bool told;          // refused with "The trailer Number is invalid."
    } cases[] = {
        {" TR1", "TR1", false}, {"tr2\t", "TR2", false}, {"  ", "", false},
        {" TR1 ", "TR1", false}, {"TR 1", "TR1", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("typed \"") + c.typed + "\"");
        boxes.Clear();
        EXPECT_TRUE(TypeNamed(*header, "Trailer", c.typed));
        EXPECT_EQ(NamedText(*header, "Trailer"), c.shown);
        ASSERT_EQ(boxes.Shown().size(), c.told ? 1u : 0u);
        if (c.told) {
            EXPECT_EQ(boxes.Shown()[0].text, "The trailer Number is invalid.");
        }
        std::string stored;
        header->Record().GetString("Trailer", stored);
        EXPECT_EQ(stored, c.shown);
    }

    // Closed: the trailer typed with blanks is the trip's, under its own number.
    ASSERT_TRUE(layout->CanClose());
    EXPECT_EQ(StoredText("select Trailer from Trips where Number = 'T1'"), "TR1");
}

// Window tests start the program on a local database file; the trip sheet's lookups run on both engines in the
// shell's database tests.
INSTANTIATE_TEST_SUITE_P(Engines, TripSheetTrailerTest, ::testing::Values(testsupport::Engine::SQLite),
                         [](const ::testing::TestParamInfo<testsupport::Engine>& info) {
                             return testsupport::EngineName(info.param);
                         });

} // namespace
