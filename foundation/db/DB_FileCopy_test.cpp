// Tests of the database file copies: the daily copy in "BACKUP" (replaced atomically, read-only, failures
// reported by result), switching the connection to another file, started tools and emptying folders.
#include "foundation/db/DB_FileCopy.h"

#include "foundation/db/DB_General.h"
#include "foundation/db/DB_Record.h"
#include "platform/os/ReplacingFile.h"
#include "testsupport/TestDatabase.h"
#include "testsupport/TestFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace {

using testsupport::ReadAll;

void WriteAll(const fs::path& path, const std::string& data) {
    std::ofstream(path, std::ios::binary) << data;
}

bool IsReadOnly(const fs::path& path) {
    return (fs::status(path).permissions() & fs::perms::owner_write) == fs::perms::none;
}

class DbFileCopyTest : public testsupport::DbTest {
protected:
    fs::path Folder() { return Database().Folder(); }
};

TEST_P(DbFileCopyTest, BackupOfTheOpenDatabaseIsReadOnlyAndReplacedOnTheSameDay) {
    fs::path file;
    if (IsPostgres()) {
        // Server mode: a file that is not the connection's is copied without touching the connection.
        file = Folder() / "other data.db";
        WriteAll(file, "first");
    } else {
        std::string current;
        gDatabase.GetDatabaseFile(current);
        file = current;
    }
    const auto generation = gDatabase.Generation();
    EXPECT_FALSE(BackupOfTodayExists(file.string()));
    ASSERT_EQ(BackupDatabase(file.string(), false), kBackupDone);
    const fs::path copy = BackupCopyOf(file.string());
    EXPECT_EQ(copy, file.parent_path() / "BACKUP" / file.filename());
    EXPECT_EQ(ReadAll(copy), ReadAll(file));
    EXPECT_TRUE(IsReadOnly(copy));
    EXPECT_TRUE(BackupOfTodayExists(file.string()));
    EXPECT_FALSE(fs::exists(fs::path(copy).replace_extension("tmp")));
    EXPECT_TRUE(gDatabase.IsOpen());
    // The connection was closed and reopened only for the open database file.
    EXPECT_EQ(gDatabase.Generation() != generation, !IsPostgres());

    if (IsPostgres()) WriteAll(file, "second, longer");
    else Exec("UPDATE SystemSettings SET BackUpReminder = 'A'");
    ASSERT_EQ(BackupDatabase(file.string(), false), kBackupDone); // the read-only copy is replaced
    EXPECT_EQ(ReadAll(copy), ReadAll(file));
    EXPECT_TRUE(IsReadOnly(copy));
}

TEST_P(DbFileCopyTest, FailedCopyKeepsTheEarlierCopyAndTheConnection) {
    const fs::path file = Folder() / "data.db";
    WriteAll(file, "good data");
    ASSERT_EQ(BackupDatabase(file.string(), false), kBackupDone);
    const fs::path copy = BackupCopyOf(file.string());

    fs::remove(file); // unreadable now: without force nothing is tried, with force the copy fails
    EXPECT_EQ(BackupDatabase(file.string(), false), kBackupNoSpace);
    EXPECT_EQ(BackupDatabase(file.string(), true), kBackupCopyFailed);
    EXPECT_EQ(ReadAll(copy), "good data");
    EXPECT_FALSE(fs::exists(fs::path(copy).replace_extension("tmp")));
    EXPECT_TRUE(gDatabase.IsOpen());

    // The copy cannot take its name (a folder stands there): reported, and the new copy kept under the extension
    // "tmp", so that a step that goes on after it (a rebuild) has a copy of the database as it was.
    const fs::path blocked = Folder() / "blocked.db";
    WriteAll(blocked, "x");
    fs::create_directories(fs::path(BackupCopyOf(blocked.string())) / "inside");
    EXPECT_EQ(BackupDatabase(blocked.string(), false), kBackupNotRenamed);
    EXPECT_EQ(ReadAll(BackupCopyOf(blocked.string()) + ".tmp"), "x");
    EXPECT_FALSE(BackupResultText(kBackupNotRenamed).empty());
    EXPECT_EQ(BackupResultText(kBackupNoSpace), "Not enough disk space");
}

