// The version resource: the program's own ProductVersion from its file, and files without one.
#include "foundation/util/TVersionRsrc.h"

#include "resources/ProgramVersion.h"
#include "resources/VersionResource.h"

#include <fstream>
#include <gtest/gtest.h>

TEST(TVersionRsrc, ProgramProductVersionIsTheBuildVersion) {
    TVersionRsrc reader;
    reader.SetModule(resources::ProgramModule());
    ASSERT_TRUE(reader.HasBlock());
    const char* text = nullptr;
    ASSERT_TRUE(reader.GetString("ProductVersion", text));
    EXPECT_STREQ(text, DERVANE_PRODUCT_VERSION);
    EXPECT_STREQ(text, "16.3");
    EXPECT_EQ(ProgramProductVersion(), "16.3");
    ASSERT_TRUE(reader.GetString("productversion", text)) << "value names compare without regard to case";
    EXPECT_FALSE(reader.GetString("LegalTrademarks", text));
    EXPECT_FALSE(reader.GetString("", text));
}

TEST(TVersionRsrc, FilesWithoutVersionResourceGiveNothing) {
    const char* text = nullptr;
    TVersionRsrc reader;
    for (const char* path : {"/bin/sh", "/etc/hostname", "/no/such/file", ""}) {
        reader.SetModule(resources::ProgramModule());
        ASSERT_TRUE(reader.HasBlock());
        reader.SetFile(path); // drops the block held so far
        EXPECT_FALSE(reader.HasBlock()) << path;
        EXPECT_FALSE(reader.GetString("ProductVersion", text)) << path;
    }
    reader.SetModule(resources::ProgramModule());
    reader.SetModule(nullptr);
    EXPECT_FALSE(reader.HasBlock());
}

TEST(TVersionRsrc, SecondLoadReplacesTheFirst) {
    TVersionRsrc reader;
    reader.SetModule(resources::ProgramModule());
    reader.SetModule(resources::ProgramModule());
    const char* text = nullptr;
    ASSERT_TRUE(reader.GetString("FileVersion", text));
    EXPECT_STREQ(text, "16.3");
}
