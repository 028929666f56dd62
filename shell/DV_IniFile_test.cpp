// Reading and rewriting settings files: name comparison, layout kept on rewrite, refused and safe writes.
#include "shell/DV_IniFile.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include <gtest/gtest.h>

#include "shell/testing/ShellTestSupport.h"
#include "testsupport/FileSizeLimit.h"

namespace {

const char* kSample =
    "; installation settings\n"
    "[DataBase]\n"
    "Name = /data/dervane.db \n"
    "IP=\n"
    "\n"
    "[Trakvel]\n"
    "Present=\"Yes\"\n"
    "[database]\n"
    "Name=/second/section/loses\n";

// Saves [States] checkStates=N into the file at `path` in a child process running as `user` (an administrator
// reaches every file and folder, so permission cases run as an ordinary user). Answers 0 when the save was done,
// 1 when it was refused, 3 when the child could not become that user, 4 when `reachable` says the files are not set
// up as the case needs for that user, -1 when the child could not run.
int SaveAsUser(uid_t user, const std::string& path, bool (*reachable)(const std::string& path))
{
    const pid_t child = ::fork();
    if (child < 0) {
        return -1;
    }
    if (child == 0) {
        if (::geteuid() == 0 && (::setgid(user) != 0 || ::setuid(user) != 0)) {
            ::_exit(3);
        }
        if (!reachable(path)) {
            ::_exit(4);
        }
        auto ini = DV_IniFile::Load(path);
        ini.Set("States", "checkStates", "N");
        ::_exit(ini.Save() ? 0 : 1);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

std::string FolderOf(const std::string& path)
{
    return std::filesystem::path(path).parent_path().string();
}

TEST(DV_IniFile, NamesCompareWithoutCaseAndFirstMatchWins)
{
    const auto ini = DV_IniFile::FromText(kSample);
    EXPECT_EQ(ini.Get("DataBase", "Name"), "/data/dervane.db");
    EXPECT_EQ(ini.Get("DATABASE", "name"), "/data/dervane.db");
    EXPECT_EQ(ini.Get("Database", "IP"), "");   // present and empty is not missing
    EXPECT_EQ(ini.Get("Trakvel", "Present"), "Yes");
    EXPECT_EQ(ini.Get("Trakvel", "Name"), std::nullopt); // a key belongs to its own section only
    EXPECT_EQ(ini.Get("Printing", "Color"), std::nullopt);
    EXPECT_EQ(ini.Get("DataBase", "; installation settings"), std::nullopt);
}

TEST(DV_IniFile, SetChangesOnlyThatLine)
{
    auto ini = DV_IniFile::FromText(kSample);
    ini.Set("DATABASE", "ip", "10.0.0.5");
    ini.Set("Trakvel", "Vendral", "Y");      // new key: end of its section
    ini.Set("DataBase", "Logging", "1");     // new key before the blank line that ends the section
    ini.Set("States", "checkStates", "N");   // new section at the end
    EXPECT_EQ(ini.Text(),
              "; installation settings\n"
              "[DataBase]\n"
              "Name = /data/dervane.db \n"
              "IP=10.0.0.5\n"
              "Logging=1\n"
              "\n"
              "[Trakvel]\n"
              "Present=\"Yes\"\n"
              "Vendral=Y\n"
              "[database]\n"
              "Name=/second/section/loses\n"
              "\n"
              "[States]\n"
              "checkStates=N\n");
}

TEST(DV_IniFile, KeepsWindowsLineEndingsAndMissingFinalNewline)
{
    auto ini = DV_IniFile::FromText("[States]\r\ncheckStates=Y");
    ini.Set("States", "checkStates", "N");
    EXPECT_EQ(ini.Text(), "[States]\r\ncheckStates=N");
    ini.Set("ManualMPG", "useManual", "Y");
    EXPECT_EQ(ini.Text(), "[States]\r\ncheckStates=N\r\n\r\n[ManualMPG]\r\nuseManual=Y\r\n");
}

// A settings file saved by an editor that marks UTF-8 files: the first section is read behind the mark, and a
// rewrite keeps the mark and changes only the key set.
TEST(DV_IniFile, AByteOrderMarkHidesNoSectionAndIsKept)
{
    shelltest::TempFolder folder;
    const std::string mark = "\xEF\xBB\xBF";
    const auto path =
        folder.Write("dervapp.ini", mark + "[DataBase]\r\nName=/data/dervane.db\r\n[States]\r\ncheckStates=Y\r\n");
    auto ini = DV_IniFile::Load(path);
    EXPECT_EQ(ini.Get("DataBase", "Name"), "/data/dervane.db");
    ini.Set("DataBase", "Logging", "1");
    ASSERT_TRUE(ini.Save());
    EXPECT_EQ(shelltest::ReadFile(path),
              mark + "[DataBase]\r\nName=/data/dervane.db\r\nLogging=1\r\n[States]\r\ncheckStates=Y\r\n");
    EXPECT_EQ(DV_IniFile::Load(path).Get("database", "logging"), "1");
    EXPECT_EQ(DV_IniFile::FromText(mark).Text(), mark) << "a file of the mark alone";
}

TEST(DV_IniFile, SaveWritesAndReloads)
{
    shelltest::TempFolder folder;
    const auto path = folder.Write("dervapp.ini", kSample);
    auto ini = DV_IniFile::Load(path);
    ini.Set("States", "checkStates", "N");
    ASSERT_TRUE(ini.Save());
    EXPECT_EQ(DV_IniFile::Load(path).Get("states", "CHECKSTATES"), "N");
    EXPECT_EQ(shelltest::ReadFile(path), ini.Text());
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1); // no temporary left
}

TEST(DV_IniFile, MissingFileReadsEmptyAndSaveCreatesIt)
{
    shelltest::TempFolder folder;
    auto ini = DV_IniFile::Load(folder.File("new.ini"));
    EXPECT_EQ(ini.Get("DataBase", "Name"), std::nullopt);
    ini.Set("States", "checkStates", "Y");
    ASSERT_TRUE(ini.Save());
    EXPECT_EQ(shelltest::ReadFile(folder.File("new.ini")), "[States]\ncheckStates=Y\n");
}

TEST(DV_IniFile, ReadOnlyFileIsRefusedAndUnchanged)
{
    shelltest::TempFolder folder;
    const auto path = folder.Write("dervapp.ini", kSample);
    ::chmod(path.c_str(), 0444);
    auto ini = DV_IniFile::Load(path);
    ini.Set("States", "checkStates", "N");
    EXPECT_FALSE(ini.Save());
    EXPECT_FALSE(ini.Save()); // and again: nothing has changed
    EXPECT_EQ(shelltest::ReadFile(path), kSample);
}

// A full disk when the settings are written (at the program's close): the save fails, the file keeps every byte
// it had and no half-written temporary is left beside it.
TEST(DV_IniFile, AFullDiskFailsTheSaveAndLeavesTheFileAsItWas)
{
    shelltest::TempFolder folder;
    const auto path = folder.Write("dervapp.ini", kSample);
    auto ini = DV_IniFile::Load(path);
    ini.Set("States", "checkStates", "N");
    {
        testsupport::FileSizeLimit full(std::strlen(kSample) / 2);
        EXPECT_FALSE(ini.Save());
    }
    EXPECT_EQ(shelltest::ReadFile(path), kSample);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);
    ASSERT_TRUE(ini.Save()) << "room made: the same settings are written";
    EXPECT_EQ(DV_IniFile::Load(path).Get("States", "checkStates"), "N");
}

// A settings file that exists but cannot be read (write permission only) is never rewritten from the nothing that
// was read: that would leave only the changed keys. An administrator reads every file, so the check runs in a
// child process as an ordinary user.
TEST(DV_IniFile, AFileThatCannotBeReadIsNeverRewritten)
{
    shelltest::TempFolder folder;
    const auto path = folder.Write("dervapp.ini", kSample);
    ::chmod(folder.File("").c_str(), 0777);
    ::chmod(path.c_str(), 0200);
    const uid_t user = ::geteuid() == 0 ? 65534 : ::geteuid();
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(path.c_str(), user, user), 0);
    }
    // The setup this case needs: writable, not readable.
    const int saved = SaveAsUser(user, path, [](const std::string& path) {
        return ::access(path.c_str(), W_OK) == 0 && ::access(path.c_str(), R_OK) != 0;
    });
    if (saved == 4) {
        GTEST_SKIP() << "an ordinary user cannot reach " << path;
    }
    EXPECT_EQ(saved, 1) << "0: the save was taken; 3: the child could not become an ordinary user";
    ::chmod(path.c_str(), 0600);
    EXPECT_EQ(shelltest::ReadFile(path), kSample);
}

