// The fuel-tax program's road of a route run through the loaded library, with an adapter that runs real routes on
// platform/routing's engine: lookups in mode 2 read back as formatted match lines, three stops, the calculation,
// and the distance the engine itself gives for the same stops.
#include "platform/routing/RoutingData.h"
#include "routeserver/TKVSApi.h"

#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

template <typename F> F* Bind(void* library, const char* name) {
    auto* entry = reinterpret_cast<F*>(dlsym(library, name));
    EXPECT_NE(entry, nullptr) << name;
    return entry;
}
#define TKVS_ENTRY(library, name) auto* name = Bind<std::remove_pointer_t<decltype(&::name)>>(library, #name)

} // namespace

TEST(EngineRoute, RouteRunOfTheProgramGivesTheEnginesDistance) {
    fs::path folder = fs::temp_directory_path() / ("tkvs-engine-" + std::to_string(getpid()));
    fs::create_directories(folder / "bin");
    fs::create_symlink(TKVS_ADAPTER_FILE, folder / "bin" / "libquorv_TKVSkInt.so");
    fs::create_symlink(TKVS_TRIP_FILE, folder / "bin" / "libquorv_trip.so");
    std::ofstream(folder / "tkvserve.ini") << "[Default]\nDLLPath=" << (folder / "bin").string() << "\n";
    setenv("TKVSERVE", folder.c_str(), 1);
    void* library = dlopen(TKVS_LIBRARY_FILE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    TKVS_ENTRY(library, TKVSOpenServer);
    TKVS_ENTRY(library, TKVSCloseServer);
    TKVS_ENTRY(library, TKVSNewTrip);
    TKVS_ENTRY(library, TKVSDeleteTrip);
    TKVS_ENTRY(library, TKVSClearStops);
    TKVS_ENTRY(library, TKVSTranslateAlias);
    TKVS_ENTRY(library, TKVSLookup);
    TKVS_ENTRY(library, TKVSGetFmtMatch);
    TKVS_ENTRY(library, TKVSAddStop);
    TKVS_ENTRY(library, TKVSSetMiles);
    TKVS_ENTRY(library, TKVSSetCalcType);
    TKVS_ENTRY(library, TKVSCalculate);
    TKVS_ENTRY(library, TKVSNumLegs);
    ASSERT_EQ(TKVSOpenServer(0, 0), 10000);
    std::int32_t trip = TKVSNewTrip(10000);
    ASSERT_GT(trip, 0);
    TKVSClearStops(trip);
    struct Place {
        const char* text;
        const char* city;
    };
    const Place places[] = {{"Boston, MA", "Boston"}, {"Worcester, MA", "Worcester"}, {"Albany, NY", "Albany"}};
    for (const Place& place : places) {
        TKVSTranslateAlias(trip, 1);
        ASSERT_EQ(TKVSLookup(trip, place.text, 2), 1) << place.text;
        char line[200];
        TKVSGetFmtMatch(trip, 0, line, sizeof line, 7, 22, 4);
        EXPECT_EQ(std::string(line).substr(8, std::strlen(place.city)), place.city) << line;
        EXPECT_EQ(std::string(line).substr(31, 2), std::string(place.text).substr(std::strlen(place.text) - 2));
        ASSERT_EQ(TKVSAddStop(trip, place.text), 1) << place.text;
    }
    TKVSSetMiles(trip);
    TKVSSetCalcType(trip, 0);
    std::int32_t tenths = TKVSCalculate(trip);
    EXPECT_EQ(TKVSNumLegs(trip), 2);

    const routing::RoutingData& data = *routing::RoutingData::Shared();
    std::vector<routing::RouteStop> stops;
    for (const Place& place : places)
        stops.push_back(data.StopFor(data.Places().Lookup(place.text).matches.at(0)));
    routing::RouteResult own = data.Engine().Run(stops, {});
    ASSERT_TRUE(own.ok) << own.error;
    EXPECT_EQ(tenths, static_cast<std::int32_t>(static_cast<float>((own.distance + 0.05) * 10.0)));
    EXPECT_NEAR(tenths / 10.0, 170.0, 15.0) << "Boston to Albany by Worcester is about 170 road miles";

    TKVSDeleteTrip(trip);
    EXPECT_EQ(TKVSCloseServer(10000), 1);
    dlclose(library);
    fs::remove_all(folder);
}
