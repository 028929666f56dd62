// Round trips of encrypted one-member archives, and the clean failures callers rely on.
#include "platform/zip/ZipArchive.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using namespace platform::zip;

class ZipArchiveTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("ziptest-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string Path(const char* name) const { return (dir / name).string(); }
    fs::path dir;
};

TEST_F(ZipArchiveTest, EncryptedMemberReadsBackOnlyWithItsPassword) {
    std::string content = "workbook 1\nsheet \"Sheet1\"\n";
    content += std::string(5000, 'x');
    ASSERT_TRUE(WriteMember(Path("a.sst"), "a.vts", content, "s3cret"));
    EXPECT_EQ(ListMembers(Path("a.sst")), std::vector<std::string>{"a.vts"});

    std::string back;
    ASSERT_TRUE(ReadMember(Path("a.sst"), "A.VTS", "s3cret", back)); // member names ignore case
    EXPECT_EQ(back, content);

    ZipResult wrong = ReadMember(Path("a.sst"), "a.vts", "guess", back);
    EXPECT_FALSE(wrong);
    EXPECT_NE(wrong.error.find("password"), std::string::npos) << wrong.error;
    EXPECT_TRUE(back.empty());

    EXPECT_FALSE(ReadMember(Path("a.sst"), "a.vts", "", back));
    // Nothing but the archive is in the folder: no member was unpacked beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST_F(ZipArchiveTest, MissingArchiveMemberOrDamagedFileFails) {
    std::string back;
    EXPECT_FALSE(ReadMember(Path("none.sst"), "x.vts", "p", back));

    ASSERT_TRUE(WriteMember(Path("b.sst"), "b.vts", "data", "p"));
    ZipResult missing = ReadMember(Path("b.sst"), "other.vts", "p", back);
    EXPECT_FALSE(missing);
    EXPECT_NE(missing.error.find("other.vts"), std::string::npos);

    std::ofstream(Path("junk.sst")) << "not a zip archive";
    EXPECT_FALSE(ReadMember(Path("junk.sst"), "junk.vts", "p", back));
}

TEST_F(ZipArchiveTest, RewriteReplacesTheArchiveAndFailedWriteKeepsTheOld) {
    ASSERT_TRUE(WriteMember(Path("c.tfm"), "c.vts", "first", "p"));
    ASSERT_TRUE(WriteMember(Path("c.tfm"), "c.vts", "second", "p"));
    std::string back;
    ASSERT_TRUE(ReadMember(Path("c.tfm"), "c.vts", "p", back));
    EXPECT_EQ(back, "second");

    EXPECT_FALSE(WriteMember((dir / "no-such-folder" / "d.tfm").string(), "d.vts", "x", "p"));
    ASSERT_TRUE(ReadMember(Path("c.tfm"), "c.vts", "p", back));
    EXPECT_EQ(back, "second");
}

TEST_F(ZipArchiveTest, EmptyPasswordStoresPlainMember) {
    ASSERT_TRUE(WriteMember(Path("e.zip"), "e.txt", "", ""));
    std::string back = "stale";
    ASSERT_TRUE(ReadMember(Path("e.zip"), "e.txt", "", back));
    EXPECT_EQ(back, "");
}
