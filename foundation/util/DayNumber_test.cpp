// The date readers' day numbers agree with the database helpers' DateToSerial on every date they share.
#include "foundation/db/DBHelpers.h"
#include "foundation/util/DateText.h"
#include "foundation/util/TextFormat.h"

#include <gtest/gtest.h>

TEST(DayNumber, ParseDateAndSplitDayNumberAgreeWithDateToSerial) {
    for (int year = 1901; year <= 9999; year += year < 2110 ? 7 : 97) {
        for (int month = 1; month <= 12; ++month) {
            for (int day : {1, 15, 28}) {
                const int serial = DateToSerial(month, day, year);
                ASSERT_EQ(ParseDate(FormatText("%d/%d/%d", month, day, year)), serial) << month << "/" << day << "/" << year;
                ASSERT_EQ(ParseDate(FormatText("%04d-%02d-%02d", year, month, day)), serial);
                int m = 0, d = 0, y = 0;
                SplitDayNumber(serial, m, d, y);
                ASSERT_EQ((TDate{y, m, d}), (TDate{year, month, day}));
            }
        }
    }
}

// Past 2100 the day numbers are still the spreadsheet's, whose calendar leaves out 29 February of 2100, 2200,
// 2300, 2500 ...: the year's first day follows the last day of the year before, and the last day a spreadsheet
// has, 31 December 9999, is 2958465.
TEST(DayNumber, CenturyYearsWithoutALeapDayFollowTheSpreadsheet) {
    struct Case {
        int month, day, year, serial;
    };
    const Case cases[] = {{2, 28, 2100, 73109},  {3, 1, 2100, 73110},   {12, 31, 2100, 73415}, {1, 1, 2101, 73416},
                          {1, 31, 2101, 73446},  {2, 29, 2400, 182682}, {3, 1, 2401, 183048},  {10, 1, 9999, 2958374},
                          {12, 31, 9999, 2958465}};
    for (const Case& c : cases) {
        EXPECT_EQ(DateToSerial(c.month, c.day, c.year), c.serial) << c.month << "/" << c.day << "/" << c.year;
        EXPECT_EQ(ParseDate(FormatText("%d/%d/%d", c.month, c.day, c.year)), c.serial);
        int m = 0, d = 0, y = 0;
        SplitDayNumber(c.serial, m, d, y);
        EXPECT_EQ((TDate{y, m, d}), (TDate{c.year, c.month, c.day}));
    }
}
