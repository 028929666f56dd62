// A file path split into drive, directory, name and extension, and put back together after a part changes.
// Paths use '/'; there are no drive letters on this system, so the drive part stays empty.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class PathName {
public:
    // Bits of the present-parts byte.
    static constexpr std::uint8_t kDrive = 0x10;
    static constexpr std::uint8_t kDirectory = 0x08;
    static constexpr std::uint8_t kName = 0x04;
    static constexpr std::uint8_t kExtension = 0x02;
    static constexpr std::uint8_t kWildcards = 0x01;

    PathName() = default;

    // Takes the path as the full path and splits it: directory = up to and including the last '/', extension =
    // from the last dot after it, name = the rest. The present-parts byte reports the parts found, and 0x01
    // when the path holds '*' or '?'. An empty path clears everything.
    void SetPath(std::string_view path);
    // Replaces the directory and rebuilds the full path.
    void SetDirectory(std::string_view directory);
    // Replaces the extension (a dot is put in front when missing; empty for none) and rebuilds the full path.
    void SetExtension(std::string_view extension);

    const std::string& FullPath() const { return fullPath_; }
    const std::string& Drive() const { return drive_; }
    const std::string& Directory() const { return directory_; }
    const std::string& Name() const { return name_; }
    const std::string& Extension() const { return extension_; }
    std::uint8_t PresentParts() const { return present_; }

private:
    void Rebuild();

    std::string fullPath_;
    std::string drive_;
    std::string directory_;
    std::string name_;
    std::string extension_;
    std::uint8_t present_ = 0;
};
