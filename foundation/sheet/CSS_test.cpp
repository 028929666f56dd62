// The sheet handle owner deletes only what it created and makes a windowless sheet when one is needed.
#include "foundation/sheet/CSS.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

TEST(CSS, OwnsOnlyWhatItCreated) {
    platform::ss::Book outside;
    outside.SetTextRC(1, 1, "kept");
    {
        CSS css;
        EXPECT_FALSE(css.Valid());
        css.Borrow(&outside);
        EXPECT_TRUE(css.Valid());
        EXPECT_FALSE(css.Owned());
    }
    EXPECT_EQ(outside.GetTextRC(1, 1), "kept"); // still alive: the CSS did not delete it

    CSS css;
    ASSERT_EQ(css.Ensure(), 0);
    platform::ss::Book* first = css.Handle();
    ASSERT_EQ(css.Ensure(), 0);
    EXPECT_EQ(css.Handle(), first); // no second sheet
    EXPECT_TRUE(css.Owned());
}

TEST(CSS, ReadFileMakesAWindowlessSheetFirst) {
    auto path = std::filesystem::temp_directory_path() / ("css-" + std::to_string(::getpid()) + ".vts");
    std::ofstream(path) << "dervane-workbook 1\nsheet \"Sheet1\"\ncell A1 n 7\ncell A2 f \"A1*6\"\n";
    CSS css;
    EXPECT_EQ(css.ReadFile(path.string()), 0);
    ASSERT_TRUE(css.Valid());
    EXPECT_EQ(css->GetNumberRC(2, 1), 42);
    EXPECT_NE(css.ReadFile("/nonexistent/x.vts"), 0);
    EXPECT_EQ(css->GetNumberRC(2, 1), 42); // a failed read leaves the sheet alone
    std::filesystem::remove(path);
    EXPECT_EQ(css.InitTable(), 0);
    EXPECT_EQ(css->GetTextRC(2, 1), "");
}
