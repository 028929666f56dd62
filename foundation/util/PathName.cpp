#include "foundation/util/PathName.h"

void PathName::SetPath(std::string_view path) {
    *this = PathName();
    if (path.empty()) {
        return;
    }
    fullPath_ = std::string(path);
    std::size_t slash = path.rfind('/');
    std::size_t nameStart = 0;
    if (slash != std::string_view::npos) {
        directory_ = std::string(path.substr(0, slash + 1));
        nameStart = slash + 1;
    }
    std::string_view rest = path.substr(nameStart);
    std::size_t dot = rest.rfind('.');
    if (dot != std::string_view::npos) {
        extension_ = std::string(rest.substr(dot));
        rest = rest.substr(0, dot);
    }
    name_ = std::string(rest);
    present_ = static_cast<std::uint8_t>((directory_.empty() ? 0 : kDirectory) | (name_.empty() ? 0 : kName) |
                                         (extension_.empty() ? 0 : kExtension) |
                                         (path.find_first_of("*?") != std::string_view::npos ? kWildcards : 0));
}

void PathName::SetDirectory(std::string_view directory) {
    directory_ = std::string(directory);
    Rebuild();
}

void PathName::SetExtension(std::string_view extension) {
    std::string stored;
    if (!extension.empty()) {
        if (extension.front() != '.') {
            stored.push_back('.');
        }
        stored.append(extension);
    }
    extension_ = std::move(stored);
    Rebuild();
}

void PathName::Rebuild() {
    fullPath_ = drive_ + directory_;
    if (!directory_.empty() && directory_.back() != '/') {
        fullPath_ += '/';
    }
    fullPath_ += name_ + extension_;
    present_ = static_cast<std::uint8_t>((drive_.empty() ? 0 : kDrive) | (directory_.empty() ? 0 : kDirectory) |
                                         (name_.empty() ? 0 : kName) | (extension_.empty() ? 0 : kExtension));
}
