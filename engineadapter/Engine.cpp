// The route engine and the data server with their exports, the regions and the adapter's settings.
#include "engineadapter/Adapter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace adapter {
namespace {

std::mutex singletonMutex;
RtEngineImpl* engine = nullptr;
std::int32_t engineUses = 0;
DataServerImpl* dataServer = nullptr;
std::int32_t dataServerUses = 0;

struct Unloader {
    ~Unloader() {
        delete engine;
        engine = nullptr;
        delete dataServer;
        dataServer = nullptr;
    }
} unloader;

} // namespace

DataServerImpl* TheDataServer() {
    return dataServer;
}
RtEngineImpl* TheEngine() {
    return engine;
}

// ---- RtEngineImpl ----
RtEngineImpl::RtEngineImpl() {
    if (!dataServer)
        return;
    for (std::int16_t i = 0; i < dataServer->NumRegions(); ++i)
        geocoders_.Adopt(new GeoCodeImpl(dataServer->GetRegionName(i)));
}

// Routes still registered go with the engine: nothing can reach them afterwards.
RtEngineImpl::~RtEngineImpl() {
    for (auto& [id, route] : tripMap_)
        delete route;
}

IGeoCode* RtEngineImpl::GetGeoCoder(const char* region, std::int32_t) {
    const char* name = region ? region : dataServer ? dataServer->GetDefaultRegion() : nullptr;
    if (!name)
        return nullptr;
    for (std::uint32_t i = 0; i < geocoders_.Count(); ++i)
        if (GeoCodeImpl* g = geocoders_[i]; g && SameText(g->Region(), name))
            return g;
    return nullptr;
}

IRoute* RtEngineImpl::NewRoute(const char* region) {
    const char* name = region ? region : dataServer ? dataServer->GetDefaultRegion() : nullptr;
    if (!name || !dataServer || !dataServer->FindRegion(name))
        return nullptr;
    return new RouteImpl(std::string(name));
}

std::int32_t RtEngineImpl::CreateRoute(const char* region) {
    IRoute* route = NewRoute(region);
    if (!route)
        return 0;
    std::lock_guard hold(mutex_);
    do {
        if (++next_ <= 0)
            next_ = 1;
    } while (tripMap_.count(next_));
    tripMap_[next_] = route;
    return next_;
}

IRoute* RtEngineImpl::GetRoute(std::int32_t tripId) {
    std::lock_guard hold(mutex_);
    auto found = tripMap_.find(tripId);
    return found == tripMap_.end() ? nullptr : found->second;
}

bool RtEngineImpl::DeleteRoute(std::int32_t tripId) {
    std::lock_guard hold(mutex_);
    auto found = tripMap_.find(tripId);
    if (found == tripMap_.end())
        return false;
    delete found->second;
    tripMap_.erase(found);
    return true;
}

// ---- Projection ----
void ProjectionImpl::DegreesToUnits(double x, double y, std::int32_t* first, std::int32_t* second) {
    if (first)
        *first = static_cast<std::int32_t>(y * 1000000);
    if (second)
        *second = static_cast<std::int32_t>(x * 1000000);
}
void ProjectionImpl::Swap7(double x, double y, double* first, double* second) {
    if (first)
        *first = y;
    if (second)
        *second = x;
}
void ProjectionImpl::UnitsToDegrees(std::int32_t a, std::int32_t b, double* first, double* second) {
    if (first)
        *first = b / 1000000.0;
    if (second)
        *second = a / 1000000.0;
}
float ProjectionImpl::NearDistance(const std::int32_t* lon1, const std::int32_t* lat1, const std::int32_t* lon2,
                                   const std::int32_t* lat2) {
    if (!lon1 || !lat1 || !lon2 || !lat2)
        return 0;
    return static_cast<float>(GC_DistNear(*lon1, *lat1, *lon2, *lat2, 0));
}

std::string LinkSetFolder() {
    // The configuration answers -1 for a folder that does not fit the buffer given: a larger one is tried.
    for (std::vector<char> buffer(260); buffer.size() <= (1u << 16); buffer.resize(buffer.size() * 2))
        if (Config_GetDirPath("LRSaveDir", buffer.data(), static_cast<int>(buffer.size()), 1) > 0)
            return buffer.data();
    return {};
}

// ---- RegionDataImpl ----
RegionDataImpl::RegionDataImpl(const std::string& name) : name_(name) {
    defaultTrip_ = std::make_unique<RouteImpl>(Trip_GetDefaultID(CodeOfRegion(name)));
    aliases_.LoadFromLibrary();
    Config_SetBeginEnumKeyValue("User\\AddOns");
    char key[260];
    while (Config_GetNextKeyValue(key, sizeof key) > 0)
        addOns_[key] = Config_GetIntVal("AddOns", key) != 0;
}

