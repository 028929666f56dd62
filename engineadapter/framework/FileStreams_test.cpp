// Typed file streams, file clients that write, the name hash, the name table's copy and the block allocator.
#include "engineadapter/framework/FileStreams.h"
#include "engineadapter/framework/ListMgr.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

class Streams : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() /
                  ("streams-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::string Path(const char* name) const { return (folder_ / name).string(); }
    // A file of the words first, first + 1, ...
    std::string Words(const char* name, std::uint32_t first, std::uint32_t n) const {
        std::ofstream out(Path(name), std::ios::binary | std::ios::trunc);
        for (std::uint32_t w = first; w < first + n; ++w) out.write(reinterpret_cast<const char*>(&w), 4);
        return Path(name);
    }
    static std::vector<QuorvULong> Contents(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::vector<QuorvULong> words;
        QuorvULong w = 0;
        while (in.read(reinterpret_cast<char*>(&w), 4)) words.push_back(w);
        return words;
    }

    std::filesystem::path folder_;
};

TEST_F(Streams, AStreamReadsWholeRecordsByIndexAndReopensForReading) {
    const std::string path = Words("ids.dat", 10, 5);
    TQuorvFileStream<QuorvULong> stream;
    QuorvULong buffer[4] = {};
    EXPECT_EQ(stream.RecordCount(), 0u) << "never opened";
    EXPECT_EQ(stream.Read(0, buffer, 1), 0u);
    EXPECT_FALSE(stream.Close());
    ASSERT_TRUE(stream.Open(path.c_str(), 1)) << stream.ErrorText();
    EXPECT_EQ(stream.RecordCount(), 5u);
    struct Case {
        std::uint32_t index, n, read, first;
    } cases[] = {{0, 1, 1, 10}, {2, 3, 3, 12}, {4, 3, 1, 14}, {5, 1, 0, 0}, {0xFFFFFFFFu, 2, 0, 0}};
    for (const Case& c : cases) {
        buffer[0] = 0;
        EXPECT_EQ(stream.Read(c.index, buffer, c.n), c.read) << c.index;
        EXPECT_EQ(buffer[0], c.first) << c.index;
    }
    EXPECT_EQ(stream.Read(0, nullptr, 1), 0u);
    EXPECT_EQ(stream.Write(0, buffer, 1), 0u) << "opened for reading";
    EXPECT_TRUE(stream.Close());
    EXPECT_FALSE(stream.Close());
    EXPECT_EQ(stream.RecordCount(), 5u) << "opened again for reading";
    EXPECT_EQ(stream.OpenState(), 1);
}

TEST_F(Streams, DamagedOrMissingFilesAreRefusedWithTheReason) {
    {
        std::ofstream out(Path("torn.dat"), std::ios::binary);
        out << "0123456789abc";  // 13 bytes: three records and a piece
    }
    TQuorvFileStream<QuorvULong> stream;
    EXPECT_FALSE(stream.Open(Path("torn.dat").c_str(), 1));
    EXPECT_NE(stream.ErrorText().find("torn.dat is damaged"), std::string::npos) << stream.ErrorText();
    EXPECT_NE(stream.ErrorText().find("13 bytes"), std::string::npos) << stream.ErrorText();
    EXPECT_EQ(stream.RecordCount(), 0u);
    EXPECT_FALSE(stream.Open(Path("none.dat").c_str(), 1));
    EXPECT_NE(stream.ErrorText().find("Cannot open"), std::string::npos) << stream.ErrorText();
    EXPECT_FALSE(stream.Open(folder_.c_str(), 1)) << "a folder is no file of records";
    const std::string whole = Words("whole.dat", 1, 2);
    for (int mode : {0, -2}) {  // an open state of 0 or below would hide an open file
        EXPECT_FALSE(stream.Open(whole.c_str(), mode)) << mode;
        EXPECT_NE(stream.ErrorText().find("Unknown open mode"), std::string::npos) << stream.ErrorText();
        EXPECT_EQ(stream.OpenState(), 0) << mode;
        EXPECT_FALSE(stream.Close()) << mode;
    }

    TFileStreamFC<QuorvULong> client;
    EXPECT_FALSE(client.Open(Path("torn.dat").c_str(), 1));
    EXPECT_NE(client.ErrorText().find("is damaged"), std::string::npos) << client.ErrorText();
    EXPECT_FALSE(client.Open(Path("no/such/folder.dat").c_str(), 1));
    EXPECT_NE(client.ErrorText().find("Cannot open"), std::string::npos) << client.ErrorText();
    EXPECT_EQ(std::filesystem::file_size(Path("torn.dat")), 13u) << "a refused file is left as it was";
}

