// The date and time normalisers over tables of texts and formats built from their rules, with the years of the
// present decade and the next, days beyond their month, seconds and dotted suffixes.
#include <ctime>

#include <gtest/gtest.h>

#include "foundation/util/TextFormat.h"
#include "import/ImportDateTime.h"
#include "import/ImportMoment.h"
#include "platform/sql/DateText.h"

namespace {

struct DateCase {
    const char* text;
    const char* format;
    const char* expected; // null: refused
};

class ImportDateTable : public testing::TestWithParam<DateCase> {};

TEST_P(ImportDateTable, NormalisesByTheFormat) {
    const DateCase& c = GetParam();
    std::string text = c.text;
    EXPECT_EQ(NormalizeImportDate(text, c.format), c.expected != nullptr) << c.text << " " << c.format;
    EXPECT_EQ(text, c.expected ? c.expected : "") << c.text << " " << c.format;
}

INSTANTIATE_TEST_SUITE_P(Rules, ImportDateTable, testing::Values(
    // One run of digits: six or eight, by the format's first letter.
    DateCase{"030504", "MMDDYY", "3/5/2004"},
    DateCase{"03052004", "MMDDYYYY", "3/5/2004"},
    DateCase{"20040305", "YYYYMMDD", "3/5/2004"},
    DateCase{"050304", "DDMMYY", "3/5/2004"},
    DateCase{"05032004", "DDMMYYYY", "3/5/2004"},
    DateCase{"20040503", "YYYYDDMM", "3/5/2004"},
    DateCase{"040305", "YYMMDD", "3/5/2004"},
    // Three parts between separators.
    DateCase{"2004-03-05", "YYYYMMDD", "3/5/2004"},
    DateCase{"2004-03-05", "YYYY-MM-DD", "5/3/2004"},
    DateCase{"05.03.2004", "DDMMYYYY", "3/5/2004"},
    DateCase{"  3/5/04  ", "MMDDYY", "3/5/2004"},
    DateCase{"3 5 2004", "MMDDYY", "3/5/2004"},
    DateCase{"3:5:2004", "MMDDYY", "3/5/2004"},
    DateCase{"3/5/95", "MMDDYY", "3/5/95"},
    DateCase{"12/31/1999", "", "12/31/1999"},
    DateCase{"2026/12/15", "YYYYMMDD", "12/15/2026"},
    // Separators of two kinds: the second is looked for on both sides of the last, and the parts follow the
    // earlier and the later of the two.
    DateCase{"05.03/2004", "DDMMYYYY", "3/5/2004"},
    DateCase{"2004-03/05", "YYYYMMDD", "3/5/2004"},
    DateCase{"03/05-2004", "MMDDYYYY", "3/5/2004"},
    DateCase{"3.5 2004", "MMDDYY", "3/5/2004"},
    // Formats too short for a letter the rules read count as not having it; a run of five or seven digits.
    DateCase{"2004-05-03", "Y", "3/5/2004"},
    DateCase{"20040503", "YY", "3/5/2004"},
    DateCase{"3-5-2004", "", "3/5/2004"},
    DateCase{"30504", "MMDDYY", "3/5/2004"},
    DateCase{"3052004", "MMDDYYYY", "3/5/2004"},
    // The present decade and the next are read; beyond them, and 1970 and before, are not.
    DateCase{"3/5/25", "MMDDYY", "3/5/2025"},
    DateCase{"1/2/2026", "MMDDYY", "1/2/2026"},
    DateCase{"1/2/1970", "MMDDYY", "1/2/1970"},
    DateCase{"1/2/70", "MMDDYY", nullptr},
    DateCase{"1/2/89", "MMDDYY", nullptr},
    DateCase{"1/2/90", "MMDDYY", "1/2/90"},
    DateCase{"1/2/0070", "MMDDYY", nullptr},
    // Months and days in range, days that the month has.
    DateCase{"2/31/2004", "MMDDYY", nullptr},
    DateCase{"2/29/2004", "MMDDYY", "2/29/2004"},
    DateCase{"2/29/2005", "MMDDYY", nullptr},
    DateCase{"2/29/2000", "MMDDYY", "2/29/2000"},
    DateCase{"2/29/1900", "MMDDYY", nullptr},
    DateCase{"4/31/2010", "MMDDYY", nullptr},
    DateCase{"13/1/2004", "MMDDYY", nullptr},
    DateCase{"0/1/2004", "MMDDYY", nullptr},
    DateCase{"1/0/2004", "MMDDYY", nullptr},
    DateCase{"", "MMDDYY", nullptr},
    DateCase{"    ", "MMDDYY", nullptr},
    DateCase{"today", "MMDDYY", nullptr}));

TEST(ImportDate, ReadsTheYearsOfThePresentAndTheNextDecade) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const int year = local.tm_year + 1900;
    const int nextDecadeEnd = year / 10 * 10 + 19;
    for (int y : {year, year + 1, nextDecadeEnd}) {
        std::string text = FormatText("6/30/%d", y);
        EXPECT_TRUE(NormalizeImportDate(text, "MMDDYY")) << y;
    }
    std::string beyond = FormatText("6/30/%d", nextDecadeEnd + 1);
    EXPECT_FALSE(NormalizeImportDate(beyond, "MMDDYY"));
    // The import's fallback, today written year first, reads.
    std::string today = FormatText("%4d/%02d/%02d", year, local.tm_mon + 1, local.tm_mday);
    EXPECT_TRUE(NormalizeImportDate(today, "YYYYMMDD"));
}

