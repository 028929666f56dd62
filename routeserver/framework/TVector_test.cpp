// The framework vector: growth by chunks and halves, access out of range, inserting, replacing and removing,
// foreign buffers, searching and sorting, files and the flattened form.
#include "routeserver/framework/QuorvString.h"
#include "routeserver/framework/TVector.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <vector>

namespace {

using Vector = TVector<std::uint32_t>;

// Compares instead of subtracting: with unsigned values 1 - 2 wraps to a huge number and would
// give the wrong order.
int Ascending(const void* a, const void* b) {
    std::uint32_t x = *static_cast<const std::uint32_t*>(a), y = *static_cast<const std::uint32_t*>(b);
    return x < y ? -1 : x > y ? 1 : 0;
}

// Compares by tens only: 31 and 35 are equal.
int ByTens(const void* a, const void* b) {
    std::uint32_t x = *static_cast<const std::uint32_t*>(a) / 10, y = *static_cast<const std::uint32_t*>(b) / 10;
    return x < y ? -1 : x > y ? 1 : 0;
}

// Adds one value at a time, so the capacity follows the usual growth: one to eight values give a
// capacity of 8. Several tests below depend on that number.
Vector Of(std::initializer_list<std::uint32_t> values) {
    Vector vector;
    for (auto value : values) vector.Add(value);
    return vector;
}

// Copies up to the count, so spare capacity does not show in the comparisons.
std::vector<std::uint32_t> Contents(const Vector& vector) {
    return std::vector<std::uint32_t>(vector.Data(), vector.Data() + vector.Count());
}

// The process id in the name keeps test runs that happen at the same time from using each other's
// files.
std::string TempPath(const char* name) {
    return (std::filesystem::temp_directory_path() / (std::string("tkvs-vector-") + std::to_string(getpid()) + name))
        .string();
}

} // namespace

TEST(TVector, GrowsFromTheChunkByHalves) {
    Vector vector;
    std::vector<std::uint32_t> capacities;
    // Twenty-eight values are the fewest that show the step to 41, since 27 still fit the capacity
    // before it. Each capacity is recorded once, when it first appears.
    for (std::uint32_t value = 0; value < 28; ++value) {
        ASSERT_EQ(vector.Add(value), static_cast<long>(value + 1));
        if (capacities.empty() || capacities.back() != vector.Size()) capacities.push_back(vector.Size());
    }
    EXPECT_EQ(capacities, (std::vector<std::uint32_t>{8, 12, 18, 27, 41})) << "(3 × 27 + 1) / 2 is 41";

    // The chunk is the first capacity, so a single element already allocates 100 places.
    Vector wide(100);
    wide.Add(1);
    EXPECT_EQ(wide.Size(), 100u);
    // Both the constructor and the setter must keep 0 out, as growth from 0 would never get
    // anywhere.
    Vector zero(0);
    EXPECT_EQ(zero.ChunkSize(), 8u) << "a chunk of 0 means 8";
    zero.SetChunkSize(0);
    EXPECT_EQ(zero.ChunkSize(), 8u);
    // One large Add runs through the same steps as many small ones but allocates once, for the
    // final capacity.
    Vector bulk;
    std::uint32_t many[30] = {};
    bulk.Add(many, 30);
    EXPECT_EQ(bulk.Size(), 41u) << "8, 12, 18, 27, 41: the first at least 30";
}

TEST(TVector, OutOfRangeAnswersTheDefault) {
    Vector vector = Of({1, 2, 3});
    vector.SetDefault(99);
    // The const reference selects the const operator, which answers the default itself; the plain
    // vector would answer its scratch element.
    const Vector& view = vector;
    EXPECT_EQ(view[5], 99u);
    vector[5] = 7;  // lands in the scratch element
    EXPECT_EQ(Contents(vector), (std::vector<std::uint32_t>{1, 2, 3}));
    // The write above must not have reached the default, which the scratch element was merely
    // copied from.
    EXPECT_EQ(view[5], 99u);
    EXPECT_EQ(view.Last(), 3u);
    // Without SetDefault the default of this vector is 0, and reading an empty vector needs no
    // buffer.
    Vector empty;
    EXPECT_EQ(static_cast<const Vector&>(empty).Last(), 0u);
    EXPECT_EQ(static_cast<const Vector&>(empty)[0], 0u);
}

