// The texts the library gives back: error texts, the output-string copy, the trace's argument formats, letters
// made plain, and the version block of a module.
#include "routeserver/Anglicize.h"
#include "routeserver/ApiTraceLog.h"
#include "routeserver/LibraryGlobals.h"
#include "routeserver/OutputString.h"
#include "routeserver/ServerErrorCode.h"
#include "routeserver/TVersionRsrc.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

using namespace tkvs;

TEST(ServerErrorCode, TextsOfTheTable) {
    struct Case {
        std::int32_t code;
        const char* text;
    };
    const Case cases[] = {
        {101, "Invalid pointer"},
        {107, "Invalid trip ID"},
        {109, "Invalid 'RootDir' setting in Not Implemented!"},
        {124, "Truck inaccessible stop"},
        {125, "Invalid Region Id"},
        {137, "Could not find directory specified by 'DLLPath' in INI file"},
        {111, "Unknow error code: 111"},  // a gap in the table
        {200, "Unknow error code: 200"},  // the table's closing entry is no code
        {0, "Unknow error code: 0"},
        {-5, "Unknow error code: -5"},
    };
    for (const Case& c : cases) EXPECT_EQ(ErrorText(c.code), c.text) << c.code;
}

TEST(OutputString, CopiesCutsAndZeroFills) {
    char buffer[8];
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(CopyOutputString("Invalid trip ID", buffer, 8), 7);
    EXPECT_STREQ(buffer, "Invalid");
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(CopyOutputString("NA", buffer, 8), 2);
    EXPECT_EQ(std::string(buffer, 8), std::string("NA\0\0\0\0\0\0", 8)) << "the rest is zero-filled";
    EXPECT_EQ(CopyOutputString("NA", buffer, 1), 0);
    EXPECT_EQ(buffer[0], '\0');
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(CopyOutputString("", buffer, 3), 0);
    EXPECT_EQ(std::string(buffer, 4), std::string("\0\0\0x", 4)) << "nothing past the length is written";
}

// A text cut short ends before a character: the bytes of an accented letter that do not all fit are left out and
// zero-filled. Bytes that are not UTF-8 (Latin-1 letters, a stray continuation byte at the start) are cut where
// they fall.
TEST(OutputString, CutsBeforeACharacterNeverInsideOne) {
    struct Case {
        const char* source;
        std::int32_t length;
        const char* text;
    };
    const Case cases[] = {
        {"Montr\xC3\xA9" "al", 6, "Montr"},            // room for 5: the letter's 2 bytes start at 5
        {"Montr\xC3\xA9" "al", 7, "Montr"},            // room for 6: only its first byte would fit
        {"Montr\xC3\xA9" "al", 8, "Montr\xC3\xA9"},  // room for 7: the whole letter
        {"ab\xE2\x82\xAC", 5, "ab"},                 // a 3-byte character with room for 2 of its bytes
        {"ab\xF0\x9F\x9A\x9A", 6, "ab"},            // a 4-byte character with room for 3 of its bytes
        {"\xC3\xA9", 2, ""},                          // nothing left of the only character
        {"Montr\xE9" "al", 7, "Montr\xE9"},           // Latin-1: one byte a letter
        {"\x80\x80\x80\x80\x80", 4, "\x80\x80\x80"},   // no character start within reach: cut as it falls
    };
    for (const Case& c : cases) {
        char buffer[16];
        std::memset(buffer, 'x', sizeof buffer);
        EXPECT_EQ(CopyOutputString(c.source, buffer, c.length), static_cast<std::int32_t>(std::strlen(c.text)))
            << c.source << " in " << c.length;
        EXPECT_STREQ(buffer, c.text) << c.length;
        EXPECT_EQ(std::string(buffer + std::strlen(c.text), static_cast<std::size_t>(c.length) - std::strlen(c.text)),
                  std::string(static_cast<std::size_t>(c.length) - std::strlen(c.text), '\0'))
            << "zero-filled to the buffer's end";
        EXPECT_EQ(buffer[c.length], 'x') << "nothing past the length is written";
    }
}

