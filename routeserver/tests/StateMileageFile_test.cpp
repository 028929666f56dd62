// The text work of GPS ping reduction: fields cut by columns, the hour of a ping on the real calendar, the
// state-mileage file's name, its header places and jurisdiction lines, and writing it without harming other files.
#include "routeserver/StateMileageFile.h"
#include "testsupport/DecimalCommaLocale.h"
#include "testsupport/FileSizeLimit.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace tkvs;
using testsupport::DecimalCommaLocale;

TEST(StateMileageFile, FieldsAreCutByColumnsWithinTheLine) {
    const std::string line = "TRUCK1   12/01/2026 08:15:00 41.8781,-87.6298\n";
    EXPECT_EQ(CutField(line, {1, 8}), "TRUCK1  ");
    EXPECT_EQ(CutField(line, {10, 10}), "12/01/2026");
    EXPECT_EQ(CutField(line, {30, 40}), "41.8781,-87.6298") << "a field past the line's end is cut short";
    EXPECT_EQ(CutField(line, {80, 5}), "");
    EXPECT_EQ(CutField(line, {0, 5}), "");
    EXPECT_EQ(CutField(line, {3, -1}), "");
}

TEST(StateMileageFile, PingHoursCountRealDays) {
    auto hour = [](const char* date, const char* time) { return PingHour(date, time).value_or(-1); };
    // 31 January and 1 February are one day apart, not the same day of a 30-day month.
    EXPECT_EQ(hour("2/1/2026", "0:00:00") - hour("1/31/2026", "0:00:00"), 24);
    EXPECT_EQ(hour("3/1/2024", "0:00:00") - hour("2/28/2024", "0:00:00"), 48) << "a leap year";
    EXPECT_EQ(hour("1/1/2027", "0:00:00") - hour("12/31/2026", "23:59:59"), 1);
    EXPECT_EQ(hour("12/31/2026", "23:59:59") - hour("12/31/2026", "23:00:00"), 0) << "minutes do not count";
    for (auto [date, time] : {std::pair{"2/30/2026", "0:00:00"}, std::pair{"13/1/2026", "0:00:00"},
                              std::pair{"1/1/2026", "noon"}, std::pair{"", ""}, std::pair{"1/1", "1:00:00"}})
        EXPECT_FALSE(PingHour(date, time).has_value()) << date << " " << time;
}

// "hh:mm:ss" is read at once, any other form by its numbers: both give the same hour, or both none.
TEST(StateMileageFile, PingHoursOfEveryTimeForm) {
    const std::int64_t day = PingHour("1/1/2026", "0:00:00").value();
    struct Case {
        const char* time;
        std::int64_t hour;  // -1: no hour
    } cases[] = {
        {"00:00:00", 0}, {"08:15:00", 8}, {"23:59:59", 23}, {"24:00:00", 24}, {"25:00:00", -1}, {"99:00:00", -1},
        {"8:15:00", 8},  {" 8:15:00", 8}, {"08:15:0", 8},   {"+8:15:00", 8},  {"-1:00:00", -1}, {"08:1a:00", -1},
        {"08-15-00", -1}, {"08:15:00 ", 8}, {"0a:15:00", -1}, {"08:15", -1},  {"12:34:567", 12},
        // Minutes or seconds past 59 keep the hour written.
        {"08:75:00", 8}, {"08:59:75", 8}, {"08:60:60", 8},
    };
    for (const Case& c : cases) {
        const auto hour = PingHour("1/1/2026", c.time);
        EXPECT_EQ(hour.has_value() ? *hour - day : -1, c.hour) << c.time;
        PingClock clock;
        EXPECT_EQ(clock.Hour("1/1/2026", c.time), hour) << c.time;
    }
}

TEST(StateMileageFile, TheOutputNameReplacesTheFileNamesExtensionOnly) {
    const std::pair<const char*, const char*> cases[] = {
        {"/data.2011/pings.txt", "/data.2011/pings.sta"},
        {"/data.2011/pings", "/data.2011/pings.sta"},
        {"december.pings.txt", "december.pings.sta"},
        {"pings", "pings.sta"},
        {"/tmp/.pings", "/tmp/.pings.sta"},
    };
    for (auto [input, output] : cases)
        EXPECT_EQ(StateMileagePath(input), output) << input;
}

