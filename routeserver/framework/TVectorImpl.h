// The members of TVector (included by TVector.h).
#pragma once

#include "routeserver/framework/QuorvString.h"
#include "routeserver/framework/TVector.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace quorv_detail {

// Bytes from the position to the end of the file.
inline long RemainingBytes(std::FILE* file) {
    // The file position is read first and restored after the seek to the end, so the caller can go
    // on reading where it stood. A stream that cannot tell or seek gives 0, which callers take as
    // nothing left to read.
    long position = std::ftell(file);
    if (position < 0 || std::fseek(file, 0, SEEK_END) != 0) return 0;
    long end = std::ftell(file);
    std::fseek(file, position, SEEK_SET);
    return end > position ? end - position : 0;
}

// Tells whether memset can reproduce the value: 0x07070707 passes, 0x01020304 does not, and a
// one-byte type passes without entering the loop.
template <typename T>
bool AllBytesEqual(const T& value) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(&value);
    for (std::size_t at = 1; at < sizeof(T); ++at)
        if (bytes[at] != bytes[0]) return false;
    return true;
}

// Writes the value's bytes as they lie in memory, so the file depends on the platform's byte order
// and on the exact type V. Reader and writer must therefore name the same type for the same field.
template <typename V>
bool WriteValue(std::FILE* file, const V& value) {
    return std::fwrite(&value, sizeof(V), 1, file) == 1;
}

template <typename V>
bool ReadValue(std::FILE* file, V& value) {
    return std::fread(&value, sizeof(V), 1, file) == 1;
}

} // namespace quorv_detail

// A chunk of 0 becomes 8 because Grow multiplies its starting capacity, and a start of 0 would
// stay 0 forever.
template <typename T>
TVector<T>::TVector(std::uint32_t chunk, bool isPrivate, bool flag)
    : chunk_(chunk ? chunk : 8), private_(isPrivate), flag_(flag) {}

// The buffer's length also serves as the chunk, so a later allocation starts from at least that
// many elements. Attach decides about ownership and a null buffer.
template <typename T>
TVector<T>::TVector(T* buffer, std::uint32_t n, bool owns, bool flag) : chunk_(n ? n : 8), flag_(flag) {
    Attach(buffer, n, owns);
}

// Reads the whole file as raw elements. A file that cannot be opened leaves the vector empty, and
// the constructor reports no error, so a caller who must know should use ReadFromFile.
template <typename T>
TVector<T>::TVector(const Quorvustring& path) {
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
        ReadFromFile(file, 0, false);
        std::fclose(file);
    }
}

// An owning source is copied into a block of exactly count_ elements, not its full capacity. When
// the allocation fails, the copy ends up empty but still usable.
template <typename T>
TVector<T>::TVector(const TVector& other)
    : count_(other.count_), chunk_(other.chunk_), default_(other.default_), name_(other.name_),
      ownsMemory_(other.ownsMemory_), fastFill_(other.fastFill_), private_(other.private_), flag_(other.flag_) {
    if (!other.ownsMemory_) {  // a second view of the same foreign buffer
        data_ = other.data_;
        size_ = other.size_;
        return;
    }
    if (count_ == 0) return;
    data_ = static_cast<T*>(std::malloc(sizeof(T) * count_));
    if (!data_) {
        count_ = 0;
        return;
    }
    std::memcpy(data_, other.data_, sizeof(T) * count_);
    size_ = count_;
}

template <typename T>
TVector<T>& TVector<T>::operator=(const TVector& other) {
    if (this == &other) return *this;
    // Must run before ownsMemory_ is overwritten: Release looks at the old flag to decide whether
    // the old buffer is freed.
    Release();
    count_ = other.count_;
    ownsMemory_ = other.ownsMemory_;
    fastFill_ = other.fastFill_;
    default_ = other.default_;
    if (!ownsMemory_) {
        data_ = other.data_;
        size_ = other.size_;
    } else if (count_ > 0 && (data_ = static_cast<T*>(std::malloc(sizeof(T) * count_)))) {
        std::memcpy(data_, other.data_, sizeof(T) * count_);
        size_ = count_;
    } else {
        count_ = 0;
    }
    return *this;
}

