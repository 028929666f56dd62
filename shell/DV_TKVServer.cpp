// Loading the routing server library and binding its entry points.
#include "shell/DV_TKVServer.h"

#include <dlfcn.h>

#include "shell/DV_IniSearch.h"

namespace {

// Table order of the library's entry points. Essential are the twelve every routing server must export; a library
// without one of them is not used at all. The others the program calls are checked by CanRoute.
constexpr std::array<DV_TKVServer::EntryPoint, 58> kTable{{
    {"TKVSOpenServer", true},      {"TKVSCloseServer", true},      {"TKVSNewTrip", true},
    {"TKVSDeleteTrip", true},      {"TKVSCalculate", true},        {"TKVSCalcDistance", false},
    {"TKVSCalcDistance2", false},  {"TKVSCalcDistance3", false},   {"TKVSAddStop", true},
    {"TKVSIsValid", true},         {"TKVSGetRpt", true},           {"TKVSNumRptBytes", true},
    {"TKVSGetRptLine", true},      {"TKVSNumRptLines", true},      {"TKVSCheckPlaceName", false},
    {"TKVSCalcTrip", false},       {"TKVSOptimize", false},        {"TKVSGetDuration", false},
    {"TKVSGetStop", false},        {"TKVSNumStops", false},        {"TKVSClearStops", false},
    {"TKVSLookup", false},         {"TKVSGetMatch", false},        {"TKVSNumMatches", false},
    {"TKVSSetCalcType", false},    {"TKVSGetCalcType", false},     {"TKVSSetBordersOpen", false},
    {"TKVSSetKilometers", false},  {"TKVSSetMiles", false},        {"TKVSSetHubMode", false},
    {"TKVSSetResequence", false},  {"TKVSSetAlphaOrder", false},   {"TKVSSetOptions", false},
    {"TKVSGetOptions", false},     {"TKVSNumLegs", false},         {"TKVSDefaults", false},
    {"TKVSCityToLatLong", false},  {"TKVSLatLongToCity", false},   {"TKVSSetCost", false},
    {"TKVSGetCost", false},        {"TKVSSetLoaded", false},       {"TKVSDeleteStop", false},
    {"TKVSGetFmtMatch", false},    {"TKVSGetLocAtMiles", false},   {"TKVSGetLocAtMinutes", false},
    {"TKVSSetUseShapePts", false}, {"TKVSConvertLLToPlace", false}, {"TKVSSetBreakHours", false},
    {"TKVSGetBreakHours", false},  {"TKVSSetBreakWaitHours", false}, {"TKVSGetBreakWaitHours", false},
    {"TKVSSetCustomMode", false},  {"TKVSTranslateAlias", false},  {"TKVSCalcDistToRoute", false},
    {"TKVSGetError", false},       {"TKVSAbout", true},            {"TKVSGetErrorString", false},
    {"TKVSGetStopType", false},
}};

template <typename Fn>
void Bind(const DV_TKVServer& server, const char* name, Fn& slot)
{
    slot = reinterpret_cast<Fn>(server.Address(name));
}

} // namespace

const std::array<DV_TKVServer::EntryPoint, 58>& DV_TKVServer::Table()
{
    return kTable;
}

std::string DV_TKVServer::FileName(int kind)
{
    switch (kind) {
    case kFirstName:
        return "libTKVSRV32.so";
    case kSecondName:
        return "libTKVWSRV.so";
    default:
        return {};
    }
}

DV_TKVServer::DV_TKVServer(int kind, const std::string& programFolder)
{
    const auto file = FileName(kind);
    if (file.empty()) {
        problem_ = "no routing server library of kind " + std::to_string(kind);
        return;
    }
    // The program's own folder only: the library is part of the installation, never found on a search path.
    const auto path = DV_JoinFolder(programFolder, file);
    module_ = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module_ == nullptr) {
        const char* why = ::dlerror();
        problem_ = why != nullptr ? why : path + ": cannot be loaded";
        return;
    }
    std::string missing;
    for (std::size_t i = 0; i < kTable.size(); ++i) {
        addresses_[i] = ::dlsym(module_, kTable[i].name);
        if (addresses_[i] == nullptr && kTable[i].essential) {
            missing += missing.empty() ? "" : ", ";
            missing += kTable[i].name;
        }
    }
    if (!missing.empty()) {
        problem_ = path + " lacks " + missing;
        return;
    }
    BindTyped();
    valid_ = true;
}

void* DV_TKVServer::Address(std::string_view name) const
{
    for (std::size_t i = 0; i < kTable.size(); ++i) {
        if (name == kTable[i].name) {
            return addresses_[i];
        }
    }
    return nullptr;
}

bool DV_TKVServer::CanRoute() const
{
    return valid_ && TKVSClearStops && TKVSLookup && TKVSNumMatches && TKVSSetCalcType && TKVSSetBordersOpen &&
           TKVSSetKilometers && TKVSSetMiles && TKVSSetAlphaOrder && TKVSNumLegs && TKVSGetFmtMatch &&
           TKVSTranslateAlias;
}

void DV_TKVServer::BindTyped()
{
    Bind(*this, "TKVSOpenServer", TKVSOpenServer);
    Bind(*this, "TKVSCloseServer", TKVSCloseServer);
    Bind(*this, "TKVSNewTrip", TKVSNewTrip);
    Bind(*this, "TKVSDeleteTrip", TKVSDeleteTrip);
    Bind(*this, "TKVSCalculate", TKVSCalculate);
    Bind(*this, "TKVSAddStop", TKVSAddStop);
    Bind(*this, "TKVSGetRptLine", TKVSGetRptLine);
    Bind(*this, "TKVSNumRptLines", TKVSNumRptLines);
    Bind(*this, "TKVSClearStops", TKVSClearStops);
    Bind(*this, "TKVSLookup", TKVSLookup);
    Bind(*this, "TKVSNumMatches", TKVSNumMatches);
    Bind(*this, "TKVSSetCalcType", TKVSSetCalcType);
    Bind(*this, "TKVSSetBordersOpen", TKVSSetBordersOpen);
    Bind(*this, "TKVSSetKilometers", TKVSSetKilometers);
    Bind(*this, "TKVSSetMiles", TKVSSetMiles);
    Bind(*this, "TKVSSetAlphaOrder", TKVSSetAlphaOrder);
    Bind(*this, "TKVSNumLegs", TKVSNumLegs);
    Bind(*this, "TKVSGetFmtMatch", TKVSGetFmtMatch);
    Bind(*this, "TKVSTranslateAlias", TKVSTranslateAlias);
    Bind(*this, "TKVSAbout", TKVSAbout);
}