TEST_F(Streams, AFileWrittenWholeReplacesTheOldOneOnlyWhenClosedWithEveryWriteDone) {
    const std::string path = Words("ids.dat", 1, 2);
    const QuorvULong words[] = {7, 8, 9};
    {
        TQuorvFileStream<QuorvULong> stream;
        ASSERT_TRUE(stream.Open(path.c_str(), 3)) << stream.ErrorText();
        EXPECT_EQ(stream.Write(0, words, 3), 3u);
        EXPECT_EQ(stream.RecordCount(), 3u);
        EXPECT_EQ(Contents(path), (std::vector<QuorvULong>{1, 2})) << "the old file until the stream closes";
        EXPECT_TRUE(stream.Close());
    }
    EXPECT_EQ(Contents(path), (std::vector<QuorvULong>{7, 8, 9}));
    {
        TQuorvFileStream<QuorvULong> stream;  // the destructor closes, and so replaces
        ASSERT_TRUE(stream.Open(path.c_str(), 3));
        EXPECT_EQ(stream.Write(1, words, 1), 1u);
    }
    EXPECT_EQ(Contents(path), (std::vector<QuorvULong>{0, 7}));
    // A full disk when the new file is flushed: the old file stays, the failure is reported.
    TQuorvFileStream<QuorvULong> stream;
    ASSERT_TRUE(stream.Open(path.c_str(), 3));
    EXPECT_EQ(stream.Write(0, words, 3), 3u);
    platform::os::InjectReplacingFileFault(1);
    EXPECT_FALSE(stream.Close());
    platform::os::InjectReplacingFileFault(0);
    EXPECT_FALSE(stream.ErrorText().empty());
    EXPECT_EQ(Contents(path), (std::vector<QuorvULong>{0, 7}));
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder_)) ++files;
    EXPECT_EQ(files, 1u) << "no temporary file is left behind";

    // Opening another file while one written whole is still open closes that one first: when its replacement
    // fails, that is the answer, and nothing else is opened.
    const std::string other = Words("other.dat", 5, 1);
    ASSERT_TRUE(stream.Open(path.c_str(), 3));
    EXPECT_EQ(stream.Write(0, words, 3), 3u);
    platform::os::InjectReplacingFileFault(1);
    EXPECT_FALSE(stream.Open(other.c_str(), 1));
    platform::os::InjectReplacingFileFault(0);
    EXPECT_FALSE(stream.ErrorText().empty());
    EXPECT_EQ(stream.OpenState(), 0);
    EXPECT_EQ(Contents(path), (std::vector<QuorvULong>{0, 7}));
    ASSERT_TRUE(stream.Open(other.c_str(), 1)) << "closed now: the next open goes ahead";
    EXPECT_EQ(stream.RecordCount(), 1u);
}

TEST_F(Streams, AClientStreamThatFailsToOpenNeverFallsBackOnItsFormerFile) {
    const std::string former = Words("former.dat", 1, 3);
    {
        std::ofstream out(Path("torn.dat"), std::ios::binary);
        out << "0123456789abc";
    }
    TFileStreamFC<QuorvULong> stream;
    ASSERT_TRUE(stream.Open(former.c_str(), 1)) << stream.ErrorText();
    EXPECT_TRUE(stream.Close());
    EXPECT_FALSE(stream.Open(Path("torn.dat").c_str(), 1));
    EXPECT_EQ(stream.RecordCount(), 0u) << "opening again tries the refused file, not the former one";
    const QuorvULong word = 9;
    EXPECT_EQ(stream.Write(0, &word, 1), 0u);
    EXPECT_EQ(Contents(former), (std::vector<QuorvULong>{1, 2, 3})) << "the former file is never written";
}

