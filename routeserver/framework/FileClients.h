// Reading the map data's files of fixed-size records: an accessor holds one open file and counts its clients; a
// file client reads records through it into a buffer of N records. The record types give the files' layouts.
#pragma once

#include "routeserver/framework/Callbacks.h"
#include "routeserver/framework/FrameworkLocks.h"
#include "routeserver/framework/QuorvString.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// How a file client opens its file: for reading; for reading and writing a file that exists; or for reading and
// writing, made (empty) when it does not exist. Writing changes records in place.
enum FilePolicy : std::int32_t { kFileRead = 0, kFileReadWrite = 1, kFileReadWriteCreate = 2 };

// Reference-counted access to one data resource.
class QUORV_EXPORT Accessor : public TCompactSync<critSec> {
public:
    explicit Accessor(const Quorvustring& name) : name_(name) {}
    Accessor(const Accessor& other) : TCompactSync<critSec>(other), name_(other.name_) {}  // its own count, at 0
    ~Accessor() override = default;
    virtual void CloseResource() = 0;
    virtual bool ReleaseStaleResource() { return false; }
    virtual bool IsResourceOpen() const = 0;
    virtual bool DoesResourceExist() const { return IsResourceOpen(); }
    // Reads `bytes` bytes at `offset`; answers the bytes read.
    virtual std::uint32_t Get(std::uint64_t offset, void* into, std::uint32_t bytes) = 0;
    // The base accessor writes nothing.
    virtual std::uint32_t Put(std::uint64_t, const void*, std::uint32_t) { return 0; }
    [[nodiscard]] virtual bool Flush() { return false; }
    // The resource's length in records of `recordLength` bytes (whole records only).
    virtual std::uint32_t GetRecCnt(std::uint32_t recordLength) = 0;
    std::int32_t AddClientRef() { return clients_.Add(1); }
    std::int32_t RelClientRef() { return clients_.Add(-1); }
    bool CanWrite() const { return canWrite_; }
    const Quorvustring& Name() const { return name_; }
    // Why the resource could not be opened or used ("" when it could).
    const std::string& ErrorText() const { return error_; }

protected:
    bool canWrite_ = false;
    std::string error_;

private:
    Quorvustring name_;
    TRefCount<critSec> clients_;
};

// An accessor over a file opened for reading.
class QUORV_EXPORT AccessorOpenFile : public Accessor {
public:
    explicit AccessorOpenFile(const Quorvustring& path) : AccessorOpenFile(path, kFileRead) {}
    ~AccessorOpenFile() override { CloseResource(); }
    void CloseResource() override;
    bool IsResourceOpen() const override { return fd_ >= 0; }
    std::uint32_t Get(std::uint64_t offset, void* into, std::uint32_t bytes) override;
    std::uint32_t GetRecCnt(std::uint32_t recordLength) override;
    // The file's length in bytes (0 when closed).
    std::uint64_t Length();

protected:
    AccessorOpenFile(const Quorvustring& path, FilePolicy policy);
    int fd_ = -1;
};

// An accessor over a file opened for reading and writing; it also listens to callbacks.
class QUORV_EXPORT AccessorOpenWriteFile : public AccessorOpenFile, public CallbackListener {
public:
    AccessorOpenWriteFile(const Quorvustring& path, FilePolicy policy) : AccessorOpenFile(path, policy) {}
    // Writes `bytes` bytes at `offset` (the file grows as needed); answers the bytes written.
    std::uint32_t Put(std::uint64_t offset, const void* from, std::uint32_t bytes) override;
    // Writes what was written through to the disk.
    [[nodiscard]] bool Flush() override;
};

class QUORV_EXPORT FileClientBase : public TCompactSync<critSec> {
public:
    explicit FileClientBase(std::int32_t id = -1) : id_(id) {}
    // Opens `path` (inside the folder `folder` unless it is empty) as the policy says; check IsOpen.
    FileClientBase(const Quorvustring& folder, const Quorvustring& path, FilePolicy policy);
    FileClientBase(const FileClientBase&) = delete;
    FileClientBase& operator=(const FileClientBase&) = delete;
    ~FileClientBase() override;
    // Opens the file; false when it cannot be read (or, for a writing policy, written).
    bool Open(const Quorvustring& path, FilePolicy policy = kFileRead);
    void Close();
    bool IsOpen() const { return accessor_ && accessor_->IsResourceOpen(); }
    // The accessor through which the client reaches its data (null when it has none).
    Accessor* GetAccessor() const { return IsOpen() ? accessor_ : nullptr; }
    // Why the last open failed ("" when it did not).
    const std::string& ErrorText() const { return error_; }

protected:
    std::int32_t id_ = -1;
    Accessor* accessor_ = nullptr;
    std::uint32_t word_ = 0;
    std::string error_;
};

