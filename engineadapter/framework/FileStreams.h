// Typed file streams: files of fixed-size records of type T read and written by record index, either through a
// file handle of their own (TQuorvFileStream) or through a file client (TFileStreamFC).
//
// Open modes: 1 reads; 2 reads and writes records in place (the file is made when missing); 3 writes a new file
// whole, which replaces the old one only when the stream is closed after every write succeeded (until then the
// old file stays as it was). A file that ends inside a record is damaged and refused, with the reason in
// ErrorText().
#pragma once

#include "routeserver/framework/QuorvExport.h"
#include "engineadapter/framework/NameHash.h"
#include "platform/os/ReplacingFile.h"
#include "routeserver/framework/FileClients.h"
#include "routeserver/framework/QuorvString.h"
#include "routeserver/framework/TVector.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace quorv_streams {

// Reads or writes `bytes` at `offset`, retrying short transfers; answers the bytes moved.
std::uint64_t ReadAt(int fd, std::uint64_t offset, void* into, std::uint64_t bytes);
std::uint64_t WriteAt(int fd, std::uint64_t offset, const void* from, std::uint64_t bytes, int& error);
// The length of an open file, or -1.
long long LengthOf(int fd);
// "<path> is damaged: it ends inside a record (<n> bytes are not a whole number of <size>-byte records)".
std::string PartialRecordText(const char* path, long long length, std::size_t recordSize);

} // namespace quorv_streams

// A record of the place library's name index (8 bytes).
struct QUORV_EXPORT MSTNameIndex {
    std::uint32_t offset;
    std::uint32_t id;
};
static_assert(sizeof(MSTNameIndex) == 8);

template <typename T>
class QUORV_EXPORT TQuorvFileStream {
public:
    TQuorvFileStream() = default;
    TQuorvFileStream(const TQuorvFileStream&) = delete;
    TQuorvFileStream& operator=(const TQuorvFileStream&) = delete;
    virtual ~TQuorvFileStream() {
        if (openState_ != 0 && TQuorvFileStream::CloseHandle()) openState_ = 0;
        buffer_.SetSize(0);
    }

    // The number of whole records in the file (0 when it cannot be opened).
    virtual std::uint32_t RecordCount() {
        if (!EnsureOpen()) return 0;
        const long long length = quorv_streams::LengthOf(Fd());
        return length > 0 ? static_cast<std::uint32_t>(static_cast<unsigned long long>(length) / sizeof(T)) : 0;
    }
    // Opens `path` in `mode` (1, 2 or 3, see above; a mode above 3 is 2, below 1 is refused); false when it
    // cannot be opened or is damaged. A file still open is closed first; when that fails (a file written whole
    // could not replace the old one) nothing is opened and the answer is false, with the reason in ErrorText().
    virtual bool Open(const Quorvustring& path, int mode) {
        if (openState_ != 0 && !Close()) return false;
        error_.clear();
        names_[2] = path;
        if (mode < 1) {  // the open state could not tell such a stream from a closed one
            error_ = "Unknown open mode " + std::to_string(mode) + " for " + path.c_str();
            return false;
        }
        if (mode == 3) {
            replacing_ = std::make_unique<platform::os::ReplacingFile>(path.c_str());
            if (!replacing_->Ok()) {
                error_ = replacing_->ErrorText();
                replacing_.reset();
                return false;
            }
        } else {
            const int flags = mode == 1 ? O_RDONLY : O_RDWR | O_CREAT;
            fd_ = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
            if (fd_ < 0) {
                error_ = std::string("Cannot open ") + path.c_str() + ": " + std::strerror(errno);
                return false;
            }
            const long long length = quorv_streams::LengthOf(fd_);
            if (length < 0 || length % static_cast<long long>(sizeof(T)) != 0) {
                error_ = length < 0 ? std::string("Not a file: ") + path.c_str()
                                    : quorv_streams::PartialRecordText(path.c_str(), length, sizeof(T));
                ::close(fd_);
                fd_ = -1;
                return false;
            }
        }
        openState_ = mode;
        flags_[3] = true;
        writeFailed_ = false;
        return true;
    }
    // False when no file is open. A file written whole (mode 3) replaces the old one here, unless a write failed
    // (then the old file stays and the answer is false).
    virtual bool Close() {
        if (openState_ == 0) return false;
        const bool done = CloseHandle();
        openState_ = 0;
        return done;
    }
    // Reads `n` records from record `index`; answers the whole records read (0 past the end or when not open).
    virtual std::uint32_t Read(std::uint32_t index, T* buffer, std::uint32_t n) {
        if (!buffer || !EnsureOpen()) return 0;
        const std::uint64_t bytes =
            quorv_streams::ReadAt(Fd(), static_cast<std::uint64_t>(index) * sizeof(T), buffer, std::uint64_t{n} * sizeof(T));
        return static_cast<std::uint32_t>(bytes / sizeof(T));
    }
    // Writes `n` records at record `index`; answers the whole records written (0 when the file is read-only).
    virtual std::uint32_t Write(std::uint32_t index, const T* buffer, std::uint32_t n) {
        if (!buffer || openState_ < 2 || Fd() < 0) return 0;
        int error = 0;
        const std::uint64_t bytes = quorv_streams::WriteAt(Fd(), static_cast<std::uint64_t>(index) * sizeof(T), buffer,
                                                           std::uint64_t{n} * sizeof(T), error);
        if (bytes < std::uint64_t{n} * sizeof(T)) {
            writeFailed_ = true;
            error_ = std::string("Cannot write ") + names_[2].c_str() + ": " + std::strerror(error ? error : ENOSPC);
        }
        return static_cast<std::uint32_t>(bytes / sizeof(T));
    }
    // Writes what was written through to the disk.
    virtual bool Flush() { return Fd() >= 0 && ::fsync(Fd()) == 0; }