template <typename T>
TVector<T>::~TVector() {
    Release();
}

// Frees the buffer if it is owned and empties the vector, but leaves ownsMemory_ as it was.
// Callers that go on using the vector set the flag themselves, otherwise a former view would still
// refuse to grow.
template <typename T>
void TVector<T>::Release() {
    if (ownsMemory_) std::free(data_);
    data_ = nullptr;
    size_ = count_ = 0;
}

template <typename T>
const T& TVector<T>::operator[](std::uint32_t index) const {
    return index < count_ && data_ ? data_[index] : default_;
}

template <typename T>
T& TVector<T>::operator[](std::uint32_t index) {
    if (index < count_ && data_) return data_[index];
    // The scratch element is reset on each miss, so a value written through an earlier
    // out-of-range reference does not show up in the next one. All such references share this one
    // element.
    scratch_ = default_;
    return scratch_;
}

template <typename T>
const T& TVector<T>::Last() const {
    return count_ > 0 && data_ ? data_[count_ - 1] : default_;
}

template <typename T>
T& TVector<T>::Last() {
    if (count_ > 0 && data_) return data_[count_ - 1];
    scratch_ = default_;
    return scratch_;
}

// Existing elements keep their values; the new default shows in later gaps, growth and
// out-of-range reads. The fast fill flag is worked out again here, which replaces one set by hand
// before.
template <typename T>
void TVector<T>::SetDefault(const T& value) {
    default_ = value;
    fastFill_ = quorv_detail::AllBytesEqual(value);
}

template <typename T>
bool TVector<T>::operator==(const TVector& other) const {
    if (this == &other) return true;
    return count_ == other.count_ && (count_ == 0 || std::memcmp(data_, other.data_, sizeof(T) * count_) == 0);
}

// Makes room for at least `need` elements without touching count_ or setting the new places. The
// capacity starts at the larger of the present size and the chunk and grows by half, rounded up:
// from 8, a need of 30 goes through 12, 18 and 27 to 41. A foreign buffer is never reallocated, so
// it fails once its size is exceeded.
template <typename T>
bool TVector<T>::Grow(std::uint32_t need) {
    if (need <= size_) return true;
    if (!ownsMemory_) return false;
    std::uint64_t capacity = std::max(size_, chunk_);
    while (capacity < need) capacity = (3 * capacity + 1) / 2;
    // Keeps the byte size within 32 bits; with four-byte elements the limit is 1073741823
    // elements. The capacity is 64 bits wide so that the loop above cannot wrap before this test.
    if (capacity > 0xFFFFFFFFu / sizeof(T)) return false;
    T* grown = static_cast<T*>(std::realloc(data_, sizeof(T) * capacity));
    // A failed realloc leaves the old block valid, and data_ has not been changed yet, so the
    // vector keeps its contents.
    if (!grown) return false;
    data_ = grown;
    size_ = static_cast<std::uint32_t>(capacity);
    return true;
}

// Fills the half-open range from `from` up to `to`. The caller must have grown the buffer to `to`
// first, as the capacity is not checked here.
template <typename T>
void TVector<T>::FillDefaults(std::uint32_t from, std::uint32_t to) {
    if (from >= to) return;
    // The flag can be set by hand or read from a file; a byte fill is only right when the default's bytes agree.
    if (fastFill_ && quorv_detail::AllBytesEqual(default_)) {
        std::memset(static_cast<void*>(data_ + from), *reinterpret_cast<const unsigned char*>(&default_), sizeof(T) * (to - from));
    } else {
        for (std::uint32_t at = from; at < to; ++at) data_[at] = default_;
    }
}

// Appends by inserting at the count and answers the new count, where Insert answers the index.
// Adding two elements to three gives 5; a failure gives -1.
template <typename T>
long TVector<T>::Add(const T* values, std::uint32_t n) {
    return Insert(values, count_, n) < 0 ? -1 : static_cast<long>(count_);
}

