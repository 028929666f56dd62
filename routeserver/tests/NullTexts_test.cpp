// A null text wherever a function takes one: a Java caller's null string reaches the C interface as a null text
// (the Java layer passes it on as it is), so every such function must answer it as a failure, never crash the host.
#include "routeserver/TKVSApi.h"
#include "routeserver/tests/TripTestSupport.h"

#include <functional>
#include <vector>

using namespace tkvs::test;

// The calls fall into two groups: those in the table must return -1 and leave the output buffer
// empty, and those after the loop take a null as a value left out. The trip is calculated first so
// that the trip-based calls have a real trip with stops and a route, and a -1 can be put down to
// the null text.
TEST(NullTexts, EveryTextArgumentTheJavaLayerPassesMayBeNull) {
    WithServer([](OpenServer& s) {
        TKVS_BIND(s.library, TKVSNewTrip);
        TKVS_BIND(s.library, TKVSNewTripWithRegion);
        TKVS_BIND(s.library, TKVSAddStop);
        TKVS_BIND(s.library, TKVSCalculate);
        TKVS_BIND(s.library, TKVSCheckPlaceName);
        TKVS_BIND(s.library, TKVSAFLoad);
        TKVS_BIND(s.library, TKVSAFLoadForRegion);
        TKVS_BIND(s.library, TKVSAFSaveForRegion);
        TKVS_BIND(s.library, TKVSSetOldModeForRegion);
        TKVS_BIND(s.library, TKVSCalcDistance);
        TKVS_BIND(s.library, TKVSCalcDistance2);
        TKVS_BIND(s.library, TKVSCalcDistance3);
        TKVS_BIND(s.library, TKVSCalcDistToRoute);
        TKVS_BIND(s.library, TKVSSetNLAbbreviation);
        TKVS_BIND(s.library, TKVSLookup);
        TKVS_BIND(s.library, TKVSAirDistToRte);
        TKVS_BIND(s.library, TKVSGetTollBreakdown);
        TKVS_BIND(s.library, TKVSCalcTrip);
        TKVS_BIND(s.library, TKVSLocRadLookup);
        TKVS_BIND(s.library, TKVSCityToLatLong);
        TKVS_BIND(s.library, TKVSLatLongToCity);
        TKVS_BIND(s.library, TKVSAddressToLatLong);
        TKVS_BIND(s.library, TKVSLatLongToAddress);

        // The ASSERT lines leave the lambda at the first failure, because a refusal on a trip that
        // was not set up would prove nothing about null texts.
        const std::int32_t trip = TKVSNewTrip(10000);
        ASSERT_GT(trip, 0);
        ASSERT_EQ(TKVSAddStop(trip, "Boston, MA"), 1);
        ASSERT_EQ(TKVSAddStop(trip, "Albany, NY"), 1);
        ASSERT_GT(TKVSCalculate(trip), 0);
        const char* none = nullptr;
        // Zero-filled, so the first byte shows whether a call wrote something. The buffer is
        // shared and not cleared between calls, so a stray write would show in the cases after it
        // too.
        char buffer[256] = {};
        // 7 is a marker. CalcDistance3 gets its address together with a null destination, and the
        // check near the end expects 7 again, so even a written 0 would be noticed.
        std::int32_t minutes = 7;
        // Texts a call cannot do without: refused with the failure value, nothing written.
        const struct {
            const char* name;
            // The functions have different signatures, so each call is wrapped with its arguments
            // in a function without parameters. The wrappers refer to the locals above and must
            // run inside this lambda.
            std::function<std::int32_t()> call;
        } refused[] = {
            {"SetDefaultRegion", [&] { return s.api.SetDefaultRegion(none); }},
            {"About", [&] { return s.api.About(none, buffer, sizeof buffer); }},
            {"CheckPlaceName", [&] { return TKVSCheckPlaceName(10000, none); }},
            {"CalcDistance origin", [&] { return TKVSCalcDistance(10000, none, "Albany, NY"); }},
            {"CalcDistance destination", [&] { return TKVSCalcDistance(10000, "Boston, MA", none); }},
            {"CalcDistance2", [&] { return TKVSCalcDistance2(10000, none, none, 0); }},
            {"CalcDistance3", [&] { return TKVSCalcDistance3(10000, "Boston, MA", none, 0, &minutes); }},
            {"CalcDistToRoute", [&] { return TKVSCalcDistToRoute(trip, none); }},
            {"SetNLAbbreviation", [&] { return TKVSSetNLAbbreviation(trip, none); }},
            {"Lookup", [&] { return TKVSLookup(trip, none, 0); }},
            {"AirDistToRte", [&] { return TKVSAirDistToRte(trip, none, 0); }},
            {"CalcTrip origin", [&] { return TKVSCalcTrip(trip, none, "Albany, NY"); }},
            {"CalcTrip destination", [&] { return TKVSCalcTrip(trip, "Boston, MA", none); }},
            {"LocRadLookup", [&] { return TKVSLocRadLookup(trip, none, 25, 1, 0, 0, 0, 0); }},
            {"CityToLatLong", [&] { return TKVSCityToLatLong(10000, none, buffer, sizeof buffer); }},
            {"LatLongToCity", [&] { return TKVSLatLongToCity(10000, none, buffer, sizeof buffer); }},
            {"AddressToLatLong", [&] { return TKVSAddressToLatLong(10000, none, buffer, sizeof buffer); }},
            {"LatLongToAddress", [&] { return TKVSLatLongToAddress(10000, none, buffer, sizeof buffer); }},
        };
        for (const auto& c : refused) {
            EXPECT_EQ(c.call(), -1) << c.name;
            EXPECT_EQ(buffer[0], '\0') << c.name << ": nothing written for a null text";
        }

        // Texts that may be left out (no region is the default region, no tag or file is passed on as it is): the
        // call goes through.
        const std::int32_t inDefaultRegion = TKVSNewTripWithRegion(10000, none);
        EXPECT_GT(inDefaultRegion, 0) << "no region name: a trip of the default region";
        EXPECT_EQ(TKVSSetOldModeForRegion(10000, none, 1), 0);
        // The results of these five calls are not checked: the point is that they come back with a
        // null text in either place.
        TKVSGetTollBreakdown(trip, 1, none);
        TKVSAFLoad(10000, none);
        TKVSAFLoadForRegion(10000, none, "NA");
        TKVSAFLoadForRegion(10000, "/nowhere/af.dat", none);
        TKVSAFSaveForRegion(10000, none);
        EXPECT_EQ(minutes, 7) << "no minutes for a failed distance";
        // The CalcTrip cases named this same trip with one good place and one null, so a half-made
        // change to its stops could show here.
        EXPECT_GT(TKVSCalculate(trip), 0) << "the trip is as it was";
    });
}