struct TimeCase {
    const char* text;
    const char* expected; // null: refused
};

class ImportTimeTable : public testing::TestWithParam<TimeCase> {};

TEST_P(ImportTimeTable, NormalisesToTheTwelveHourClock) {
    const TimeCase& c = GetParam();
    std::string text = c.text;
    EXPECT_EQ(NormalizeImportTime(text, "HHMMAM"), c.expected != nullptr) << c.text;
    EXPECT_EQ(text, c.expected ? c.expected : "") << c.text;
    std::string again = c.text;
    NormalizeImportTime(again, "HHMM");
    EXPECT_EQ(again, text) << "the format does not change the reading";
}

TEST(StorableMoment, DatesWithOrWithoutTheirTimesAndNothingElse) {
    for (const char* moment : {"3/5/2026 7:30 pm", "3/5/2026 7:30 p.m.", "3/5/2026 ", "2026-03-05 19:30"}) {
        EXPECT_TRUE(StorableMoment(moment)) << moment;
    }
    for (const char* moment : {" 7:30 pm", " ", "", "3/5/2026 7:30 p m", "13/45/2026 7:30 pm"}) {
        EXPECT_FALSE(StorableMoment(moment)) << moment;
    }
}

INSTANTIATE_TEST_SUITE_P(Rules, ImportTimeTable, testing::Values(
    TimeCase{"0730PM", "7:30 PM"},
    TimeCase{"7:30PM", "7:30 PM"},
    TimeCase{"1930", "7:30 pm"},
    TimeCase{"0730", "7:30 am"},
    TimeCase{"730", "7:30 am"},
    TimeCase{"0:15", "12:15 am"},
    TimeCase{"12:00", "12:00 pm"},
    TimeCase{"12:00 am", "12:00 am"},
    TimeCase{"7 05 PM", "7:05 PM"},
    TimeCase{"7.05 pm", "7:05 pm"},
    TimeCase{"  9:05 am ", "9:05 am"},
    TimeCase{"23:59", "11:59 pm"},
    TimeCase{"7 pm", "7:00 pm"},
    TimeCase{"7pm", "7:00 pm"},
    TimeCase{"19", "12:19 am"},
    TimeCase{"5", "12:05 am"},
    TimeCase{"0000", "12:00 am"},
    TimeCase{"1200", "12:00 pm"},
    TimeCase{"12:30a", "12:30 a"},
    TimeCase{"1230PM", "12:30 PM"},
    // Seconds are read and dropped; the minutes stay the minutes.
    TimeCase{"10:30:45", "10:30 am"},
    TimeCase{"22:30:00", "10:30 pm"},
    TimeCase{"073015", "7:30 am"},
    TimeCase{"10:30:60", nullptr},
    // Past the seconds, or a part of three digits, is no time.
    TimeCase{"10:30:45:12", nullptr},
    TimeCase{"7:005", nullptr},
    // Dotted suffixes keep the minutes.
    TimeCase{"10:30 p.m.", "10:30 p.m."},
    TimeCase{"10:30 a.m.", "10:30 a.m."},
    // Blanks inside a suffix go: no stored time carries them.
    TimeCase{"6:00 A  M", "6:00 AM"},
    TimeCase{"6:00 p. m.", "6:00 p.m."},
    // Out of range, or no time at all.
    TimeCase{"13:30 pm", nullptr},
    TimeCase{"0:30 am", nullptr},
    TimeCase{"24:00", nullptr},
    TimeCase{"7:60", nullptr},
    TimeCase{"noon", nullptr},
    TimeCase{"am", nullptr},
    TimeCase{"7:30 xm", nullptr},
    TimeCase{"", nullptr},
    TimeCase{"   ", nullptr}));

