// Settings file in the profile format, read and rewritten in place.
#include "shell/DV_IniFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t npos = std::string::npos;

std::string_view Trim(std::string_view s)
{
    const auto first = s.find_first_not_of(" \t");
    if (first == npos) {
        return {};
    }
    const auto last = s.find_last_not_of(" \t");
    return s.substr(first, last - first + 1);
}

bool SameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

// The section name of a "[name]" line, or nothing for any other line.
std::optional<std::string_view> SectionName(std::string_view line)
{
    line = Trim(line);
    if (line.empty() || line.front() != '[') {
        return std::nullopt;
    }
    const auto close = line.find(']');
    if (close == npos) {
        return std::nullopt;
    }
    return Trim(line.substr(1, close - 1));
}

bool IsComment(std::string_view line)
{
    line = Trim(line);
    return !line.empty() && (line.front() == ';' || line.front() == '#');
}

bool WriteAll(int fd, const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        const auto n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        done += std::size_t(n);
    }
    return true;
}

// Replaces the contents of the existing file at path with text through the file itself. When a step fails, what
// the file held before is put back, so the file is left as it was unless the disk fails twice.
bool RewriteInPlace(const std::string& path, const std::string& text)
{
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    std::string before;
    char buffer[8192];
    for (;;) {
        const auto n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            ::close(fd);
            return false;
        }
        if (n == 0) {
            break;
        }
        before.append(buffer, std::size_t(n));
    }
    const auto replace = [fd](const std::string& contents) {
        return ::lseek(fd, 0, SEEK_SET) == 0 && WriteAll(fd, contents) &&
               ::ftruncate(fd, off_t(contents.size())) == 0 && ::fsync(fd) == 0;
    };
    const bool written = replace(text);
    if (!written) {
        replace(before);
    }
    return ::close(fd) == 0 && written;
}

// Flushes the folder that holds `path` to disk. A file system that has nothing to flush for a folder (EINVAL)
// counts as flushed, and so does a folder this user may not open (write and search permission without read): the
// new file is in place, and refusing every close of the program for a folder's permission would leave no way out.
// A flush the disk refuses is a failed save.
bool FlushFolderOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return errno == EACCES || errno == EPERM;
    }
    const bool flushed = ::fsync(fd) == 0 || errno == EINVAL;
    return ::close(fd) == 0 && flushed;
}

} // namespace

DV_IniFile DV_IniFile::Load(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string text;
    bool whole = false;
    if (in) {
        char buffer[8192];
        while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
            text.append(buffer, static_cast<std::size_t>(in.gcount()));
        }
        whole = in.eof() && !in.bad();
    }
    struct stat st {};
    if (!whole && ::stat(path.c_str(), &st) != 0 && errno == ENOENT) {
        whole = true; // no file yet: nothing of it can be lost
    }
    if (!whole) {
        DV_IniFile unread = FromText({}, path);
        unread.unread_ = true;
        return unread;
    }
    return FromText(text, path);
}

DV_IniFile DV_IniFile::FromText(std::string_view text, const std::string& path)
{
    DV_IniFile ini;
    ini.path_ = path;
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
        ini.byteOrderMark_ = true;
        text.remove_prefix(kByteOrderMark.size());
    }
    if (text.find("\r\n") != npos) {
        ini.eol_ = "\r\n";
    }
    ini.finalEol_ = text.empty() || text.back() == '\n';
    std::size_t start = 0;
    while (start < text.size()) {
        auto end = text.find('\n', start);
        if (end == npos) {
            end = text.size();
        }
        auto line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        ini.lines_.push_back({std::string(line)});
        start = end + 1;
    }
    return ini;
}

std::size_t DV_IniFile::FindSection(std::string_view section) const
{
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const auto name = SectionName(lines_[i].text);
        if (name && SameName(*name, Trim(section))) {
            return i;
        }
    }
    return npos;
}