TEST(TVector, ChangingTheContents) {
    struct Case {
        const char* name;
        // The changes answer different types, so all are brought to long: an index or count as it
        // is, a bool as 1 or 0, and a method without an answer as 0.
        std::function<long(Vector&)> change;
        long answer;
        std::vector<std::uint32_t> after;
    };
    const std::uint32_t pair[] = {8, 9};
    // Each case starts from {1, 2, 3} with a capacity of 8. That is why replacing at 9 takes the
    // way through Insert, while replacing at 5 stays inside the capacity and fills the gap itself.
    const Case cases[] = {
        {"insert in the middle", [&](Vector& v) { return v.Insert(pair, 1, 2); }, 1, {1, 8, 9, 2, 3}},
        {"insert past the end fills defaults", [&](Vector& v) { return v.Insert(pair, 5, 2); }, 5,
         {1, 2, 3, 0, 0, 8, 9}},
        {"insert nothing past the end still fills the gap", [&](Vector& v) { return v.Insert(pair, 5, 0); }, 5,
         {1, 2, 3, 0, 0}},
        {"insert nothing inside", [&](Vector& v) { return v.Insert(pair, 1, 0); }, 1, {1, 2, 3}},
        {"insert at the front", [](Vector& v) { return v.InsertAt(0, 7); }, 0, {7, 1, 2, 3}},
        {"replace inside", [&](Vector& v) { return v.Replace(pair, 1, 2); }, 1, {1, 8, 9}},
        {"replace over the end raises the count", [&](Vector& v) { return v.Replace(pair, 2, 2); }, 2, {1, 2, 8, 9}},
        {"replace past the capacity inserts", [&](Vector& v) { return v.Replace(pair, 9, 2); }, 9,
         {1, 2, 3, 0, 0, 0, 0, 0, 0, 8, 9}},
        {"replace nothing past the count still raises it", [&](Vector& v) { return v.Replace(pair, 5, 0); }, 5,
         {1, 2, 3, 0, 0}},
        {"replace nothing inside", [&](Vector& v) { return v.Replace(pair, 1, 0); }, 1, {1, 2, 3}},
        {"delete one", [](Vector& v) { return long(v.DeleteAt(1)); }, 1, {1, 3}},
        {"delete past the count", [](Vector& v) { return long(v.DeleteAt(3)); }, 0, {1, 2, 3}},
        {"remove a run", [](Vector& v) { return long(v.Remove(0, 2)); }, 1, {3}},
        {"remove past the end", [](Vector& v) { return long(v.Remove(2, 2)); }, 0, {1, 2, 3}},
        {"shift out of the front", [](Vector& v) { return long(v.Shift(-2)); }, 1, {3}},
        {"shift out more than there is", [](Vector& v) { return long(v.Shift(-5)); }, 1, {}},
        {"shift in defaults", [](Vector& v) { return long(v.Shift(2)); }, 1, {0, 0, 1, 2, 3}},
        {"grow the count", [](Vector& v) { return long(v.SetCount(5)); }, 1, {1, 2, 3, 0, 0}},
        {"cut the capacity", [](Vector& v) { return long(v.SetSize(2)); }, 1, {1, 2}},
        {"fill", [](Vector& v) { v.Fill(4); return 0L; }, 0, {4, 4, 4}},
        {"reverse", [](Vector& v) { v.Reverse(); return 0L; }, 0, {3, 2, 1}},
        {"append a vector", [](Vector& v) { return v.Add(Of({4, 5})); }, 5, {1, 2, 3, 4, 5}},
    };
    for (const Case& c : cases) {
        // A new vector for each case keeps the cases independent of their order.
        Vector vector = Of({1, 2, 3});
        EXPECT_EQ(c.change(vector), c.answer) << c.name;
        EXPECT_EQ(Contents(vector), c.after) << c.name;
    }
}

