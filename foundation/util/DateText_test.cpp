// Day numbers and date texts: the spreadsheet serial, the two text forms, and the database date readers.
#include "foundation/util/DateText.h"

#include <gtest/gtest.h>

TEST(DateToSerial, EqualsTheSpreadsheetSerial) {
    struct Case {
        int month, day, year, serial;
    } cases[] = {
        {1, 1, 1900, 1},      {1, 1, 1901, 367},     {1, 1, 1980, 29221}, {1, 1, 2004, 37987},
        {3, 1, 2004, 38047},  {12, 25, 2003, 37980}, {1, 1, 2070, 62094}, {2, 29, 2000, 36585},
        {12, 31, 1999, 36525}, {3, 1, 2100, 73110},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DateToSerial(c.month, c.day, c.year), c.serial) << c.month << "/" << c.day << "/" << c.year;
    }
}

TEST(DateToSerial, MonthsOutOfRangeCarryIntoTheYear) {
    EXPECT_EQ(DateToSerial(13, 1, 2003), DateToSerial(1, 1, 2004));
    EXPECT_EQ(DateToSerial(0, 1, 2004), DateToSerial(12, 1, 2003));
}

TEST(SplitDayNumber, InvertsDateToSerialFrom1901On) {
    for (int serial : {367, 29221, 36585, 37980, 38047, 62094, 45000}) {
        int month = 0, day = 0, year = 0;
        int returned = SplitDayNumber(serial, month, day, year);
        EXPECT_EQ(returned, year);
        EXPECT_EQ(DateToSerial(month, day, year), serial) << serial;
    }
    int month = 0, day = 0, year = 0;
    SplitDayNumber(37980, month, day, year);
    EXPECT_EQ((TDate{year, month, day}), (TDate{2003, 12, 25}));
}

TEST(ParseDate, ReadsBothFormsAndRefusesOthers) {
    struct Case {
        const char* text;
        int serial;
    } cases[] = {
        {"12/25/2003", 37980},
        {"2003-12-25", 37980},
        {"2003-12-25 10:30:00 am", 37980}, // a database timestamp: the day part's leading digits
        {"03/04/05", DateToSerial(3, 4, 1905)}, // two-digit years are 19xx
        {"12252003", 0},
        {"12/25", 0},
        {"2003-12", 0},
        {"", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseDate(c.text), c.serial) << c.text;
    }
    EXPECT_EQ(ParseDateMDY("2003-12-25"), 0);
    EXPECT_EQ(ParseDateYMD("12/25/2003"), 0);
}

TEST(ParseDate, ReadsOnlyTheFirst49Characters) {
    std::string padded = "12/25/" + std::string(43, ' ') + "2003";
    EXPECT_EQ(padded.size(), 53u);
    EXPECT_EQ(ParseDateMDY(padded), DateToSerial(12, 25, 1900));
}

TEST(IsDateInRange, BothEndsIncluded) {
    const int first = DateToSerial(1, 1, 2004);
    const int last = DateToSerial(3, 31, 2004);
    EXPECT_TRUE(IsDateInRange("01/01/2004", first, last));
    EXPECT_TRUE(IsDateInRange("2004-03-31", first, last));
    EXPECT_FALSE(IsDateInRange("12/31/2003", first, last));
    EXPECT_FALSE(IsDateInRange("04/01/2004", first, last));
    EXPECT_FALSE(IsDateInRange("garbage", first, last));
}

TEST(TextToTDate, MonthDayYearWithTwoDigitYearsIn1900s) {
    TDate date;
    TextToTDate("12/25/2003", date);
    EXPECT_EQ(date, (TDate{2003, 12, 25}));
    TextToTDate("12/25/95", date);
    EXPECT_EQ(date, (TDate{1995, 12, 25}));
    TextToTDate("1/2/2020", date);
    EXPECT_EQ(date, (TDate{2020, 1, 2}));
}

TEST(DatabaseDateParts, YearMonthQuarter) {
    struct Case {
        const char* text;
        int year, month, quarter;
    } cases[] = {
        {"2004-11-30", 2004, 11, 4},
        {"2004-01-01 12:00:00 am", 2004, 1, 1},
        {"2004-06-30", 2004, 6, 2},
        {"2004", 2004, 0, 0},
        {"", 0, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(YearOfDate(c.text), c.year) << c.text;
        EXPECT_EQ(MonthOfDate(c.text), c.month) << c.text;
        EXPECT_EQ(QuarterOfDate(c.text), c.quarter) << c.text;
    }
}