// A stored moment read straight from its number gives what the normalisers make of its text as the program reads
// it (the 12-hour clock): the clock's ends, leap days, seconds dropped, a short year, and years outside the window.
TEST(ImportMoment, ReadsAsTheNormalisersReadItsText) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const std::int64_t lastYear = (local.tm_year + 1900) / 10 * 10 + 19;
    for (const std::int64_t moment : std::initializer_list<std::int64_t>{
             20260305000000LL, 20260305003000LL, 20260305115959LL, 20260305120000LL, 20260305123100LL,
          20260305235959LL, 20280229071500LL, 20260101000001LL, 20261231235900LL, 300105083000LL,
          lastYear * 10000000000 + 1231235900, (lastYear + 1) * 10000000000 + 101000000, 19500615120000LL,
          20270229120000LL, 20260431120000LL, 20260305246000LL}) {
        std::string shown, date, time, expectedDate, expectedTime;
        platform::sql::FormatTimestamp(StoredMomentText(moment), shown);
        const auto blank = shown.find(' ');
        expectedDate = shown.substr(0, blank);
        expectedTime = shown.substr(blank + 1);
        const bool dateRead = NormalizeImportDate(expectedDate, "YYYYMMDD");
        const bool timeRead = NormalizeImportTime(expectedTime, "HHMMAM");
        const bool read = ImportDateTimeOfMoment(moment, date, time);
        EXPECT_EQ(read, dateRead && timeRead) << moment << " shown as " << shown;
        if (read) {
            EXPECT_EQ(date, expectedDate) << moment;
            EXPECT_EQ(time, expectedTime) << moment;
        } else {
            EXPECT_EQ(date + time, "") << moment;
        }
    }
}

// A line's date and time read directly give the moment their text gives through its stored form; other forms
// are read through it.
TEST(ImportMoment, ALinesDateAndTimeGiveTheMomentOfTheirText) {
    const struct {
        const char* date;
        const char* time;
    } cases[] = {
        {"3/5/2026", "7:30 pm"},   {"3/5/2026", "7:30 PM"},  {"12/31/2026", "11:59 pm"}, {"1/1/2026", "12:00 am"},
        {"1/1/2026", "12:59 AM"},  {"6/30/2026", "12:00 pm"}, {"6/30/2026", "12:01 pm"}, {"2/29/2028", "1:05 am"},
        {"3/5/2026", "10:30 p.m."}, {"03/05/2026", "07:30 am"}, {"3/5/2026", ""},         {"2/30/2026", "7:30 am"},
        {"3/5/26", "7:30 am"},     {"3/5/2026", "13:30 pm"},  {"3/5/2026", "7:60 am"},   {"2026-03-05", "7:30 am"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ImportLineMoment(c.date, c.time), MomentOf(std::string(c.date) + " " + c.time))
            << c.date << " " << c.time;
    }
    EXPECT_EQ(ImportLineMoment("3/5/2026", "7:30 pm"), std::optional<std::int64_t>(20260305193000));
    EXPECT_EQ(ImportLineMoment("1/1/2026", "12:05 AM"), std::optional<std::int64_t>(20260101000500));
    EXPECT_EQ(ImportLineMoment("6/30/2026", "12:05 pm"), std::optional<std::int64_t>(20260630120500));
}

} // namespace