TEST_F(Streams, RecordsAreWrittenInPlaceThroughAStreamOrAFileClient) {
    const QuorvULong words[] = {40, 41};
    {
        TQuorvFileStream<QuorvULong> stream;
        ASSERT_TRUE(stream.Open(Path("made.dat").c_str(), 2));  // made when missing
        EXPECT_EQ(stream.Write(3, words, 2), 2u);
        EXPECT_TRUE(stream.Flush());
    }
    EXPECT_EQ(Contents(Path("made.dat")), (std::vector<QuorvULong>{0, 0, 0, 40, 41}));

    const std::string path = Words("client.dat", 100, 6);
    TFileStreamFC<QuorvULong> stream;
    EXPECT_FALSE(stream.Flush()) << "no client yet";
    ASSERT_TRUE(stream.Open(path.c_str(), 1)) << stream.ErrorText();
    EXPECT_EQ(stream.RecordCount(), 6u);
    QuorvULong buffer[3] = {};
    EXPECT_EQ(stream.Read(2, buffer, 3), 3u);  // 12 bytes from byte 8
    EXPECT_EQ(buffer[0], 102u);
    EXPECT_EQ(buffer[2], 104u);
    EXPECT_EQ(stream.Read(5, buffer, 3), 1u) << "whole records only, up to the end";
    EXPECT_EQ(stream.Write(1, words, 2), 2u);
    EXPECT_TRUE(stream.Flush());
    EXPECT_TRUE(stream.Close());
    EXPECT_FALSE(stream.Close());
    EXPECT_EQ(stream.Read(0, buffer, 1), 0u) << "closed";
    EXPECT_EQ(stream.RecordCount(), 6u) << "opened again";
    EXPECT_EQ(Contents(path), (std::vector<QuorvULong>{100, 40, 41, 103, 104, 105}));
}

TEST_F(Streams, FileClientsWriteAndReadNoFurtherThanTheirRecords) {
    FileClientFlex<MSTNameIndex, 1> none;
    MSTNameIndex record{5, 6};
    EXPECT_EQ(none.Get(0, &record, 1), 0u);
    EXPECT_EQ(none.Put(0, &record, 1), 0u);
    EXPECT_EQ(none.GetRecCnt(), 0u);
    EXPECT_FALSE(none.Flush());

    FileClientFlex<MSTNameIndex, 1> reader(Quorvustring(folder_.c_str()), "index.dat", kFileRead);
    EXPECT_EQ(reader.GetAccessor(), nullptr) << "reading a file that is not there";
    EXPECT_NE(reader.ErrorText().find("index.dat"), std::string::npos);

    FileClientFlex<MSTNameIndex, 1> client(Quorvustring(folder_.c_str()), "index.dat", kFileReadWriteCreate);
    ASSERT_NE(client.GetAccessor(), nullptr) << client.ErrorText();
    const MSTNameIndex records[] = {{1, 2}, {3, 4}, {5, 6}};
    EXPECT_EQ(client.Put(0, records, 3), 3u);
    EXPECT_TRUE(client.Flush());
    EXPECT_EQ(client.GetRecCnt(), 3u);
    MSTNameIndex read[3] = {};
    EXPECT_EQ(client.Get(1, read, 3), 2u);
    EXPECT_EQ(read[1].id, 6u);
    EXPECT_EQ(client.Get(3, read, 1), 0u);
    EXPECT_EQ(client.Read(2), 1u);
    EXPECT_EQ(client.Record(0).offset, 5u);

    FileClientFlex<MSTNameIndex, 1> readOnly(Quorvustring(folder_.c_str()), "index.dat", kFileRead);
    EXPECT_EQ(readOnly.Put(0, records, 1), 0u) << "a reading client writes nothing";
    EXPECT_FALSE(readOnly.Flush());
}

// A hash that counts the keys it deletes.
struct CountingHash : TQuorvIHash<MSTNameHolder> {
    using TQuorvIHash::TQuorvIHash;
    void DeleteKey(Quorvustring* key) override {
        ++deleted;
        TQuorvIHash::DeleteKey(key);
    }
    int deleted = 0;
};

