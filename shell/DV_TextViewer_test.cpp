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

// A file whose name begins with "-" (a data file typed as "-may.txt" has the report "-may.log") reaches the editor
// as a file, never as one of its options: the stand-in editor hands its argument to cat, which would take "-n.log"
// for its -n and wait on its input. The folder is the working one, as for a name typed without a path.
TEST(DV_TextViewer, AFileNameBeginningWithADashIsNoOptionOfTheEditor)
{
    shelltest::EnsureCoreApplication();
    shelltest::TempFolder folder;
    const auto editor =
        folder.Write("editor.sh", "#!/bin/sh\nprintf '%s|' \"$1\" > seen; cat \"$1\" >> seen 2>&1 </dev/null\n");
    ::chmod(editor.c_str(), 0755);
    const auto before = std::filesystem::current_path();
    std::filesystem::current_path(folder.Path());
    const struct {
        std::string file, argument;
    } cases[] = {
        {"-n.log", "./-n.log"},
        {"--help", "./--help"},
        {"plain.log", "plain.log"},
        {folder.File("-abs.log"), folder.File("-abs.log")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        folder.Write(c.file.front() == '/' ? std::filesystem::path(c.file).filename().string() : c.file, "text of " + c.file);
        EXPECT_EQ(DV_TextViewer::EditorArgument(c.file), c.argument);
        DV_TextViewer(editor, [](const std::string&) { ADD_FAILURE() << "the editor did not start"; }).ShowAndWait(c.file);
        EXPECT_EQ(shelltest::ReadFile(folder.File("seen")), c.argument + "|text of " + c.file);
    }
    std::filesystem::current_path(before);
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
