// File writes in 16 KB pieces at each position, open failures as quorvx_diskio, text trimming and folder paths.
#include "foundation/util/FileHelpers.h"

#include "foundation/util/QuorvExceptions.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <unistd.h>

namespace {

class FileHelpersTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/dervane-util-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder_ = pattern;
    }
    void TearDown() override {
        filehelpers_detail::SetWriteFunction(nullptr);
        std::filesystem::remove_all(folder_);
    }
    std::string PathOf(const char* name) const { return folder_ + "/" + name; }
    static std::string Contents(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static void Put(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

    std::string folder_;
};

std::vector<std::size_t> pieces;
ssize_t RecordingWrite(int fd, const void* data, std::size_t size) {
    pieces.push_back(size);
    return ::write(fd, data, size);
}
int calls = 0;
ssize_t FailingSecondWrite(int fd, const void* data, std::size_t size) {
    return ++calls == 2 ? -1 : ::write(fd, data, size);
}
ssize_t ShortFirstWrite(int fd, const void* data, std::size_t size) { return ::write(fd, data, size / 2); }

} // namespace

TEST_F(FileHelpersTest, EachPositionOnAnExistingFile) {
    struct Case {
        long position;
        std::string result;
    } cases[] = {
        {kWriteReplace, "xy"},        // a new, empty file replaces the old one
        {kWriteAppend, "abcdefxy"},
        {kWriteFromStart, "xycdef"},  // from the start, the rest kept
        {2, "abxyef"},
        {8, std::string("abcdef\0\0xy", 10)}, // past the end: the gap reads as zeros
    };
    for (const Case& c : cases) {
        const std::string path = PathOf("data.txt");
        Put(path, "abcdef");
        EXPECT_EQ(WriteFileData(path, "xy", 2, c.position), 2u);
        EXPECT_EQ(Contents(path), c.result) << "position " << c.position;
    }
}

TEST_F(FileHelpersTest, MissingFileIsCreatedAtEveryPosition) {
    for (long position : {kWriteReplace, kWriteAppend, kWriteFromStart, 0L}) {
        const std::string path = PathOf("new.txt");
        std::filesystem::remove(path);
        EXPECT_EQ(WriteFileData(path, "hello", 5, position), 5u);
        EXPECT_EQ(Contents(path), "hello");
    }
}

TEST_F(FileHelpersTest, WritesIn16KPieces) {
    pieces.clear();
    filehelpers_detail::SetWriteFunction(&RecordingWrite);
    const std::string buffer(40000, 'q');
    EXPECT_EQ(WriteFileData(PathOf("big.bin"), buffer.data(), buffer.size(), kWriteReplace), 40000u);
    EXPECT_EQ(pieces, (std::vector<std::size_t>{16384, 16384, 7232}));
    EXPECT_EQ(Contents(PathOf("big.bin")), buffer);
}

TEST_F(FileHelpersTest, FailedOrShortPieceEndsTheWriteAndCountsWhatWasWritten) {
    const std::string buffer(40000, 'q');
    calls = 0;
    filehelpers_detail::SetWriteFunction(&FailingSecondWrite);
    EXPECT_EQ(WriteFileData(PathOf("a.bin"), buffer.data(), buffer.size(), kWriteReplace), 16384u);
    EXPECT_EQ(Contents(PathOf("a.bin")).size(), 16384u);

    filehelpers_detail::SetWriteFunction(&ShortFirstWrite);
    EXPECT_EQ(WriteFileData(PathOf("b.bin"), buffer.data(), buffer.size(), kWriteReplace), 8192u);
}

TEST_F(FileHelpersTest, UnopenableFileThrowsDiskioWithPathAndErrno) {
    const std::string path = PathOf("no/such/folder/file.txt");
    try {
        WriteFileData(path, "x", 1, kWriteAppend);
        FAIL() << "no exception";
    } catch (const quorvx_diskio& error) {
        EXPECT_EQ(error.Path(), path);
        EXPECT_EQ(error.ErrorNumber(), ENOENT);
    }
}

TEST(QuorvExceptions, TextsAreCut) {
    EXPECT_EQ(quorvx_diskio(std::string(300, 'p'), 2).Path().size(), 259u);
    EXPECT_EQ(quorvx_diskio("", 0).Path(), "");
    quorvx_memory memory(std::string(100, 'm'), 4096);
    EXPECT_EQ(memory.Text().size(), 80u);
    EXPECT_EQ(memory.Size(), 4096);
    EXPECT_EQ(memory.Second(), 0);
    EXPECT_STREQ(quorvx_memory("Report style", 64).what(), "Report style");
}

TEST(TrimText, WhiteSpaceAtBothEnds) {
    struct Case {
        const char *in, *out;
    } cases[] = {
        {" \t two words \r\n", "two words"}, {"   ", ""}, {"", ""}, {"x", "x"}, {"\v\fa b\f", "a b"},
    };
    for (const Case& c : cases) {
        std::string text = c.in;
        EXPECT_EQ(TrimText(text), std::string(c.out).size());
        EXPECT_EQ(text, c.out);
    }
}

TEST(EnsureTrailingBackslash, OneSeparatorAtTheEnd) {
    struct Case {
        const char *in, *out;
    } cases[] = {
        {"/data/forms //  ", "/data/forms/"}, {"/data/forms", "/data/forms/"}, {"/data/forms/", "/data/forms/"},
        {"", "/"},
    };
    for (const Case& c : cases) {
        std::string folder = c.in;
        EnsureTrailingBackslash(folder);
        EXPECT_EQ(folder, c.out);
    }
}
