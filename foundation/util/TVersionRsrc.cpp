#include "foundation/util/TVersionRsrc.h"

#include "foundation/util/TextFormat.h"
#include "resources/VersionResource.h"

#include <cstring>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <unistd.h>

namespace {

class ReadOnlyFile {
public:
    explicit ReadOnlyFile(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~ReadOnlyFile() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
    bool IsOpen() const { return fd_ >= 0; }
    bool ReadAt(void* out, std::size_t size, std::uint64_t offset) const {
        auto* bytes = static_cast<char*>(out);
        while (size > 0) {
            ssize_t n = ::pread(fd_, bytes, size, static_cast<off_t>(offset));
            if (n <= 0) {
                return false;
            }
            bytes += n;
            size -= static_cast<std::size_t>(n);
            offset += static_cast<std::uint64_t>(n);
        }
        return true;
    }

private:
    int fd_;
};

// The contents of the named section of a 64-bit ELF file; empty when the file is not one or lacks the section.
std::vector<char> ReadElfSection(const std::string& path, std::string_view sectionName) {
    ReadOnlyFile file(path);
    Elf64_Ehdr header;
    if (!file.IsOpen() || !file.ReadAt(&header, sizeof header, 0) ||
        std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64 ||
        header.e_shentsize != sizeof(Elf64_Shdr) || header.e_shstrndx >= header.e_shnum || header.e_shnum == 0) {
        return {};
    }
    std::vector<Elf64_Shdr> sections(header.e_shnum);
    if (!file.ReadAt(sections.data(), sections.size() * sizeof(Elf64_Shdr), header.e_shoff)) {
        return {};
    }
    const Elf64_Shdr& names = sections[header.e_shstrndx];
    constexpr std::uint64_t kMaxNames = 1 << 20;
    if (names.sh_size == 0 || names.sh_size > kMaxNames) {
        return {};
    }
    std::vector<char> nameTable(names.sh_size + 1, '\0');
    if (!file.ReadAt(nameTable.data(), names.sh_size, names.sh_offset)) {
        return {};
    }
    constexpr std::uint64_t kMaxBlock = 1 << 16;
    for (const Elf64_Shdr& section : sections) {
        if (section.sh_name >= names.sh_size || section.sh_type == SHT_NOBITS) {
            continue;
        }
        if (std::string_view(nameTable.data() + section.sh_name) != sectionName) {
            continue;
        }
        if (section.sh_size == 0 || section.sh_size > kMaxBlock) {
            return {};
        }
        std::vector<char> contents(section.sh_size);
        if (!file.ReadAt(contents.data(), contents.size(), section.sh_offset)) {
            return {};
        }
        return contents;
    }
    return {};
}

bool EqualPaths(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

struct ModuleSearch {
    const void* address;
    std::string path;
    bool found = false;
};

// The file of the loaded module whose segments hold the address; the program itself is /proc/self/exe.
std::string ModuleFileName(const void* address) {
    ModuleSearch search{address, {}};
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) {
            auto* s = static_cast<ModuleSearch*>(data);
            const auto wanted = reinterpret_cast<ElfW(Addr)>(s->address);
            for (int i = 0; i < info->dlpi_phnum; ++i) {
                const ElfW(Phdr)& segment = info->dlpi_phdr[i];
                const ElfW(Addr) start = info->dlpi_addr + segment.p_vaddr;
                if (segment.p_type == PT_LOAD && wanted >= start && wanted < start + segment.p_memsz) {
                    s->path = info->dlpi_name ? info->dlpi_name : "";
                    s->found = true;
                    return 1;
                }
            }
            return 0;
        },
        &search);
    if (!search.found) {
        return {};
    }
    if (search.path.empty()) {
        char buffer[4096];
        ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer);
        return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
    }
    return search.path;
}

} // namespace

void TVersionRsrc::SetModule(const void* addressInModule) {
    SetFile(addressInModule ? ModuleFileName(addressInModule) : std::string());
}

void TVersionRsrc::SetFile(const std::string& path) {
    block_.clear();
    translation_ = 0;
    if (path.empty()) {
        return;
    }
    block_ = ReadElfSection(path, resources::kVersionSection);
    if (block_.empty() || block_.back() != '\0') {
        block_.clear();
        return;
    }
    std::size_t length = 0;
    const char* translation = Find(resources::kTranslationPath, &length);
    if (!translation || length < 4) {
        block_.clear();
        return;
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(translation);
    translation_ = std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16 |
                   std::uint32_t(bytes[3]) << 24;
}

bool TVersionRsrc::GetString(std::string_view name, const char*& text) const {
    if (block_.empty()) {
        return false;
    }
    const std::string path = FormatText("\\StringFileInfo\\%08lx\\%s", translation_, name);
    const char* value = Find(path);
    if (!value) {
        return false;
    }
    text = value;
    return true;
}

const char* TVersionRsrc::Find(std::string_view path, std::size_t* length) const {
    // Pairs of zero-terminated texts: path, value.
    std::size_t pos = 0;
    while (pos < block_.size()) {
        const char* key = block_.data() + pos;
        const std::size_t keyLength = std::strlen(key);
        const std::size_t valuePos = pos + keyLength + 1;
        if (valuePos >= block_.size()) {
            break;
        }
        const char* value = block_.data() + valuePos;
        const std::size_t valueLength = std::strlen(value);
        if (keyLength > 0 && EqualPaths(std::string_view(key, keyLength), path)) {
            if (length) {
                *length = valueLength;
            }
            return value;
        }
        pos = valuePos + valueLength + 1;
    }
    return nullptr;
}

std::string ProgramProductVersion() {
    TVersionRsrc reader;
    reader.SetModule(resources::ProgramModule());
    const char* text = nullptr;
    return reader.GetString("ProductVersion", text) ? std::string(text) : std::string();
}
