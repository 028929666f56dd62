// The shared reads (fleet families, default units, a unit's odometer unit and driver) on both engines, and the
// date texts and day numbers.
#include "foundation/db/DBHelpers.h"

#include "platform/sql/FaultInjection.h"
#include "testsupport/TestDatabase.h"

using testsupport::DbTest;

namespace {

class HelpersTest : public DbTest {
protected:
    void Family(const std::vector<std::pair<const char*, const char*>>& rows) {
        for (const auto& [child, parent] : rows) {
            Exec(std::string("insert into FleetFamilies (FleetID, ParentFleetID) values ('") + child + "', '" +
                 parent + "')");
        }
    }
};

TEST_P(HelpersTest, FleetFamiliesAreWalkedBreadthFirstPerChild) {
    Family({{"B", "A"}, {"C", "A"}, {"D", "B"}, {"E", "D"}});
    std::vector<std::string> list;
    EXPECT_EQ(GetFleetFamily("A", list), 4);
    EXPECT_EQ(list, (std::vector<std::string>{"B", "C", "D", "E"}));

    std::vector<std::string> empty;
    EXPECT_EQ(GetFleetFamily("D", empty), 1);
    EXPECT_EQ(empty, (std::vector<std::string>{"E"}));
    empty.clear();
    EXPECT_EQ(GetFleetFamily("E", empty), 0) << "a fleet without sub-fleets on an empty list";
    EXPECT_TRUE(empty.empty());

    std::vector<std::string> none{"X"};
    EXPECT_EQ(GetFleetFamily("E", none), 1) << "a fleet without sub-fleets adds nothing";
    EXPECT_EQ(none, (std::vector<std::string>{"X"}));
}

TEST_P(HelpersTest, EachChildsWholeFamilyComesBeforeTheNextChildIsExpanded) {
    // A's children first, then B's family at every depth (D, then D's F), then C's (E): not level by level,
    // which would put E before F.
    Family({{"B", "A"}, {"C", "A"}, {"D", "B"}, {"E", "C"}, {"F", "D"}});
    std::vector<std::string> list;
    EXPECT_EQ(GetFleetFamily("A", list), 5);
    EXPECT_EQ(list, (std::vector<std::string>{"B", "C", "D", "F", "E"}));
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_P(HelpersTest, AFleetLoopEnds) {
    Family({{"B", "A"}, {"A", "B"}});
    std::vector<std::string> list;
    EXPECT_EQ(GetFleetFamily("A", list), 2);
    EXPECT_EQ(list, (std::vector<std::string>{"B", "A"}));
}

TEST_P(HelpersTest, AFamilyWalkThatMetAFailedReadAnswersZeroAtEveryDepth) {
    // Every engine call of the walk fails in turn: the first level's select and fetches, and those of the
    // sub-fleets' levels below it. Each answers 0 with the failed flag after one error box, never the count of a
    // family read in part (which would leave a sub-fleet's trucks out of a tax return).
    Family({{"B", "A"}, {"C", "A"}, {"D", "B"}, {"E", "D"}});
    int failedCalls = 0;
    for (long nth = 1; nth < 80; ++nth) {
        std::vector<std::string> list{"A"};
        bool failed = false;
        platform::sql::InjectFault(nth);
        const int count = GetFleetFamily("A", list, &failed);
        const bool delivered = platform::sql::FaultDelivered();
        platform::sql::InjectFault(0);
        if (!delivered) {
            EXPECT_EQ(count, 5);
            EXPECT_FALSE(failed);
            EXPECT_EQ(list, (std::vector<std::string>{"A", "B", "C", "D", "E"}));
            break;
        }
        ++failedCalls;
        EXPECT_EQ(count, 0) << "engine call " << nth;
        EXPECT_TRUE(failed) << "engine call " << nth;
        EXPECT_EQ(boxes.Shown().size(), 1u) << "engine call " << nth;
        boxes.Clear();
    }
    EXPECT_GE(failedCalls, 15) << "four levels below A, each a select, an open and its fetches";
}

TEST_P(HelpersTest, DefaultUnitsComeFromTheSystemSettings) {
    char unit = 0;
    std::string text;
    GetDistUnitsDefault(unit, text);
    EXPECT_EQ(unit, 'M');
    EXPECT_EQ(text, "Miles");

    Exec("update SystemSettings set DistUnitsDefault = 'K', FuelUnitsDefault = 'L'");
    GetDistUnitsDefault(unit, text);
    EXPECT_EQ(text, "KMs");
    GetFuelUnitsDefault(unit, text);
    EXPECT_EQ(unit, 'L');
    EXPECT_EQ(text, "Liters");

    Exec("update SystemSettings set DistUnitsDefault = 'k'");  // the test is for the capital letter
    GetDistUnitsDefault(unit, text);
    EXPECT_EQ(unit, 'M');

    Exec("delete from SystemSettings");
    GetFuelUnitsDefault(unit, text);
    EXPECT_EQ(unit, 'G');
    EXPECT_EQ(text, "Gallons");
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_P(HelpersTest, UnitOdometerAndDriver) {
    Exec("insert into Units (ID, OdometerRecords, Driver) values ('K1', 'K', 'Kim')");
    Exec("insert into Units (ID, OdometerRecords, Driver) values ('M1', 'X', 'O''Hara')");
    EXPECT_EQ(GetUnitOdometerUnits("K1"), 'K');
    EXPECT_EQ(GetUnitOdometerUnits("M1"), 'M');
    EXPECT_EQ(GetUnitOdometerUnits("none"), 'M');
    std::string driver = "kept";
    GetUnitDriver("none", driver);
    EXPECT_EQ(driver, "kept");
    GetUnitDriver("M1", driver);
    EXPECT_EQ(driver, "O'Hara");
}

TEST_P(HelpersTest, AFailedReadOfAUnitsOdometerUnitsIsNoAnswer) {
    // Each engine call of the read fails in turn: the answer is false with the caller's letter kept, never the
    // default miles, which would take a kilometre odometer's readings for miles.
    Exec("insert into Units (ID, OdometerRecords) values ('K1', 'K')");
    int failedCalls = 0;
    for (long nth = 1; nth < 20; ++nth) {
        char units = '?';
        platform::sql::InjectFault(nth);
        const bool read = ReadUnitOdometerUnits("K1", units);
        const bool delivered = platform::sql::FaultDelivered();
        platform::sql::InjectFault(0);
        if (!delivered) {
            EXPECT_TRUE(read);
            EXPECT_EQ(units, 'K');
            break;
        }
        ++failedCalls;
        EXPECT_FALSE(read) << "engine call " << nth;
        EXPECT_EQ(units, '?') << "engine call " << nth;
        boxes.Clear();
    }
    EXPECT_GE(failedCalls, 2) << "the select and its fetch";
    char units = '?';
    EXPECT_TRUE(ReadUnitOdometerUnits("none", units)) << "a unit not on file is no failure";
    EXPECT_EQ(units, 'M');
}

DERVANE_DB_TEST_SUITE(HelpersTest);

TEST(DateTexts, TwelveHourClockWithLeadingBlank) {
    struct Case {
        int hour, minute;
        const char* mdy;
        const char* ymd;
    };
    const Case cases[] = {
        {0, 5, "03/01/2004 12:05:09 am", "2004-03-01 12:05 am"},
        {12, 30, "03/01/2004 12:30:09 pm", "2004-03-01 12:30 pm"},
        {13, 0, "03/01/2004  1:00:09 pm", "2004-03-01  1:00 pm"},
        {9, 41, "03/01/2004  9:41:09 am", "2004-03-01  9:41 am"},
    };
    for (const Case& c : cases) {
        std::tm t{};
        t.tm_year = 104, t.tm_mon = 2, t.tm_mday = 1, t.tm_hour = c.hour, t.tm_min = c.minute, t.tm_sec = 9;
        EXPECT_EQ(FormatDateString(t, true), c.mdy);
        EXPECT_EQ(FormatDateStringYMD(t, true), c.ymd);
        EXPECT_EQ(FormatDateString(t, false), "03/01/2004");
        EXPECT_EQ(FormatDateStringYMD(t, false), "2004-03-01");
    }
    std::tm t{};
    t.tm_hour = 7, t.tm_min = 3;
    EXPECT_EQ(FormatTimeString(t), "07:03");
    std::string today;
    GetDateString(today, false);
    EXPECT_EQ(today.size(), 10u);
}

TEST(DateTexts, DayNumbersMatchTheSpreadsheetSerial) {
    EXPECT_EQ(DateToSerial(1, 1, 1901), 367);
    EXPECT_EQ(DateToSerial(1, 1, 1980), 29221);
    EXPECT_EQ(DateToSerial(1, 1, 2004), 37987);
    EXPECT_EQ(DateToSerial(3, 1, 2004), 38047);  // after a leap day
    EXPECT_EQ(DateToSerial(3, 1, 2003), 37681);
    EXPECT_EQ(DateToSerial(12, 31, 2000), 36891);
}

}  // namespace
