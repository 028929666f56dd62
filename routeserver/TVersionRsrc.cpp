// Finds the ".quorv_version" section through the ELF section headers (64-bit files) and splits its texts.
#include "routeserver/TVersionRsrc.h"

#include <cctype>
#include <cstring>
#include <elf.h>
#include <fstream>

namespace tkvs {
namespace {

template <typename T>
bool ReadAt(std::ifstream& file, std::uint64_t offset, T* into, std::size_t count = 1) {
    file.seekg(static_cast<std::streamoff>(offset));
    file.read(reinterpret_cast<char*>(into), static_cast<std::streamsize>(sizeof(T) * count));
    return static_cast<std::size_t>(file.gcount()) == sizeof(T) * count;
}

std::optional<std::string> ReadSection(const std::string& path, const char* wanted) {
    std::ifstream file(path, std::ios::binary);
    Elf64_Ehdr header{};
    if (!file || !ReadAt(file, 0, &header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_shentsize != sizeof(Elf64_Shdr) ||
        header.e_shnum == 0 || header.e_shnum > 4096 || header.e_shstrndx >= header.e_shnum)
        return std::nullopt;
    std::vector<Elf64_Shdr> sections(header.e_shnum);
    if (!ReadAt(file, header.e_shoff, sections.data(), sections.size())) return std::nullopt;
    const Elf64_Shdr& names = sections[header.e_shstrndx];
    if (names.sh_size > (1u << 20)) return std::nullopt;
    std::string nameTable(names.sh_size, '\0');
    if (!ReadAt(file, names.sh_offset, nameTable.data(), nameTable.size())) return std::nullopt;
    for (const auto& section : sections) {
        if (section.sh_name >= nameTable.size() || std::strcmp(nameTable.c_str() + section.sh_name, wanted) != 0)
            continue;
        if (section.sh_type == SHT_NOBITS || section.sh_size > (1u << 16)) return std::nullopt;
        std::string bytes(section.sh_size, '\0');
        if (!ReadAt(file, section.sh_offset, bytes.data(), bytes.size())) return std::nullopt;
        return bytes;
    }
    return std::nullopt;
}

} // namespace

bool TVersionRsrc::Load(const std::string& path) {
    loaded_ = false;
    entries_.clear();
    std::optional<std::string> block = ReadSection(path, ".quorv_version");
    if (!block) return false;
    std::size_t at = 0;
    auto next = [&]() -> std::optional<std::string> {
        std::size_t end = block->find('\0', at);
        if (end == std::string::npos) return std::nullopt;
        std::string text = block->substr(at, end - at);
        at = end + 1;
        return text;
    };
    while (auto name = next()) {
        if (name->empty()) break;
        auto value = next();
        if (!value) break;
        entries_.emplace_back(std::move(*name), std::move(*value));
    }
    loaded_ = true;
    return true;
}

std::optional<std::string> TVersionRsrc::GetString(const std::string& name) const {
    for (const auto& [entry, value] : entries_)
        if (entry == name) return value;
    return std::nullopt;
}

int LeadingNumber(const std::string& text) {
    int number = 0;
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c))) break;
        number = number * 10 + (c - '0');
        if (number > 1000000) break;
    }
    return number;
}

} // namespace tkvs