// A settings file the user may write in a folder the user may not add files to (a shared file in the program's
// folder): the close writes it all the same, in place, keeping every other line. Without that the program could
// never be closed. Run as an ordinary user, as above.
TEST(DV_IniFile, AWritableFileInAFolderClosedToNewFilesIsStillSaved)
{
    shelltest::TempFolder folder;
    const auto path = folder.Write("program/dervapp.ini", kSample);
    const std::string programFolder = folder.File("program");
    ::chmod(folder.File("").c_str(), 0755);
    ::chmod(programFolder.c_str(), 0755);
    ::chmod(path.c_str(), 0644);
    const uid_t user = ::geteuid() == 0 ? 65534 : ::geteuid();
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(path.c_str(), user, user), 0);
    } else {
        ::chmod(programFolder.c_str(), 0555);
    }
    // The setup this case needs: the folder takes no new files.
    const int saved = SaveAsUser(user, path, [](const std::string& path) {
        return ::access(path.c_str(), R_OK | W_OK) == 0 &&
               ::access(FolderOf(path).c_str(), W_OK) != 0;
    });
    ::chmod(programFolder.c_str(), 0755);
    if (saved == 4) {
        GTEST_SKIP() << "an ordinary user cannot reach " << path;
    }
    EXPECT_EQ(saved, 0) << "1: the save was refused; 3: the child could not become an ordinary user";
    EXPECT_EQ(shelltest::ReadFile(path), std::string(kSample) + "\n[States]\ncheckStates=N\n");
    const std::filesystem::directory_iterator files(programFolder);
    EXPECT_EQ(std::distance(begin(files), end(files)), 1); // no temporary file left beside it
}

