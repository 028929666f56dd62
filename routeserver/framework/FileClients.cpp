// The file accessor and the file client base.
#include "routeserver/framework/FileClients.h"

AccessorOpenFile::AccessorOpenFile(const Quorvustring& path) : Accessor(path) {
    file_ = std::fopen(path.c_str(), "rb");
}

void AccessorOpenFile::CloseResource() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
}

std::uint32_t AccessorOpenFile::Get(std::uint64_t offset, void* into, std::uint32_t bytes) {
    if (!file_) return 0;
    Enter();
    std::uint32_t read = 0;
    if (std::fseek(file_, static_cast<long>(offset), SEEK_SET) == 0)
        read = static_cast<std::uint32_t>(std::fread(into, 1, bytes, file_));
    Exit();
    return read;
}

std::uint32_t AccessorOpenFile::GetRecCnt(std::uint32_t recordLength) {
    if (!file_ || recordLength == 0) return 0;
    Enter();
    std::fseek(file_, 0, SEEK_END);
    long length = std::ftell(file_);
    Exit();
    return length > 0 ? static_cast<std::uint32_t>(length / recordLength) : 0;
}

FileClientBase::~FileClientBase() { Close(); }

bool FileClientBase::Open(const Quorvustring& path) {
    Close();
    accessor_ = new AccessorOpenFile(path);
    accessor_->AddClientRef();
    if (!accessor_->IsResourceOpen()) {
        Close();
        return false;
    }
    return true;
}

void FileClientBase::Close() {
    if (accessor_ && accessor_->RelClientRef() <= 0) delete accessor_;
    accessor_ = nullptr;
}
