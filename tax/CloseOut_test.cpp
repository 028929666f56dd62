// Close-out of late data on both engines: the quarter and the one before are stamped once, a second close-out
// takes in only new rows, the moment is recorded per quarter, and the typed moment is checked and parsed.
#include "tax/CloseOut.h"

#include "foundation/db/DB_General.h"
#include "tax/TaxFixture.h"

#include <gmock/gmock.h>

using taxtest::Leg;
using taxtest::Stop;
using taxtest::Unit;
using ::testing::ElementsAre;

namespace {

TEST(CloseOut, TheTypedMomentMustBeARealDateAndTime) {
    struct Case {
        const char* typed;
        const char* stored;  // "" when refused
    };
    const Case cases[] = {{"04/15/2004 09:05:03 am", "2004-04-15 09:05:03"},
                          {"4/15/04 9:05:03 PM", "2004-04-15 21:05:03"},
                          {"12/31/1999 12:00:00 am", "1999-12-31 00:00:00"},
                          // Two-digit years at the edges of the century window.
                          {"1/1/00 12:00:00 am", "2000-01-01 00:00:00"},
                          {"12/31/89 11:59:59 pm", "2089-12-31 23:59:59"},
                          {"1/1/90 12:00:00 am", "1990-01-01 00:00:00"},
                          {"12/31/99 11:59:59 pm", "1999-12-31 23:59:59"},
                          {"2/29/96 1:00:00 am", "1996-02-29 01:00:00"},
                          {"2/29/90 1:00:00 am", ""},
                          {"2/29/28 1:00:00 am", "2028-02-29 01:00:00"},
                          {"2-29-2024 12:30:00 pm", "2024-02-29 12:30:00"},
                          {"13/01/2004 09:05:03 am", ""},
                          {"02/30/2004 09:05:03 am", ""},
                          {"04/15/2004 13:05:03 pm", ""},
                          {"04/15/2004 09:05:03", ""},
                          {"04/15/2004 09:61:03 am", ""},
                          // Years the calendar's 16 bits would wrap into valid ones (70000 into 4464, 65537 into
                          // 1), and more digits than a number holds.
                          {"1/1/70000 1:00:00 AM", ""},
                          {"1/1/65537 1:00:00 AM", ""},
                          {"1/1/9999 1:00:00 AM", "9999-01-01 01:00:00"},
                          {"1/1/4294969297 1:0:0 AM", ""},
                          {"today", ""}};
    for (const Case& c : cases) {
        EXPECT_EQ(ParseCloseOutMoment(c.typed).value_or(""), c.stored) << c.typed;
    }
}

class CloseOutTest : public taxtest::TaxTest {
protected:
    std::vector<std::string> Stamps(const char* table) {
        return Rows(table, "CloseOutQuarter, CloseOutYear",
                    "", std::string(table) == std::string("TripLegs") ? "LegSequence" : "StopSequence");
    }
};

TEST_P(CloseOutTest, StampsThePreviousAndTheClosedQuarterOnce) {
    AddUnit({.id = "U1"});
    AddTrip("T1", "U1");
    AddLeg({.trip = "T1", .jurisdiction = "OH", .date = "2003-09-30 23:00"});  // before the range
    AddLeg({.trip = "T1", .jurisdiction = "OH", .date = "2003-10-01"});        // late leg of the quarter before
    AddLeg({.trip = "T1", .jurisdiction = "OH", .date = "2004-03-31 23:59:59"});
    AddLeg({.trip = "T1", .jurisdiction = "OH", .date = "2004-04-01"});  // after the range
    AddStop({.trip = "T1", .jurisdiction = "OH", .date = "2004-02-01", .gallons = 10});
    // The same quarter of another year, closed out before.
    Exec("insert into CloseOutDates (Year, Quarter, CDate) values (2003, 1, '2003-04-20 10:00:00')");
    ASSERT_TRUE(SaveCloseOutDate(2004, 1, "2004-04-15 09:05:03"));
    EXPECT_THAT(Stamps("TripLegs"), ElementsAre("NULL|NULL", "1|2004", "1|2004", "NULL|NULL"));
    EXPECT_THAT(Stamps("TripStops"), ElementsAre("1|2004"));
    EXPECT_EQ(CloseOutMoment(2004, 1).value_or(""), "04/15/2004 09:05:03 am");

    // Rows stamped by an earlier close-out keep their stamp; a new late row is taken in; the date is replaced.
    Exec("update TripLegs set CloseOutQuarter=4, CloseOutYear=2003 where LegSequence=2");
    AddLeg({.trip = "T1", .jurisdiction = "OH", .date = "2004-01-05"});
    ASSERT_TRUE(SaveCloseOutDate(2004, 1, "2004-05-01 14:00:00"));
    EXPECT_THAT(Stamps("TripLegs"), ElementsAre("NULL|NULL", "4|2003", "1|2004", "NULL|NULL", "1|2004"));
    EXPECT_THAT(Rows("CloseOutDates", "Year, Quarter", "", "Year"), ElementsAre("2003|1", "2004|1"));
    EXPECT_EQ(CloseOutMoment(2004, 1).value_or(""), "05/01/2004 02:00:00 pm");
    EXPECT_EQ(CloseOutMoment(2003, 1).value_or(""), "04/20/2003 10:00:00 am");
    // A second run with nothing new changes nothing.
    ASSERT_TRUE(SaveCloseOutDate(2004, 1, "2004-05-01 14:00:00"));
    EXPECT_THAT(Stamps("TripLegs"), ElementsAre("NULL|NULL", "4|2003", "1|2004", "NULL|NULL", "1|2004"));
    EXPECT_FALSE(CloseOutMoment(2004, 2).has_value());
}

TEST_P(CloseOutTest, AQuarterWithoutItsPeriodRecordsNothing) {
    Exec("delete from TaxPeriods where Quarter=4");
    EXPECT_FALSE(SaveCloseOutDate(2004, 1, "2004-04-15 09:05:03"));
    EXPECT_TRUE(Rows("CloseOutDates", "Year").empty());
}

// The quarters at the calendar's edges: the fourth quarter of 9999 takes its last second; the first quarter of the
// year 1 has no quarter before it (no date has the year 0) and stamps its own days on both engines; a first quarter
// takes the late legs of the fourth quarter before it over the year's end, its own midnight after the year's last
// second.
TEST_P(CloseOutTest, QuartersAtTheCalendarsEdges) {
    AddUnit({.id = "U1"});
    AddTrip("T1", "U1");
    AddLeg({.trip = "T1", .jurisdiction = "OH", .date = "0001-01-01"});
    AddLeg({.trip = "T1", .jurisdiction = "OH", .date = "0001-04-01"});
    AddLeg({.trip = "T1", .jurisdiction = "OH", .date = "2026-10-01"});
    AddLeg({.trip = "T1", .jurisdiction = "OH", .date = "2026-12-31 23:59:59"});
    AddLeg({.trip = "T1", .jurisdiction = "OH", .date = "2027-01-01"});
    AddLeg({.trip = "T1", .jurisdiction = "OH", .date = "2027-04-01"});
    AddLeg({.trip = "T1", .jurisdiction = "OH", .date = "9999-12-31 23:59:59"});
    AddStop({.trip = "T1", .jurisdiction = "OH", .date = "0001-03-31 23:59:59", .gallons = 10});
    AddStop({.trip = "T1", .jurisdiction = "OH", .date = "9999-10-01", .gallons = 10});
    ASSERT_TRUE(SaveCloseOutDate(1, 1, "2026-04-15 09:05:03"));
    ASSERT_TRUE(SaveCloseOutDate(9999, 4, "2026-04-15 09:05:03"));
    ASSERT_TRUE(SaveCloseOutDate(2027, 1, "2027-04-15 09:05:03"));
    EXPECT_THAT(Stamps("TripLegs"), ElementsAre("1|1", "NULL|NULL", "1|2027", "1|2027", "1|2027", "NULL|NULL",
                                                "4|9999"));
    EXPECT_THAT(Stamps("TripStops"), ElementsAre("1|1", "4|9999"));
    EXPECT_THAT(Rows("CloseOutDates", "Year, Quarter", "", "Year"), ElementsAre("1|1", "2027|1", "9999|4"));
}

DERVANE_DB_TEST_SUITE(CloseOutTest);

}  // namespace