// A copy of a file other than the open database leaves the connection open, and the work not committed yet in it
// stays uncommitted: a close and reopen would have ended that transaction.
TEST_P(DbFileCopyTest, BackupOfAnotherFileLeavesTheOpenTransactionAlone) {
    DB_Record vendor("Vendors", "*", "ID = 'OPEN'");
    vendor.Read();
    vendor.SetString("ID", "OPEN");
    vendor.SetModified(true);
    ASSERT_TRUE(vendor.Save());

    const fs::path file = Folder() / "other.db";
    WriteAll(file, "another database");
    const auto generation = gDatabase.Generation();
    ASSERT_EQ(BackupDatabase(file.string(), false), kBackupDone);
    EXPECT_EQ(ReadAll(BackupCopyOf(file.string())), "another database");
    EXPECT_EQ(gDatabase.Generation(), generation);
    EXPECT_EQ(DBCountRows("Vendors", "ID = 'OPEN'"), 1) << "the unsaved work is still there";
    ASSERT_TRUE(gDatabase.RollbackWork());
    EXPECT_EQ(DBCountRows("Vendors", "ID = 'OPEN'"), 0) << "and was never committed";
    EXPECT_TRUE(boxes.Shown().empty());
}

// A database larger than the free space (a sparse file: it takes no room itself) is not copied without force, and
// the connection is left alone.
TEST_P(DbFileCopyTest, TooLittleFreeSpaceCopiesNothing) {
    const fs::path file = Folder() / "huge.db";
    WriteAll(file, "");
    const std::uint64_t free = GetFreeDiskBytes(Folder().string());
    ASSERT_GT(free, 0u);
    std::error_code ec;
    fs::resize_file(file, free + (std::uint64_t{16} << 30), ec);  // far beyond what the disk could take
    struct stat st {};
    if (ec || ::stat(file.c_str(), &st) != 0 || st.st_blocks > 64) {
        fs::remove(file);
        GTEST_SKIP() << "the test folder's file system keeps no sparse files";
    }
    const auto generation = gDatabase.Generation();
    EXPECT_EQ(BackupDatabase(file.string(), false), kBackupNoSpace);
    EXPECT_FALSE(fs::exists(BackupCopyOf(file.string())));
    EXPECT_EQ(std::distance(fs::directory_iterator(Folder() / "BACKUP"), fs::directory_iterator()), 0);
    EXPECT_TRUE(gDatabase.IsOpen());
    EXPECT_EQ(gDatabase.Generation(), generation);
    fs::remove(file);
}

// The new copy is flushed to disk before it takes the copy's name: a flush that fails (a full disk) keeps the
// earlier copy and leaves nothing behind.
TEST_P(DbFileCopyTest, TheCopyIsFlushedBeforeItReplacesTheEarlierOne) {
    const fs::path file = Folder() / "flushed.db";
    WriteAll(file, "monday");
    ASSERT_EQ(BackupDatabase(file.string(), false), kBackupDone);
    const fs::path copy = BackupCopyOf(file.string());
    WriteAll(file, "tuesday");
    struct Case {
        int step;
        int result;
    };
    for (const Case c : {Case{1, kBackupCopyFailed}, Case{2, kBackupCopyFailed}, Case{3, kBackupNotRenamed}}) {
        platform::os::InjectReplacingFileFault(c.step); // the write, the flush, the rename
        EXPECT_EQ(BackupDatabase(file.string(), false), c.result) << c.step;
        platform::os::InjectReplacingFileFault(0);
        EXPECT_EQ(ReadAll(copy), "monday") << c.step;
        // A copy that could not take its name is kept under the extension "tmp"; a failed write leaves nothing.
        const fs::path kept = copy.string() + ".tmp";
        EXPECT_EQ(fs::exists(kept), c.result == kBackupNotRenamed) << c.step;
        if (fs::exists(kept)) {
            EXPECT_EQ(ReadAll(kept), "tuesday") << c.step;
        }
        EXPECT_EQ(std::distance(fs::directory_iterator(copy.parent_path()), fs::directory_iterator()),
                  c.result == kBackupNotRenamed ? 2 : 1)
            << c.step;
        EXPECT_TRUE(gDatabase.IsOpen());
    }
    ASSERT_EQ(BackupDatabase(file.string(), false), kBackupDone);
    EXPECT_EQ(ReadAll(copy), "tuesday");
    EXPECT_TRUE(IsReadOnly(copy));
}