TEST(TVector, NewElementsTakeANonUniformDefault) {
    Vector vector;
    // The four bytes differ, so a byte-wise fill would repeat one of them and give a wrong value.
    vector.SetDefault(0x01020304);
    EXPECT_FALSE(vector.FastFill());
    vector.SetCount(3);
    EXPECT_EQ(Contents(vector), (std::vector<std::uint32_t>(3, 0x01020304)));
    vector.SetDefault(0xFFFFFFFF);
    EXPECT_TRUE(vector.FastFill());
    // Shifting in at the front uses the same fill as raising the count, here the byte-wise way.
    vector.Shift(1);
    EXPECT_EQ(vector[0], 0xFFFFFFFFu);
    vector.SetDefault(0x0A0B0C0D);
    vector.SetFastFill(true);  // set by hand against the default's bytes: new elements still get the default
    // The count is 4 after the shift, so this creates the elements at 4 and 5, which fit the
    // capacity.
    vector.SetCount(6);
    EXPECT_EQ(vector[5], 0x0A0B0C0Du);
}

TEST(TVector, AddingItsOwnElementsWhileFull) {
    // Eight elements fill the first chunk exactly. The Add below must reallocate while its source
    // still lies in the old block, the case that the copy in Insert is for.
    Vector vector = Of({1, 2, 3, 4, 5, 6, 7, 8});
    ASSERT_EQ(vector.Size(), 8u);
    EXPECT_EQ(vector.Add(vector.Data() + 2, 4), 12);
    EXPECT_EQ(Contents(vector), (std::vector<std::uint32_t>{1, 2, 3, 4, 5, 6, 7, 8, 3, 4, 5, 6}));
    // The elements 1, 2, 3 at 0 to 2 go in at 1, so the tail being moved overlaps the source.
    // Without the copy, the run would be read after the move had changed it.
    EXPECT_EQ(vector.Insert(vector.Data(), 1, 3), 1) << "inserting moves the very elements being inserted";
    EXPECT_EQ(Contents(vector), (std::vector<std::uint32_t>{1, 1, 2, 3, 2, 3, 4, 5, 6, 7, 8, 3, 4, 5, 6}));
}

TEST(TVector, ForeignBufferIsNeverGrownOrFreed) {
    std::uint32_t buffer[4] = {1, 2, 3, 4};
    {
        Vector vector;
        vector.Attach(buffer, 4, false);
        // A fifth element needs more than the four places of the buffer, and a vector that does
        // not own its buffer cannot enlarge it.
        EXPECT_EQ(vector.Add(5), -1);
        EXPECT_FALSE(vector.SetSize(8));
        EXPECT_FALSE(vector.Shift(1));
        // One element at 1 ends at 2, within the count of 4, so no growth is needed. The write
        // goes straight into the stack array, as the check after the block shows.
        EXPECT_EQ(vector.Replace(9, 1), 1) << "changes inside the buffer are allowed";
        Vector view(vector);
        EXPECT_EQ(view.Data(), buffer) << "a copy is a second view";
        Vector owned = Of({7});
        // The assignment first frees the block that held 7 and then becomes a view, so it must not
        // free the new buffer later.
        owned = vector;
        EXPECT_EQ(owned.Data(), buffer);
    }  // destroying the views must not free the stack buffer
    EXPECT_EQ(buffer[1], 9u);

    Vector taker(buffer, 4, false, false);
    EXPECT_EQ(taker.ChunkSize(), 4u);
    // Flush lets go of the array without freeing it and makes the vector an owner again, which is
    // what allows the Add below.
    taker.Flush();
    EXPECT_TRUE(taker.OwnsMemory());
    EXPECT_EQ(taker.Add(1), 1);
}