template <typename T>
long TVector<T>::Insert(const T* values, std::uint32_t index, std::uint32_t n) {
    if (n == 0) {  // nothing to copy, but a gap before `index` still becomes default elements
        if (index > count_) {
            if (!Grow(index)) return -1;
            FillDefaults(count_, index);
            count_ = index;
        }
        return index;
    }
    if (!values) return -1;
    // Elements of this vector itself are copied first: growing or moving would change them under us.
    std::vector<T> own;
    if (Contains(values)) {
        own.assign(values, values + n);
        values = own.data();
    }
    // The run starts at the index or moves the tail after it, so the larger of count and index
    // decides. With 3 elements, two inserted at 5 give 7, and two inserted at 1 give 5. The 64-bit
    // sum lets the next line detect overflow.
    std::uint64_t newCount = static_cast<std::uint64_t>(n) + std::max(count_, index);
    if (newCount > 0xFFFFFFFFu || !Grow(static_cast<std::uint32_t>(newCount))) return -1;
    if (index > count_) {
        FillDefaults(count_, index);
    } else if (index < count_) {
        // Source and target overlap whenever the tail is longer than n, which memmove allows and
        // memcpy does not.
        std::memmove(data_ + index + n, data_ + index, sizeof(T) * (count_ - index));
    }
    std::memcpy(data_ + index, values, sizeof(T) * n);
    count_ = static_cast<std::uint32_t>(newCount);
    return index;
}

template <typename T>
long TVector<T>::Replace(const T* values, std::uint32_t index, std::uint32_t n) {
    // From the capacity onwards there is nothing to overwrite, so Insert does the work, including
    // the gap. An index between count_ and size_ stays here and is handled below.
    if (index >= size_) return Insert(values, index, n);
    if (n > 0 && !values) return -1;
    std::vector<T> own;
    if (n > 0 && Contains(values)) {
        own.assign(values, values + n);
        values = own.data();
    }
    // Even with nothing to copy, an index past the count raises it: the gap gets defaults, as Insert does.
    std::uint64_t end = static_cast<std::uint64_t>(index) + n;
    if (end > count_) {
        if (end > 0xFFFFFFFFu || !Grow(static_cast<std::uint32_t>(end))) return -1;
        // The whole range up to the end gets defaults, including the places that the copy below
        // overwrites. Replacing two elements at 2 in a vector of 3 raises the count to 4.
        FillDefaults(count_, static_cast<std::uint32_t>(end));
        count_ = static_cast<std::uint32_t>(end);
    }
    if (n > 0) std::memcpy(data_ + index, values, sizeof(T) * n);
    return index;
}

template <typename T>
bool TVector<T>::Remove(std::uint32_t index, std::uint32_t n) {
    // The sum is taken in 64 bits because in 32 bits an index of 1 and an n of 0xFFFFFFFF would
    // wrap to 0 and pass. A run that reaches past the count is refused whole, not shortened.
    if (index >= count_ || static_cast<std::uint64_t>(index) + n > count_) return false;
    std::memmove(data_ + index, data_ + index + n, sizeof(T) * (count_ - index - n));
    count_ -= n;
    return true;
}

// Lowering the count keeps the capacity and the old bytes. Raising it again writes defaults over
// them, so dropped elements do not come back.
template <typename T>
bool TVector<T>::SetCount(std::uint32_t n) {
    if (n > count_) {
        if (!Grow(n)) return false;
        FillDefaults(count_, n);
    }
    count_ = n;
    return true;
}

// Sets the capacity to exactly n, without rounding to the chunk, and cuts the count if it no
// longer fits. Added capacity stays unset until the count covers it.
template <typename T>
bool TVector<T>::SetSize(std::uint32_t n) {
    if (n == size_) return true;
    if (!ownsMemory_) return false;
    // Zero is handled apart because what realloc does with a size of 0 depends on the library.
    if (n == 0) {
        std::free(data_);
        data_ = nullptr;
    } else {
        T* resized = static_cast<T*>(std::realloc(data_, sizeof(T) * n));
        if (!resized) return false;
        data_ = resized;
    }
    size_ = n;
    count_ = std::min(count_, n);
    return true;
}

