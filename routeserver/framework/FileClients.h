// Reading the map data's files of fixed-size records: an accessor holds one open file and counts its clients; a
// file client reads records through it into a buffer of N records. The record types give the files' layouts.
#pragma once

#include "routeserver/framework/FrameworkLocks.h"
#include "routeserver/framework/QuorvString.h"

#include <cstdint>
#include <cstdio>

// Reference-counted access to one data resource.
class QUORV_EXPORT Accessor : public TCompactSync<critSec> {
public:
    explicit Accessor(const Quorvustring& name) : name_(name) {}
    Accessor(const Accessor& other) : TCompactSync<critSec>(other), name_(other.name_) {}  // its own count, at 0
    ~Accessor() override = default;
    virtual void CloseResource() = 0;
    virtual bool ReleaseStaleResource() { return false; }
    virtual bool IsResourceOpen() const = 0;
    // Reads `bytes` bytes at `offset`; answers the bytes read.
    virtual std::uint32_t Get(std::uint64_t offset, void* into, std::uint32_t bytes) = 0;
    // The base accessor writes nothing.
    virtual std::uint32_t Put(std::uint64_t, const void*, std::uint32_t) { return 0; }
    virtual bool Flush() { return false; }
    virtual std::uint32_t GetRecCnt(std::uint32_t recordLength) = 0;
    std::int32_t AddClientRef() { return clients_.Add(1); }
    std::int32_t RelClientRef() { return clients_.Add(-1); }
    bool CanWrite() const { return canWrite_; }
    const Quorvustring& Name() const { return name_; }

protected:
    bool canWrite_ = false;

private:
    Quorvustring name_;
    TRefCount<critSec> clients_;
};

// An accessor over a file opened for reading.
class QUORV_EXPORT AccessorOpenFile : public Accessor {
public:
    explicit AccessorOpenFile(const Quorvustring& path);
    ~AccessorOpenFile() override { CloseResource(); }
    void CloseResource() override;
    bool IsResourceOpen() const override { return file_ != nullptr; }
    std::uint32_t Get(std::uint64_t offset, void* into, std::uint32_t bytes) override;
    std::uint32_t GetRecCnt(std::uint32_t recordLength) override;

private:
    std::FILE* file_ = nullptr;
};

class QUORV_EXPORT FileClientBase : public TCompactSync<critSec> {
public:
    FileClientBase() = default;
    FileClientBase(const FileClientBase&) = delete;
    FileClientBase& operator=(const FileClientBase&) = delete;
    ~FileClientBase() override;
    // Opens the file; false when it cannot be read.
    bool Open(const Quorvustring& path);
    void Close();
    bool IsOpen() const { return accessor_ && accessor_->IsResourceOpen(); }

protected:
    Accessor* accessor_ = nullptr;
};

// A client of a file of records of type T, reading up to N of them at a time into its buffer.
template <typename T, std::uint32_t N>
class FileClientFlex : public FileClientBase {
public:
    FileClientFlex() : buffer_{} {}
    std::uint32_t GetRecLen() const { return sizeof(T); }
    std::uint32_t GetRecCnt() const { return accessor_ ? accessor_->GetRecCnt(sizeof(T)) : 0; }
    // Reads the records from `index` on (at most N) into the buffer; answers how many were read.
    std::uint32_t Read(std::uint32_t index) {
        if (!IsOpen()) return 0;
        std::uint32_t bytes = accessor_->Get(static_cast<std::uint64_t>(index) * sizeof(T), buffer_, sizeof buffer_);
        return bytes / sizeof(T);
    }
    const T& Record(std::uint32_t at) const { return buffer_[at < N ? at : 0]; }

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
