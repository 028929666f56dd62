#include "tools/fleetquarter/FleetQuarterRouter.h"

#include <dlfcn.h>

#include <array>
#include <cstdio>
#include <filesystem>

#include "shell/DV_TKVServer.h"
#include "shell/StateReportLegs.h"

namespace {

constexpr std::int32_t kStateReport = 1;
// The jurisdiction lines follow the stop lines and the lines after them (the library under its first name).
constexpr int kFirstJurisdictionLine = 6;

} // namespace

FleetQuarterRouter::FleetQuarterRouter() = default;

FleetQuarterRouter::~FleetQuarterRouter() {
    if (server_ && server_->IsValid()) {
        if (trip_ > 0) server_->TKVSDeleteTrip(trip_);
        if (serverId_ > 0) server_->TKVSCloseServer(serverId_);
    }
    if (module_) dlclose(module_);  // the binding keeps its own reference
}

bool FleetQuarterRouter::Open(const std::string& programFolder, std::string* error) {
    const auto fail = [error](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    server_ = std::make_unique<DV_TKVServer>(DV_TKVServer::kFirstName, programFolder);
    if (!server_->IsValid()) return fail("The routing server library cannot be used: " + server_->Problem());
    if (!server_->CanRoute()) return fail("The routing server library lacks an entry point that routing calls");
    // Entry points the program does not bind, from the same library.
    const auto file = std::filesystem::path(programFolder) / DV_TKVServer::FileName(DV_TKVServer::kFirstName);
    module_ = dlopen(file.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!module_) return fail("The routing server library is not loaded from " + file.string());
    latLongs_ = reinterpret_cast<LatLongsFn>(dlsym(module_, "TKVSLatLongsEnRoute"));
    latLongToCity_ = reinterpret_cast<LatLongToCityFn>(server_->Address("TKVSLatLongToCity"));
    if (!latLongs_ || !latLongToCity_) return fail("The routing server library lacks the route point functions");
    serverId_ = server_->TKVSOpenServer(0, 0);
    if (serverId_ <= 0) return fail("The routing server did not open");
    trip_ = server_->TKVSNewTrip(serverId_);
    if (trip_ <= 0) return fail("The routing server made no trip");
    server_->TKVSSetMiles(trip_);
    return true;
}

const FleetQuarterRoute* FleetQuarterRouter::Find(const std::vector<std::string>& stops, std::string* error) {
    if (const auto found = routes_.find(stops); found != routes_.end()) return found->second.get();
    const auto fail = [error](const std::string& why) -> const FleetQuarterRoute* {
        if (error) *error = why;
        return nullptr;
    };
    if (!server_ || trip_ <= 0) return fail("The routing server is not open");
    server_->TKVSClearStops(trip_);
    for (const auto& stop : stops) {
        if (server_->TKVSAddStop(trip_, stop.c_str()) <= 0) return fail("The routing server does not find " + stop);
    }
    if (server_->TKVSCalculate(trip_) <= 0) {
        std::string names;
        for (const auto& stop : stops) names += (names.empty() ? "" : " - ") + stop;
        return fail("The routing server finds no route " + names);
    }
    auto route = std::make_unique<FleetQuarterRoute>();
    route->stops = stops;
    const auto readLine = [this](int number) {
        std::array<char, 256> buffer{};
        const auto length =
            server_->TKVSGetRptLine(trip_, kStateReport, number, buffer.data(), std::int32_t(buffer.size()));
        return length > 0 ? std::string(buffer.data()) : std::string();
    };
    for (const auto& read : ReadStateReportLegs(server_->TKVSNumLegs(trip_) + kFirstJurisdictionLine,
                                                server_->TKVSNumRptLines(trip_, kStateReport), readLine, 0)) {
        route->legs.push_back({read.jurisdiction, read.tollMiles, read.nonTollMiles, read.taxable});
        route->miles += read.tollMiles + read.nonTollMiles;
    }
    const std::int32_t count = latLongs_(trip_, nullptr, 0, 0);
    if (route->legs.empty() || count < 2) return fail("The routing server gave no legs or points for " + stops[0]);
    std::vector<double> pairs(static_cast<std::size_t>(count) * 2);
    latLongs_(trip_, pairs.data(), count, 0);
    for (std::size_t i = 0; i + 1 < pairs.size(); i += 2) {
        route->longitudes.push_back(pairs[i]);
        route->latitudes.push_back(pairs[i + 1]);
    }
    return (routes_[stops] = std::move(route)).get();
}

std::string FleetQuarterRouter::CityAt(double latitude, double longitude) {
    char position[64];
    std::snprintf(position, sizeof position, "%.5f,%.5f", latitude, longitude);
    std::array<char, 128> buffer{};
    if (latLongToCity_(serverId_, position, buffer.data(), std::int32_t(buffer.size())) <= 0) return {};
    // "City, ST, County": the city and its state.
    const std::string text(buffer.data());
    const auto first = text.find(", ");
    if (first == std::string::npos) return {};
    const auto second = text.find(", ", first + 2);
    return second == std::string::npos ? text : text.substr(0, second);
}