// A negative n drops elements from the front, at most as many as there are; a positive n moves
// everything back and puts defaults in front. Shifting {1, 2, 3} by 2 gives {0, 0, 1, 2, 3}, by -2
// gives {3}.
template <typename T>
bool TVector<T>::Shift(long n) {
    if (n == 0) return true;
    if (n < 0) {
        if (count_ == 0) return false;
        std::uint32_t drop = static_cast<std::uint32_t>(std::min<long>(-n, count_));
        return Remove(0, drop);
    }
    std::uint64_t need = static_cast<std::uint64_t>(count_) + static_cast<std::uint64_t>(n);
    if (need > 0xFFFFFFFFu || !Grow(static_cast<std::uint32_t>(need))) return false;
    std::memmove(data_ + n, data_, sizeof(T) * count_);
    FillDefaults(0, static_cast<std::uint32_t>(n));
    count_ = static_cast<std::uint32_t>(need);
    return true;
}

// Takes over a buffer of n elements, all of which count as filled. With `owns` set it is later
// passed to free or realloc, so it must come from malloc or its relatives.
template <typename T>
void TVector<T>::Attach(T* buffer, std::uint32_t n, bool owns) {
    if (buffer && buffer == data_) {  // its own buffer again: kept, not freed and then used
        size_ = count_ = n;
        ownsMemory_ = owns;
        return;
    }
    Release();
    if (!buffer) {
        // Without a buffer the vector is simply empty, and it must own its memory again so that
        // the next Add can allocate.
        ownsMemory_ = true;
        return;
    }
    data_ = buffer;
    size_ = count_ = n;
    ownsMemory_ = owns;
}

// Hands the buffer to the caller, who must free it if the vector owned it. Afterwards the vector
// is empty and can allocate anew; the overload below also reports size, count and ownership, which
// are lost otherwise.
template <typename T>
T* TVector<T>::Detach() {
    T* buffer = data_;
    data_ = nullptr;
    size_ = count_ = 0;
    ownsMemory_ = true;
    return buffer;
}

template <typename T>
T* TVector<T>::Detach(std::uint32_t& size, std::uint32_t& count, bool& owns) {
    size = size_;
    count = count_;
    owns = ownsMemory_;
    return Detach();
}

template <typename T>
void TVector<T>::Transfer(TVector& other) {
    // Without this test, Release would free the very buffer that is about to be taken over.
    if (this == &other) return;
    Release();
    data_ = other.data_;
    count_ = other.count_;
    size_ = other.size_;
    ownsMemory_ = other.ownsMemory_;
    // Makes the other vector forget the buffer, so that it is not freed twice. Its default, chunk
    // and name are not transferred.
    other.Detach();
}

template <typename T>
void TVector<T>::Flush() {
    Release();
    ownsMemory_ = true;
}

template <typename T>
void TVector<T>::Fill(const T& value) {
    for (std::uint32_t at = 0; at < count_; ++at) data_[at] = value;
}

template <typename T>
void TVector<T>::Reverse() {
    if (count_ > 1) std::reverse(data_, data_ + count_);
}

template <typename T>
void TVector<T>::QSort(CompareFn compare) {
    if (count_ > 1) std::qsort(data_, count_, sizeof(T), compare);
}

// Sorts, then keeps an element when it differs from the last one kept. `equal` may be coarser than
// the order, but its equals must be neighbours after sorting: {35, 31, 12} sorted ascending and
// compared by tens gives {12, 31}.
template <typename T>
void TVector<T>::RemoveDuplicates(CompareFn compare, CompareFn equal) {
    if (count_ < 2) return;
    QSort(compare);
    CompareFn same = equal ? equal : compare;
    std::uint32_t kept = 1;
    for (std::uint32_t at = 1; at < count_; ++at) {
        if (same(&data_[kept - 1], &data_[at]) != 0) data_[kept++] = data_[at];
    }
    if (kept == count_) return;
    count_ = kept;
    if (ownsMemory_) SetSize(kept);
}

// Drops each value that occurs more than once, including its first occurrence: {1, 2, 2, 3} gives
// {1, 3}. `kept` cannot pass `at`, so writing in place does not destroy unread elements.
template <typename T>
void TVector<T>::RemoveOverlap(CompareFn compare) {
    if (count_ < 2) return;
    QSort(compare);
    std::uint32_t kept = 0;
    for (std::uint32_t at = 0; at < count_;) {
        std::uint32_t end = at + 1;
        while (end < count_ && compare(&data_[at], &data_[end]) == 0) ++end;
        if (end - at == 1) data_[kept++] = data_[at];
        at = end;
    }
    count_ = kept;
}

