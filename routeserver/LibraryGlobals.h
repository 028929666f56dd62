// The routing server library's globals: one set per loaded library, written at start-up, at the opens and by
// TKVSSetDebug.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace tkvs {

class EngineMonitor;

struct LibraryGlobals {
    bool started = false;             // start-up succeeded
    std::string libraryPath;          // this library's full path
    std::string versionPath;          // second copy, used by the version checks
    std::string hostPath;             // the host program's full path
    bool variant = false;             // loaded as TKVWSRV: "tkvwsrv.ini" and $TKVWSRV
    std::string settingsPath;         // the settings file found (the bare name when none was)
    std::string dllPath;              // [Default] DLLPath, upper-cased
    std::atomic<std::int32_t> debugLevel{0};
    std::unique_ptr<EngineMonitor> monitor;
    bool onRoad = false;              // [Options] flags, only ever set
    bool favorMajorRoads = false;
    bool matchRoadNameOnly = false;
};

LibraryGlobals& Globals();

// The settings file's name for the variant: "tkvwsrv.ini" or "tkvserve.ini".
const char* SettingsFileName(bool variant);
// The environment variable naming the settings file's folder: "TKVWSRV" or "TKVSERVE".
const char* SettingsVariable(bool variant);

// The library-globals object of the framework: three flags and two queries.
class TGlobals {
public:
    TGlobals() : flags_{true, false, false} { flags_[1] = true; }
    virtual ~TGlobals() = default;
    virtual bool Query1() const { return flags_[2]; }
    virtual bool Query2() const { return flags_[1]; }
    virtual bool Query3() const { return flags_[0]; }
    virtual std::string Text() const = 0;
    // Stores the version's major, minor and build numbers (-1 when absent); 0, or -1 for a null pointer.
    virtual int Version(std::int16_t* major, std::int16_t* minor, std::int16_t* build) const = 0;

private:
    bool flags_[3];
};

class TTKVSGlobals final : public TGlobals {
public:
    bool Query1() const override { return false; }
    bool Query3() const override { return true; }
    std::string Text() const override { return text_; }
    // Parses this library's "ProductVersion" as up to three dot-separated numbers.
    int Version(std::int16_t* major, std::int16_t* minor, std::int16_t* build) const override;

    // The one object, made at the first request and kept until the library unloads.
    static TTKVSGlobals& Instance();

private:
    std::string text_;  // always empty
};

// Parses "major.minor.build rest" into the three numbers (-1 when absent); answers the remaining text.
std::string ParseVersion(const std::string& text, std::int16_t& major, std::int16_t& minor, std::int16_t& build);

} // namespace tkvs
