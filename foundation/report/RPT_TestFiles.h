// Temporary folders and file reading for the report tests; every file a test writes goes into one of these.
#pragma once

#include "testsupport/TestFiles.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

namespace rpt_test {

class TempDir {
public:
    TempDir() {
        std::random_device rd;
        std::string name = "dervane-report-";
        name += std::to_string(rd());
        name += std::to_string(rd());
        path_ = std::filesystem::temp_directory_path() / name;
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(path_, ec);
    }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

inline std::string ReadFile(const std::string& path) { return testsupport::ReadAll(path); }

inline void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

inline std::size_t Count(const std::string& haystack, const std::string& needle) {
    std::size_t n = 0;
    for (auto at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1)) ++n;
    return n;
}

} // namespace rpt_test