// A client of a file of records of type T, reading up to N of them at a time into its buffer.
template <typename T, std::uint32_t N>
class FileClientFlex : public FileClientBase {
public:
    explicit FileClientFlex(std::int32_t id = -1) : FileClientBase(id), buffer_{} {}
    FileClientFlex(const Quorvustring& folder, const Quorvustring& path, FilePolicy policy)
        : FileClientBase(folder, path, policy), buffer_{} {}
    std::uint32_t GetRecLen() const { return sizeof(T); }
    // Whole records in the file; 0 without an accessor.
    std::uint32_t GetRecCnt() const { return IsOpen() ? accessor_->GetRecCnt(sizeof(T)) : 0; }
    // Reads the records from `index` on (at most N) into the buffer; answers how many were read.
    std::uint32_t Read(std::uint32_t index) { return Get(index, buffer_, N); }
    const T& Record(std::uint32_t at) const { return buffer_[at < N ? at : 0]; }
    // Reads `n` records from record `index` into `into`: never past the last whole record. Answers the records read.
    std::uint32_t Get(std::uint32_t index, T* into, std::uint32_t n) {
        const std::uint32_t count = GetRecCnt();
        if (!into || index >= count) return 0;
        if (n > count - index) n = count - index;
        return accessor_->Get(static_cast<std::uint64_t>(index) * sizeof(T), into,
                              static_cast<std::uint32_t>(n * sizeof(T))) / sizeof(T);
    }
    // Writes `n` records at record `index`; answers the records written (0 when the file cannot be written).
    std::uint32_t Put(std::uint32_t index, const T* from, std::uint32_t n) {
        if (!IsOpen() || !from) return 0;
        return accessor_->Put(static_cast<std::uint64_t>(index) * sizeof(T), from,
                              static_cast<std::uint32_t>(n * sizeof(T))) / sizeof(T);
    }
    [[nodiscard]] bool Flush() { return IsOpen() && accessor_->Flush(); }

private:
    T buffer_[N];
};

// Record layouts of the place and grid files.
struct DiskCityNameInfo { std::uint32_t words[3]; };
struct DiskCity { std::uint32_t words[10]; };
struct NmsOffsetDiskCityPair { std::uint32_t nameOffset, city; };
struct NSTLookup { std::uint32_t words[2]; };
struct NSXIndex { std::uint32_t words[5]; };
struct DiskMapCity { std::uint32_t words[6]; };
struct GridCGDIndex { std::uint32_t words[2]; };
struct GridCGDXInfo { std::uint32_t words[2]; };
static_assert(sizeof(DiskCityNameInfo) == 12 && sizeof(DiskCity) == 40 && sizeof(NmsOffsetDiskCityPair) == 8 &&
              sizeof(NSTLookup) == 8 && sizeof(NSXIndex) == 20 && sizeof(DiskMapCity) == 24 &&
              sizeof(GridCGDIndex) == 8 && sizeof(GridCGDXInfo) == 8);

// The composite clients of the place files.
struct FCNames { FileClientFlex<char, 80> names; };
struct FCPhonemes { FileClientFlex<char, 80> phonemes; };
struct FCCitiesByGrid {
    FileClientFlex<char, 80> names;
    FileClientFlex<DiskCity, 1> cities;
    FileClientFlex<DiskCityNameInfo, 1> nameInfo;
};
struct FCCityMap {
    FileClientFlex<DiskMapCity, 1> cities;
    FileClientFlex<char, 80> names;
    FileClientFlex<DiskCityNameInfo, 1> nameInfo;
};
struct FCCounties {
    FileClientFlex<char, 80> names;
    FileClientFlex<DiskCityNameInfo, 1> first;
    FileClientFlex<DiskCityNameInfo, 1> second;
};
struct FCCitiesByName {
    FileClientFlex<NmsOffsetDiskCityPair, 1> byName;
    FileClientFlex<char, 80> names;
    FileClientFlex<DiskCity, 1> cities;
    FileClientFlex<DiskCityNameInfo, 1> nameInfo;
    FileClientFlex<char, 80> phonemes;
    FileClientFlex<NSTLookup, 1> lookup;
    FileClientFlex<NSXIndex, 1> index;
};

// The utility library's block allocator: blocks of one size carved from chunks, freed blocks reused, every chunk
// released with the allocator.
class QUORV_EXPORT Allocator : public CCustomSync {
public:
    explicit Allocator(std::uint32_t blockSize = 16, std::uint32_t blocksPerChunk = 64);
    Allocator(const Allocator&) = delete;
    Allocator& operator=(const Allocator&) = delete;
    ~Allocator() override;
    // A block of the allocator's size; null when memory runs out.
    void* Alloc();
    // Gives a block of this allocator back (null is ignored).
    void Free(void* block);
    std::uint32_t BlockSize() const { return blockSize_; }
    std::uint32_t BlocksInUse() const { return inUse_; }

private:
    std::uint32_t blockSize_;
    std::uint32_t blocksPerChunk_;
    std::uint32_t inUse_ = 0;
    void* freeList_ = nullptr;
    std::vector<void*> chunks_;
};