template <typename T>
void TVector<T>::Iterate(TIterator<T>& iterator) const {
    iterator.Begin();
    for (std::uint32_t at = 0; at < count_; ++at) iterator.Visit(data_[at]);
    iterator.End();
}

// Compares raw bytes, so padding inside T counts as well. A start at or past the count finds
// nothing.
template <typename T>
unsigned long TVector<T>::Find(const T& value, std::uint32_t start) const {
    for (std::uint32_t at = start; at < count_; ++at)
        if (std::memcmp(&data_[at], &value, sizeof(T)) == 0) return at;
    return kNotFound;
}

template <typename T>
unsigned long TVector<T>::FindR(const T& value) const {
    for (std::uint32_t at = count_; at-- > 0;)
        if (std::memcmp(&data_[at], &value, sizeof(T)) == 0) return at;
    return kNotFound;
}

// Needs elements sorted by the same `compare`. For 5 in {1, 3, 3, 3, 7, 9} the middles are 2, 4
// and 3, and the answer is 4. A match answers its own index, and with `first` it walks back to the
// start of the equal run.
template <typename T>
unsigned long TVector<T>::FindInsertionIndex(const T& value, bool first, CompareFn compare) const {
    long low = 0;
    long high = static_cast<long>(count_) - 1;
    while (low <= high) {
        long middle = (low + high) / 2;
        int order = compare(&value, &data_[middle]);
        if (order > 0) {
            low = middle + 1;
        } else if (order < 0) {
            high = middle - 1;
        } else {
            if (first)
                while (middle > 0 && compare(&value, &data_[middle - 1]) == 0) --middle;
            return static_cast<unsigned long>(middle);
        }
    }
    return static_cast<unsigned long>(high + 1);
}

template <typename T>
unsigned long TVector<T>::BinSearch(const T& value, bool first, CompareFn compare) const {
    unsigned long index = FindInsertionIndex(value, first, compare);
    // The insertion index may equal the count, so the range is tested before the element is read.
    return index < count_ && compare(&value, &data_[index]) == 0 ? index : kNotFound;
}

// The pointer leads into the vector's own buffer and becomes invalid when that is reallocated or
// freed.
template <typename T>
bool TVector<T>::FindFirst(const T& value, CompareFn compare, T*& found) const {
    unsigned long index = BinSearch(value, true, compare);
    found = index == kNotFound ? nullptr : data_ + index;
    return found != nullptr;
}

template <typename T>
bool TVector<T>::WriteToFile(std::FILE* file, std::uint32_t start, std::uint32_t n) const {
    if (!file || start >= count_) return false;
    // An n of 0 or one that reaches too far means up to the end: start 1 and n 9 on three elements
    // write two.
    if (n == 0 || static_cast<std::uint64_t>(start) + n > count_) n = count_ - start;
    return std::fwrite(data_ + start, sizeof(T), n, file) == n;
}

template <typename T>
bool TVector<T>::WriteToFile(const Quorvustring& path, bool append) const {
    std::FILE* file = std::fopen(path.c_str(), append ? "ab" : "wb");
    if (!file) return false;
    bool written = count_ > 0 && WriteToFile(file, 0, count_);
    // The file is closed first, whether or not the writing worked; fclose also reports data that
    // could not be flushed. An empty vector answers false although the file has been created or
    // emptied.
    return std::fclose(file) == 0 && written;
}

template <typename T>
bool TVector<T>::ReadAll(std::FILE* file, T* into, std::uint32_t n) {
    return std::fread(into, sizeof(T), n, file) == n;
}