TEST(TVector, HandingBuffersOver) {
    Vector source = Of({1, 2, 3});
    Vector target = Of({9});
    // The block holding 9 is freed, and the three elements change hands without being copied.
    target.Transfer(source);
    EXPECT_EQ(Contents(target), (std::vector<std::uint32_t>{1, 2, 3}));
    EXPECT_EQ(source.Count(), 0u);
    EXPECT_EQ(source.Data(), nullptr);
    std::uint32_t size = 0, count = 0;
    bool owns = false;
    // This overload reports the ownership before it is reset, so the caller knows whether the
    // buffer has to be freed.
    std::uint32_t* buffer = target.Detach(size, count, owns);
    EXPECT_EQ(count, 3u);
    EXPECT_GE(size, 3u);
    EXPECT_TRUE(owns);
    EXPECT_EQ(target.Count(), 0u);
    // Just the count is passed, so the vector now takes the capacity to be 3, although the block
    // was allocated for 8.
    target.Attach(buffer, count, true);  // owned again: freed with the vector
    EXPECT_EQ(Contents(target), (std::vector<std::uint32_t>{1, 2, 3}));
    target.Attach(target.Data(), 2, true);  // its own buffer once more: kept, with the count given
    EXPECT_EQ(target.Data(), buffer);
    EXPECT_EQ(Contents(target), (std::vector<std::uint32_t>{1, 2}));
    // The capacity was set to 2 above, so this Add has to reallocate the buffer that was attached
    // again.
    target.Add(3);
    Vector copy(target);
    EXPECT_NE(copy.Data(), target.Data());
    EXPECT_EQ(copy.Size(), 3u) << "a copy allocates exactly its count";
    EXPECT_TRUE(copy == target);
    copy[0] = 5;
    EXPECT_TRUE(copy != target);
    // Two empty vectors have no buffers to compare; equal counts of 0 must be enough.
    EXPECT_TRUE(Vector() == Vector());

    // Assignment brings the other's elements, default and fast fill; the chunk size, private flag and name stay.
    Vector assigned(20, true);
    assigned.SetName("grids");
    Vector source2 = Of({4, 5});
    source2.SetDefault(0x01020304);
    assigned = source2;
    EXPECT_EQ(Contents(assigned), (std::vector<std::uint32_t>{4, 5}));
    // The source has a capacity of 8, but assignment allocates exactly the two elements.
    EXPECT_EQ(assigned.Size(), 2u);
    EXPECT_EQ(assigned.Default(), 0x01020304u);
    EXPECT_FALSE(assigned.FastFill());
    EXPECT_EQ(assigned.ChunkSize(), 20u);
    EXPECT_TRUE(assigned.Private());
    EXPECT_STREQ(assigned.Name(), "grids");
    Vector copied(assigned);  // a copy takes them all
    EXPECT_EQ(copied.ChunkSize(), 20u);
    EXPECT_STREQ(copied.Name(), "grids");
    EXPECT_EQ(copied.Default(), 0x01020304u);
}

TEST(TVector, Searching) {
    // The run of three equal values separates the searches: Find answers its first index, FindR
    // its last, and FindInsertionIndex with `first` the start of the run.
    const Vector sorted = Of({1, 3, 3, 3, 7, 9});
    struct Case {
        std::uint32_t value;
        unsigned long find, findR, first, insertion;
    };
    const unsigned long none = Vector::kNotFound;
    // The values 0, 5 and 10 are absent and lie before, between and after the elements. Their
    // insertion indexes are 0, 4 and 6, the last being equal to the count.
    const Case cases[] = {
        {3, 1, 3, 1, 1}, {1, 0, 0, 0, 0}, {9, 5, 5, 5, 5}, {0, none, none, none, 0}, {5, none, none, none, 4},
        {10, none, none, none, 6},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sorted.Find(c.value), c.find) << c.value;
        EXPECT_EQ(sorted.FindR(c.value), c.findR) << c.value;
        EXPECT_EQ(sorted.BinSearch(c.value, true, Ascending), c.first) << c.value;
        EXPECT_EQ(sorted.FindInsertionIndex(c.value, true, Ascending), c.insertion) << c.value;
        EXPECT_EQ(sorted.Exists(c.value), c.find != none) << c.value;
    }
    // The start is included: index 2 holds a 3 and is the answer, while from 4 onwards there is
    // none.
    EXPECT_EQ(sorted.Find(3, 2), 2u);
    EXPECT_EQ(sorted.Find(3, 4), none);
    EXPECT_EQ(sorted.Find(3, 60), none);
    // Without `first` any of the three equal elements may be answered, so the test asks merely
    // that one is found.
    EXPECT_NE(sorted.BinSearch(3, false, Ascending), none);
    std::uint32_t* found = nullptr;
    EXPECT_TRUE(sorted.FindFirst(7, Ascending, found));
    EXPECT_EQ(found, sorted.Data() + 4);
    // The pointer still holds the earlier hit, so this also shows that a miss sets it to null.
    EXPECT_FALSE(sorted.FindFirst(8, Ascending, found));
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(Vector().Find(1), none);
    EXPECT_EQ(Vector().FindInsertionIndex(1, false, Ascending), 0u);
}

