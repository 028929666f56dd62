// Date and timestamp texts: the forms the program writes become one stored form; stored forms read back as the
// program expects them.
#include "platform/sql/DateText.h"

#include <gtest/gtest.h>

using namespace platform::sql;

namespace {

TEST(DateText, ProgramFormsBecomeTheStoredForm) {
    struct Case {
        const char* in;
        const char* stored;
    };
    const Case cases[] = {
        {"3/1/2004", "2004-03-01"},
        {"03/01/2004 1:05 pm", "2004-03-01 13:05:00"},
        {"03/01/2004 12:05am", "2004-03-01 00:05:00"},
        {"03/01/2004 12:00 am", "2004-03-01"},  // midnight is the date alone
        {"03/01/2004 12:00:30 am", "2004-03-01 00:00:30"},  // half a minute past it is not
        {"03/01/2004 12:30 PM", "2004-03-01 12:30:00"},
        {"2004-03-01", "2004-03-01"},
        {"2004-03-01 01:05:09 pm", "2004-03-01 13:05:09"},
        {"2004-03-01 23:59:59.123", "2004-03-01 23:59:59"},
        {" 2/29/2004 11:59 p", "2004-02-29 23:59:00"},
        // Years of one or two digits: below 90 in the 2000s, 90 to 99 in the 1990s; four digits as written.
        {"12/25/95", "1995-12-25"},
        {"3/5/90 7:30 pm", "1990-03-05 19:30:00"},
        {"3/5/89", "2089-03-05"},
        {"2/29/04", "2004-02-29"},
        {"1/1/0", "2000-01-01"},
        {"99-12-31", "1999-12-31"},
        {"0095-03-05", "0095-03-05"},
    };
    for (const Case& c : cases) {
        auto stored = NormalizeDateTime(c.in);
        ASSERT_TRUE(stored.has_value()) << c.in;
        EXPECT_EQ(*stored, c.stored) << c.in;
    }
}

TEST(DateText, OtherTextsAreLeftToTheEngine) {
    for (const char* text : {"", "T-100", "2/30/2004", "2003-02-29", "2/29/01", "13/01/2004", "03/01/2004 13:05 pm",
                             "03/01/2004 24:00", "03/01/2004 1:05 xm", "1/2", "abc"}) {
        EXPECT_FALSE(NormalizeDateTime(text).has_value()) << text;
    }
}

// 29 February by the Gregorian rule: every fourth year, but of the century years only those divisible by 400.
TEST(DateText, TheLeapDayOfEachKindOfYear) {
    const std::pair<const char*, bool> cases[] = {
        {"2/29/2000", true},  {"2000-02-29", true}, {"2/29/00", true},   {"2/29/2400", true}, {"2/29/1996", true},
        {"2/29/1900", false}, {"2/29/2100", false}, {"2100-02-29", false}, {"2/29/2200", false}, {"2/29/99", false},
    };
    for (const auto& [text, stored] : cases) EXPECT_EQ(NormalizeDateTime(text).has_value(), stored) << text;
}

TEST(DateText, StoredFormsReadOnTheTwelveHourClock) {
    std::string out;
    FormatTimestamp("2004-03-01 00:05:00", out);
    EXPECT_EQ(out, "2004-03-01 12:05:00 am");
    FormatTimestamp("2004-03-01 13:00:00.25", out);
    EXPECT_EQ(out, "2004-03-01 01:00:00 pm");
    FormatTimestamp("not a date", out);
    EXPECT_EQ(out, "not a date");
    FormatTimestamp("2004-03-01", out);
    EXPECT_EQ(out, "2004-03-01 12:00:00 am");
    FormatDate("2004-03-01 00:00:00", out);
    EXPECT_EQ(out, "2004-03-01");
    FormatTime("12:30:00", out);
    EXPECT_EQ(out, "12:30:00 pm");
}

// The end of a range that takes its last day whole: before the next day over a month's, a year's and a leap year's
// end, and up to the last second of the last day the engines store, which has no day after it.
TEST(DateText, TheEndOfAWholeLastDay) {
    const std::pair<const char*, const char*> cases[] = {
        {"2026-03-31", "< 2026-04-01"},          {"2026-12-31 23:59:59", "< 2027-01-01"}, {"2028-02-28", "< 2028-02-29"},
        {"2028-02-29", "< 2028-03-01"},          {"2027-02-28", "< 2027-03-01"},          {"2100-02-28", "< 2100-03-01"},
        {"2000-02-28", "< 2000-02-29"},          {"0001-01-01", "< 0001-01-02"},
        {"9999-12-31", "<= 9999-12-31 23:59:59"},
    };
    for (const auto& [day, end] : cases) {
        const auto found = EndOfWholeDay(day);
        EXPECT_EQ(found ? std::string(found->comparison) + " " + found->bound : "none", end) << day;
    }
    for (const char* none : {"2027-02-29", "12/31/2026", "", "2026-13-01"}) EXPECT_FALSE(EndOfWholeDay(none)) << none;
}

}  // namespace
