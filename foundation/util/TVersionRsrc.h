// Reader of a module's version resource: the named texts ("ProductVersion" ...) stored in the module's file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TVersionRsrc {
public:
    TVersionRsrc() = default;
    virtual ~TVersionRsrc() = default;
    TVersionRsrc(const TVersionRsrc&) = delete;
    TVersionRsrc& operator=(const TVersionRsrc&) = delete;

    // Loads the version resource of the file of the loaded module that holds the address (the program itself:
    // resources::ProgramModule()). A null address only drops the block held so far.
    void SetModule(const void* addressInModule);

    // Drops the block held so far, then loads the version resource of the named file. An empty path only drops
    // the block. A file without version resource, one that cannot be read, or one without a Translation value
    // leaves the reader empty.
    void SetFile(const std::string& path);

    // Looks up a string value of the resource's first translation ("ProductVersion", "FileVersion" ...). On
    // success the text points into the block and stays valid until the next SetModule or SetFile or the reader's
    // end. False when no block is held or the value is absent.
    bool GetString(std::string_view name, const char*& text) const;

    bool HasBlock() const { return !block_.empty(); }

private:
    // The value stored under a path, compared without regard to case; null when absent.
    const char* Find(std::string_view path, std::size_t* length = nullptr) const;

    std::vector<char> block_;
    std::uint32_t translation_ = 0;
};

// The program's own "ProductVersion" (empty when it cannot be read).
std::string ProgramProductVersion();