TEST(StateMileageFile, HeaderPlacesFromStopLines) {
    int lookups = 0;
    auto lookup = [&](const std::string& text) {
        ++lookups;
        return text == "Chicago, IL" ? std::string("41.850000N,87.650000W") : std::string();
    };
    HeaderPlace one = ParseStopLine("Springfield, IL\t193.5\t193.5\t2:59\t2:59", lookup);
    EXPECT_EQ(one.place, "Springfield");
    EXPECT_EQ(one.state, "IL");
    HeaderPlace two = ParseStopLine("Chicago, IL, Cook\t0.0", lookup);
    EXPECT_EQ(two.place, "41.850000N,87.650000W");
    EXPECT_EQ(two.state, "Co") << "the two characters two places after the second comma";
    EXPECT_EQ(lookups, 1);
    for (const char* line : {"No comma here", ", IL", ""}) {
        HeaderPlace none = ParseStopLine(line, lookup);
        EXPECT_EQ(none.place, "") << line;
        EXPECT_EQ(none.state, "") << line;
    }
    EXPECT_EQ(ParseStopLine(std::string(40, 'x') + ", TX", lookup).place, std::string(31, 'x'));
}

TEST(StateMileageFile, JurisdictionLines) {
    EXPECT_EQ(JurisdictionLine("IL 292.3 0.0 292.3 4.50 292.3 0.0"), "IL,0.000000,292.300000,L");
    EXPECT_EQ(JurisdictionLine("OK 264.2 50.0 214.2 4.06 0.0 264.2"), "OK,50.000000,214.200000,E");
    EXPECT_FALSE(JurisdictionLine("IL 292.3 0.0").has_value());
    EXPECT_FALSE(JurisdictionLine("").has_value());
    EXPECT_FALSE(JurisdictionLine(std::string(40, 'X') + " 1 2 3 4 5 6").has_value()) << "a word past 31 characters";
}

// A host may run under a decimal-comma locale: the report's numbers are still read, and the file's written, with a
// decimal point (the mileage import reads nothing else).
TEST(StateMileageFile, JurisdictionLinesKeepTheDecimalPointUnderADecimalCommaLocale) {
    DecimalCommaLocale comma;
    if (!comma.CLibraryUsesComma())
        std::printf("note: no German locale for the C library on this machine; only the streams' locale is tried\n");
    EXPECT_EQ(JurisdictionLine("IL 292.3 0.0 292.3 4.50 292.3 0.0"), "IL,0.000000,292.300000,L");
    EXPECT_EQ(JurisdictionLine("OK 1264.25 50.5 1213.75 4.06 0.0 1264.25"), "OK,50.500000,1213.750000,E");
}

TEST(StateMileageFile, OnlyAStateMileageFileIsReplaced) {
    const fs::path folder = fs::temp_directory_path() / ("sta-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const std::string text = "T1, 41.85N,87.65W IL, 36.15N,95.99W OK, 12/01/2026 00:00:00, 12/01/2026 13:34:35\n"
                             "IL,0.000000,292.300000,L\nOK,50.000000,214.200000,E\n";
    EXPECT_TRUE(LooksLikeStateMileageText(text));
    EXPECT_TRUE(LooksLikeStateMileageText(""));
    EXPECT_FALSE(LooksLikeStateMileageText("my own notes\n"));
    EXPECT_FALSE(LooksLikeStateMileageText("Smith, John, Tulsa, OK\n")) << "four fields are no trip header";
    EXPECT_FALSE(LooksLikeStateMileageText("IL,0.000000,292.300000,X\n"));
    const std::string input = (folder / "pings.txt").string();
    std::ofstream(input) << "pings\n";
    std::string error;
    const std::string output = (folder / "pings.sta").string();
    ASSERT_TRUE(WriteStateMileageFile(output, input, text, error)) << error;
    ASSERT_TRUE(WriteStateMileageFile(output, input, text + text, error)) << "its own earlier output is replaced";
    std::stringstream written;
    written << std::ifstream(output).rdbuf();
    EXPECT_EQ(written.str(), text + text);
    {
        // The disk fills while a longer reduction is written: the call fails, and the earlier file stays whole;
        // the part that fitted never takes its name, so no import reads it as a finished reduction.
        testsupport::FileSizeLimit full(text.size());
        EXPECT_FALSE(WriteStateMileageFile(output, input, text + text + text, error));
    }
    EXPECT_NE(error.find("Cannot write"), std::string::npos) << error;
    std::stringstream kept;
    kept << std::ifstream(output).rdbuf();
    EXPECT_EQ(kept.str(), text + text);
    std::ofstream(folder / "notes.sta") << "my own notes\n";
    EXPECT_FALSE(WriteStateMileageFile((folder / "notes.sta").string(), input, text, error));
    EXPECT_NE(error.find("not a state-mileage file"), std::string::npos) << error;
    EXPECT_FALSE(WriteStateMileageFile(input, input, "", error)) << "never the ping file itself";
    fs::create_directories(folder / "dir.sta");
    EXPECT_FALSE(WriteStateMileageFile((folder / "dir.sta").string(), input, text, error));
    EXPECT_FALSE(WriteStateMileageFile((folder / "missing" / "x.sta").string(), input, text, error));
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder))
        ++files;
    EXPECT_EQ(files, 4u) << "no temporary file is left behind";
    fs::remove_all(folder);
}