TEST(TVector, SortingAndDroppingRepeats) {
    struct Case {
        std::vector<std::uint32_t> before;
        std::function<void(Vector&)> change;
        std::vector<std::uint32_t> after;
    };
    // In the case with two comparisons, Ascending sorts 35, 31, 12 to 12, 31, 35 and ByTens then
    // drops 35 as equal to 31. Sorted first, the smallest of each ten is the one that stays.
    const Case cases[] = {
        {{3, 1, 2}, [](Vector& v) { v.QSort(Ascending); }, {1, 2, 3}},
        {{1, 2, 2, 3}, [](Vector& v) { v.RemoveDuplicates(Ascending); }, {1, 2, 3}},
        {{3, 2, 1, 2, 3}, [](Vector& v) { v.RemoveDuplicates(Ascending); }, {1, 2, 3}},
        {{1, 2, 2, 3}, [](Vector& v) { v.RemoveOverlap(Ascending); }, {1, 3}},
        {{2, 2, 2}, [](Vector& v) { v.RemoveOverlap(Ascending); }, {}},
        {{35, 31, 12}, [](Vector& v) { v.RemoveDuplicates(Ascending, ByTens); }, {12, 31}},
        {{5}, [](Vector& v) { v.RemoveOverlap(Ascending); }, {5}},
    };
    for (const Case& c : cases) {
        Vector vector;
        for (auto value : c.before) vector.Add(value);
        c.change(vector);
        EXPECT_EQ(Contents(vector), c.after);
    }
    // Both vectors hold four elements in a capacity of 8. RemoveDuplicates cuts it to the three
    // that are left, while RemoveOverlap lowers only the count.
    Vector repeats = Of({1, 2, 2, 3});
    repeats.RemoveDuplicates(Ascending);
    EXPECT_EQ(repeats.Size(), 3u) << "the capacity is cut to fit";
    Vector overlap = Of({1, 2, 2, 3});
    overlap.RemoveOverlap(Ascending);
    EXPECT_EQ(overlap.Size(), 8u) << "the capacity stays";
}

TEST(TVector, FlattenedFormRoundTrips) {
    // Chunk, private flag and default all differ from what a plain vector has, so the checks after
    // reading cannot pass by accident.
    Vector vector(16, true);
    vector.SetDefault(0x07070707);
    vector.Add(11);
    vector.Add(22);
    std::string path = TempPath("flat");
    // Both forms must give the same length and the same vector back.
    for (bool byItem : {false, true}) {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_TRUE(byItem ? vector.FlattenMeByItem(file) : vector.FlattenMe(file));
        std::fclose(file);
        // In order: default 4, fast fill 1, chunk 4, private 1, size 4 and count 4, then two
        // elements of 4 bytes, 26 in all.
        EXPECT_EQ(std::filesystem::file_size(path), 4u + 1 + 4 + 1 + 4 + 4 + 2 * 4);
        Vector back;
        file = std::fopen(path.c_str(), "rb");
        ASSERT_TRUE(byItem ? back.UnflattenMeByItem(file) : back.UnflattenMe(file));
        std::fclose(file);
        // Equality looks at the count and the elements alone, so the header fields are checked one
        // by one below.
        EXPECT_TRUE(back == vector);
        EXPECT_EQ(back.Default(), 0x07070707u);
        EXPECT_EQ(back.ChunkSize(), 16u);
        EXPECT_TRUE(back.Private());
        // The first Add allocated a whole chunk of 16, and the capacity is stored and restored
        // along with the two elements.
        EXPECT_EQ(back.Size(), 16u);
        EXPECT_TRUE(back.FastFill());
    }
    // Read into a view of a foreign buffer, keeping its own default: the buffer is let go (never freed or written),
    // the vector owns what it allocates, and new elements take the kept default even though the file says that
    // the written default could be filled byte-wise.
    std::uint32_t foreign[2] = {1, 2};
    Vector view;
    view.Attach(foreign, 2, false);
    view.SetDefault(5);
    std::FILE* flat = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(vector.FlattenMe(flat));
    std::fclose(flat);
    flat = std::fopen(path.c_str(), "rb");
    // Just the header is read, so the stored 11 and 22 stay in the file and the two counted
    // elements hold the kept default.
    ASSERT_TRUE(view.UnflattenMeAdmin(flat, true));
    std::fclose(flat);
    EXPECT_TRUE(view.OwnsMemory());
    EXPECT_NE(view.Data(), foreign);
    EXPECT_EQ(view.Default(), 5u);
    EXPECT_EQ(view.Size(), 16u);
    EXPECT_EQ(Contents(view), (std::vector<std::uint32_t>{5, 5}));
    EXPECT_EQ(foreign[0], 1u);
    EXPECT_EQ(foreign[1], 2u);

    // The mode empties the file and still allows reading, so no bytes remain and the vector must
    // stay as it is.
    std::FILE* empty = std::fopen(path.c_str(), "wb+");
    Vector untouched = Of({5});
    EXPECT_TRUE(untouched.UnflattenMe(empty)) << "an empty file changes nothing";
    EXPECT_EQ(Contents(untouched), (std::vector<std::uint32_t>{5}));
    EXPECT_FALSE(untouched.UnflattenMe(nullptr)) << "no file: nothing was read back";
    EXPECT_FALSE(untouched.UnflattenMeByItem(nullptr));
    EXPECT_EQ(Contents(untouched), (std::vector<std::uint32_t>{5}));
    std::fclose(empty);
    std::filesystem::remove(path);
}