std::size_t DV_IniFile::FindKey(std::size_t sectionLine, std::string_view key) const
{
    for (std::size_t i = sectionLine + 1; i < lines_.size(); ++i) {
        const std::string_view line = lines_[i].text;
        if (SectionName(line)) {
            break;
        }
        if (IsComment(line)) {
            continue;
        }
        const auto eq = line.find('=');
        if (eq != npos && SameName(Trim(line.substr(0, eq)), Trim(key))) {
            return i;
        }
    }
    return npos;
}

std::optional<std::string> DV_IniFile::Get(std::string_view section, std::string_view key) const
{
    const auto s = FindSection(section);
    if (s == npos) {
        return std::nullopt;
    }
    const auto k = FindKey(s, key);
    if (k == npos) {
        return std::nullopt;
    }
    const std::string_view line = lines_[k].text;
    auto value = Trim(line.substr(line.find('=') + 1));
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
    }
    return std::string(value);
}

void DV_IniFile::Set(std::string_view section, std::string_view key, std::string_view value)
{
    const auto s = FindSection(section);
    if (s == npos) {
        if (!lines_.empty() && !Trim(lines_.back().text).empty()) {
            lines_.push_back({""});
        }
        lines_.push_back({"[" + std::string(Trim(section)) + "]"});
        lines_.push_back({std::string(Trim(key)) + "=" + std::string(value)});
        finalEol_ = true;
        return;
    }
    const auto k = FindKey(s, key);
    if (k != npos) {
        // Keep the key as the file spells it, with whatever blanks stood before the equals sign.
        auto& text = lines_[k].text;
        text = text.substr(0, text.find('=') + 1) + std::string(value);
        return;
    }
    // After the section's last non-blank line, so a blank line that separates sections stays in place.
    auto insertAt = s + 1;
    for (auto i = s + 1; i < lines_.size() && !SectionName(lines_[i].text); ++i) {
        if (!Trim(lines_[i].text).empty()) {
            insertAt = i + 1;
        }
    }
    lines_.insert(lines_.begin() + std::ptrdiff_t(insertAt), Line{std::string(Trim(key)) + "=" + std::string(value)});
    if (insertAt == lines_.size() - 1) {
        finalEol_ = true;
    }
}

std::string DV_IniFile::Text() const
{
    std::string text = byteOrderMark_ ? "\xEF\xBB\xBF" : "";
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        text += lines_[i].text;
        if (i + 1 < lines_.size() || finalEol_) {
            text += eol_;
        }
    }
    return text;
}

bool DV_IniFile::Save() const
{
    if (path_.empty() || unread_) {
        return false;
    }
    // A link to the settings file keeps pointing at it: the file it names is the one rewritten.
    std::string target = path_;
    if (char* real = ::realpath(path_.c_str(), nullptr)) {
        target = real;
        std::free(real);
    }
    struct stat st {};
    const bool exists = ::stat(target.c_str(), &st) == 0;
    // A read-only settings file stays as it is: no write permission for us, or no write bit at all (which holds
    // even for an administrator, as the read-only mark of the file does).
    if (exists && (::access(target.c_str(), W_OK) != 0 || (st.st_mode & 0222) == 0)) {
        return false;
    }
    // Written beside the file and renamed over it, so a failed write never leaves half a settings file.
    std::string temp = target + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        // A writable file in a folder this user may not add files to (a shared settings file in the program's
        // folder) is rewritten where it stands, as the profile functions always did.
        return exists && (errno == EACCES || errno == EPERM) && RewriteInPlace(target, Text());
    }
    ::fchmod(fd, exists ? (st.st_mode & 07777) : 0644);
    const bool written = WriteAll(fd, Text()) && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed || std::rename(temp.c_str(), target.c_str()) != 0) {
        std::remove(temp.c_str());
        return false;
    }
    // The new file replaces the old one for good only once the folder's entry is on disk too: until then a power
    // cut can bring the old file back.
    return FlushFolderOf(target);
}
