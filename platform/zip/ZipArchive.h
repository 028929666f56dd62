// Password-protected zip archives that hold one member each (sheet templates, tax-form templates, saved forms):
// members are read into memory and written from memory, encrypted with AES-256, so nothing is ever unpacked beside
// the archive.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform::zip {

// Outcome of an archive operation: ok, or the reason it failed, worded for a log or an error box.
struct ZipResult {
    bool ok = false;
    std::string error;
    explicit operator bool() const { return ok; }
};

// The most a member read into memory may hold (a workbook is far smaller).
inline constexpr std::uint64_t kMaxMemberBytes = 64u << 20;

// Reads member `member` of the archive at `path` into `data`, decrypting with `password` when the member is
// encrypted. Fails cleanly (data left empty) when the archive is missing or damaged, the member is absent, the
// password is wrong, or the member declares more than maxBytes or holds other than the size it declares.
ZipResult ReadMember(const std::string& path, const std::string& member, const std::string& password,
                     std::string& data, std::uint64_t maxBytes = kMaxMemberBytes);

// Writes a new archive at `path` holding `member` with the given bytes, AES-256 encrypted with `password` (stored
// unencrypted when the password is empty). The archive is built beside the target under a temporary name and
// renamed over it only when complete, so a failed write never damages an existing archive.
[[nodiscard]] ZipResult WriteMember(const std::string& path, const std::string& member, const std::string& data,
                      const std::string& password);

// Names of the members of the archive at `path` (empty when it cannot be opened).
std::vector<std::string> ListMembers(const std::string& path);

} // namespace platform::zip
