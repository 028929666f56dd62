// The grid system's classes that the routing libraries carry: grid-id vectors, grid headers (a shared body with
// copy on write), grid tables, the small fixed records, the version string of a data set, and the grid system's
// chained hash table.
#pragma once

#include "routeserver/framework/FileClients.h"
#include "routeserver/framework/QuorvString.h"
#include "routeserver/framework/SharedGuts.h"
#include "routeserver/framework/TVector.h"

#include <cstdint>
#include <cstring>

class QUORV_EXPORT GridVector {
public:
    GridVector() : ids_(50) {}
    GridVector(std::uint32_t chunk, bool isPrivate, bool flag) : ids_(chunk ? chunk : 8, isPrivate, flag) {}
    explicit GridVector(const TVector<QuorvULong>& ids) : ids_(ids) {}
    TVector<QuorvULong>& Ids() { return ids_; }
    const TVector<QuorvULong>& Ids() const { return ids_; }

private:
    TVector<QuorvULong> ids_;
};

struct QUORV_EXPORT GridHeaderDisk {
    std::uint32_t words[4] = {};
    // 1 when the second word is not 0, else 0.
    int Level() const { return words[1] != 0 ? 1 : 0; }
    int Group() const { return Level(); }
};

// The body of a grid header: its id and size.
class QUORV_EXPORT GridHeaderData : public SharedGuts {
public:
    GridHeaderData() = default;
    GridHeaderData(std::uint32_t gridId, std::uint32_t size) : gridId_(gridId), size_(size) {}
    std::uint32_t GetGridID() const { return gridId_; }
    std::uint32_t Size() const { return size_; }
    void Set(std::uint32_t gridId, std::uint32_t size) {
        gridId_ = gridId;
        size_ = size;
    }

private:
    std::uint32_t gridId_ = 0;
    std::uint32_t size_ = 0;
};

// A header shared by copies; Modify copies a shared body first.
class QUORV_EXPORT GridHeaderDataHolder {
public:
    GridHeaderDataHolder() : holder_(nullptr) {}
    explicit GridHeaderDataHolder(GridHeaderData* data) : holder_(data) {}
    const GridHeaderData* Get() const { return holder_.Get(); }
    GridHeaderData* Modify() {
        holder_.Unshare();
        return holder_.Get();
    }

private:
    SharedGutsHolder<GridHeaderData> holder_;
};

// A table of the grid library over a grid header; the highest valid index is -1 when it is empty.
class QUORV_EXPORT GridTable {
public:
    explicit GridTable(const GridHeaderData* header = nullptr) : header_(header) {}
    std::int32_t Count() const { return highest_ + 1; }
    explicit operator bool() const { return highest_ >= 0; }
    void SetHighest(std::int32_t highest) { highest_ = highest; }
    const GridHeaderData* Header() const { return header_; }

private:
    const GridHeaderData* header_;
    std::uint32_t words_[2] = {};
    std::int32_t highest_ = -1;
};

struct QUORV_EXPORT GridTableDiff { std::uint32_t word = 0; };

struct QUORV_EXPORT AGDInfo {
    const char* name = nullptr;
    std::uint32_t data = 0;
    bool HasData() const { return data != 0; }
};

// Fixed records that start and reset to zeros.
template <std::size_t Bytes>
struct ZeroRecord {
    unsigned char bytes[Bytes] = {};
    void Reset() { std::memset(bytes, 0, Bytes); }
};
struct QUORV_EXPORT OSGridInfo : ZeroRecord<20> {};
struct QUORV_EXPORT CStateInfo : ZeroRecord<32> {};
struct QUORV_EXPORT CCountryInfo : ZeroRecord<32> {};

struct QUORV_EXPORT KeyRoot {
    std::uint32_t words[5];
    KeyRoot() { Initialize(); }
    void Initialize() { std::memset(words, 0, sizeof words); }
};