RegionDataImpl::~RegionDataImpl() = default;

bool RegionDataImpl::HasAddOn(const std::string& name) const {
    for (const auto& [key, on] : addOns_)
        if (SameText(key, name))
            return on;
    return false;
}

// ---- DataServerImpl ----
DataServerImpl::DataServerImpl() {
    for (int i = 0; i < RegionMgr_GetRegionListCount(); ++i) {
        if (!RegionMgr_IsRegionInstalled(i, 1))
            continue;
        char code[16] = {};
        RegionMgr_Index2Abbrev(i, 1, 1, code, sizeof code);
        if (const char* name = RegionOfCode(code))
            regions_.Adopt(new RegionDataImpl(name));
    }
    if (regions_.Count() == 0)
        regions_.Adopt(new RegionDataImpl("NA"));
    if (regions_.Count() == 1)
        SetDefaultRegion(regions_[0]->GetName());
    if (const std::string folder = LinkSetFolder(); !folder.empty()) {
        AF_LinkSetReadAll(folder.c_str(), "afindex.dat");
        AF_RouteRead(folder.c_str(), "afRoutes.dat");
        AF_StateRead(folder.c_str(), "NAafSt.dat");
    }
    for (std::uint32_t i = 0; i < regions_.Count(); ++i) {
        RegionDataImpl* region = regions_[i];
        const std::string code = CodeOfRegion(region->GetName());
        if (AF_LinkSetFind(("Default" + code).c_str()) < 1) {
            const int set = AF_LinkSetAdd(("Default" + code).c_str());
            AF_LinkSetSetFileName(set, ("Avoid" + code + ".dat").c_str());
            AF_LinkSetSetRegnID(set, code.c_str());
        }
    }
    if (regions_.Count() == 1)
        SetDefaultRegion(regions_[0]->GetName()); // activates its "Default" set
    exactLevel_ = 97;
}

const char* DataServerImpl::GetRegionName(std::int16_t index) {
    if (index < 0 || index >= NumRegions())
        return nullptr;
    return regions_[static_cast<std::uint32_t>(index)]->GetName();
}

IRegionData* DataServerImpl::FindRegion(const char* name) {
    return name ? Region(name) : nullptr;
}

RegionDataImpl* DataServerImpl::Region(const std::string& name) {
    for (std::uint32_t i = 0; i < regions_.Count(); ++i)
        if (RegionDataImpl* r = regions_[i]; r && SameText(r->GetName(), name))
            return r;
    return nullptr;
}

IRegionData* DataServerImpl::IsRegionReady() {
    return default_.empty() ? nullptr : FindRegion2(default_.c_str());
}

std::int32_t DataServerImpl::SetDefaultRegion(const char* name) {
    // The name is kept as it was given ("na" stays "na"): every reader of it compares region names without case.
    default_ = name && FindRegion(name) ? std::string(name) : std::string();
    if (default_.empty())
        return 0;
    for (int i = 0; i < AF_LinkSetCount(); ++i)
        AF_LinkSetActivate(i, 0);
    return AF_LinkSetActivate(AF_LinkSetFind(("Default" + std::string(CodeOfRegion(default_))).c_str()), 1);
}

std::int32_t DataServerImpl::NumStates() {
    char buffer[512];
    std::int32_t count = 0;
    for (int i = 0; i < RegionMgr_GetStatesListCount(); ++i)
        count += RegionMgr_Index2Name(i, 7, 7, buffer, 512) > 0;
    return count;
}

std::int32_t DataServerImpl::StateList(std::int32_t index, char* buffer, std::int32_t length,
                                       std::int32_t withCountry) {
    if (!buffer || length < 1)
        return 0;
    std::memset(buffer, 0, static_cast<size_t>(length));
    std::vector<char> work(static_cast<size_t>(length));
    std::int32_t named = 0;
    for (int i = 0; i < RegionMgr_GetStatesListCount(); ++i) {
        if (RegionMgr_Index2Name(i, 7, 7, work.data(), length) <= 0)
            continue;
        if (named++ != index)
            continue;
        std::string text = work.data();
        char abbrev[16] = {};
        RegionMgr_Index2Abbrev(i, 7, 7, abbrev, sizeof abbrev);
        text += std::string("\t") + abbrev;
        if (withCountry) {
            char country[128] = {};
            RegionMgr_Code2Name(default_.c_str(), RegionMgr_Index2Code(i, 7, 2), 2, 2, country, sizeof country);
            char countryAbbrev[16] = {};
            RegionMgr_Index2Abbrev(i, 7, 2, countryAbbrev, sizeof countryAbbrev);
            text += std::string("\t") + country + "\t" + countryAbbrev;
        }
        std::snprintf(buffer, static_cast<size_t>(length), "%s", text.c_str());
        return static_cast<std::int32_t>(std::strlen(buffer));
    }
    return 0;
}