// Read at once or with the next block read ahead: every line whole, and the line before still where its view
// points (or copied when the reader said it would reuse its room), across block ends.
TEST(StateMileageFile, LinesOfAnyLengthAcrossBlocks) {
    const fs::path file = fs::temp_directory_path() / ("lines-" + std::to_string(::getpid()));
    const std::string longLine(3 << 20, 'x');  // longer than one block of the reader
    {
        std::ofstream out(file);
        out << "first\r\n";
        for (int i = 0; i < 150000; ++i)  // some two blocks of short lines
            out << "line " << i << "\n";
        out << longLine << "\n\nlast without an end";
    }
    for (const bool readAhead : {false, true}) {
        std::FILE* in = std::fopen(file.c_str(), "r");
        ASSERT_NE(in, nullptr);
        std::vector<std::string> lines;
        {
            LineReader reader(in, readAhead);
            std::string kept;
            std::string_view previous;
            reader.SetBeforeReuse([&] {
                kept.assign(previous);
                previous = kept;
            });
            std::string_view line;
            while (reader.Next(line)) {
                if (!lines.empty()) {
                    ASSERT_EQ(previous, lines.back()) << "after line " << lines.size() << ", ahead " << readAhead;
                }
                lines.emplace_back(line);
                previous = line;
            }
            EXPECT_FALSE(reader.Failed());
        }
        std::fclose(in);
        ASSERT_EQ(lines.size(), 150004u) << readAhead;
        EXPECT_EQ(FieldOf(lines[0], {1, 10}), "first") << "the line end is not part of a field";
        EXPECT_EQ(lines[77778], "line 77777");
        EXPECT_EQ(lines[150001], longLine);
        EXPECT_EQ(lines[150002], "");
        EXPECT_EQ(lines[150003], "last without an end");
    }
    fs::remove(file);
}

// A lone "\r" ends a line, as in the files of old Macintosh programs: read by "\n" alone such a ping file was one
// line, no trip, and an empty state-mileage file reported as written. A "\r\n" split between two blocks is one line
// end.
TEST(StateMileageFile, ALoneCarriageReturnEndsALine) {
    const fs::path file = fs::temp_directory_path() / ("returns-" + std::to_string(::getpid()));
    const std::string blockLess1((1 << 20) - 1, 'x');
    const struct {
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {"a\rb\r\nc\r", {"a", "b\r", "c"}},
        {"a\r\rb", {"a", "", "b"}},
        {blockLess1 + "\r\nnext\r", {blockLess1, "next"}},
        {blockLess1 + "\rnext", {blockLess1, "next"}},
    };
    for (const auto& c : cases) {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << c.text;
        for (const bool readAhead : {false, true}) {
            std::FILE* in = std::fopen(file.c_str(), "r");
            ASSERT_NE(in, nullptr);
            std::vector<std::string> lines;
            {
                LineReader reader(in, readAhead);
                std::string_view line;
                while (reader.Next(line))
                    lines.emplace_back(line);
            }
            std::fclose(in);
            EXPECT_EQ(lines, c.lines) << c.text.substr(0, 12) << ", ahead " << readAhead;
        }
    }
    fs::remove(file);
}

TEST(StateMileageFile, TheClockKeepsTheDayOfTheLastDate) {
    PingClock clock;
    EXPECT_EQ(clock.Hour("1/31/2026", "23:10:00"), PingHour("1/31/2026", "23:10:00"));
    EXPECT_EQ(*clock.Hour("2/1/2026", "00:00:01") - *clock.Hour("1/31/2026", "23:59:59"), 1);
    EXPECT_FALSE(clock.Hour("2/30/2026", "01:00:00").has_value());
    EXPECT_FALSE(clock.Hour("2/1/2026", "1:00").has_value());
    EXPECT_EQ(clock.Hour("2/1/2026", "05:00:00"), PingHour("2/1/2026", "05:00:00"));
}