// The new file replaces the old one through its folder, which is flushed to disk after the rename. A folder that
// takes new files but that this user may not open to flush (write and search permission, no read) still saves:
// the new file is in place, and a failed save there would refuse every close of the program. Run as an ordinary
// user, as above.
TEST(DV_IniFile, ASaveIntoAFolderThisUserMayNotOpenIsStillSaved)
{
    shelltest::TempFolder folder;
    const auto path = folder.Write("program/dervapp.ini", kSample);
    const std::string programFolder = folder.File("program");
    ::chmod(folder.File("").c_str(), 0755);
    ::chmod(path.c_str(), 0644);
    const uid_t user = ::geteuid() == 0 ? 65534 : ::geteuid();
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(programFolder.c_str(), user, user), 0);
        ASSERT_EQ(::chown(path.c_str(), user, user), 0);
    }
    ::chmod(programFolder.c_str(), 0300);
    // The setup this case needs: the folder cannot be read.
    const int saved = SaveAsUser(user, path, [](const std::string& path) {
        return ::access(path.c_str(), R_OK | W_OK) == 0 &&
               ::access(FolderOf(path).c_str(), R_OK) != 0;
    });
    ::chmod(programFolder.c_str(), 0755);
    if (saved == 4) {
        GTEST_SKIP() << "an ordinary user cannot reach " << path;
    }
    EXPECT_EQ(saved, 0) << "1: the save was refused; 3: the child could not become an ordinary user";
    EXPECT_EQ(DV_IniFile::Load(path).Get("States", "checkStates"), "N");
    const std::filesystem::directory_iterator files(programFolder);
    EXPECT_EQ(std::distance(begin(files), end(files)), 1); // no temporary file left beside it
}

TEST(DV_IniFile, SaveThroughLinkRewritesTheLinkedFile)
{
    shelltest::TempFolder folder;
    const auto target = folder.Write("real/dervapp.ini", kSample);
    std::filesystem::create_symlink(target, folder.File("dervapp.ini"));
    auto ini = DV_IniFile::Load(folder.File("dervapp.ini"));
    ini.Set("States", "checkStates", "N");
    ASSERT_TRUE(ini.Save());
    EXPECT_TRUE(std::filesystem::is_symlink(folder.File("dervapp.ini")));
    EXPECT_EQ(DV_IniFile::Load(target).Get("States", "checkStates"), "N");
}

} // namespace
