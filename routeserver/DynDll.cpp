// Loading and binding through dlopen and dlsym; each binding object holds its own load reference.
#include "routeserver/DynDll.h"

#include <cstring>
#include <dlfcn.h>

namespace tkvs {

DynDll::~DynDll() { Unload(); }

bool DynDll::Load(const std::string& fileName) {
    if (module_) return true;
    module_ = dlopen(fileName.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module_) return false;
    if (!Bind()) {
        dlclose(module_);
        module_ = nullptr;
        return false;
    }
    fileName_ = fileName;
    return true;
}

void DynDll::Unload() {
    if (!module_) return;
    dlclose(module_);
    module_ = nullptr;
    fileName_.clear();
}

void* DynDll::Symbol(const char* name) const { return dlsym(module_, name); }

bool RtEngineDll::Bind() {
    return (init_ = reinterpret_cast<InitRouteEngineFn>(Symbol("InitRouteEngine"))) &&
           (get_ = reinterpret_cast<GetRouteEngineFn>(Symbol("GetRouteEngine"))) &&
           (close_ = reinterpret_cast<CloseRouteEngineFn>(Symbol("CloseRouteEngine")));
}

bool DataServerDll::Bind() {
    return (init_ = reinterpret_cast<InitDataServerFn>(Symbol("InitDataServer"))) &&
           (get_ = reinterpret_cast<GetDataServerFn>(Symbol("GetDataServer"))) &&
           (close_ = reinterpret_cast<CloseDataServerFn>(Symbol("CloseDataServer")));
}

const std::vector<const char*>& XtraDll::Names() {
    static const std::vector<const char*> names = {
        "CalcDistToRoute",  "AirDistToRte",      "PlaceToLatLong",     "GetLocAtMiles",
        "GetLocAtMinutes",  "LatLongAtMiles",    "LatLongAtMinutes",   "LatLongsEnRoute",
        "AddCustomPlace",   "DeleteCustomPlace", "AFLoadForRegion",    "AFSaveForRegion",
        "AFLinks",          "AFLinksClear",      "EnumTollDiscountPrograms", "GetTollDiscountName",
        "GetCachedDistance", "PutCachedDistance", "TripCacheSave",     "TripCacheLoad",
        "GetCacheStats",    "GetPOICategoriesNum", "GetPOICategoryName"};
    return names;
}

void* XtraDll::Entry(const char* name) const {
    const auto& names = Names();
    for (std::size_t index = 0; index < names.size(); ++index)
        if (std::strcmp(names[index], name) == 0) return Entry(index);
    return nullptr;
}

bool XtraDll::Bind() {
    entries_.clear();
    for (const char* name : Names()) {
        void* entry = Symbol(name);
        if (!entry) {
            entries_.clear();
            return false;
        }
        entries_.push_back(entry);
    }
    return true;
}

RtEngineDll& RouteEngineLibrary() {
    static RtEngineDll library;
    return library;
}

DataServerDll& DataServerLibrary() {
    static DataServerDll library;
    return library;
}

XtraDll& XtraLibrary() {
    static XtraDll library;
    return library;
}

} // namespace tkvs