TEST(StateMileageFile, PlainDecimalPositionsAreReadAsTheGeocoderReadsThem) {
    struct Case {
        const char* text;
        bool read;
        std::int32_t latitude, longitude;
    } cases[] = {
        {"41.87810,-87.62980", true, 41878100, -87629800},
        {" 41.8781 , -87.6298 ", true, 41878100, -87629800},
        {"+45.5,+122.6", true, 45500000, 122600000},
        {"-33.8688,151.2093", true, -33868800, 151209300},
        {"0.0000005,0.0000004", true, 1, 0},  // rounded to the nearest millionth
        {"41.8781N,87.6298W", false, 0, 0},    // hemisphere letters: the geocoder's
        {"0415243,0873745", false, 0, 0},      // degrees, minutes and seconds
        {"41.8781 -87.6298", false, 0, 0},
        {"91.0,10.0", false, 0, 0},
        {"41.8,-181.0", false, 0, 0},
        {"41.8,-87.6,1", false, 0, 0},
        {"41..8,-87.6", false, 0, 0},
        {".,-87.6", false, 0, 0},
        {"", false, 0, 0},
        // Runs of digits longer than eight, and longer than fifteen (read through the full conversion).
        {"000000041.87810000,-0000087.629800", true, 41878100, -87629800},
        {"41.878100000000000000001,-87.62980000000000000009", true, 41878100, -87629800},
        {"12345678.9,1.0", false, 0, 0},
        // Thirteen to fifteen digits before the point: far off the globe, however a million times them is kept.
        {"9999999999999.,1.0", false, 0, 0},
        {"1.0,-999999999999999.", false, 0, 0},
        {"0000000000090.,180.", true, 90000000, 180000000},
        {"90.000001,0.0", false, 0, 0},
        // Seven decimals go through the full conversion too, with the same limits.
        {"41.8,-180.0000001", false, 0, 0},
        {"-90.0000001,1.0", false, 0, 0},
        {"41.8,180.0000000", true, 41800000, 180000000},
        {"41.87810006,-87.62980051", true, 41878100, -87629801},  // rounded, not cut
        // A text longer than the reader's own room, blanks in it.
        {"41.8781                                                            ,   -87.6298    ", true, 41878100,
         -87629800},
    };
    for (const Case& c : cases) {
        std::int32_t longitude = 0, latitude = 0;
        EXPECT_EQ(PlainDecimalPosition(c.text, longitude, latitude), c.read) << c.text;
        if (c.read) {
            EXPECT_EQ(latitude, c.latitude) << c.text;
            EXPECT_EQ(longitude, c.longitude) << c.text;
        }
    }
}

// Texts of every length up to twenty, equal or differing in one byte at any place, compare as == compares them.
TEST(StateMileageFile, ShortTextsCompareAsStringsDo) {
    const std::string base = "TRUCK0123456789ABCDEF";
    for (std::size_t length = 0; length <= 20; ++length) {
        const std::string a = base.substr(0, length);
        EXPECT_TRUE(EqualShortTexts(a, std::string(a))) << length;
        EXPECT_FALSE(EqualShortTexts(a, a + "X")) << length;
        for (std::size_t at = 0; at < length; ++at) {
            std::string b = a;
            b[at] ^= 0x20;
            EXPECT_FALSE(EqualShortTexts(a, b)) << length << " at " << at;
        }
    }
}

// Read in place, a decimal is the number a full decimal conversion gives, to the last bit.
TEST(StateMileageFile, PlainDecimalsAreTheCorrectlyRoundedNumbers) {
    std::uint32_t seed = 7;
    for (int i = 0; i < 20000; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const int decimals = 1 + static_cast<int>(seed % 9);
        const double lat = -89.0 + (seed >> 8) % 178000000 / 1e6;
        const double lon = -179.0 + ((seed * 31u) >> 4) % 358000000 / 1e6;
        char text[64];
        std::snprintf(text, sizeof text, "%.*f,%.*f", decimals, lat, decimals, lon);
        double expectedLat = 0, expectedLon = 0;
        std::sscanf(text, "%lf,%lf", &expectedLat, &expectedLon);
        std::int32_t longitude = 0, latitude = 0;
        ASSERT_TRUE(PlainDecimalPosition(text, longitude, latitude)) << text;
        EXPECT_EQ(latitude, static_cast<std::int32_t>(std::lround(expectedLat * 1e6))) << text;
        EXPECT_EQ(longitude, static_cast<std::int32_t>(std::lround(expectedLon * 1e6))) << text;
    }
}
