// The framework's growable array: chunked growth by one half, a default value for new elements and reads out of
// range, sorting and binary search with C comparison functions, raw file reading and writing, and a flattened
// form. Elements are trivially copyable; buffers may belong to someone else (then the vector never reallocates).
#pragma once

#include "routeserver/framework/QuorvExport.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <type_traits>

template <typename C>
class TQuorvString;
using Quorvustring = TQuorvString<char>;

// The maker's "unsigned long": 32 bits, as its records and files hold it.
using QuorvULong = std::uint32_t;

// An entry of the data library's cache manager (16 bytes).
struct QuorvCacheEntry {
    std::uint32_t words[4];
};

// A visitor that Iterate hands every element to.
template <typename T>
class TIterator {
public:
    virtual ~TIterator() = default;
    virtual void Begin() {}
    virtual void End() {}
    virtual void Visit(const T& element) = 0;
};

template <typename T>
class QUORV_EXPORT TVector {
    static_assert(std::is_trivially_copyable_v<T>, "TVector copies its elements byte-wise");

public:
    // C comparison function, as qsort takes it: below, at or above 0.
    using CompareFn = int (*)(const void*, const void*);
    // The answer of the searches when nothing was found.
    static constexpr unsigned long kNotFound = 0x7FFFFFFF;

    explicit TVector(std::uint32_t chunk = 8, bool isPrivate = false, bool flag = false);
    // Takes `buffer` of `n` elements (count and capacity n), owned when `owns`.
    TVector(T* buffer, std::uint32_t n, bool owns, bool flag);
    // Reads a file of raw elements (empty when it cannot be opened).
    explicit TVector(const Quorvustring& path);
    TVector(const TVector& other);
    TVector& operator=(const TVector& other);
    ~TVector();

    // Access: out of range, the const forms answer the default and the writable forms the scratch element.
    const T& operator[](std::uint32_t index) const;
    T& operator[](std::uint32_t index);
    const T& Last() const;
    T& Last();
    std::uint32_t Size() const { return size_; }
    std::uint32_t Count() const { return count_; }
    bool IsValid(std::uint32_t index) const { return index < count_; }
    std::uint32_t ByteCount() const { return count_ * static_cast<std::uint32_t>(sizeof(T)); }
    bool Contains(const T* pointer) const { return data_ && pointer >= data_ && pointer < data_ + size_; }
    T* Data() const { return data_; }
    const char* Name() const { return name_; }
    std::uint32_t ChunkSize() const { return chunk_; }
    bool FastFill() const { return fastFill_; }
    bool OwnsMemory() const { return ownsMemory_; }
    bool Private() const { return private_; }
    bool Flag() const { return flag_; }
    const T& Default() const { return default_; }
    void SetName(const char* name) { name_ = name ? name : "unnamed"; }
    void SetFastFill(bool on) { fastFill_ = on; }
    void SetOwnsMemory(bool on) { ownsMemory_ = on; }
    void SetPrivate(bool on) { private_ = on; }
    void SetChunkSize(std::uint32_t chunk) { chunk_ = chunk ? chunk : chunk_; }
    // The default of new elements; fast fill when all its bytes are equal.
    void SetDefault(const T& value);
    // Same object, or equal counts and byte-equal elements.
    bool operator==(const TVector& other) const;
    bool operator!=(const TVector& other) const { return !(*this == other); }