TEST(NameHash, KeysAreFoundOnceAndDeletedOnlyWhenOwned) {
    for (bool fromAllocator : {true, false}) {
        CountingHash hash(7, true, fromAllocator);
        for (const char* name : {"Chicago", "Peoria", "Joliet", "Chicago"}) hash.Add(new Quorvustring(name));
        EXPECT_EQ(hash.Count(), 3u);
        EXPECT_EQ(hash.deleted, 1) << "the second Chicago";
        ASSERT_NE(hash.Find("Peoria"), nullptr);
        EXPECT_EQ(hash.Find("peoria"), nullptr);
        TQuorvIHash<MSTNameHolder> copy(hash);
        hash.Teardown();
        EXPECT_EQ(hash.deleted, 4);
        EXPECT_EQ(hash.Count(), 0u);
        EXPECT_EQ(hash.Find("Joliet"), nullptr);
        EXPECT_NE(copy.Find("Joliet"), nullptr) << "a copy has keys of its own";
        EXPECT_EQ(copy.Count(), 3u);
    }
    Quorvustring kept("Springfield");
    {
        CountingHash borrowed(4, false, true);
        EXPECT_TRUE(borrowed.Add(&kept));
        EXPECT_FALSE(borrowed.Add(&kept));
    }
    EXPECT_EQ(kept, Quorvustring("Springfield"));
    MSTNameData a{Quorvustring("Rockford"), {}}, b{Quorvustring("Rockford"), {1, 2}};
    EXPECT_EQ(a.HashValue(), b.HashValue());
    const MSTNameData c{Quorvustring("Rockfort"), {}};
    EXPECT_NE(a.HashValue(), c.HashValue());
}

TEST_F(Streams, ACopiedNameTableHasItsOwnStreamAndHash) {
    const std::string path = Words("names.idx", 0, 4);  // two index records
    MultiStringTable table;
    ASSERT_TRUE(table.index_.Open(path.c_str(), 1));
    table.names_.Add(new Quorvustring("Decatur"));
    EXPECT_EQ(table.strings_.Add("Decatur"), 0u);
    EXPECT_EQ(table.strings_.Add("Urbana"), 8u);
    MultiStringTable copy(table);
    table.index_.Close();
    table.names_.Teardown();
    EXPECT_EQ(copy.index_.RecordCount(), 2u);
    EXPECT_NE(copy.names_.Find("Decatur"), nullptr);
    EXPECT_STREQ(copy.strings_.At(8), "Urbana");
    EXPECT_EQ(copy.strings_.At(9), nullptr) << "not the start of a text";
    EXPECT_EQ(copy.strings_.At(100), nullptr);
}

TEST(Allocator, BlocksAreDistinctZeroedAndReused) {
    Allocator allocator(24, 2);
    void* a = allocator.Alloc();
    void* b = allocator.Alloc();
    void* c = allocator.Alloc();  // a second chunk
    ASSERT_TRUE(a && b && c);
    EXPECT_NE(a, b);
    EXPECT_NE(b, c);
    EXPECT_EQ(allocator.BlocksInUse(), 3u);
    static_cast<char*>(b)[5] = 9;
    allocator.Free(b);
    allocator.Free(nullptr);
    void* again = allocator.Alloc();
    EXPECT_EQ(again, b);
    EXPECT_EQ(static_cast<char*>(again)[5], 0);
    EXPECT_EQ(allocator.BlocksInUse(), 3u);
}

TEST(FlattenNameDataList, ThreeHundredNamesGiveAnArrayOfThreeHundredAndACountOf255) {
    ListMgr<MSTNameData> list;
    for (int i = 0; i < 300; ++i) list.Add(MSTNameData{Quorvustring(std::to_string(i).c_str()), {}});
    MSTNameData* out = nullptr;
    unsigned char n = 0;
    FlattenNameDataList(list, out, n);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(n, 255);
    EXPECT_EQ(out[254].name, Quorvustring("254"));
    EXPECT_TRUE(out[255].name.empty()) << "constructed, not copied";
    delete[] out;
}

} // namespace