TEST(TVector, RawFiles) {
    Quorvustring path(TempPath("raw").c_str());
    EXPECT_FALSE(Vector().WriteToFile(path, false)) << "an empty vector writes nothing";
    // Each call closes the file before it returns, so the second one can append to what the first
    // has written.
    EXPECT_TRUE(Of({1, 2}).WriteToFile(path, false));
    EXPECT_TRUE(Of({3}).WriteToFile(path, true));
    // Twelve bytes at four per element give a count of 3, and the capacity is exactly the same.
    Vector read(path);
    EXPECT_EQ(Contents(read), (std::vector<std::uint32_t>{1, 2, 3}));
    EXPECT_EQ(read.Size(), 3u);
    // Appending starts at the old count of 3 and reads the whole file again, which raises the
    // count to 6.
    EXPECT_TRUE(read.ReadFromFile(path, true));
    EXPECT_EQ(Contents(read), (std::vector<std::uint32_t>{1, 2, 3, 1, 2, 3}));
    std::FILE* file = std::fopen(path.c_str(), "wb");
    // Index 1 to the end is 5 and 6. The two calls after it write nothing, so the file holds just
    // these two.
    EXPECT_TRUE(Of({4, 5, 6}).WriteToFile(file, 1, 9)) << "past the end: to the end";
    EXPECT_FALSE(Of({4}).WriteToFile(file, 1));
    EXPECT_FALSE(Of({4}).WriteToFile(nullptr));
    std::fclose(file);
    Vector tail{path};
    EXPECT_EQ(Contents(tail), (std::vector<std::uint32_t>{5, 6}));
    // Asking for more than the file holds: false, the count as asked, and defaults where the file ran out.
    Vector longer = Of({9, 9, 9, 9, 9, 9});
    longer.SetDefault(77);
    file = std::fopen(path.c_str(), "rb");
    EXPECT_FALSE(longer.ReadFromFile(file, 4));
    std::fclose(file);
    EXPECT_EQ(Contents(longer), (std::vector<std::uint32_t>{5, 6, 77, 77}));
    // Reading sets the capacity to the number asked for, here cutting it from 8 to 4, even though
    // the file was shorter.
    EXPECT_EQ(longer.Size(), 4u);
    std::filesystem::remove(path.c_str());
    // The constructor has no way to report the failure, while ReadFromFile answers false for the
    // same path.
    EXPECT_EQ(Vector(path).Count(), 0u) << "a missing file gives an empty vector";
    EXPECT_FALSE(read.ReadFromFile(path));
}
