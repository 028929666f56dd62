// The routing server library, loaded at run time by file name, with its TKVS entry points bound by name.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The signatures of the entry points the program calls. Server ids are 16-bit, trip ids 32-bit; texts are
// zero-terminated single-byte strings and output buffers come with their length.
extern "C" {
using TKVSOpenServerFn = std::int16_t (*)(std::intptr_t, std::intptr_t);
using TKVSCloseServerFn = std::int32_t (*)(std::int16_t);
using TKVSNewTripFn = std::int32_t (*)(std::int16_t);
using TKVSTripFn = void (*)(std::int32_t);                      // DeleteTrip, ClearStops, SetKilometers, SetMiles
using TKVSTripFlagFn = void (*)(std::int32_t, std::int32_t);    // SetBordersOpen, SetAlphaOrder, TranslateAlias
using TKVSSetCalcTypeFn = void (*)(std::int32_t, std::int16_t);
using TKVSTripCountFn = std::int32_t (*)(std::int32_t);         // Calculate, NumMatches, NumLegs
using TKVSLookupFn = std::int32_t (*)(std::int32_t, const char*, std::int32_t);
using TKVSAddStopFn = std::int32_t (*)(std::int32_t, const char*);
using TKVSGetFmtMatchFn = std::int32_t (*)(std::int32_t, std::int32_t, char*, std::int32_t, std::int32_t,
                                           std::int32_t, std::int32_t);
using TKVSNumRptLinesFn = std::int32_t (*)(std::int32_t, std::int32_t);
using TKVSGetRptLineFn = std::int32_t (*)(std::int32_t, std::int32_t, std::int32_t, char*, std::int32_t);
using TKVSAboutFn = std::int32_t (*)(const char*, char*, std::int32_t);
}

// One per process, owned by the application object while routing is in use. The object is valid only when the
// library was loaded and exports the twelve essential entry points. The program routes (a routing trip, route runs,
// place lookups) only with a library that also exports every other entry point it calls (CanRoute); callers then
// call the typed members directly. Destroying the object does not unload the library: it stays until the process ends.
class DV_TKVServer {
public:
    // Library kinds: 1 the routing server under its usual file name, 2 under its second name.
    static constexpr int kFirstName = 1;
    static constexpr int kSecondName = 2;

    // The file name of a library kind, empty for any other kind.
    static std::string FileName(int kind);

    // Loads the library of that kind from programFolder and binds every entry point by name. A kind other than 1
    // or 2, a library that cannot be loaded or one that lacks an essential entry point leaves the object invalid.
    DV_TKVServer(int kind, const std::string& programFolder);
    DV_TKVServer(const DV_TKVServer&) = delete;
    DV_TKVServer& operator=(const DV_TKVServer&) = delete;

    bool IsValid() const { return valid_; }
    // Valid, and every typed member is bound: the program's routing calls can all be made.
    bool CanRoute() const;
    // Why the library could not be used (the loader's message or the missing names), empty when valid.
    const std::string& Problem() const { return problem_; }

    // The address bound for an entry point name, null when the library lacks it or the name is not one of ours.
    void* Address(std::string_view name) const;

    // Every entry point name in table order, and whether it is essential (a library without it is not used).
    struct EntryPoint {
        const char* name;
        bool essential;
    };
    static const std::array<EntryPoint, 58>& Table();

    TKVSOpenServerFn TKVSOpenServer = nullptr;
    TKVSCloseServerFn TKVSCloseServer = nullptr;
    TKVSNewTripFn TKVSNewTrip = nullptr;
    TKVSTripFn TKVSDeleteTrip = nullptr;
    TKVSTripCountFn TKVSCalculate = nullptr;
    TKVSAddStopFn TKVSAddStop = nullptr;
    TKVSGetRptLineFn TKVSGetRptLine = nullptr;
    TKVSNumRptLinesFn TKVSNumRptLines = nullptr;
    TKVSTripFn TKVSClearStops = nullptr;
    TKVSLookupFn TKVSLookup = nullptr;
    TKVSTripCountFn TKVSNumMatches = nullptr;
    TKVSSetCalcTypeFn TKVSSetCalcType = nullptr;
    TKVSTripFlagFn TKVSSetBordersOpen = nullptr;
    TKVSTripFn TKVSSetKilometers = nullptr;
    TKVSTripFn TKVSSetMiles = nullptr;
    TKVSTripFlagFn TKVSSetAlphaOrder = nullptr;
    TKVSTripCountFn TKVSNumLegs = nullptr;
    TKVSGetFmtMatchFn TKVSGetFmtMatch = nullptr;
    TKVSTripFlagFn TKVSTranslateAlias = nullptr;
    TKVSAboutFn TKVSAbout = nullptr;

private:
    void BindTyped();

    void* module_ = nullptr;
    std::array<void*, 58> addresses_{};
    bool valid_ = false;
    std::string problem_;
};