template <typename T>
bool TVector<T>::ReadFromFile(std::FILE* file, std::uint32_t n, bool append) {
    if (!file) return false;
    // An n of 0 reads all that is left; the division leaves out a trailing part smaller than one
    // element.
    if (n == 0) n = static_cast<std::uint32_t>(quorv_detail::RemainingBytes(file) / static_cast<long>(sizeof(T)));
    std::uint32_t from = append ? count_ : 0;
    std::uint64_t newCount = static_cast<std::uint64_t>(from) + n;
    // The capacity becomes exactly the new count. When not appending, old elements may remain here
    // until the read or the defaults replace them.
    if (newCount > 0xFFFFFFFFu || !SetSize(static_cast<std::uint32_t>(newCount))) return false;
    // A file that ends early leaves defaults, never stale or unset memory, in the places it did not fill.
    std::size_t got = std::fread(data_ + from, sizeof(T), n, file);
    count_ = static_cast<std::uint32_t>(newCount);
    if (got < n) FillDefaults(from + static_cast<std::uint32_t>(got), count_);
    return got == n;
}

template <typename T>
bool TVector<T>::ReadFromFile(const Quorvustring& path, bool append) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    bool read = ReadFromFile(file, 0, append);
    std::fclose(file);
    return read;
}

// Writes the header in the order UnflattenMeAdmin reads it; a change in one needs the same change
// in the other. The flags go out as uint8_t, so each takes one byte.
template <typename T>
bool TVector<T>::FlattenMeAdmin(std::FILE* file) const {
    using namespace quorv_detail;
    return file && WriteValue(file, default_) && WriteValue<std::uint8_t>(file, fastFill_) &&
           WriteValue(file, chunk_) && WriteValue<std::uint8_t>(file, private_) && WriteValue(file, size_) &&
           WriteValue(file, count_);
}

template <typename T>
bool TVector<T>::FlattenMe(std::FILE* file) const {
    // WriteToFile refuses a start at the count, so an empty vector has to skip it to succeed.
    return FlattenMeAdmin(file) && (count_ == 0 || WriteToFile(file, 0, count_));
}

template <typename T>
bool TVector<T>::FlattenMeByItem(std::FILE* file) const {
    if (!FlattenMeAdmin(file)) return false;
    for (std::uint32_t at = 0; at < count_; ++at)
        if (!quorv_detail::WriteValue(file, data_[at])) return false;
    return true;
}

// Reads the header and sizes the vector, but not the elements, which the callers read next. The
// fields are applied as they arrive, so a header that breaks off leaves the earlier ones changed.
template <typename T>
bool TVector<T>::UnflattenMeAdmin(std::FILE* file, bool keepDefault) {
    using namespace quorv_detail;
    if (!file) return false;
    T value{};
    std::uint8_t fast = 0, isPrivate = 0;
    std::uint32_t chunk = 0, size = 0, count = 0;
    if (!ReadValue(file, value)) return false;
    // The stored default is read even when it is not wanted, because the fields after it follow in
    // the file.
    if (!keepDefault) SetDefault(value);
    if (!ReadValue(file, fast)) return false;
    fastFill_ = fast != 0;
    if (!ReadValue(file, chunk)) return false;
    if (chunk != 0) chunk_ = chunk;
    // This has to come before SetSize, which refuses to resize a foreign buffer.
    if (!ownsMemory_) {  // forget the foreign buffer
        data_ = nullptr;
        size_ = count_ = 0;
        ownsMemory_ = true;
    }
    if (!ReadValue(file, isPrivate)) return false;
    private_ = isPrivate != 0;
    if (!ReadValue(file, size)) return false;
    SetSize(size);
    if (!ReadValue(file, count)) return false;
    return SetCount(count);
}

template <typename T>
bool TVector<T>::UnflattenMe(std::FILE* file) {
    if (!file) return false;  // no file read is no success
    // Nothing left in the file counts as success and leaves the vector as it was.
    if (quorv_detail::RemainingBytes(file) == 0) return true;
    return UnflattenMeAdmin(file, false) && (count_ == 0 || ReadAll(file, data_, count_));
}

template <typename T>
bool TVector<T>::UnflattenMeByItem(std::FILE* file) {
    if (!file) return false;
    if (quorv_detail::RemainingBytes(file) == 0) return true;
    if (!UnflattenMeAdmin(file, false)) return false;
    // Elements are stored as the same raw bytes in both forms, so this loop also reads what
    // FlattenMe wrote.
    for (std::uint32_t at = 0; at < count_; ++at)
        if (!quorv_detail::ReadValue(file, data_[at])) return false;
    return true;
}
