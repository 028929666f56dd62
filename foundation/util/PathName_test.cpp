// Path names split into directory, name and extension and rebuilt after a part changes.
#include "foundation/util/PathName.h"

#include <gtest/gtest.h>

TEST(PathName, SplitsAFullPath) {
    struct Case {
        const char *path, *directory, *name, *extension;
        std::uint8_t present;
    } cases[] = {
        {"/data/dervane/TSID.sst", "/data/dervane/", "TSID", ".sst", 0x0E},
        {"TSID.sst", "", "TSID", ".sst", 0x06},
        {"/data/dervane/", "/data/dervane/", "", "", 0x08},
        {"/data/my.folder/file", "/data/my.folder/", "file", "", 0x0C},
        {"/data/archive.tar.gz", "/data/", "archive.tar", ".gz", 0x0E},
        {"/data/*.tfm", "/data/", "*", ".tfm", 0x0F},
        {"/data/Arch200?.cdb", "/data/", "Arch200?", ".cdb", 0x0F},
    };
    for (const auto& c : cases) {
        PathName path;
        path.SetPath(c.path);
        EXPECT_EQ(path.FullPath(), c.path);
        EXPECT_EQ(path.Drive(), "");
        EXPECT_EQ(path.Directory(), c.directory) << c.path;
        EXPECT_EQ(path.Name(), c.name) << c.path;
        EXPECT_EQ(path.Extension(), c.extension) << c.path;
        EXPECT_EQ(path.PresentParts(), c.present) << c.path;
    }
}

TEST(PathName, RebuildsAfterDirectoryAndExtensionChange) {
    PathName path;
    path.SetPath("/data/dervane/TSID.sst");
    path.SetDirectory("/backup/copy");
    EXPECT_EQ(path.FullPath(), "/backup/copy/TSID.sst");
    path.SetExtension("tmp");
    EXPECT_EQ(path.Extension(), ".tmp");
    EXPECT_EQ(path.FullPath(), "/backup/copy/TSID.tmp");
    path.SetExtension(".vts");
    EXPECT_EQ(path.FullPath(), "/backup/copy/TSID.vts");
    path.SetExtension("");
    EXPECT_EQ(path.FullPath(), "/backup/copy/TSID");
    EXPECT_EQ(path.PresentParts(), 0x0C);
    path.SetDirectory("");
    EXPECT_EQ(path.FullPath(), "TSID");
    EXPECT_EQ(path.PresentParts(), 0x04);
}

TEST(PathName, WildcardBitOnlyRightAfterSetPath) {
    PathName path;
    path.SetPath("/data/*.tfm");
    EXPECT_EQ(path.PresentParts() & PathName::kWildcards, PathName::kWildcards);
    path.SetExtension("tft");
    EXPECT_EQ(path.PresentParts() & PathName::kWildcards, 0);
    path.SetPath("");
    EXPECT_EQ(path.FullPath(), "");
    EXPECT_EQ(path.PresentParts(), 0);
}