namespace {
int RegionCodeOf(const char* region) {
    const std::string text = Trim(region ? region : "");
    return text.size() < 3 ? RegionMgr_Abbrev2Code("", text.c_str(), 1, 1)
                           : RegionMgr_Name2Code("", text.c_str(), 1, 1);
}
} // namespace

std::int32_t DataServerImpl::NumCountries(const char* region) {
    const int code = RegionCodeOf(region);
    if (code < 0)
        return 0;
    char buffer[128];
    std::int32_t count = 0;
    for (int i = 0; i < RegionMgr_GetCountryListCount(0); ++i)
        count += RegionMgr_Index2Name(i, 2, 2, buffer, 128) == code;
    return count;
}

std::int32_t DataServerImpl::CountryList(const char* region, std::int32_t index, char* buffer, std::int32_t length) {
    if (!buffer || length < 1)
        return 0;
    std::memset(buffer, 0, static_cast<size_t>(length));
    const int code = RegionCodeOf(region);
    if (code < 0)
        return 0;
    char name[128];
    std::int32_t count = 0;
    for (int i = 0; i < RegionMgr_GetCountryListCount(0); ++i) {
        if (RegionMgr_Index2Name(i, 2, 2, name, sizeof name) != code || count++ != index)
            continue;
        char abbrev[16] = {};
        RegionMgr_Index2Abbrev(i, 2, RegionMgr_GetCountryAbbrevType(), abbrev, sizeof abbrev);
        std::snprintf(buffer, static_cast<size_t>(length), "%s\t%s", name, abbrev);
        return static_cast<std::int32_t>(std::strlen(buffer));
    }
    return 0;
}

