// Files replaced whole or not at all: the new contents arrive complete, and a failure at any step (write, flush,
// rename) leaves the old file as it was and no temporary file behind.
#include "platform/os/ReplacingFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace platform::os;

namespace {

class ReplacingFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("replacing-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    void TearDown() override {
        InjectReplacingFileFault(0);
        fs::remove_all(dir);
    }
    std::string Read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    size_t FilesInFolder() { return std::distance(fs::directory_iterator(dir), fs::directory_iterator()); }
    fs::path dir;
};

TEST_F(ReplacingFileTest, NewContentsReplaceTheOldAndKeepTheirPermissions) {
    const fs::path target = dir / "book.vts";
    std::string error;
    ASSERT_TRUE(WriteFileReplacing(target, "first", error)) << error;
    ::chmod(target.c_str(), 0600);
    ASSERT_TRUE(WriteFileReplacing(target, "second, longer", error)) << error;
    EXPECT_EQ(Read(target), "second, longer");
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(FilesInFolder(), 1u);
}

TEST_F(ReplacingFileTest, AFailureAtAnyStepLeavesTheOldFileWhole) {
    const fs::path target = dir / "book.vts";
    std::string error;
    ASSERT_TRUE(WriteFileReplacing(target, "old contents", error));
    for (int step : {1, 2, 3}) { // the write, the flush, the rename
        InjectReplacingFileFault(step);
        EXPECT_FALSE(WriteFileReplacing(target, "new contents that never arrive", error)) << step;
        EXPECT_NE(error.find("No space left"), std::string::npos) << error;
        EXPECT_NE(error.find(target.string()), std::string::npos) << error;
        EXPECT_EQ(Read(target), "old contents") << step;
        EXPECT_EQ(FilesInFolder(), 1u) << "no temporary file is left, step " << step;
    }
    EXPECT_FALSE(WriteFileReplacing((dir / "missing" / "x.vts").string(), "x", error));
    EXPECT_NE(error.find("No such file"), std::string::npos) << error;
}

TEST_F(ReplacingFileTest, WritersThatOpenByNameWriteTheTemporaryFile) {
    const fs::path target = dir / "report.xlsx";
    ReplacingFile file(target);
    ASSERT_TRUE(file.Ok());
    EXPECT_EQ(fs::path(file.Name()).parent_path(), dir);
    std::ofstream(file.Name(), std::ios::binary | std::ios::trunc) << "written by name";
    EXPECT_FALSE(fs::exists(target));
    ASSERT_TRUE(file.Commit());
    EXPECT_EQ(Read(target), "written by name");
}

TEST_F(ReplacingFileTest, ATemporaryNameOfTheCallersPatternLiesBesideTheTarget) {
    const fs::path target = dir / "trips.db";
    ReplacingFile file(target, (dir / ".trips.db.XXXXXX.tmp").string());
    ASSERT_TRUE(file.Ok());
    const std::string name = fs::path(file.Name()).filename().string();
    EXPECT_EQ(name.size(), std::string(".trips.db.XXXXXX.tmp").size());
    EXPECT_EQ(name.substr(0, 10), ".trips.db.");
    EXPECT_EQ(name.substr(name.size() - 4), ".tmp");
    ASSERT_TRUE(file.Write("copy") && file.Commit());
    EXPECT_EQ(Read(target), "copy");
    EXPECT_EQ(FilesInFolder(), 1u);
    ReplacingFile unpatterned(target, (dir / "no-placeholder").string());
    EXPECT_FALSE(unpatterned.Ok());
}

// Any name the system takes can be replaced, also one of 249 to 255 bytes, where the target's name and seven more
// characters would be too long for the folder: the temporary name is cut then (already from 242 bytes on, leaving
// room for a writer's own temporary name beside it), never inside a character.
TEST_F(ReplacingFileTest, NamesUpToTheLongestTheFolderTakesAreReplaced) {
    const std::string accented = "Transports Bélanger & Fils ";
    for (const std::size_t bytes : {241u, 242u, 248u, 249u, 254u, 255u}) {
        for (const std::string& start : {std::string(), accented}) {
            std::string name = start;
            while (name.size() + 2 <= bytes - 4) name += "é";
            name += std::string(bytes - 4 - name.size(), 'x') + ".txt";
            ASSERT_EQ(name.size(), bytes);
            SCOPED_TRACE(name);
            const fs::path target = dir / name;
            std::ofstream(target) << "old";
            {
                ReplacingFile file(target.string());
                ASSERT_TRUE(file.Ok()) << file.ErrorText();
                EXPECT_LE(fs::path(file.Name()).filename().string().size() + 7, 255u);
            }
            std::string error;
            EXPECT_TRUE(WriteFileReplacing(target.string(), "new", error)) << error;
            EXPECT_EQ(Read(target), "new");
            EXPECT_EQ(FilesInFolder(), 1u);
            fs::remove(target);
        }
    }
}

// Another program's file made durable under its final name: a failed flush or rename leaves it where it was and
// the old file under the final name whole.
TEST_F(ReplacingFileTest, AFileRenamedDurablyIsFlushedFirst) {
    const fs::path written = dir / "dump.part", target = dir / "dump";
    std::ofstream(target) << "yesterday";
    std::string error;
    for (int step : {1, 2}) { // the flush, the rename
        std::ofstream(written) << "today";
        InjectReplacingFileFault(step);
        EXPECT_FALSE(RenameDurably(written, target, error)) << step;
        EXPECT_NE(error.find("No space left"), std::string::npos) << error;
        EXPECT_EQ(Read(target), "yesterday") << step;
        EXPECT_EQ(Read(written), "today") << step;
    }
    InjectReplacingFileFault(0);
    ASSERT_TRUE(RenameDurably(written, target, error)) << error;
    EXPECT_EQ(Read(target), "today");
    EXPECT_FALSE(fs::exists(written));
    EXPECT_FALSE(RenameDurably(written, target, error));
}

} // namespace
