// Round trips of encrypted one-member archives, and the clean failures callers rely on.
#include "platform/zip/ZipArchive.h"

#include "platform/os/ReplacingFile.h"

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

    // A disk that fills before the new archive is on disk leaves the old one whole, and nothing else behind.
    platform::os::InjectReplacingFileFault(2);
    ZipResult full = WriteMember(Path("c.tfm"), "c.vts", "third", "p");
    platform::os::InjectReplacingFileFault(0);
    EXPECT_FALSE(full);
    EXPECT_NE(full.error.find("No space left"), std::string::npos) << full.error;
    ASSERT_TRUE(ReadMember(Path("c.tfm"), "c.vts", "p", back));
    EXPECT_EQ(back, "second");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST_F(ZipArchiveTest, EmptyPasswordStoresPlainMember) {
    ASSERT_TRUE(WriteMember(Path("e.zip"), "e.txt", "", ""));
    std::string back = "stale";
    ASSERT_TRUE(ReadMember(Path("e.zip"), "e.txt", "", back));
    EXPECT_EQ(back, "");
}

namespace {

// Rewrites the uncompressed size that the local header and the central directory declare for the one member.
void DeclareSize(const std::string& path, std::uint32_t size) {
    std::string bytes;
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    auto patch = [&](const char* signature, size_t offset) {
        size_t at = bytes.find(std::string(signature, 4));
        ASSERT_NE(at, std::string::npos);
        for (int i = 0; i < 4; ++i) bytes[at + offset + i] = static_cast<char>((size >> (8 * i)) & 0xFF);
    };
    patch("PK\x03\x04", 22);
    patch("PK\x01\x02", 24);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

} // namespace

TEST_F(ZipArchiveTest, DeclaredSizesAreNeverTrusted) {
    const std::string content = "workbook 1\nsheet \"Sheet1\"\ncell A1 42\n";
    struct Case {
        const char* name;
        std::uint32_t declared;
        const char* error;
    } cases[] = {
        {"huge.sst", 0xF0000000u, "too large"}, // a small template claiming 4 GB: refused before any allocation
        {"short.sst", 5, "damaged"},             // more data than declared
        {"long.sst", 1000, "damaged"},           // less data than declared
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(WriteMember(Path(c.name), "t.vts", content, ""));
        DeclareSize(Path(c.name), c.declared);
        std::string back = "stale";
        ZipResult r = ReadMember(Path(c.name), "t.vts", "", back);
        EXPECT_FALSE(r) << c.name;
        EXPECT_NE(r.error.find(c.error), std::string::npos) << c.name << ": " << r.error;
        EXPECT_TRUE(back.empty()) << c.name;
    }

    ASSERT_TRUE(WriteMember(Path("big.sst"), "big.vts", std::string(5000, 'x'), "p"));
    std::string back;
    ZipResult capped = ReadMember(Path("big.sst"), "big.vts", "p", back, 4096);
    EXPECT_FALSE(capped);
    EXPECT_NE(capped.error.find("too large"), std::string::npos) << capped.error;
    EXPECT_TRUE(ReadMember(Path("big.sst"), "big.vts", "p", back, 5000));
}