// The parts of a data set's version text.
class QUORV_EXPORT GridVersionString {
public:
#define GRID_VERSION_PART(Name)                                                                                    \
    const Quorvustring& Name() const { return Name##_; }                                                          \
    void Name(const Quorvustring& value) { Name##_ = value; }
    GRID_VERSION_PART(Provider)
    GRID_VERSION_PART(Region)
    GRID_VERSION_PART(Year)
    GRID_VERSION_PART(Quarter)
    GRID_VERSION_PART(SoftwareVersion)
    GRID_VERSION_PART(GridRevision)
    GRID_VERSION_PART(StreetRevision)
    GRID_VERSION_PART(CitiesRevision)
    GRID_VERSION_PART(BackboneRevision)
    GRID_VERSION_PART(Other)
#undef GRID_VERSION_PART
    const Quorvustring& Region_MainRegion() const { return mainRegion_; }
    const Quorvustring& GetFullRegion() const { return mainRegion_; }
    const Quorvustring& Region_SubRegion() const { return subRegion_; }
    const Quorvustring& Region_SubRegionId() const { return subRegionId_; }
    // Splits "Provider|Region|Year|Quarter|SoftwareVersion|Grid|Street|Cities|Backbone|Other"; a region of the
    // form "Main-Sub:Id" also gives its main region, sub-region and sub-region id. False when fields are missing.
    bool Parse(const Quorvustring& text);

private:
    Quorvustring Provider_, Region_, Year_, Quarter_, SoftwareVersion_, GridRevision_, StreetRevision_,
        CitiesRevision_, BackboneRevision_, Other_, mainRegion_, subRegion_, subRegionId_;
};

// The grid system's chained hash table of (key, value) words. Its nodes come from its own block allocator when
// `nodesFromAllocator`, else from the heap.
class QUORV_EXPORT GridSystemHash {
public:
    explicit GridSystemHash(std::uint32_t buckets = 64, bool nodesFromAllocator = false);
    GridSystemHash(const GridSystemHash&) = delete;
    GridSystemHash& operator=(const GridSystemHash&) = delete;
    // Tears the table down, then deletes the allocator and frees the buckets.
    ~GridSystemHash();

    // False when no node can be had (nothing changes then).
    bool Insert(std::uint32_t key, std::uint32_t value);
    // The value of the key, or false.
    bool Find(std::uint32_t key, std::uint32_t& value) const;
    std::uint32_t Count() const { return items_; }
    // The allocator the nodes come from (null when they come from the heap).
    const Allocator* NodeAllocator() const { return allocator_; }
    // Frees every node (to the allocator it came from); the buckets stay, empty.
    void Teardown();

private:
    struct Node {
        std::uint32_t key;
        std::uint32_t value;
        Node* next;
    };
    Node** buckets_;
    Allocator* allocator_ = nullptr;
    std::uint32_t bucketCount_;
    std::uint32_t items_ = 0;
};

// A grid system: its grid ids, the locks of its readers and writers and its hash of grids.
class QUORV_EXPORT GridSystem {
public:
    GridSystem() = default;
    TVector<QuorvULong>& Grids() { return grids_; }
    GridSystemHash& Hash() { return hash_; }
    SingleWriterMultiReader& GridLock() { return gridLock_; }
    SingleWriterMultiReader& DataLock() { return dataLock_; }

private:
    std::uint32_t head_[4] = {};
    TVector<QuorvULong> grids_;
    std::uint32_t words_[3] = {};
    SingleWriterMultiReader gridLock_;
    SingleWriterMultiReader dataLock_;
    GridSystemHash hash_;
    std::uint32_t tail_[6] = {};
};

// A rectangle of millionths of a degree: left, top, right, bottom.
struct QUORV_EXPORT QuorvRect {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
};

class QUORV_EXPORT GridManager {
public:
    GridManager() = default;
    // The bounding rectangle of its grids (from its fifth word on).
    QuorvRect GetBoundingRect() const { return {words_[4], words_[5], words_[6], words_[7]}; }
    void SetBoundingRect(const QuorvRect& r) {
        words_[4] = r.left;
        words_[5] = r.top;
        words_[6] = r.right;
        words_[7] = r.bottom;
    }

private:
    std::int32_t words_[8] = {};
};

// Readers of the grid library built from a data set's name (null: none yet).
class QUORV_EXPORT GridReader {
public:
    explicit GridReader(const char* name = nullptr, std::int32_t installType = 1, GridManager* manager = nullptr)
        : name_(name ? name : ""), installType_(installType), manager_(manager) {}
    const Quorvustring& Name() const { return name_; }
    std::int32_t InstallType() const { return installType_; }
    GridManager* Manager() const { return manager_; }

private:
    Quorvustring name_;
    std::int32_t installType_;
    GridManager* manager_;
};

class QUORV_EXPORT CountryMgr {
public:
    explicit CountryMgr(const char* name = nullptr) : name_(name ? name : "") {}
    const Quorvustring& Name() const { return name_; }

private:
    Quorvustring name_;
};

class QUORV_EXPORT GridNet {
public:
    GridNet(const char* first = nullptr, const char* second = nullptr, const char* third = nullptr,
            const char* fourth = nullptr)
        : names_{Quorvustring(first ? first : ""), Quorvustring(second ? second : ""),
                 Quorvustring(third ? third : ""), Quorvustring(fourth ? fourth : "")} {}
    const Quorvustring& Name(int index) const { return names_[index >= 0 && index < 4 ? index : 0]; }

private:
    Quorvustring names_[4];
};

// The contents of a data set: one word, six texts, one word.
struct QUORV_EXPORT ContentInfo {
    std::uint32_t first = 0;
    Quorvustring texts[6];
    std::uint32_t last = 0;
};

// A file name in two parts: the folder and the name.
struct QUORV_EXPORT QuorvFileName {
    Quorvustring folder;
    Quorvustring name;
};

// The cache manager of the data library: two flags, fifteen words and its entries of 16 bytes.
class QUORV_EXPORT CQuorvCacheMgr {
public:
    CQuorvCacheMgr() : entries_(8) {}
    TVector<QuorvCacheEntry>& Entries() { return entries_; }

private:
    std::uint8_t flags_[2] = {};
    std::uint32_t words_[15] = {};
    TVector<QuorvCacheEntry> entries_;
};
