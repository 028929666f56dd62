// Locating the settings file: the argument rules and the order of the folders searched.
#include "shell/DV_IniSearch.h"

#include <gtest/gtest.h>

#include "shell/testing/ShellTestSupport.h"

namespace {

class DV_IniSearchTest : public ::testing::Test {
protected:
    DV_IniSearchTest()
    {
        search_.currentFolder = folder_.File("cwd");
        search_.dervappFolder = folder_.File("dervapp");
        search_.programFolder = folder_.File("program");
        search_.configFolder = folder_.File("config");
        for (const auto* f : {"cwd", "dervapp", "program", "config"}) {
            std::filesystem::create_directories(folder_.File(f));
        }
    }

    shelltest::TempFolder folder_;
    DV_IniSearch search_;
};

TEST_F(DV_IniSearchTest, FoldersAreSearchedInOrder)
{
    EXPECT_EQ(DV_FindIniFile(search_), std::nullopt);
    const char* order[] = {"config", "program", "dervapp", "cwd"};
    for (const auto* where : order) {
        // Each file added earlier in the search order takes over from the ones after it.
        const auto path = folder_.Write(std::string(where) + "/dervapp.ini", "");
        EXPECT_EQ(DV_FindIniFile(search_), path) << where;
    }
}

TEST_F(DV_IniSearchTest, UnsetFoldersAreSkipped)
{
    folder_.Write("config/dervapp.ini", "");
    search_.dervappFolder.reset();
    EXPECT_EQ(DV_FindIniFile(search_), folder_.File("config/dervapp.ini"));
    search_.configFolder.reset();
    EXPECT_EQ(DV_FindIniFile(search_), std::nullopt);
}

TEST_F(DV_IniSearchTest, ArgumentWithFolderIsThePathEvenWhenMissing)
{
    folder_.Write("cwd/dervapp.ini", "");
    search_.firstArgument = "/data/my.ini";
    EXPECT_EQ(DV_FindIniFile(search_), "/data/my.ini");
    search_.firstArgument = "cfg/my.ini";
    EXPECT_EQ(DV_FindIniFile(search_), "cfg/my.ini");
}

TEST_F(DV_IniSearchTest, ArgumentNameIsSearchedForInPlaceOfTheDefault)
{
    folder_.Write("cwd/dervapp.ini", "");
    const auto mine = folder_.Write("program/my.ini", "");
    search_.firstArgument = "my.ini";
    EXPECT_EQ(DV_FindIniFile(search_), mine);
    search_.firstArgument = "other.ini";
    EXPECT_EQ(DV_FindIniFile(search_), std::nullopt);
}

TEST_F(DV_IniSearchTest, SwitchArgumentIsIgnored)
{
    const auto path = folder_.Write("dervapp/dervapp.ini", "");
    for (const char* arg : {"-x", "--minimized", ""}) {
        search_.firstArgument = arg;
        EXPECT_EQ(DV_FindIniFile(search_), path) << arg;
    }
}

TEST_F(DV_IniSearchTest, FolderWithOrWithoutTrailingSlashGivesOnePath)
{
    const auto path = folder_.Write("dervapp/dervapp.ini", "");
    search_.dervappFolder = folder_.File("dervapp") + "/";
    EXPECT_EQ(DV_FindIniFile(search_), path);
    EXPECT_EQ(DV_JoinFolder("/cfg", "a.ini"), DV_JoinFolder("/cfg/", "a.ini"));
}

TEST_F(DV_IniSearchTest, AFolderOfTheNameIsNotASettingsFile)
{
    std::filesystem::create_directories(folder_.File("cwd/dervapp.ini"));
    const auto path = folder_.Write("program/dervapp.ini", "");
    EXPECT_EQ(DV_FindIniFile(search_), path);
}

} // namespace
