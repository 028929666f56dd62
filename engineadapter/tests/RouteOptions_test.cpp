// Each route option of the routing server on real city pairs, through the loaded server library over the real
// adapter and routing libraries: what it changes in the route and in the figures reported of it, what it leaves
// alone, and that a setting made for one calculation goes when the trip's next setting replaces it.
#include "engineadapter/tests/LoadedServer.h"
#include "routeserver/TKVSApi.h"

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

struct Figures {
    long distance = -1;               // TKVSCalculate, tenths
    long tollTenths = 0;              // the segments on toll roads
    long tollCents = -1;              // TKVSGetToll
    std::map<std::string, long> states; // tenths by jurisdiction, from the segments
    std::string stateReport;
};

std::string Report(std::int32_t trip, std::int32_t type) {
    BIND(TKVSNumRptLines);
    BIND(TKVSGetRptLine);
    std::string text;
    char line[256];
    for (std::int32_t i = 0; i < TKVSNumRptLines(trip, type); ++i) {
        TKVSGetRptLine(trip, type, i, line, sizeof line);
        text += line;
        text += '\n';
    }
    return text;
}

Figures Calculate(std::int32_t trip) {
    BIND(TKVSCalculate);
    BIND(TKVSGetNumSegments);
    BIND(TKVSGetSegment);
    BIND(TKVSGetToll);
    Figures f;
    f.distance = TKVSCalculate(trip);
    if (f.distance < 0)
        return f;
    for (std::int32_t s = 0; s < TKVSGetNumSegments(trip); ++s) {
        TKVSSegment seg{};
        TKVSGetSegment(trip, s, &seg);
        f.states[std::string(seg.stateAbbrev, strnlen(seg.stateAbbrev, 2))] += seg.miles;
        if (seg.toll)
            f.tollTenths += seg.miles;
    }
    f.tollCents = TKVSGetToll(trip);
    f.stateReport = Report(trip, 1);
    return f;
}

class RouteOptions : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_GT(Server::Get().id, 0); }
    void TearDown() override {
        BIND(TKVSDeleteTrip);
        for (std::int32_t trip : trips_)
            TKVSDeleteTrip(trip);
    }
    std::int32_t Trip(const char* from, const char* to) {
        BIND(TKVSNewTrip);
        BIND(TKVSAddStop);
        const std::int32_t trip = TKVSNewTrip(Server::Get().id);
        trips_.push_back(trip);
        EXPECT_EQ(TKVSAddStop(trip, from), 1) << from;
        EXPECT_EQ(TKVSAddStop(trip, to), 1) << to;
        return trip;
    }

private:
    std::vector<std::int32_t> trips_;
};

// Toll roads with a free road beside them: avoiding tolls (the toll mode) leaves every toll road, its toll miles
// and its toll; the toll-discouraged route type takes a free road where the toll road saves little; both come
// back to the toll road on the trip's next setting.
TEST_F(RouteOptions, TollAvoidanceLeavesTheTollRoadAndComesBack) {
    BIND(TKVSSetTollMode);
    BIND(TKVSSetCalcType);
    const struct {
        const char *from, *to;
    } pairs[] = {{"Boston, MA", "Albany, NY"}, {"Philadelphia, PA", "Pittsburgh, PA"},
                 {"Newark, NJ", "Wilmington, DE"}, {"Orlando, FL", "Miami, FL"}};
    for (const auto& p : pairs) {
        SCOPED_TRACE(std::string(p.from) + " -> " + p.to);
        const std::int32_t trip = Trip(p.from, p.to);
        const Figures practical = Calculate(trip);
        ASSERT_GT(practical.distance, 0);
        ASSERT_GT(practical.tollTenths, practical.distance / 2) << "the practical route takes the toll road";
        EXPECT_GT(practical.tollCents, 0);

        TKVSSetTollMode(trip, 1);
        const Figures avoided = Calculate(trip);
        ASSERT_GT(avoided.distance, 0);
        EXPECT_EQ(avoided.tollTenths, 0);
        EXPECT_EQ(avoided.tollCents, 0);
        EXPECT_EQ(avoided.stateReport.find("TOTAL " + std::to_string(avoided.distance / 10) + "." +
                                           std::to_string(avoided.distance % 10) + " 0.0 "),
                  avoided.stateReport.find("TOTAL "))
            << "no toll miles in the state report:\n" << avoided.stateReport;

        TKVSSetTollMode(trip, 0);
        const Figures again = Calculate(trip);
        EXPECT_EQ(again.distance, practical.distance);
        EXPECT_EQ(again.tollTenths, practical.tollTenths);

        TKVSSetCalcType(trip, 3);
        const Figures discouraged = Calculate(trip);
        EXPECT_LT(discouraged.tollTenths, practical.tollTenths / 10);
        TKVSSetCalcType(trip, 0);
        EXPECT_EQ(Calculate(trip).tollTenths, practical.tollTenths);
    }
}

