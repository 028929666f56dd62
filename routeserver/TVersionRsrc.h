// Reader of a module's version resource. On Linux a module carries it as the ELF section ".quorv_version": pairs
// of zero-terminated texts (entry name, value), closed by an empty name. See platform/os/VersionBlock.h for writing one.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tkvs {

class TVersionRsrc {
public:
    TVersionRsrc() = default;
    virtual ~TVersionRsrc() = default;

    // Reads the block of the file at `path`; on any failure (no file, not ELF, no section) no block is kept.
    bool Load(const std::string& path);
    bool HasBlock() const { return loaded_; }
    // The value of a string entry ("ProductVersion", "FileVersion"...), or none.
    std::optional<std::string> GetString(const std::string& name) const;
    // Every entry in the order of the block.
    const std::vector<std::pair<std::string, std::string>>& Entries() const { return entries_; }

private:
    bool loaded_ = false;
    std::vector<std::pair<std::string, std::string>> entries_;
};

// The leading decimal number of a version text ("16.3.0.0" gives 16); 0 when there is none.
int LeadingNumber(const std::string& text);

} // namespace tkvs
