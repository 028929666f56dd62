// Numbers typed into the trip sheet in the running program: a comma is taken only between thousands, so a
// distance or odometer typed with a decimal comma ("12,5") is refused, never stored as ten times the miles; a blank
// is taken only around the number.
#include "foundation/db/DB_General.h"
#include "platform/window/ModalScript.h"
#include "shell/DV_TripSheetBody.h"
#include "shell/DV_TripSheetID.h"
#include "shell/testing/RoutedProgram.h"
#include "testsupport/TestDatabase.h"

#include <gtest/gtest.h>

using namespace shelltest;

namespace {

class TripSheetDecimalCommaTest : public SheetWindowTest {};

TEST_P(TripSheetDecimalCommaTest, ANumberTypedWithADecimalCommaIsRefusedAndThousandsCommasAreTaken) {
    Exec("insert into Units (ID, OdometerRecords) values ('U1', 'M')");
    Exec("insert into Trips (Number, UnitID, StartDate, EndDate, StartOdometer) values "
         "('T1', 'U1', '2026-03-01 08:00:00', '2026-03-01 18:00:00', 1000)");
    gDatabase.CommitWork();
    platform::ScriptedBoxes boxes;
    RoutedProgram program(false);
    DV_TripSheetLayout* layout = program.OpenTripSheet();
    ASSERT_NE(layout, nullptr);
    DV_TripSheetID* header = layout->GetHeaderPane();
    DV_TripSheetBody* legs = header->Legs();
    ASSERT_EQ(header->GetTripNumber(), "T1");
    ASSERT_TRUE(TypeLeg(*legs, 1, DV_TripSheetBody::kJurisdiction, "IL"));

    const struct {
        const char* typed;
        bool taken;
        double miles; // the leg's non-toll miles afterwards
    } cases[] = {{"12,5", false, 0}, {"0,75", false, 0}, {"1,250", true, 1250}, {"1,2345", false, 1250},
                 {"2,500.5", true, 2500.5},
                 // A number is read up to its first blank or its second point: "12 5" would be 12 miles.
                 {"12 5", false, 2500.5}, {"1, 250", false, 2500.5}, {"1.2.3", false, 2500.5}, {" 12.5 ", true, 12.5},
                 {"2,500.5", true, 2500.5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(TypeLeg(*legs, 1, DV_TripSheetBody::kDistNonToll, c.typed), c.taken);
        ASSERT_NE(legs->FindLeg(1), nullptr);
        EXPECT_DOUBLE_EQ(legs->FindLeg(1)->NonTollMiles, c.miles);
    }
    EXPECT_FALSE(TypeNamed(*header, "StartOdometer", "1,5"));
    EXPECT_TRUE(boxes.Shown().empty()) << "a refused number is the beep alone";

    ASSERT_TRUE(layout->CanClose());
    EXPECT_EQ(Stored("select NonTollMiles from TripLegs where TripNumber = 'T1' and LegSequence = 1"), 2500.5);
    EXPECT_EQ(Stored("select StartOdometer from Trips where Number = 'T1'"), 1000);
}

// Window tests start the program on a local database file; what a typed number is read as needs no database.
INSTANTIATE_TEST_SUITE_P(Engines, TripSheetDecimalCommaTest, ::testing::Values(testsupport::Engine::SQLite),
                         [](const ::testing::TestParamInfo<testsupport::Engine>& info) {
                             return testsupport::EngineName(info.param);
                         });

} // namespace