TEST_P(DbFileCopyTest, CopiesOfDatabasesWithLikeNamesAllSurviveAndAKilledRunLeavesNothing) {
    // Names that a temporary copy made by changing the extension would share: "a.tmp" itself, "a.db", "a.cdb".
    const std::vector<std::string> names = {"a.tmp", "a.db", "a.cdb"};
    for (const auto& name : names) WriteAll(Folder() / name, "rows of " + name);
    fs::create_directories(Folder() / "BACKUP");
    WriteAll(Folder() / "BACKUP" / ".a.db.Xy12Zq.tmp", std::string(4096, 'k')); // left by a killed backup of a.db
    WriteAll(Folder() / "BACKUP" / ".b.db.Xy12Zq.tmp", "another database's"); // not a.db's: stays
    for (const auto& name : names) ASSERT_EQ(BackupDatabase((Folder() / name).string(), false), kBackupDone) << name;
    ASSERT_EQ(BackupDatabase((Folder() / "a.db").string(), false), kBackupDone); // again, over its read-only copy
    std::set<std::string> left;
    for (const auto& entry : fs::directory_iterator(Folder() / "BACKUP")) left.insert(entry.path().filename().string());
    EXPECT_EQ(left, (std::set<std::string>{"a.tmp", "a.db", "a.cdb", ".b.db.Xy12Zq.tmp"}));
    for (const auto& name : names) EXPECT_EQ(ReadAll(Folder() / "BACKUP" / name), "rows of " + name) << name;
}

TEST_P(DbFileCopyTest, BackupOfTodayNeedsANonEmptyCopyOfTheSameDay) {
    const fs::path file = Folder() / "day.db";
    WriteAll(file, "rows");
    fs::create_directories(Folder() / "BACKUP");
    WriteAll(Folder() / "BACKUP" / "day.db", "");
    EXPECT_FALSE(BackupOfTodayExists(file.string())); // empty
    WriteAll(Folder() / "BACKUP" / "day.db", "rows");
    EXPECT_TRUE(BackupOfTodayExists(file.string()));
    fs::last_write_time(Folder() / "BACKUP" / "day.db", fs::last_write_time(file) - std::chrono::hours(24 * 3));
    EXPECT_FALSE(BackupOfTodayExists(file.string())); // an older copy
}

TEST_P(DbFileCopyTest, SwitchMovesTheConnectionAndRemovesTheLogs) {
    if (IsPostgres()) GTEST_SKIP() << "database files exist only in local mode";
    std::string current;
    gDatabase.GetDatabaseFile(current);
    const fs::path other = Folder() / "archive copy" / "ARC 2024.db";
    fs::create_directories(other.parent_path());
    ASSERT_TRUE(CopyBinaryFile(current, other.string()));
    WriteAll(fs::path(current).parent_path() / "DERVAPP.LOG", "log");
    WriteAll(other.parent_path() / "ARCHIVE.WLG", "log");

    ASSERT_TRUE(SwitchDatabaseFile(other.string()));
    std::string now;
    gDatabase.GetDatabaseFile(now);
    EXPECT_EQ(now, other.string());
    EXPECT_TRUE(gDatabase.IsOpen());
    EXPECT_FALSE(fs::exists(fs::path(current).parent_path() / "DERVAPP.LOG"));
    EXPECT_FALSE(fs::exists(other.parent_path() / "ARCHIVE.WLG"));

    // A file that cannot be opened: reported by the result (and the layer's own box), connection closed.
    EXPECT_FALSE(SwitchDatabaseFile((Folder() / "missing" / "none.db").string()));
    EXPECT_FALSE(gDatabase.IsOpen());
    gDatabase.SetDatabaseFile(current);
    ASSERT_TRUE(gDatabase.OpenDB());
}

// A path without a folder names a file of the working folder: its copy goes into "BACKUP" there, and a switch
// from such a file removes the log of the working folder.
TEST_P(DbFileCopyTest, PathsWithoutAFolderAreInTheWorkingFolder) {
    struct WorkingFolder {
        fs::path before = fs::current_path();
        ~WorkingFolder() { fs::current_path(before); }
    } restore;
    fs::current_path(Folder());
    WriteAll("bare.db", "bare rows");
    EXPECT_EQ(BackupDatabase("bare.db", false), kBackupDone);
    EXPECT_EQ(ReadAll(Folder() / "BACKUP" / "bare.db"), "bare rows");
    EXPECT_TRUE(BackupOfTodayExists("bare.db"));

    if (!IsPostgres()) {
        std::string current;
        gDatabase.GetDatabaseFile(current);
        ASSERT_TRUE(CopyBinaryFile(current, (Folder() / "switched.db").string()));
        ASSERT_TRUE(SwitchDatabaseFile("switched.db"));
        WriteAll("DERVAPP.LOG", "log");
        fs::create_directories("elsewhere");
        ASSERT_TRUE(CopyBinaryFile(current, (Folder() / "elsewhere" / "next.db").string()));
        EXPECT_TRUE(SwitchDatabaseFile((Folder() / "elsewhere" / "next.db").string()));
        EXPECT_FALSE(fs::exists(Folder() / "DERVAPP.LOG")) << "the log beside the bare file name";
        gDatabase.SetDatabaseFile(current);
        EXPECT_TRUE(gDatabase.OpenDB());
    }
}

