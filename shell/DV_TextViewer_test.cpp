// The text viewer: an external editor started without a shell and waited for, and the program's own window.
#include "shell/DV_TextViewer.h"

#include <sys/stat.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "shell/testing/ShellTestSupport.h"

namespace {

TEST(DV_TextViewer, EditorGetsTheFileAsOneArgumentAndIsWaitedFor)
{
    shelltest::EnsureCoreApplication();
    shelltest::TempFolder folder;
    // The stand-in editor writes down what it was given as its first argument and how many it got.
    const auto editor = folder.Write("editor.sh", "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > \"$(dirname \"$0\")/seen\"\n");
    ::chmod(editor.c_str(), 0755);
    int ownWindow = 0;
    DV_TextViewer viewer(editor, [&](const std::string&) { ++ownWindow; });

    const std::string file = folder.File("read me; touch pwned $(touch pwned2).txt");
    viewer.ShowAndWait(file);
    // Written before ShowAndWait returned: the editor had ended.
    EXPECT_EQ(shelltest::ReadFile(folder.File("seen")), "1|" + file);
    EXPECT_FALSE(std::filesystem::exists(folder.File("pwned")));
    EXPECT_FALSE(std::filesystem::exists("pwned2"));
    EXPECT_EQ(ownWindow, 0);
}

TEST(DV_TextViewer, OwnWindowWithoutEditorOrWhenItCannotStart)
{
    shelltest::EnsureCoreApplication();
    for (const std::string editor : {"", "/nonexistent/notepad.exe", "notepad.exe readme.txt"}) {
        SCOPED_TRACE(editor);
        std::string shown;
        DV_TextViewer(editor, [&](const std::string& file) { shown = file; }).ShowAndWait("readme.txt");
        EXPECT_EQ(shown, "readme.txt");
    }
}

} // namespace
