// The settings-file reader: sections and keys without regard to case, trimming and quotes, defaults for what is
// missing, and numbers as the profile reader reads them.
#include "routeserver/SettingsFile.h"

#include "routeserver/LibraryGlobals.h"
#include "routeserver/ServerConnections.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace tkvs;

class SettingsFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        path_ = (std::filesystem::temp_directory_path() /
                 ("tkvs-settings-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".ini"))
                    .string();
        std::ofstream(path_) << "; routing server settings\r\n"
                                "[Default]\r\n"
                                "DLLPath = /opt/Routing/Bin  \r\n"
                                "Region=\r\n"
                                "[ENGINE]\n"
                                "debuglevel=12abc\n"
                                "ShowEngine=yes\n"
                                "[Logging]\n"
                                "ArgOpen=\" ( \"\n"
                                "File='/var/log/tkvs trace.log'\n"
                                "NoEquals\n"
                                "[Options]\n"
                                "OnRoad=TRUE\n";
    }
    void TearDown() override { std::filesystem::remove(path_); }
    std::string path_;
};

TEST_F(SettingsFileTest, ReadsTextsAsTheProfileReaderDoes) {
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    };
    const Case cases[] = {
        {"Default", "DLLPath", "/opt/Routing/Bin"},     // blanks around the value go, the case stays
        {"default", "dllpath", "/opt/Routing/Bin"},     // names without regard to case
        {"Default", "Region", ""},                      // an empty value is a value
        {"Logging", "ArgOpen", " ( "},                  // quotes keep blanks
        {"Logging", "File", "/var/log/tkvs trace.log"},
        {"Logging", "NoEquals", "<default>"},
        {"Logging", "DLLPath", "<default>"},            // keys belong to their section
        {"Missing", "Key", "<default>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadProfileString(path_, c.section, c.key, "<default>"), c.expected) << c.section << "/" << c.key;
    EXPECT_EQ(ReadProfileString(path_ + ".missing", "Default", "DLLPath", "none"), "none");
    EXPECT_EQ(ReadProfileString(path_, "Default", "DLLPath", "", 4), "/opt");
}

TEST_F(SettingsFileTest, AByteOrderMarkBeforeTheFirstSectionHidesNothing) {
    std::ofstream(path_) << "\xEF\xBB\xBF[Default]\r\nDLLPath=/opt/Routing/Bin\r\n[Engine]\r\nDebugLevel=3\r\n";
    EXPECT_EQ(ReadProfileString(path_, "Default", "DLLPath", "<default>"), "/opt/Routing/Bin");
    EXPECT_EQ(ReadProfileInt(path_, "Engine", "DebugLevel", 0), 3);
    std::ofstream(path_) << "\xEF\xBB\xBF" "DLLPath=/outside\n[Default]\nRegion=NA\n";
    EXPECT_EQ(ReadProfileString(path_, "Default", "DLLPath", "<default>"), "<default>") << "no section before it";
    EXPECT_EQ(ReadProfileString(path_, "Default", "Region", ""), "NA");
}

TEST_F(SettingsFileTest, ReadsNumbersAsTheProfileReaderDoes) {
    EXPECT_EQ(ReadProfileInt(path_, "Engine", "DebugLevel", 0), 12);
    EXPECT_EQ(ReadProfileInt(path_, "Engine", "ShowEngine", 7), 0) << "not a number reads as 0";
    EXPECT_EQ(ReadProfileInt(path_, "Engine", "Absent", 32), 32);
    EXPECT_EQ(ReadProfileInt(path_, "Default", "Region", 5), 0);
}

TEST_F(SettingsFileTest, OptionFlagsAreSetByTrueAndNeverCleared) {
    LibraryGlobals& globals = Globals();
    globals.settingsPath = path_;
    ReadOptionFlags();
    EXPECT_TRUE(globals.onRoad) << "TRUE in any letter case";
    EXPECT_FALSE(globals.favorMajorRoads);
    std::ofstream(path_) << "[Options]\nOnRoad=yes\nFavorMajorRoads=true\nMatchRoadNameOnly=1\n";
    ReadOptionFlags();
    EXPECT_TRUE(globals.onRoad) << "a flag once set stays set";
    EXPECT_TRUE(globals.favorMajorRoads);
    EXPECT_FALSE(globals.matchRoadNameOnly) << "only \"true\" sets a flag";
}
