// The date readers' day numbers agree with the database helpers' DateToSerial on every date they share.
#include "foundation/db/DBHelpers.h"
#include "foundation/util/DateText.h"
#include "foundation/util/TextFormat.h"

#include <gtest/gtest.h>

TEST(DayNumber, ParseDateAndSplitDayNumberAgreeWithDateToSerial) {
    for (int year = 1901; year <= 2099; year += 7) {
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