    // Appending: the new count, or -1 when the vector cannot grow.
    long Add(const T& value) { return Add(&value, 1); }
    long Add(const T* values, std::uint32_t n);
    long Add(const TVector& other) { return Add(other.data_, other.count_); }
    // Inserting at `index` (past the end: the gap gets defaults): `index`, or -1.
    long Insert(const T* values, std::uint32_t index, std::uint32_t n);
    long Insert(const T& value, std::uint32_t index) { return Insert(&value, index, 1); }
    long Insert(const TVector& other, std::uint32_t index) { return Insert(other.data_, index, other.count_); }
    long InsertAt(std::uint32_t index, const T& value) { return Insert(&value, index, 1); }
    // Overwriting from `index` (raising the count when needed): `index`, or -1.
    long Replace(const T* values, std::uint32_t index, std::uint32_t n);
    long Replace(const T& value, std::uint32_t index) { return Replace(&value, index, 1); }
    bool DeleteAt(std::uint32_t index) { return Remove(index, 1); }
    bool Remove(std::uint32_t index, std::uint32_t n);
    // Grows (new elements defaulted) or cuts the count.
    bool SetCount(std::uint32_t n);
    // Capacity exactly `n` (0 frees the buffer); the count is cut to it.
    bool SetSize(std::uint32_t n);
    bool SetSize() { return SetSize(count_); }
    // n < 0 removes from the front; n > 0 inserts n defaults at the front.
    bool Shift(long n);
    void Attach(T* buffer, std::uint32_t n, bool owns);
    T* Detach();
    T* Detach(std::uint32_t& size, std::uint32_t& count, bool& owns);
    void Transfer(TVector& other);
    void Flush();
    void Fill(const T& value);
    void Reverse();
    void QSort(CompareFn compare);
    // Sorts, then keeps the first of every run of equal elements (by `equal`, or `compare` when null); the
    // capacity is cut to fit when anything was dropped.
    void RemoveDuplicates(CompareFn compare, CompareFn equal = nullptr);
    // Sorts, then drops every element that occurs more than once.
    void RemoveOverlap(CompareFn compare);
    void Iterate(TIterator<T>& iterator) const;

    unsigned long Find(const T& value, std::uint32_t start = 0) const;
    unsigned long FindR(const T& value) const;
    bool Exists(const T& value) const { return Find(value) != kNotFound; }
    // On a vector sorted by `compare`: an index of an equal element (the first one when `first`), or kNotFound.
    unsigned long BinSearch(const T& value, bool first, CompareFn compare) const;
    bool FindFirst(const T& value, CompareFn compare, T*& found) const;
    // As BinSearch, but when not found the index at which `value` keeps the order.
    unsigned long FindInsertionIndex(const T& value, bool first, CompareFn compare) const;

    // Raw elements from `start` (n = 0 or past the end: to the end); true when all were written.
    [[nodiscard]] bool WriteToFile(std::FILE* file, std::uint32_t start = 0, std::uint32_t n = 0) const;
    // All elements to a file: appended when `append`, else the file is replaced. False for an empty vector.
    [[nodiscard]] bool WriteToFile(const Quorvustring& path, bool append) const;
    // n elements (0: the rest of the file) after the existing ones when `append`, else from index 0.
    bool ReadFromFile(std::FILE* file, std::uint32_t n = 0, bool append = false);
    bool ReadFromFile(const Quorvustring& path, bool append = false);
    // The flattened form: default, fast fill, chunk size, private, capacity, count; then the elements.
    bool FlattenMeAdmin(std::FILE* file) const;
    bool FlattenMe(std::FILE* file) const;
    bool FlattenMeByItem(std::FILE* file) const;
    bool UnflattenMeAdmin(std::FILE* file, bool keepDefault);
    bool UnflattenMe(std::FILE* file);
    bool UnflattenMeByItem(std::FILE* file);

private:
    bool Grow(std::uint32_t need);
    void FillDefaults(std::uint32_t from, std::uint32_t to);
    void Release();
    bool ReadAll(std::FILE* file, T* into, std::uint32_t n);

    T* data_ = nullptr;
    std::uint32_t count_ = 0;
    std::uint32_t size_ = 0;
    std::uint32_t chunk_ = 8;
    T default_{};
    T scratch_{};
    const char* name_ = "unnamed";
    bool ownsMemory_ = true;
    bool fastFill_ = true;
    bool private_ = false;
    bool flag_ = false;
};

#include "routeserver/framework/TVectorImpl.h"