    int OpenState() const { return openState_; }
    const Quorvustring& Path() const { return names_[2]; }
    const std::string& ErrorText() const { return error_; }

protected:
    // Opens the file again for reading when it was opened once and has been closed since.
    bool EnsureOpen() {
        if (openState_ != 0) return true;
        if (!flags_[3]) return false;
        if (Close()) openState_ = 0;
        const Quorvustring path = names_[2];
        const bool opened = Open(path, 1);
        openState_ = opened ? 1 : 0;
        return opened;
    }
    void SetOpened(int mode, const Quorvustring& path) {
        openState_ = mode;
        flags_[3] = true;
        names_[2] = path;
    }
    // The path that opening again reads (set by every attempt to open, successful or not).
    void SetPath(const Quorvustring& path) { names_[2] = path; }
    std::string error_;

private:
    int Fd() const { return replacing_ ? replacing_->Fd() : fd_; }
    bool CloseHandle() {
        if (replacing_) {
            bool done = !writeFailed_ && replacing_->Close() && replacing_->Commit();
            if (!done && error_.empty()) error_ = replacing_->ErrorText();
            replacing_.reset();  // an uncommitted file is removed; the old one stays
            return done;
        }
        if (fd_ < 0) return false;
        ::close(fd_);
        fd_ = -1;
        return true;
    }

    Quorvustring names_[3];
    bool flags_[4] = {};  // the fourth: an opening once succeeded
    int openState_ = 0;
    int fd_ = -1;
    std::unique_ptr<platform::os::ReplacingFile> replacing_;
    bool writeFailed_ = false;
    TVector<T> buffer_;
};

// A stream that reaches its file through a file client (read and written in place; made when missing).
template <typename T>
class QUORV_EXPORT TFileStreamFC : public TQuorvFileStream<T> {
public:
    TFileStreamFC() = default;
    ~TFileStreamFC() override { TFileStreamFC::Close(); }

    std::uint32_t RecordCount() override {
        if (!this->EnsureOpen()) return 0;
        Accessor* accessor = client_ ? client_->GetAccessor() : nullptr;
        return accessor ? accessor->GetRecCnt(sizeof(T)) : 0;
    }
    bool Open(const Quorvustring& path, int) override {
        Close();
        this->error_.clear();
        this->SetPath(path);  // a failed open never leaves the stream to reopen the file it had before
        auto client = std::make_unique<FileClientFlex<T, 1>>(Quorvustring(), path, kFileReadWriteCreate);
        Accessor* accessor = client->GetAccessor();
        if (!accessor) {
            this->error_ = client->ErrorText();
            return false;
        }
        const std::uint64_t length = static_cast<AccessorOpenFile*>(accessor)->Length();
        if (length % sizeof(T) != 0) {
            this->error_ = quorv_streams::PartialRecordText(path.c_str(), static_cast<long long>(length), sizeof(T));
            return false;
        }
        client_ = client.release();
        this->SetOpened(2, path);
        return true;
    }
    bool Close() override {
        if (!client_) return false;
        client_->Close();
        delete client_;
        client_ = nullptr;
        this->SetOpened(0, this->Path());
        return true;
    }
    std::uint32_t Read(std::uint32_t index, T* buffer, std::uint32_t n) override {
        Accessor* accessor = client_ ? client_->GetAccessor() : nullptr;
        if (!accessor || !buffer) return 0;
        return accessor->Get(static_cast<std::uint64_t>(index) * sizeof(T), buffer,
                             static_cast<std::uint32_t>(std::uint64_t{n} * sizeof(T))) / sizeof(T);
    }
    std::uint32_t Write(std::uint32_t index, const T* buffer, std::uint32_t n) override {
        Accessor* accessor = client_ ? client_->GetAccessor() : nullptr;
        if (!accessor || !buffer) return 0;
        return accessor->Put(static_cast<std::uint64_t>(index) * sizeof(T), buffer,
                             static_cast<std::uint32_t>(std::uint64_t{n} * sizeof(T))) / sizeof(T);
    }
    bool Flush() override {
        Accessor* accessor = client_ ? client_->GetAccessor() : nullptr;
        return accessor && accessor->Flush();
    }
private:
    FileClientFlex<T, 1>* client_ = nullptr;
};

// The place library's table of strings: the texts one after another, each ended by a zero.
class QUORV_EXPORT StringTable {
public:
    // Adds a text; answers its offset.
    std::uint32_t Add(const char* text);
    // The text at `offset`, or null when the offset is not the start of a text.
    const char* At(std::uint32_t offset) const;
    std::uint32_t Size() const { return text_.Count(); }

private:
    TVector<char> text_{64};
};

struct QUORV_EXPORT Record12 {
    std::uint32_t words[3];
};
struct QUORV_EXPORT Record8 {
    std::uint32_t words[2];
};

// The place library's table of names in several languages. Copies have streams, hashes and buffers of their own.
class QUORV_EXPORT MultiStringTable {
public:
    MultiStringTable() = default;
    MultiStringTable(const MultiStringTable& other);
    MultiStringTable& operator=(const MultiStringTable&) = delete;

    std::uint32_t word_ = 0;
    StringTable strings_;
    TFileStreamFC<MSTNameIndex> index_;
    TVector<Record12> first12_;
    TVector<Record8> first8_;
    TVector<Record8> second8_;
    TQuorvIHash<MSTNameHolder> names_;
    TVector<char> text_;
    TVector<Record8> third8_;
    TVector<Record12> second12_;
};
