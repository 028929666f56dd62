#include "platform/routing/RoutingData.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <mutex>

#include "platform/routing/GeneratedNetwork.h"

namespace routing {

std::unique_ptr<RoutingData> RoutingData::Load(const std::string& folder, std::string& error) {
    std::unique_ptr<RoutingData> d(new RoutingData());
    if (!d->map_.Load(folder + "/jurisdictions.txt", folder + "/lakes.txt", error)) return nullptr;
    if (!d->places_.Load(folder + "/places.txt", folder + "/postal.txt", error)) return nullptr;
    if (!LoadGeneratedNetwork(folder + "/network.txt.gz", d->network_, error)) return nullptr;
    return d;
}

const RoutingData* RoutingData::Shared(std::string* error) {
    static std::once_flag once;
    static std::unique_ptr<RoutingData> data;
    static std::string failure;
    std::call_once(once, [] {
        const char* env = std::getenv("DERVANE_ROUTING_DATA");
#ifdef DERVANE_ROUTING_DATA_DIR
        const std::string folder = env && *env ? env : DERVANE_ROUTING_DATA_DIR;
#else
        const std::string folder = env && *env ? env : "routing";
#endif
        data = Load(folder, failure);
        // The process's routes go by the network's contraction hierarchy: the one the build made, when it is this
        // network's, else one built on a thread (the usual route waits for it).
        if (data) data->engine_.StartHierarchy(HierarchyFile(folder));
    });
    if (!data && error) *error = failure;
    return data.get();
}

std::string RoutingData::HierarchyFile(const std::string& folder) {
    const std::string beside = folder + "/" + kHierarchyFileName;
#ifdef DERVANE_ROUTING_HIERARCHY_FILE
    std::error_code ec;
    if (!std::filesystem::exists(beside, ec)) return DERVANE_ROUTING_HIERARCHY_FILE;
#endif
    return beside;
}

double TownMiles(int population) {
    const double discMiles = std::sqrt(std::max(population, 0) / (kPeoplePerSquareMile * std::numbers::pi));
    return std::clamp(discMiles, kLeastTownMiles, kMostTownMiles);
}

RouteStop RoutingData::StopFor(const PlaceMatch& m) const {
    RouteStop s;
    s.pos = m.pos;
    s.jurisdiction = m.state.empty() ? map_.Locate(m.pos) : map_.Find(m.state);
    s.label = m.Text();
    s.townMiles = m.kind == MatchKind::LatLong ? 0.0 : TownMiles(m.population);
    return s;
}

}  // namespace routing