TEST(ApiTraceLog, ValueFormats) {
    ApiTraceLog& trace = ApiTraceLog::Get();
    EXPECT_EQ(trace.Text(nullptr), "<null>");
    EXPECT_EQ(trace.Text(""), "\"\"");
    EXPECT_EQ(trace.Text(std::string(32, 'a').c_str()), "\"" + std::string(32, 'a') + "\"");
    EXPECT_EQ(trace.Text(std::string(33, 'a').c_str()), "\"" + std::string(32, 'a') + "...\"");
    EXPECT_EQ(trace.Text("Bosto\nn"), "\"Bosto...\"");
    char unterminated[4] = {'a', 'b', 'c', 'd'};
    EXPECT_EQ(trace.Text(unterminated, sizeof unterminated), "\"abcd\"") << "nothing past the buffer is read";
    EXPECT_EQ(ApiTraceLog::Hex8(0x1f), "0000001F");
    EXPECT_EQ(ApiTraceLog::Pointer(nullptr), "<null>");
    EXPECT_EQ(ApiTraceLog::Pointer(reinterpret_cast<void*>(0xABC)), "[0x00000ABC]");
    EXPECT_EQ(ApiTraceLog::Char('P'), "'P'");
    EXPECT_EQ(ApiTraceLog::Double(1234.5678), "1234.57");
    EXPECT_EQ(ApiTraceLog::Double(0.5), "0.5");
    EXPECT_EQ(ApiTraceLog::Int(-1), "-1");
    EXPECT_EQ(ApiTraceLog::Unsigned(4294967295u), "4294967295");
}

TEST(Anglicize, PlainLetters) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"Montréal", "Montreal"},
        {"Trois-Rivières", "Trois-Rivieres"},
        {"Straße", "Strasse"},
        {"Ærøskøbing", "AEroskobing"},
        {"Łódź", "Lodz"},
        {"Plain Text 123", "Plain Text 123"},
        {"\xE9t\xE9", "ete"},         // Latin-1 bytes, not UTF-8
        {"\xDF", "s"},                // never longer than the original
        {"€uro", "€uro"},             // no plain form: kept
    };
    for (const Case& c : cases) {
        std::string plain = AnglicizeText(c.in);
        EXPECT_EQ(plain, c.out) << c.in;
        EXPECT_LE(plain.size(), std::strlen(c.in));
    }
}

TEST(TVersionRsrc, ReadsTheBlockOfABuiltModule) {
    TVersionRsrc resource;
    ASSERT_TRUE(resource.Load(TKVS_TRIP_FILE));
    EXPECT_EQ(resource.GetString("CompanyName"), "Halvern");
    EXPECT_EQ(LeadingNumber(resource.GetString("FileVersion").value_or("")), TKVS_VERSION_MAJOR);
    EXPECT_FALSE(resource.GetString("ProductVersion"));
    std::string plain = (std::filesystem::temp_directory_path() / ("tkvs-not-elf-" + std::to_string(getpid()))).string();
    std::ofstream(plain) << "\x7F" "ELF but not really";
    EXPECT_FALSE(resource.Load(plain));
    EXPECT_FALSE(resource.HasBlock());
    EXPECT_FALSE(resource.Load("/nonexistent/libquorv_trip.so"));
    std::filesystem::remove(plain);
}

TEST(TVersionRsrc, VersionNumbers) {
    struct Case {
        const char* text;
        std::int16_t major, minor, build;
        const char* rest;
    };
    const Case cases[] = {
        {"16.3", 16, 3, -1, ""},
        {"16.3.120 beta", 16, 3, 120, " beta"},
        {"7", 7, -1, -1, ""},
        {"16.", 16, -1, -1, "."},
        {"", -1, -1, -1, ""},
        {"v16", -1, -1, -1, "v16"},
    };
    for (const Case& c : cases) {
        std::int16_t major, minor, build;
        EXPECT_EQ(ParseVersion(c.text, major, minor, build), c.rest) << c.text;
        EXPECT_EQ(major, c.major) << c.text;
        EXPECT_EQ(minor, c.minor) << c.text;
        EXPECT_EQ(build, c.build) << c.text;
    }
    EXPECT_EQ(LeadingNumber("16.3.0.0"), 16);
    EXPECT_EQ(LeadingNumber("x"), 0);
    EXPECT_EQ(TTKVSGlobals::Instance().Version(nullptr, nullptr, nullptr), -1);
}