void DataServerImpl::LoadSettings(const char* settingsPath) {
    if (!settingsPath || regions_.Count() == 0)
        return;
    const std::string path = settingsPath;
    auto read = [&](const char* section, const char* key) { return ReadProfile(path, section, key).substr(0, 511); };
    auto is = [](const std::string& value, const char* word) { return SameText(value, word); };
    const std::string region = read("Default", "Region");
    if (!region.empty())
        SetDefaultRegion(region.c_str());
    const std::string abbrevType = read("Options", "CountryAbbrevType");
    if (is(abbrevType, "ISO3"))
        RegionMgr_SetCountryAbbrevType(3);
    else if (is(abbrevType, "ISO2"))
        RegionMgr_SetCountryAbbrevType(8);
    else if (is(abbrevType, "FIPS"))
        RegionMgr_SetCountryAbbrevType(4);

    static const char* const kCalcTypes[] = {"practical", "shortest", "national",  "avoidtoll",
                                             "air",       "pov",      "fiftythree"};
    static const char* const kHazards[] = {"none",        "general", "explosive", "inhalant",
                                           "radioactive", "caustic", "flammable"};
    for (std::uint32_t i = 0; i < regions_.Count(); ++i) {
        RegionDataImpl* data = regions_[i];
        std::unique_ptr<IOptions> copy(data->GetDefaultOptions()->Clone());
        auto* o = static_cast<RtOptionsImpl*>(dynamic_cast<RtOptionsImpl*>(copy.get()));
        auto value = [&](const char* section, const char* key) { return read(section, key).substr(0, 49); };
        auto flag = [&](int option, const char* section, const char* key, const char* word, bool whenWord) {
            const std::string v = value(section, key);
            if (!v.empty())
                o->SetBool(option, is(v, word) ? whenWord : !whenWord);
        };
        auto number = [&](int option, const char* section, const char* key, const char* word, bool whenWord) {
            const std::string v = value(section, key);
            if (!v.empty())
                o->SetInt(option, is(v, word) == whenWord ? 1 : 0);
        };
        const std::string calc = value("Defaults", "CalcType");
        for (std::int16_t i = 0; i < 7; ++i)
            if (!calc.empty() && is(calc, kCalcTypes[i]))
                o->SetShort(2, i);
        const std::string calcEx = value("Defaults", "CalcTypeEx");
        if (!calcEx.empty()) {
            std::int32_t word = 0;
            std::size_t start = 0;
            for (;;) {
                const auto bar = calcEx.find('|', start);
                const std::string w =
                    Trim(calcEx.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
                if (is(w, "practical"))
                    word |= 0x1;
                else if (is(w, "shortest"))
                    word |= 0x2;
                else if (is(w, "air"))
                    word |= 0x4;
                else if (is(w, "avoidtoll"))
                    word |= 0x100;
                else if (is(w, "national"))
                    word |= 0x200;
                else if (is(w, "fiftythree"))
                    word |= 0x400;
                else if (is(w, "auto"))
                    word |= 0x100000;
                if (bar == std::string::npos)
                    break;
                start = bar + 1;
            }
            if ((word & 0xFF) != 0)
                o->SetInt(12, word);
        }
        const std::string units = value("Defaults", "Units");
        if (!units.empty())
            o->SetInt(0, is(units, "kilometers") ? 1 : 0);
        number(1, "Defaults", "ChangeDest", "true", false);
        number(13, "Defaults", "Borders", "false", false);
        flag(16, "Defaults", "FerryMiles", "false", false);
        flag(3, "Defaults", "HubMode", "true", true);
        number(14, "Defaults", "AlphaOrder", "false", true);
        flag(15, "Options", "CustomRoute", "true", true);
        flag(46, "Options", "AccessRule", "true", true);
        number(47, "Options", "HistoricalRoadSpeeds", "true", true);
        o->SetBool(49, true);
        flag(9, "Defaults", "LightVehicle", "true", false);
        flag(24, "Defaults", "MatchOnRoadNameOnly", "true", true);
        const std::string haz = value("Options", "HazRoute");
        for (int i = 0; i < 7; ++i)
            if (!haz.empty() && is(haz, kHazards[i]))
                o->SetInt(22, i);
        flag(26, "Options", "UseVendral", "true", true);
        flag(11, "Options", "TranslateAlias", "true", true);
        const std::string exact = value("Options", "SetExactLevel");
        if (!exact.empty())
            exactLevel_ = std::atoi(exact.c_str());
        const std::string partial = value("Options", "PartialCityMatch");
        if (!partial.empty())
            partialCity_ = is(partial, "true") ? 1 : 0;
        const std::string speedType = value("Options", "RoadSpeedType");
        if (speedType == "0" || speedType == "1")
            o->SetInt(47, speedType == "1" ? 1 : 0);
        data->DefaultTrip().SetOptions(o);

        shadow_[0] = Config_GetIntVal("User Settings", "SetShadowPOIGeoCode");
        shadow_[1] = Config_GetIntVal("User Settings", "ShadowPOIGeoCodingTrustLevel");
        shadow_[2] = Config_GetIntVal("User Settings", "ShadowPOISearchRadius");
        shadow_[3] = Config_GetIntVal("User Settings", "ShadowPOIMaxNumPoisToCompare");
        latLonDecimal_ = is(read("Options", "LatLonFormatDecimal"), "true") ? 1 : 0;
        mexPostal_ = is(read("Options", "UseMexPostCodes"), "true") ? 1 : 0;
        usPostal_ = is(read("Options", "UseUSPostCodes"), "true") ? 1 : 0;
        nlInMexico_ = is(read("Options", "UseNLAbbrevInMX"), "true") ? 1 : 0;
        if (!usPostal_ && !mexPostal_)
            usPostal_ = 1;
    }
}

} // namespace adapter

using namespace adapter;

ADAPTER_EXPORT void InitRouteEngine() {
    std::lock_guard hold(singletonMutex);
    if (engine) {
        ++engineUses;
        return;
    }
    try {
        engine = new RtEngineImpl();
        ++engineUses;
    } catch (...) {
        engine = nullptr;
    }
}

ADAPTER_EXPORT IRouteEngine* GetRouteEngine() {
    return engine;
}

ADAPTER_EXPORT void CloseRouteEngine() {
    std::lock_guard hold(singletonMutex);
    if (engineUses-- == 1) {
        delete engine;
        engine = nullptr;
    }
}

ADAPTER_EXPORT std::int32_t TKVToSK(std::int32_t tripId) {
    if (!engine)
        return -1;
    auto* route = dynamic_cast<RouteImpl*>(engine->GetRoute(tripId));
    return route ? route->GetTripHandle() : -1;
}

ADAPTER_EXPORT void InitDataServer(const char*) {
    std::lock_guard hold(singletonMutex);
    if (dataServer) {
        ++dataServerUses;
        return;
    }
    try {
        dataServer = new DataServerImpl();
        dataServerUses = 1;
    } catch (...) {
        dataServer = nullptr;
    }
}

ADAPTER_EXPORT IDataServer* GetDataServer() {
    return dataServer;
}

ADAPTER_EXPORT void CloseDataServer() {
    std::lock_guard hold(singletonMutex);
    if (dataServerUses-- == 1) {
        delete dataServer;
        dataServer = nullptr;
    }
}
