// The import normalisers: dates and times in the many forms imports bring, into the one form the program reads.
#include "foundation/util/NormalizeText.h"

#include <gtest/gtest.h>

namespace {
struct NormalCase {
    const char* format;
    const char* input;
    const char* output; // empty: refused
};

void Check(bool (*normalize)(std::string&, std::string_view), const NormalCase& c) {
    std::string text = c.input;
    bool accepted = normalize(text, c.format);
    EXPECT_EQ(text, c.output) << c.format << " '" << c.input << "'";
    EXPECT_EQ(accepted, *c.output != '\0') << c.format << " '" << c.input << "'";
}
} // namespace

TEST(NormalizeDateText, FormsOfTheImports) {
    const NormalCase cases[] = {
        {"MMDDYY", "122503", "12/25/2003"},
        {"MMDDYY", "12/25/03", "12/25/2003"},
        {"MMDDYY", "  12-25-2003 ", "12/25/2003"},
        {"MMDDYY", "12.25.1995", "12/25/1995"},
        {"MMDDYY", "12/25/95", "12/25/95"}, // 90-99 stay two-digit years
        {"MMDDYY", "12252003", "12/25/2003"},
        {"MMDDYYYY", "01 02 2004", "1/2/2004"},
        {"YYYYMMDD", "20031225", "12/25/2003"},
        {"YYYYMMDD", "2003-12-25", "12/25/2003"},
        {"YYMMDD", "031225", "12/25/2003"},
        {"YYYYDDMM", "2003/25/12", "12/25/2003"},
        {"YYDDMM", "032512", "12/25/2003"},
        {"DDMMYY", "251203", "12/25/2003"},
        {"DDMMYYYY", "25.12.2003", "12/25/2003"},
        // One run of seven or eight digits: the first pair counts by millions.
        {"DDMMYYYY", "25122003", "12/25/2003"},
        {"DDMMYYYY", "5122003", "12/5/2003"},
        {"MMDDYYYY", "1252003", "1/25/2003"},
        {"YYYYDDMM", "20032512", "12/25/2003"},
        // A date field that carries a time: the parts are taken at the date's own separators.
        {"YYYYMMDD", "2003-12-25 10:30", "12/25/2003"},
        {"MMDDYY", "12/25/2003 10:30", "12/25/2003"},
        {"MMDDYY", "12/25-2003", "12/25/2003"}, // two kinds of separator
        {"MMDDYY", "12/2003", ""}, // one separator: one number, month 0
        {"MMDDYY", "13/01/2003", ""},
        {"MMDDYY", "12/32/2003", ""},
        {"MMDDYY", "12/00/2003", ""},
        {"MMDDYY", "", ""},
        {"MMDDYY", "   ", ""},
        {"MMDDYY", "abc", ""},
    };
    for (const NormalCase& c : cases) {
        Check(&NormalizeDateText, c);
    }
}

TEST(NormalizeDateText, YearsFrom1971UpTo2069) {
    const NormalCase cases[] = {
        {"MMDDYY", "1/1/2020", "1/1/2020"}, // refused before 2020 was mended
        {"MMDDYY", "6/30/2035", "6/30/2035"},
        {"MMDDYY", "12/31/2069", "12/31/2069"},
        {"MMDDYY", "1/1/2070", ""},
        {"MMDDYY", "1/1/20", "1/1/2020"},
        {"MMDDYY", "1/1/69", "1/1/2069"},
        {"MMDDYY", "1/1/70", ""},           // 2070
        {"MMDDYY", "1/1/89", ""},           // 2089
        {"MMDDYY", "1/1/71", ""},           // 2071
        {"MMDDYY", "1/1/1971", "1/1/1971"},
        {"MMDDYY", "1/1/1900", "1/1/1900"}, // the lower bound is "above 70", as it always was
    };
    for (const NormalCase& c : cases) {
        Check(&NormalizeDateText, c);
    }
}

TEST(NormalizeTimeText, TwelveAndTwentyFourHourForms) {
    const NormalCase cases[] = {
        {"HHMMAM", "1030pm", "10:30 pm"},
        {"HHMMAM", "1030AM", "10:30 AM"}, // the suffix as found
        {"HHMMAM", "1430", "2:30 pm"},
        {"HHMMAM", "0005", "12:5 am"},
        {"HHMMAM", "1200", "12:0 pm"},
        {"HHMMAM", "10:30 pm", "10:30 pm"},
        {"HHMMAM", "10.30 pm", "10:30 pm"},
        {"HHMMAM", " 9:05 am ", "9:5 am"},
        {"HHMM", "1030pm", "10:30 pm"},  // a suffix counts whatever the format says: never a silently wrong time
        {"HHMMAM", "13:30 pm", ""},
        {"HHMMAM", "0:30 am", ""},
        {"HHMMAM", "10:60 pm", ""},
        {"HHMMAM", "2400", ""},
        {"HHMMAM", "", ""},
    };
    for (const NormalCase& c : cases) {
        Check(&NormalizeTimeText, c);
    }
}

TEST(NormalizeTimeText, TypedTimesReadAsTheTimesTheyAre) {
    const NormalCase cases[] = {
        {"HHMMAM", "10.30", "10:30 am"},
        {"HHMMAM", "22.30", "10:30 pm"},
        {"HHMMAM", "10:30:15", "10:30 am"},  // the program's times keep no seconds
        {"HHMMAM", "10:30pm", "10:30 pm"},
        {"HHMMAM", "10:30PM", "10:30 PM"},
        {"HHMMAM", "9pm", "9:0 pm"},
        {"HHMM", "9 pm", "9:0 pm"},
        {"HHMMAM", "12am", "12:0 am"},
        {"HHMMAM", "10:30 p.m.", "10:30 pm"},
        {"HHMMAM", "10:30 A.M.", "10:30 AM"},
        {"HHMMAM", "10:30 p", "10:30 pm"},
        {"HHMMAM", "9:5 am", "9:5 am"},  // the normalised form reads back unchanged
        {"HHMMAM", "10 30 pm", "10:30 pm"},
        {"HHMMAM", "103015", "10:30 am"},
        {"HHMM", "5", "12:5 am"},  // an import that lost its leading zeros: 0005
        // Refused rather than read as another time.
        {"HHMMAM", "10:30 xm", ""},
        {"HHMMAM", "10:30 pmx", ""},
        {"HHMMAM", "13pm", ""},
        {"HHMMAM", "10:30:75", ""},
        {"HHMMAM", "103075", ""},
        {"HHMMAM", "10:300", ""},
        {"HHMMAM", "99999999999999999999:30", ""},
        {"HHMMAM", "99999999999999999999", ""},
        {"HHMMAM", "pm", ""},
    };
    for (const NormalCase& c : cases) {
        Check(&NormalizeTimeText, c);
    }
}

TEST(NormalizeTimeText, HoursColonMinutesIsThe24HourClock) {
    const NormalCase cases[] = {
        {"HHMMAM", "10:30", "10:30 am"}, // was read as the number 10 and became 12:10 am
        {"HHMMAM", "14:05", "2:05 pm"},
        {"HHMM", "00:15", "12:15 am"},
        {"HHMM", "12:00", "12:00 pm"},
        {"HHMM", "23:59", "11:59 pm"},
        {"HHMM", "24:00", ""},
        {"HHMM", "9:75", ""},
    };
    for (const NormalCase& c : cases) {
        Check(&NormalizeTimeText, c);
    }
}
