// The call trace: one line per call into the C interface ("+" entry with the arguments, "-" return with the
// result), "#" lines for messages, to a text file and to the engine monitor. Only the outermost call writes its
// entry and exit lines; messages are written at any depth.
#pragma once

#include "routeserver/framework/WinSync.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace tkvs {

class ApiTraceLog {
public:
    // The one trace of the library (inactive until opened).
    static ApiTraceLog& Get();

    // Reads the [Logging] keys from the settings file; the three argument texts keep their built-in values when
    // the file gives back the marker "UNLIKELY_INI_VALUE" (the key is absent).
    void ReadSettings(const std::string& settingsPath);
    // Opens the file (appending or emptying it; a symbolic link in its place is refused, so a planted link
    // cannot redirect the trace); the trace is active when the file opened or the monitor is connected.
    void Open();
    // Closes the file; the trace becomes inactive.
    void Close();
    bool Active() const { return active_.load(std::memory_order_relaxed); }

    // Entry line: pushes `name`; writes "+name" with the values when it is the outermost call.
    void Enter(std::string_view name, const std::vector<std::string>& values);
    // Exit line: writes "-name" with the values for the outermost call, then pops the name.
    void Exit(const std::vector<std::string>& values);
    // Pops the top name without a line (a call left by an exception).
    void Pop();
    // Plain line of any kind, written whatever the depth: '+' pushes `text` as a name, '-' writes and pops the
    // top name (text ignored), '#' writes the message.
    void Plain(char kind, std::string_view text = {});
    void Message(std::string_view text) { Plain('#', text); }
    // An exit line of a call that wrote no entry line: "-name" with the values, when no other call is open.
    void ExitWithoutEntry(std::string_view name, const std::vector<std::string>& values);
    // "#ERROR: " and the code's text, as TKVSGetErrorString gives it.
    void ErrorLine(std::int32_t code);

    // Value formats of trace lines.
    std::string Text(const char* text) const;  // "<null>" or the quoted, cut text
    // The same for a caller's buffer of `capacity` characters: nothing past the buffer is read.
    std::string Text(const char* text, std::int64_t capacity) const;
    static std::string Int(std::int64_t value);
    static std::string Unsigned(std::uint64_t value);
    static std::string Hex8(std::uintptr_t value);        // the two arguments of TKVSOpenServer
    static std::string Pointer(const void* pointer);      // "[0x%08X]" or "<null>"
    static std::string Char(char value);
    static std::string Double(double value);

    // Settings as read (for tests and the header lines).
    int MaxStrLen() const { return maxStrLen_; }

private:
    ApiTraceLog() = default;
    void WriteLine(char kind, std::string_view text);  // caller holds the lock
    std::string Join(const std::vector<std::string>& values) const;

    quorvutil::WinCriticalSection lock_;
    std::deque<std::string> calls_;
    std::string fileName_;
    int file_ = -1;  // the trace file's descriptor, -1 when none is open
    std::atomic<bool> active_{false};
    bool append_ = false;
    int maxStrLen_ = 32;
    bool showTime_ = false;
    std::string argOpen_ = " ( ";
    std::string argClose_ = " )";
    std::string argSep_ = ", ";
};

// Frees the trace at the library's shut-down (the file is closed first).
void DestroyTraceLog();

// Scoped lock of a WinCriticalSection the way the libraries use it: Lock(-1), set `locked`, clear and Unlock.
class ScopedSection {
public:
    explicit ScopedSection(quorvutil::WinCriticalSection& section) : section_(section) {
        if (section_.Lock(-1) == quorvutil::kLocked) section_.locked = true;
    }
    ~ScopedSection() {
        section_.locked = false;
        section_.Unlock();
    }
    ScopedSection(const ScopedSection&) = delete;
    ScopedSection& operator=(const ScopedSection&) = delete;

private:
    quorvutil::WinCriticalSection& section_;
};

} // namespace tkvs
