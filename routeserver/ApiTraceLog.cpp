// The call trace: settings, the line writers under one re-entrant lock, and the value formats.
#include "routeserver/ApiTraceLog.h"

#include "routeserver/EngineMonitor.h"
#include "routeserver/ServerErrorCode.h"
#include "routeserver/SettingsFile.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <locale>
#include <sstream>
#include <unistd.h>

namespace tkvs {
namespace {
constexpr const char* kAbsentMarker = "UNLIKELY_INI_VALUE";
ApiTraceLog* theTrace = nullptr;
} // namespace

ApiTraceLog& ApiTraceLog::Get() {
    // Built once per loaded library; freed by the library's shut-down.
    if (!theTrace) theTrace = new ApiTraceLog;
    return *theTrace;
}

void DestroyTraceLog() {
    delete theTrace;
    theTrace = nullptr;
}

void ApiTraceLog::ReadSettings(const std::string& path) {
    showTime_ = false;
    auto readText = [&](const char* key, std::string& value) {
        std::string read = ReadProfileString(path, "Logging", key, kAbsentMarker);
        if (read != kAbsentMarker) value = read;
    };
    readText("ArgOpen", argOpen_);
    readText("ArgSep", argSep_);
    readText("ArgClose", argClose_);
    maxStrLen_ = ReadProfileInt(path, "Logging", "MaxStrLen", maxStrLen_);
    if (maxStrLen_ < 0) maxStrLen_ = 0;  // a negative length shows no characters
    append_ = ReadProfileInt(path, "Logging", "Append", append_ ? 1 : 0) != 0;
    showTime_ = ReadProfileInt(path, "Logging", "DisplayTime", showTime_ ? 1 : 0) != 0;
    fileName_ = ReadProfileString(path, "Logging", "File", "");
}

void ApiTraceLog::Open() {
    ScopedSection hold(lock_);
    if (file_ >= 0) ::close(file_);
    file_ = -1;
    if (!fileName_.empty()) {
        // Never through a symbolic link: one planted in the file's place would have another file emptied. Such a
        // trace file fails to open, and the lines go to the monitor alone.
        int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | (append_ ? O_APPEND : O_TRUNC);
        file_ = ::open(fileName_.c_str(), flags, 0666);
    }
    active_ = file_ >= 0 || EngineMonitor::Connected();
}

void ApiTraceLog::Close() {
    ScopedSection hold(lock_);
    if (file_ >= 0) ::close(file_);
    file_ = -1;
    active_ = false;
}

std::string ApiTraceLog::Join(const std::vector<std::string>& values) const {
    if (values.size() == 0) return {};
    std::string line = argOpen_;
    bool first = true;
    for (const auto& value : values) {
        if (!first) line += argSep_;
        line += value;
        first = false;
    }
    return line + argClose_;
}

void ApiTraceLog::Enter(std::string_view name, const std::vector<std::string>& values) {
    ScopedSection hold(lock_);
    calls_.emplace_back(name);
    if (calls_.size() == 1) WriteLine('+', std::string(name) + Join(values));
}

void ApiTraceLog::Exit(const std::vector<std::string>& values) {
    ScopedSection hold(lock_);
    if (calls_.empty()) return;
    if (calls_.size() == 1) WriteLine('-', calls_.back() + Join(values));
    calls_.pop_back();
}

void ApiTraceLog::ExitWithoutEntry(std::string_view name, const std::vector<std::string>& values) {
    ScopedSection hold(lock_);
    if (calls_.empty()) WriteLine('-', std::string(name) + Join(values));
}

void ApiTraceLog::Pop() {
    ScopedSection hold(lock_);
    if (!calls_.empty()) calls_.pop_back();
}

void ApiTraceLog::Plain(char kind, std::string_view text) {
    ScopedSection hold(lock_);
    if (kind == '+') {
        calls_.emplace_back(text);
        WriteLine(kind, text);
    } else if (kind == '-') {
        if (calls_.empty()) return;
        WriteLine(kind, calls_.back());
        calls_.pop_back();
    } else {
        WriteLine(kind, text);
    }
}

void ApiTraceLog::ErrorLine(std::int32_t code) {
    // The text that TKVSGetErrorString gives (at most 511 characters), taken without calling it: an error line is
    // also written where no traced call is under way (the postal-code switches write no entry line), and there the
    // call would write its own entry and exit lines around the message.
    std::string text = ErrorText(code);
    if (text.size() > 511) text.resize(511);
    Message("ERROR: " + text);
}

void ApiTraceLog::WriteLine(char kind, std::string_view text) {
    if (!Active()) return;
    std::string line(1, kind);
    line += text;
    EngineMonitor::SendLine(line);
    if (file_ < 0) return;
    std::string written;
    if (showTime_) {
        std::time_t now = std::time(nullptr);
        std::tm utc{};
        gmtime_r(&now, &utc);
        char stamp[64];
        std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d ", utc.tm_year + 1900, utc.tm_mon + 1,
                      utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
        written = stamp;
    }
    written += line;
    written += '\n';
    // One write per line, so that the file holds whole lines even when another process appends to it.
    for (std::size_t done = 0; done < written.size();) {
        ssize_t count = ::write(file_, written.data() + done, written.size() - done);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) {
            // A failed write (a full disk, a size limit) leaves the file for good: a later line that could be
            // written again would be glued to the part of this one that got in. Lines still go to the monitor.
            ::close(file_);
            file_ = -1;
            return;
        }
        done += static_cast<std::size_t>(count);
    }
}

std::string ApiTraceLog::Text(const char* text) const { return Text(text, -1); }

std::string ApiTraceLog::Text(const char* text, std::int64_t capacity) const {
    if (!text) return "<null>";
    // Never look further than one character past the longest shown length (an output buffer may hold no
    // terminator at entry), nor past the caller's buffer when its size is known.
    std::size_t limit = static_cast<std::size_t>(maxStrLen_);
    std::size_t examine = limit + 1;
    if (capacity >= 0) examine = std::min(examine, static_cast<std::size_t>(capacity));
    std::size_t length = 0;
    while (length < examine && text[length] != '\0') ++length;
    std::size_t shown = 0;
    while (shown < length && shown < limit && text[shown] != '\r' && text[shown] != '\n') ++shown;
    std::string value = "\"";
    value.append(text, shown);
    if (shown < length) value += "...";
    return value + "\"";
}

std::string ApiTraceLog::Int(std::int64_t value) { return std::to_string(value); }
std::string ApiTraceLog::Unsigned(std::uint64_t value) { return std::to_string(value); }

std::string ApiTraceLog::Hex8(std::uintptr_t value) {
    char text[32];
    std::snprintf(text, sizeof text, "%08" PRIXPTR, value);
    return text;
}

std::string ApiTraceLog::Pointer(const void* pointer) {
    if (!pointer) return "<null>";
    char text[40];
    std::snprintf(text, sizeof text, "[0x%08" PRIXPTR "]", reinterpret_cast<std::uintptr_t>(pointer));
    return text;
}

std::string ApiTraceLog::Char(char value) { return std::string("'") + value + "'"; }

std::string ApiTraceLog::Double(double value) {
    // The stream's default form (as "%g"), with a decimal point whatever locale the host program made global.
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << value;
    return out.str();
}

} // namespace tkvs