DERVANE_DB_TEST_SUITE(DbFileCopyTest);

TEST(FileCopy, CopyBinaryFileCopiesEveryByteAndReportsAMissingSource) {
    const fs::path folder = fs::temp_directory_path() / ("dv_copy_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    std::string data(200000, '\0');
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7 + 3);
    WriteAll(folder / "a b.bin", data);
    EXPECT_TRUE(CopyBinaryFile((folder / "a b.bin").string(), (folder / "c d.bin").string()));
    EXPECT_EQ(ReadAll(folder / "c d.bin"), data);
    EXPECT_FALSE(CopyBinaryFile((folder / "none").string(), (folder / "c d.bin").string()));
    EXPECT_EQ(fs::file_size(folder / "c d.bin"), 0u);
    fs::remove_all(folder);
}

TEST(FileCopy, FreeDiskBytesOfMissingFoldersIsZeroAndTheCurrentFolderStays) {
    const fs::path before = fs::current_path();
    EXPECT_EQ(GetFreeDiskBytes(""), 0u);
    EXPECT_EQ(GetFreeDiskBytes("/no/such/folder/x.db"), 0u);
    EXPECT_GT(GetFreeDiskBytes(fs::temp_directory_path().string()), 0u);
    EXPECT_EQ(fs::current_path(), before);

    // More than 4 GB free is reported whole, not cut to 32 bits (other programs may write meanwhile).
    const fs::space_info space = fs::space(fs::temp_directory_path());
    if (space.available <= (std::uint64_t{5} << 30)) GTEST_SKIP() << "the test folder's disk has 5 GB free or less";
    const std::uint64_t reported = GetFreeDiskBytes(fs::temp_directory_path().string());
    EXPECT_GT(reported, std::uint64_t{4} << 30);
    const std::uint64_t gap = reported > space.available ? reported - space.available : space.available - reported;
    EXPECT_LT(gap, std::uint64_t{256} << 20);
}

TEST(FileCopy, RunProcessAndWaitTakesAnArgumentVector) {
    const fs::path folder = fs::temp_directory_path() / ("dv_run_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    int code = 0;
    // Arguments are passed as they stand: no shell sees the ';' or the blank.
    EXPECT_TRUE(RunProcessAndWait({"sh", "-c", "printf '%s' \"$1$DV_SECRET\"", "x", "a b; rm -rf /"}, &code,
                                  {{"DV_SECRET", "!pw"}}, (folder / "out.txt").string()));
    EXPECT_EQ(code, 0);
    EXPECT_EQ(ReadAll(folder / "out.txt"), "a b; rm -rf /!pw");
    EXPECT_TRUE(RunProcessAndWait({"sh", "-c", "exit 3"}, &code));
    EXPECT_EQ(code, 3);
    EXPECT_FALSE(RunProcessAndWait({"dervane-no-such-tool"}, &code));
    EXPECT_FALSE(RunProcessAndWait({}));
    fs::remove_all(folder);
}

TEST(FileCopy, EmptyDirectoryDeletesFilesAndKeepsSubfolders) {
    const fs::path folder = fs::temp_directory_path() / ("dv_empty_" + std::to_string(::getpid()));
    fs::create_directories(folder / "sub");
    WriteAll(folder / "one.db", "1");
    WriteAll(folder / "two words.txt", "2");
    WriteAll(folder / "sub" / "kept.txt", "3");
    EXPECT_TRUE(EmptyDirectory(folder.string()));
    EXPECT_FALSE(fs::exists(folder / "one.db"));
    EXPECT_FALSE(fs::exists(folder / "two words.txt"));
    EXPECT_TRUE(fs::exists(folder / "sub" / "kept.txt"));
    EXPECT_FALSE(EmptyDirectory((folder / "none").string()));
    fs::remove_all(folder);
}

} // namespace