// Detroit to Buffalo crosses Ontario with the borders open; closed, it keeps to the United States, and open
// again it crosses once more. Seattle to Anchorage has no road without Canada: closed borders still route it through
// British Columbia and Yukon, as open ones do.
TEST_F(RouteOptions, ClosedBordersKeepToTheStopsCountries) {
    BIND(TKVSSetBordersOpen);
    const std::int32_t trip = Trip("Detroit, MI", "Buffalo, NY");
    Figures open = Calculate(trip);
    ASSERT_GT(open.distance, 0);
    EXPECT_GT(open.states["ON"], open.distance / 2);
    EXPECT_NE(open.stateReport.find("\nON "), std::string::npos);

    TKVSSetBordersOpen(trip, 0);
    Figures closed = Calculate(trip);
    ASSERT_GT(closed.distance, open.distance);
    EXPECT_EQ(closed.states.count("ON"), 0u);
    EXPECT_EQ(closed.stateReport.find("\nON "), std::string::npos) << closed.stateReport;
    EXPECT_GT(closed.states["OH"], 0);

    TKVSSetBordersOpen(trip, 1);
    EXPECT_EQ(Calculate(trip).distance, open.distance);

    const std::int32_t north = Trip("Seattle, WA", "Anchorage, AK");
    TKVSSetBordersOpen(north, 0);
    Figures across = Calculate(north);
    ASSERT_GT(across.distance, 0);
    EXPECT_GT(across.states["YT"], 0);
    EXPECT_GT(across.states["BC"], 0);
    TKVSSetBordersOpen(north, 1);
    EXPECT_EQ(Calculate(north).distance, across.distance);
}

// Options the trip keeps for the trip library without a bearing on the road taken: the hazardous material, the
// access rule, custom routing and the vehicle type leave the route, its states and its toll miles as they were.
TEST_F(RouteOptions, OptionsKeptWithoutEffectLeaveTheRoute) {
    BIND(TKVSSetHazOption);
    BIND(TKVSSetAccessRule);
    BIND(TKVSSetCustomMode);
    BIND(TKVSSetVehicleType);
    const std::int32_t trip = Trip("Newark, NJ", "Wilmington, DE");
    const Figures before = Calculate(trip);
    ASSERT_GT(before.distance, 0);
    TKVSSetHazOption(trip, 2);
    TKVSSetAccessRule(trip, 1);
    TKVSSetCustomMode(trip, 1);
    TKVSSetVehicleType(trip, 0);
    const Figures after = Calculate(trip);
    EXPECT_EQ(after.distance, before.distance);
    EXPECT_EQ(after.states, before.states);
    EXPECT_EQ(after.tollTenths, before.tollTenths);
}

// The figures of a calculation stay in the unit it was calculated in until the next calculation: a unit set in
// between neither relabels the reports nor rescales the toll of a discount program; the next calculation is in
// the new unit.
TEST_F(RouteOptions, AUnitSetAfterACalculationWaitsForTheNext) {
    BIND(TKVSSetKilometers);
    BIND(TKVSSetMiles);
    BIND(TKVSGetTollBreakdown);
    for (const bool toKm : {true, false}) {
        SCOPED_TRACE(toKm ? "miles, then kilometres" : "kilometres, then miles");
        const std::int32_t trip = Trip("Boston, MA", "Albany, NY");
        if (!toKm)
            TKVSSetKilometers(trip);
        const Figures run = Calculate(trip);
        ASSERT_GT(run.distance, 0);
        const std::string detailed = Report(trip, 0), mileage = Report(trip, 2), roads = Report(trip, 5);
        const std::int32_t cash = TKVSGetTollBreakdown(trip, 0, nullptr);
        ASSERT_GT(cash, 0);
        EXPECT_NE(run.stateReport.find(toKm ? "(miles)" : "(kilometers)"), std::string::npos) << run.stateReport;

        if (toKm)
            TKVSSetKilometers(trip);
        else
            TKVSSetMiles(trip);
        EXPECT_EQ(Report(trip, 0), detailed);
        EXPECT_EQ(Report(trip, 2), mileage);
        EXPECT_EQ(Report(trip, 5), roads);
        EXPECT_EQ(Report(trip, 1), run.stateReport);
        EXPECT_EQ(TKVSGetTollBreakdown(trip, 0, nullptr), cash);

        const Figures next = Calculate(trip);
        const double factor = toKm ? 1.609344 : 1 / 1.609344;
        EXPECT_NEAR(static_cast<double>(next.distance), run.distance * factor, 2.0);
        EXPECT_NE(next.stateReport.find(toKm ? "(kilometers)" : "(miles)"), std::string::npos) << next.stateReport;
        EXPECT_NEAR(TKVSGetTollBreakdown(trip, 0, nullptr), cash, 2);
    }
}

} // namespace
