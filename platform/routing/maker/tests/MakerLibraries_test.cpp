// The behaviours of the maker's libraries beyond the host's walk-through (maker_libraries_test.c): optimising,
// GPS reduction, times of a trip, route options, failing legs, tolls by program, link-set and alias files, the
// configuration store and the region lists. Linked directly; each case loads the shipped data once.
#include "platform/routing/maker/quorv_config.h"
#include "platform/routing/maker/quorv_link.h"
#include "platform/routing/maker/quorv_place.h"
#include "platform/routing/maker/quorv_poi.h"
#include "platform/routing/maker/quorv_region.h"
#include "platform/routing/maker/quorv_trip.h"
#include "testsupport/FileSizeLimit.h"
#include "testsupport/TestFiles.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

class MakerLibraries : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ =
            std::filesystem::temp_directory_path() / ("quorv-" + std::to_string(::getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder_);
        setenv("QUORV_DATA_DIR", folder_.c_str(), 1);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    static QuorvStopInfo Stop(const std::string& text) {
        static const int search = Place_NewSearch();
        std::vector<quorv_char16> wide(text.begin(), text.end());
        wide.push_back(0);
        QuorvStopInfo stop;
        Stop_Reset(&stop);
        EXPECT_GE(Place_LookupByName(search, wide.data(), 0, nullptr), 1) << text;
        EXPECT_EQ(Place_GetMatch(search, 0, 1, &stop), 1) << text;
        return stop;
    }
    static int TripOf(const std::vector<std::string>& places) {
        const int trip = Trip_New();
        for (const auto& p : places) {
            const QuorvStopInfo stop = Stop(p);
            Trip_StopAdd(trip, &stop);
        }
        return trip;
    }
    static std::string City(int trip, int index) {
        QuorvStopInfo stop;
        Trip_StopGet(trip, index, &stop);
        std::string out;
        for (int i = 0; stop.city[i]; ++i)
            out += static_cast<char>(stop.city[i]);
        return out;
    }
    static double Distance(int trip) { return Trip_GetDistance(trip) / 1000.0; }
    static std::vector<std::string> Lines(int trip, int type) {
        std::vector<std::string> out;
        char buffer[512];
        for (int i = 0; i < Trip_RptNumLines(type, trip, 0); ++i) {
            Trip_RptGetLine(type, trip, i, buffer, sizeof buffer);
            out.push_back(buffer);
        }
        return out;
    }

    std::filesystem::path folder_;
};

TEST_F(MakerLibraries, OptimiseOrdersTheStopsAndKeepsTheDestinationWhenAsked) {
    // Chicago, then a zigzag Denver, Indianapolis, Kansas City; New York last.
    const std::vector<std::string> places{"Chicago, IL", "Denver, CO", "Indianapolis, IN", "Kansas City, MO",
                                          "New York, NY"};
    const int kept = TripOf(places);
    ASSERT_EQ(Trip_Run(kept, nullptr, 1, 0), 0);
    const double before = Distance(kept);
    ASSERT_EQ(Trip_Optimize(kept, nullptr), 1);
    EXPECT_EQ(City(kept, 0), "Chicago");
    EXPECT_EQ(City(kept, 4), "New York");
    EXPECT_LT(Distance(kept), before);

    const int free = TripOf(places);
    Trip_SetOption(free, 4, 0);
    ASSERT_EQ(Trip_Optimize(free, nullptr), 1);
    EXPECT_EQ(City(free, 0), "Chicago");
    EXPECT_LE(Distance(free), Distance(kept) + 0.5);

    const int short3 = TripOf({"Chicago, IL", "Denver, CO", "New York, NY"});
    EXPECT_EQ(Trip_Optimize(short3, nullptr), 1); // nothing to reorder: three stops with a kept destination
    const int two = TripOf({"Chicago, IL", "Denver, CO"});
    EXPECT_EQ(Trip_Optimize(two, nullptr), 0);
    EXPECT_EQ(Trip_Optimize(987654, nullptr), -1);
}

// Optimising weighs the road miles between the stops, not the air miles: Sheboygan and Ludington face each other
// over Lake Michigan but lie far apart by road, round the lake by Chicago. The order found is the shortest of all
// the orders of the stops after the first.
TEST_F(MakerLibraries, OptimiseOrdersTheStopsByTheirRoadMiles) {
    const std::vector<std::string> places{"Milwaukee, WI", "Sheboygan, WI", "Ludington, MI", "Muskegon, MI",
                                          "Chicago, IL"};
    const int trip = TripOf(places);
    Trip_SetOption(trip, 4, 0);  // the last stop may move too
    ASSERT_EQ(Trip_Optimize(trip, nullptr), 1);
    const double found = Distance(trip);
    EXPECT_EQ(City(trip, 0), "Milwaukee");

    std::vector<std::string> order(places.begin() + 1, places.end());
    std::sort(order.begin(), order.end());
    double least = 1e300, byAir = 0;
    do {
        std::vector<std::string> stops{places[0]};
        stops.insert(stops.end(), order.begin(), order.end());
        const int each = TripOf(stops);
        ASSERT_EQ(Trip_Run(each, nullptr, 1, 0), 0);
        least = std::min(least, Distance(each));
        // The order the air miles favour: up the west shore, over the lake and down the east shore.
        if (order == std::vector<std::string>{"Sheboygan, WI", "Ludington, MI", "Muskegon, MI", "Chicago, IL"})
            byAir = Distance(each);
        Trip_Delete(each);
    } while (std::next_permutation(order.begin(), order.end()));
    EXPECT_NEAR(found, least, 0.01);
    EXPECT_GT(byAir, least + 100);
}

// A trip of more stops than every order can be tried for is still ordered shorter, from its first stop.
TEST_F(MakerLibraries, OptimiseShortensALongTrip) {
    const std::vector<std::string> zigzag{"Chicago, IL",    "Denver, CO",     "Indianapolis, IN", "Omaha, NE",
                                          "Columbus, OH",   "Wichita, KS",    "Detroit, MI",      "Tulsa, OK",
                                          "Cleveland, OH",  "Dallas, TX",     "Pittsburgh, PA",   "Memphis, TN",
                                          "Louisville, KY", "Des Moines, IA", "Nashville, TN",    "St. Louis, MO"};
    const int trip = TripOf(zigzag);
    Trip_SetOption(trip, 4, 0);
    ASSERT_EQ(Trip_Run(trip, nullptr, 1, 0), 0);
    const double before = Distance(trip);
    ASSERT_EQ(Trip_Optimize(trip, nullptr), 1);
    EXPECT_EQ(City(trip, 0), "Chicago");
    EXPECT_LT(Distance(trip), before * 0.6);
}

// A trip long enough that its distance in thousandths no longer fits 32 bits (back and forth across the
// continent in kilometres, as a hundred thousand short stops would add up): the figures that cannot be carried
// fail the call, never come back wrapped to a negative or a small number.
TEST_F(MakerLibraries, AFigureTooLargeForTheInterfaceFailsTheCallInsteadOfWrapping) {
    // Miami and Seattle by turns, latitude then longitude: some 5,300 km a leg.
    std::vector<int32_t> pings;
    constexpr int kStops = 421;
    for (int i = 0; i < kStops; ++i) {
        pings.push_back(i % 2 ? 47606200 : 25761700);
        pings.push_back(i % 2 ? -122332100 : -80191800);
    }
    const int trip = Trip_New();
    Trip_SetOption(trip, 6, 1);
    ASSERT_EQ(Trip_Reduce(trip, pings.data(), kStops, 0.5, 0), 0);
    ASSERT_EQ(Trip_StopCount(trip), kStops);
    ASSERT_EQ(Trip_Run(trip, nullptr, 1, 0), 0);
    const int miles = Trip_GetDistance(trip); // miles, which still fit
    EXPECT_GT(miles, 1300000000);

    int32_t leg = 0, total = 0, legCost = 0, totalCost = 0, legTime = 0, totalTime = 0, reserved = 0, toll = 0;
    ASSERT_EQ(Trip_RptGetLegData(trip, 0, &leg, &total, &legCost, &totalCost, &legTime, &totalTime, &reserved, &toll),
              0);
    EXPECT_GT(leg, 5000000);
    EXPECT_EQ(total, leg);
    // The running total in kilometres passes 2,147,483 before the last leg: from there the call fails.
    int32_t before = 0;
    int answered = 0;
    for (int i = 0; i < kStops - 1; ++i) {
        if (Trip_RptGetLegData(trip, i, &leg, &total, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr) != 0)
            break;
        EXPECT_GT(total, before) << "leg " << i;
        before = total;
        ++answered;
    }
    EXPECT_GT(before, 2000000000);
    EXPECT_LT(answered, kStops - 1);
    EXPECT_EQ(Trip_RptGetLegData(trip, kStops - 2, &leg, &total, &legCost, &totalCost, &legTime, &totalTime, &reserved,
                                 &toll),
              -1);
    Trip_Delete(trip);
}

TEST_F(MakerLibraries, ReducedPingsBecomePositionStopsAndRouteTheWayDriven) {
    // Pings along I-55 from Chicago towards Springfield, every ~0.1 degree, latitude then longitude.
    std::vector<int32_t> pings;
    for (int i = 0; i <= 20; ++i) {
        const double t = i / 20.0;
        pings.push_back(static_cast<int32_t>((41.85 - t * 2.05) * 1e6));
        pings.push_back(static_cast<int32_t>((-87.65 - t * 2.0) * 1e6));
    }
    const int trip = Trip_New();
    ASSERT_EQ(Trip_Reduce(trip, pings.data(), 21, 0.5, 1), 0);
    const int reduced = Trip_StopCount(trip);
    EXPECT_GE(reduced, 2);
    EXPECT_LT(reduced, 21); // a straight line keeps its ends
    ASSERT_EQ(Trip_Reduce(trip, pings.data(), 21, 0.5, 0), 0);
    EXPECT_EQ(Trip_StopCount(trip), 21);
    QuorvStopInfo first;
    Trip_StopGet(trip, 0, &first);
    EXPECT_EQ(first.kind, 3);
    EXPECT_EQ(first.latitude, pings[0]);
    EXPECT_EQ(first.state[0], 'I');
    ASSERT_EQ(Trip_Run(trip, nullptr, 1, 0), 0);
    EXPECT_GT(Distance(trip), 150);

    EXPECT_EQ(Trip_Reduce(trip, pings.data(), 1, 0.5, 1), -1);
    EXPECT_EQ(Trip_Reduce(trip, nullptr, 21, 0.5, 1), -1);
    const int32_t offGlobe[4] = {95000000, 0, 10000000, 0};
    EXPECT_EQ(Trip_Reduce(trip, offGlobe, 2, 0.5, 1), -1);
}

// A receiver without a fix reports 0,0, and a device taken abroad reports where it is: neither is a stop a road
// reaches, so either would fail the whole trip's run. They are left out; a ping on a lake near its shore is kept.
TEST_F(MakerLibraries, PingsNoRoadReachesAreLeftOutOfTheReducedStops) {
    const std::vector<int32_t> drive = {41850000, -87650000, 41706130, -87527400, 41593400, -87346400};
    const int plain = Trip_New();
    ASSERT_EQ(Trip_Reduce(plain, drive.data(), 3, 0.5, 0), 0);
    ASSERT_EQ(Trip_Run(plain, nullptr, 1, 0), 0);
    const double miles = Distance(plain);
    ASSERT_GT(miles, 10);
    const struct Case {
        const char* name;
        int32_t lat, lon;
        int stops;
    } cases[] = {
        {"no fix at 0,0", 0, 0, 3},
        {"Paris", 48850000, 2350000, 3},
        {"Lake Michigan off Milwaukee", 43100000, -87300000, 4},
    };
    for (const Case& c : cases) {
        std::vector<int32_t> pings = drive;
        pings.insert(pings.begin() + 2, {c.lat, c.lon});
        const int trip = Trip_New();
        ASSERT_EQ(Trip_Reduce(trip, pings.data(), 4, 0.5, 0), 0) << c.name;
        EXPECT_EQ(Trip_StopCount(trip), c.stops) << c.name;
        ASSERT_EQ(Trip_Run(trip, nullptr, 1, 0), 0) << c.name;
        if (c.stops == 3) {
            EXPECT_EQ(Distance(trip), miles) << c.name;
        }
        Trip_Delete(trip);
    }
    // Nothing left to route: the reduction fails as for a single ping, and the trip keeps no stops of an earlier
    // reduction whose distance a later run would report as this one's.
    const int32_t nowhere[4] = {0, 0, 48850000, 2350000};
    EXPECT_EQ(Trip_Reduce(plain, nowhere, 2, 0.5, 1), -1);
    EXPECT_EQ(Trip_StopCount(plain), 0);
    EXPECT_NE(Trip_Run(plain, nullptr, 1, 0), 0);
    Trip_Delete(plain);
}

TEST_F(MakerLibraries, TimesOfATripCountBreaksWaitsAndTheDepartureOrArrival) {
    const int trip = TripOf({"Chicago, IL", "Denver, CO"});
    ASSERT_EQ(Trip_Run(trip, nullptr, 1, 0), 0);
    int32_t driving = 0;
    Trip_RptGetLegData(trip, 0, nullptr, nullptr, nullptr, nullptr, &driving, nullptr, nullptr, nullptr);
    Trip_SetOption(trip, 8, 600); // a 30-minute break after every 10 hours of driving
    Trip_SetOption(trip, 9, 30);
    ASSERT_EQ(Trip_Run(trip, nullptr, 1, 0), 0);
    int32_t withBreaks = 0;
    Trip_RptGetLegData(trip, 0, nullptr, nullptr, nullptr, nullptr, &withBreaks, nullptr, nullptr, nullptr);
    EXPECT_EQ(withBreaks - driving, 500); // one break, in thousandths of an hour

    int32_t hours = -1, minutes = -1;
    Trip_ConvertDuration(withBreaks, &hours, &minutes);
    EXPECT_EQ(hours * 60 + minutes, std::lround(withBreaks * 0.06));

    ASSERT_EQ(Trip_SetTimeOfTrip(trip, 1, 2, 2024, 3, 1, 8, 0, 0, 0), 1);
    uint16_t d[6] = {};
    ASSERT_EQ(Trip_GetLegETD(trip, 0, &d[0], &d[1], &d[2], &d[3], &d[4], &d[5]), 0);
    EXPECT_EQ(std::vector<uint16_t>(d, d + 6), (std::vector<uint16_t>{2024, 3, 1, 8, 0, 0}));
    ASSERT_EQ(Trip_GetLegETA(trip, 0, &d[0], &d[1], &d[2], &d[3], &d[4], &d[5]), 0);
    const long arrival = ((d[2] - 1) * 24 + d[3]) * 60 + d[4];
    EXPECT_NEAR(arrival, 8 * 60 + withBreaks * 0.06, 1.0);

    ASSERT_EQ(Trip_SetTimeOfTrip(trip, 0, 2, 2024, 3, 2, 12, 0, 0, 0), 1); // arrive at noon on the 2nd
    ASSERT_EQ(Trip_GetLegETA(trip, 0, &d[0], &d[1], &d[2], &d[3], &d[4], &d[5]), 0);
    EXPECT_EQ(std::vector<uint16_t>(d, d + 5), (std::vector<uint16_t>{2024, 3, 2, 12, 0}));
    EXPECT_EQ(Trip_SetTimeOfTrip(trip, 1, 2, 2024, 13, 1, 8, 0, 0, 0), -1);
    // Days the month does not have are refused, not carried into the next month; a leap year's 29 February and a
    // year's last second are days.
    for (const auto& [year, month, day] : {std::array{2027, 2, 29}, std::array{2100, 2, 29}, std::array{2026, 4, 31},
                                           std::array{2026, 2, 30}, std::array{2026, 1, 0}}) {
        EXPECT_EQ(Trip_SetTimeOfTrip(trip, 1, 2, year, month, day, 8, 0, 0, 0), -1) << year << "-" << month << "-" << day;
    }
    ASSERT_EQ(Trip_SetTimeOfTrip(trip, 1, 2, 2028, 2, 29, 8, 0, 0, 0), 1);
    ASSERT_EQ(Trip_GetLegETD(trip, 0, &d[0], &d[1], &d[2], &d[3], &d[4], &d[5]), 0);
    EXPECT_EQ(std::vector<uint16_t>(d, d + 6), (std::vector<uint16_t>{2028, 2, 29, 8, 0, 0}));
    ASSERT_EQ(Trip_SetTimeOfTrip(trip, 1, 2, 2026, 12, 31, 23, 59, 59, 0), 1);
    ASSERT_EQ(Trip_GetLegETD(trip, 0, &d[0], &d[1], &d[2], &d[3], &d[4], &d[5]), 0);
    EXPECT_EQ(std::vector<uint16_t>(d, d + 6), (std::vector<uint16_t>{2026, 12, 31, 23, 59, 59}));
    EXPECT_EQ(Trip_SetTimeOfTrip(trip, 1, 3, 0, 0, 0, 8, 0, 0, 7), -1);
    EXPECT_EQ(Trip_GetLegETA(trip, 1, &d[0], &d[1], &d[2], &d[3], &d[4], &d[5]), -1);
}

// The state report's loaded and empty miles follow the stops: loaded after a stop unless it says otherwise. Chicago
// to St. Louis by Springfield, empty from Springfield on: Illinois' first leg loaded, the rest of the way empty (a
// ping trip's state-mileage line is marked loaded or empty by these figures).
TEST_F(MakerLibraries, TheStateReportSplitsLoadedAndEmptyMilesByTheStops) {
    const int trip = TripOf({"Chicago, IL", "Springfield, IL", "St. Louis, MO"});
    ASSERT_EQ(Trip_StopSetOption(trip, 1, 2, 0), 1);
    ASSERT_EQ(Trip_Run(trip, nullptr, 1, 0), 0);
    int32_t first = 0, second = 0;
    Trip_RptGetLegData(trip, 0, &first, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    Trip_RptGetLegData(trip, 1, &second, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    struct Figures {
        double total = -1, loaded = -1, empty = -1;
    };
    std::map<std::string, Figures> states;
    for (const std::string& line : Lines(trip, 2)) {
        std::istringstream in(line.substr(1));
        std::string code;
        double toll = 0, free = 0, hours = 0;
        Figures f;
        if (in >> code >> f.total >> toll >> free >> hours >> f.loaded >> f.empty)
            states[code] = f;
    }
    ASSERT_EQ(states.count("IL"), 1u);
    ASSERT_EQ(states.count("MO"), 1u);
    EXPECT_NEAR(states["IL"].loaded, first / 1000.0, 0.15);
    EXPECT_NEAR(states["IL"].empty + states["MO"].empty, second / 1000.0, 0.25);
    EXPECT_GT(states["MO"].empty, 0.0);
    EXPECT_EQ(states["MO"].loaded, 0.0);
    EXPECT_NEAR(states["TOTAL"].loaded, first / 1000.0, 0.15);
    EXPECT_NEAR(states["TOTAL"].empty, second / 1000.0, 0.25);
}

TEST_F(MakerLibraries, OptionsChooseTheRouteAndItsUnit) {
    const int practical = TripOf({"Los Angeles, CA", "New York, NY"});
    ASSERT_EQ(Trip_Run(practical, nullptr, 1, 0), 0);
    const int shortest = TripOf({"Los Angeles, CA", "New York, NY"});
    Trip_SetOption(shortest, 0, 1);
    ASSERT_EQ(Trip_Run(shortest, nullptr, 1, 0), 0);
    EXPECT_LE(Distance(shortest), Distance(practical));

    const int km = TripOf({"Los Angeles, CA", "New York, NY"});
    Trip_SetOption(km, 6, 1);
    ASSERT_EQ(Trip_Run(km, nullptr, 1, 0), 0);
    int32_t total = 0;
    Trip_RptGetLegData(km, 0, nullptr, &total, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_NEAR(total / 1000.0, Distance(practical) * 1.609344, 1.0); // leg data in the trip's unit
    EXPECT_NEAR(Distance(km), Distance(practical), 0.5);              // Trip_GetDistance in miles

    // Costs: per unit and per hour.
    Trip_SetOption(practical, 15, 15000); // $1.50 a mile
    ASSERT_EQ(Trip_Run(practical, nullptr, 1, 0), 0);
    int32_t cost = 0;
    Trip_RptGetLegData(practical, 0, nullptr, nullptr, &cost, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_NEAR(cost, Distance(practical) * 150, 100);

    // Closed borders keep Detroit to Buffalo in the United States.
    const int open = TripOf({"Detroit, MI", "Buffalo, NY"});
    ASSERT_EQ(Trip_Run(open, nullptr, 1, 0), 0);
    const int closed = TripOf({"Detroit, MI", "Buffalo, NY"});
    Trip_SetOption(closed, 19, 0);
    ASSERT_EQ(Trip_Run(closed, nullptr, 1, 0), 0);
    const auto states = Lines(closed, 2);
    for (const std::string& line : states)
        EXPECT_EQ(line.find(" ON "), std::string::npos) << line;
    EXPECT_NE(Lines(open, 2)[1].find("ON "), std::string::npos);

    EXPECT_EQ(Trip_GetOption(practical, 12345), 0);
    EXPECT_EQ(Trip_SetOption(987654, 1, 1), 0);
    EXPECT_EQ(Trip_StopGetOption(-1, -1, 2), 1); // stops are loaded unless told
}

TEST_F(MakerLibraries, ALegWithoutAWayNamesItselfInTheResult) {
    // Honolulu has no road to the mainland: the second leg fails.
    const int trip = TripOf({"Chicago, IL", "Denver, CO", "Honolulu, HI"});
    const int result = Trip_Run(trip, nullptr, 1, 0);
    EXPECT_EQ(result, -250);
    EXPECT_EQ(-1 - result / 100, 1);
    EXPECT_EQ(Trip_RptNumLines(2, trip, 0), 0);
    EXPECT_EQ(Trip_RptNumSegments(trip, 1), 0);
    EXPECT_EQ(Trip_RptGetLegData(trip, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), -1);
}

TEST_F(MakerLibraries, TollsFollowTheDiscountProgramsHonouredOnTheWay) {
    const int trip = TripOf({"Pittsburgh, PA", "Philadelphia, PA"}); // the Pennsylvania Turnpike
    ASSERT_EQ(Trip_Run(trip, nullptr, 1, 0), 0);
    int32_t toll = 0;
    Trip_RptGetLegData(trip, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &toll);
    const int cash = Trip_GetTollForDiscountProgram(trip, 0, nullptr);
    EXPECT_GT(cash, 0);
    EXPECT_EQ(toll, cash);
    EXPECT_LT(Trip_GetTollForDiscountProgram(trip, 8, "tag"), cash);    // EZPass
    EXPECT_EQ(Trip_GetTollForDiscountProgram(trip, 19, nullptr), cash); // SunPass is not read there
    EXPECT_EQ(Trip_GetTollForDiscountProgram(trip, 32, nullptr), -1);
    Trip_SetOption(trip, 1, 0); // a light vehicle pays less
    ASSERT_EQ(Trip_Run(trip, nullptr, 1, 0), 0);
    EXPECT_LT(Trip_GetTollForDiscountProgram(trip, 0, nullptr), cash);
    Trip_SetOption(trip, 30, 1); // avoid toll roads
    ASSERT_EQ(Trip_Run(trip, nullptr, 1, 0), 0);
    EXPECT_LT(Trip_GetTollForDiscountProgram(trip, 0, nullptr), cash / 8);
}

TEST_F(MakerLibraries, LinkSetsAliasesAndSettingsSurviveTheirFiles) {
    // Link sets: written, forgotten, read back.
    const int set = AF_LinkSetAdd("DefaultNA");
    ASSERT_GE(set, 1);
    EXPECT_EQ(AF_LinkSetFind("defaultna"), set);
    AF_LinkSetSetFileName(set, "AvoidNA.dat");
    AF_LinkAdd(set, 4242, 0, 3, 1, 1, 0);
    AF_LinkAdd(set, 4343, 0, 3, 2, 1, 0);
    AF_LinkSetActivate(set, 1);
    const std::string dir = (folder_ / "LRSave").string();
    ASSERT_EQ(AF_LinkSetWriteAll(dir.c_str(), "afindex.dat"), 1);
    EXPECT_TRUE(std::filesystem::exists(folder_ / "LRSave" / "AvoidNA.dat"));
    AF_LinkSetGroupDelete(set, 0, 1);
    EXPECT_EQ(AF_LinkSetGroupGet(set, 0), 0);
    EXPECT_EQ(AF_LinkSetGroupGet(set, 1), 2);
    ASSERT_EQ(AF_LinkSetReadAll(dir.c_str(), "afindex.dat"), 1);
    const int again = AF_LinkSetFind("DefaultNA");
    ASSERT_GE(again, 1);
    EXPECT_EQ(AF_LinkSetIsActive(again), 1);
    EXPECT_EQ(AF_LinkSetGroupGet(again, 0), 1);
    EXPECT_EQ(AF_LinkDelete(again, 4242, 0, 3), 1);
    EXPECT_EQ(AF_LinkDelete(again, 4242, 0, 3), 0);
    EXPECT_EQ(AF_LinkSetActivate(AF_LinkSetCount(), 1), -1);
    EXPECT_EQ(AF_LinkSetFind("System"), 0);

    // Aliases: inserted through the points-of-interest library, found by the place search, deleted.
    const QuorvStopInfo yard = Stop("Joliet, IL");
    QuorvAliasRecord record{};
    record.longitude = yard.longitude;
    record.latitude = yard.latitude;
    record.stateCode = static_cast<int16_t>(Region_Abbrev2Code("IL"));
    record.kind = 15;
    ASSERT_EQ(POI_InsertAlias(&record, "Acme Yard", "", "", "Joliet", "Will", "", ""), 1);
    ASSERT_EQ(POI_InsertAlias(&record, "ACME YARD", "", "", "Joliet", "Will", "", ""), 1); // replaces
    EXPECT_EQ(POI_GetNumAliases(), 1);
    QuorvPOIFeature feature;
    ASSERT_EQ(POI_GetAlias(0, &feature), 1);
    EXPECT_STREQ(feature.state, "IL");
    const int search = Place_NewSearch();
    const std::u16string text = u"acme yard";
    QuorvStopInfo found;
    Stop_Reset(&found);
    EXPECT_EQ(Place_FindAlias(search, reinterpret_cast<const quorv_char16*>(text.c_str()), &found), 1);
    EXPECT_EQ(found.latitude, yard.latitude);
    // The alias file written by another program between two look-ups is read again, whatever its size.
    const std::filesystem::path aliases = folder_ / "aliases.txt";
    ASSERT_TRUE(std::filesystem::exists(aliases));
    std::string kept;
    {
        std::ifstream in(aliases);
        kept.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // An alias file older than a look-up's clock tick is kept between look-ups; a change after that is seen.
    std::filesystem::last_write_time(aliases, std::filesystem::file_time_type::clock::now() - std::chrono::seconds(10));
    EXPECT_EQ(Place_FindAlias(search, reinterpret_cast<const quorv_char16*>(text.c_str()), &found), 1);
    {
        std::string other = kept;
        const auto at = other.find("ACME YARD");
        ASSERT_NE(at, std::string::npos);
        other.replace(at, 9, "BCME YARD");  // same size, another name
        std::ofstream(aliases, std::ios::trunc) << other;
    }
    EXPECT_EQ(Place_FindAlias(search, reinterpret_cast<const quorv_char16*>(text.c_str()), &found), 0);
    const std::u16string otherText = u"bcme yard";
    EXPECT_EQ(Place_FindAlias(search, reinterpret_cast<const quorv_char16*>(otherText.c_str()), &found), 1);
    std::ofstream(aliases, std::ios::trunc) << kept;
    EXPECT_EQ(Place_FindAlias(search, reinterpret_cast<const quorv_char16*>(text.c_str()), &found), 1);
    EXPECT_EQ(POI_DeleteAlias(0), 1);
    EXPECT_EQ(POI_DeleteAlias(0), 0);
    EXPECT_EQ(Place_FindAlias(search, reinterpret_cast<const quorv_char16*>(text.c_str()), &found), 0);

    // The configuration store.
    ASSERT_EQ(Config_SetStrVal("AddOns", "Vendral", "0"), 1);
    ASSERT_EQ(Config_SetStrVal("AddOns", "Traffic", "1"), 1);
    EXPECT_EQ(Config_SetBeginEnumKeyValue("User\\AddOns"), 2);
    char name[260];
    std::vector<std::string> names;
    while (Config_GetNextKeyValue(name, sizeof name) > 0)
        names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"Vendral", "Traffic"}));
    EXPECT_EQ(Config_GetIntVal("addons", "traffic"), 1);
    char path[260];
    EXPECT_GT(Config_GetDirPath("LRSaveDir", path, sizeof path, 1), 0);
    EXPECT_TRUE(std::filesystem::is_directory(path));
    EXPECT_EQ(Config_GetDirPath("LRSaveDir", path, 3, 1), -1); // does not fit
}

// A link set, its index, the trip cache, the aliases and the configuration store that cannot be written whole (the
// disk fills) answer a failure and keep the files they had: none is cut short, and no temporary file is left.
TEST_F(MakerLibraries, FilesThatCannotBeWrittenWholeFailAndKeepTheirOldContents) {
    const std::filesystem::path dir = folder_ / "LRSave";
    const int set = AF_LinkSetAdd("FullDisk");
    ASSERT_GE(set, 1);
    AF_LinkSetSetFileName(set, "AvoidFull.dat");
    AF_LinkAdd(set, 4242, 0, 3, 1, 1, 0);
    ASSERT_EQ(AF_LinkSetWriteAll(dir.c_str(), "afindex.dat"), 1);
    ASSERT_EQ(Trip_PutCachedDistance("Joliet, IL", "Gary, IN", 0, 451), 1);
    const std::string cache = (folder_ / "cache.txt").string();
    ASSERT_GE(Trip_CacheSave(cache.c_str()), 1);
    QuorvAliasRecord record{};
    record.stateCode = static_cast<int16_t>(Region_Abbrev2Code("IL"));
    record.kind = 15;
    ASSERT_EQ(POI_InsertAlias(&record, "Acme Yard", "", "", "Joliet", "Will", "", ""), 1);
    ASSERT_EQ(Config_SetStrVal("AddOns", "Traffic", "1"), 1);

    const std::vector<std::filesystem::path> files{dir / "AvoidFull.dat", dir / "afindex.dat", cache,
                                                   folder_ / "aliases.txt", folder_ / "quorv.ini"};
    std::vector<std::string> before;
    for (const auto& file : files) {
        before.push_back(testsupport::ReadAll(file));
        ASSERT_FALSE(before.back().empty()) << file;
    }
    const auto listing = [&] {
        std::set<std::filesystem::path> names;
        for (const auto& folder : {folder_, dir})
            for (const auto& entry : std::filesystem::directory_iterator(folder))
                names.insert(entry.path());
        return names;
    };
    const std::set<std::filesystem::path> listed = listing();
    // Each file gets more than it holds now, and the disk takes only a few bytes of it.
    for (std::uint32_t link = 5000; link < 5100; ++link)
        AF_LinkAdd(set, link, 0, 3, 1, 1, 0);
    const int more = AF_LinkSetAdd(std::string(200, 'F').c_str()); // a longer index, and a file not there yet
    ASSERT_GE(more, 1);
    AF_LinkAdd(more, 6000, 0, 3, 1, 1, 0);
    for (int i = 0; i < 100; ++i)
        Trip_PutCachedDistance(("Origin " + std::to_string(i)).c_str(), "Gary, IN", 0, 100 + i);
    {
        testsupport::FileSizeLimit limit(4);
        EXPECT_EQ(AF_LinkSetWrite(set), 0);
        EXPECT_EQ(AF_LinkSetWriteAll(dir.c_str(), "afindex.dat"), 0);
        EXPECT_EQ(Trip_CacheSave(cache.c_str()), -1);
        EXPECT_EQ(POI_InsertAlias(&record, std::string(300, 'B').c_str(), "", "", "Joliet", "Will", "", ""), 0);
        EXPECT_EQ(Config_SetStrVal("AddOns", "Vendral", std::string(300, '0').c_str()), 0);
    }
    for (std::size_t i = 0; i < files.size(); ++i)
        EXPECT_EQ(testsupport::ReadAll(files[i]), before[i]) << files[i];
    EXPECT_EQ(listing(), listed) << "no file of a new set, no temporary file";
}

TEST_F(MakerLibraries, DisplayNamesFindTheirPlace) {
    const int search = Place_NewSearch();
    const struct {
        std::u16string text;
        std::u16string city;
        std::u16string state;
    } cases[] = {
        {u"62701 Springfield, IL, Sangamon", u"Springfield", u"IL"},
        {u"Springfield, IL, Sangamon; 100 Main St", u"Springfield", u"IL"},
        {u"Springfield, IL", u"Springfield", u"IL"},
        // A match found by a Canadian postal code, as the trip sheet shows it (the code cut into the place).
        {u"K1a 0b1 Ottawa, ON", u"Ottawa", u"ON"},
        {u"K1a0b1  Ottawa, ON", u"Ottawa", u"ON"},
        {u"P6a     Sault Ste. Marie, ON", u"Sault Ste. Marie", u"ON"},
    };
    for (const auto& c : cases) {
        const std::string shown(c.text.begin(), c.text.end());
        ASSERT_EQ(Place_LookupByName(search, reinterpret_cast<const quorv_char16*>(c.text.c_str()), 0, nullptr), 1)
            << shown;
        QuorvStopInfo stop;
        Place_GetMatch(search, 0, 1, &stop);
        EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(stop.city)), c.city) << shown;
        EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(stop.state)), c.state) << shown;
    }
    for (const std::u16string nowhere : {u"99999 Nowhere, ZZ, None", u"K1a 0b1 Nowhere, ON", u"K1a0b1, ON"})
        EXPECT_EQ(Place_LookupByName(search, reinterpret_cast<const quorv_char16*>(nowhere.c_str()), 0, nullptr), 0);
}

// A position (a GPS point) is named by the nearest place of the state or province that holds it: by a border the
// nearest town may lie across the line ("Detroit, MI" for a point in Windsor), and a trip's stop named so would be
// looked up on the wrong side when the route is run again.
TEST_F(MakerLibraries, APositionsDisplayNameIsAPlaceOfItsOwnSide) {
    const struct {
        double lat, lon;
        const char* shown;
    } cases[] = {
        {42.3150, -83.0400, "Windsor, ON"},         // Windsor's riverside, across from Detroit
        {27.4900, -99.5000, "Nuevo Laredo, TM"},    // across from Laredo
        {27.4990, -99.5060, "Nuevo Laredo, TM"},    // 90 m south of the Rio Grande's legal line
        {27.5050, -99.5060, "Laredo, TX"},          // the near side stays as it was
    };
    for (const auto& c : cases) {
        QuorvStopInfo stop{};
        stop.latitude = static_cast<int32_t>(c.lat * 1e6);
        stop.longitude = static_cast<int32_t>(c.lon * 1e6);
        stop.kind = 3;
        char buffer[64] = {};
        ASSERT_GT(Stop_BuildDisplayName(&stop, buffer, sizeof buffer), 0) << c.shown;
        EXPECT_STREQ(buffer, c.shown);
    }
}

TEST_F(MakerLibraries, RegionListsNameStatesCountriesAndRegions) {
    EXPECT_EQ(RegionMgr_GetRegionListCount(), 6);
    char buffer[512];
    int installed = 0;
    for (int i = 0; i < RegionMgr_GetRegionListCount(); ++i) {
        if (!RegionMgr_IsRegionInstalled(i, 1))
            continue;
        ++installed;
        RegionMgr_Index2Abbrev(i, 1, 1, buffer, 16);
        EXPECT_STREQ(buffer, "NA");
    }
    EXPECT_EQ(installed, 1);
    const int na = RegionMgr_Abbrev2Code("", "NA", 1, 1);
    int countries = 0;
    for (int i = 0; i < RegionMgr_GetCountryListCount(0); ++i)
        countries += RegionMgr_Index2Name(i, 2, 2, buffer, 64) == na;
    EXPECT_EQ(countries, 3);
    const int il = Region_Abbrev2Code("IL") - 1;
    ASSERT_GE(il, 0);
    EXPECT_GT(RegionMgr_Index2Name(il, 7, 7, buffer, 512), 0);
    EXPECT_STREQ(buffer, "Illinois");
    RegionMgr_Code2Name("NA", RegionMgr_Index2Code(il, 7, 2), 2, 2, buffer, 64);
    EXPECT_STREQ(buffer, "United States");
    struct {
        int type;
        const char* abbrev;
    } types[] = {{3, "USA"}, {8, "US"}, {4, "US"}};
    for (const auto& t : types) {
        EXPECT_EQ(RegionMgr_SetCountryAbbrevType(t.type), t.type);
        RegionMgr_Index2Abbrev(il, 7, 2, buffer, 8);
        EXPECT_STREQ(buffer, t.abbrev);
    }
    EXPECT_EQ(RegionMgr_SetCountryAbbrevType(5), 4); // unknown types change nothing
    EXPECT_EQ(RegionMgr_Index2Name(-1, 7, 7, buffer, 512), -1);
    EXPECT_EQ(RegionMgr_Index2Abbrev(RegionMgr_GetStatesListCount(), 7, 7, buffer, 8), -1);
    EXPECT_EQ(RegionMgr_Abbrev2Code("", nullptr, 1, 1), -1);
}

// A radius search answers nearest first; each record asked for is whole (nothing of what the caller's record held
// before), within the radius, in its state; a new search on the handle drops the old answer.
TEST_F(MakerLibraries, RadiusSearchRecordsAreWholeNearestFirstAndWithinTheRadius) {
    const QuorvStopInfo centre = Stop("Chicago, IL");
    const int search = Place_NewSearch();
    const int count = Place_FindMatchesWithinRange(search, 0, centre.longitude, centre.latitude, 25, 0, nullptr, 0, 0);
    ASSERT_GT(count, 3);
    double previous = -1;
    for (int i = 0; i < count; ++i) {
        QuorvStopInfo clean{}, dirty;
        std::memset(&dirty, 0x5a, sizeof dirty);
        double distance = -1, again = -1;
        ASSERT_EQ(Place_GetMatchAndDistance(search, i, &clean, &distance), 1);
        ASSERT_EQ(Place_GetMatchAndDistance(search, i, &dirty, &again), 1);
        EXPECT_EQ(std::memcmp(&clean, &dirty, sizeof clean), 0) << "record " << i;
        EXPECT_EQ(distance, again);
        EXPECT_GE(distance, previous) << "record " << i;
        EXPECT_LE(distance, 25.0);
        previous = distance;
        const double miles = std::hypot((clean.latitude - centre.latitude) / 1e6 * 69.0,
                                        (clean.longitude - centre.longitude) / 1e6 * 51.0);
        EXPECT_NEAR(miles, distance, 0.5 + distance * 0.02) << "record " << i;
        EXPECT_NE(clean.city[0], 0) << "record " << i;
        EXPECT_EQ(clean.kind, 2);
    }
    QuorvStopInfo stop{};
    EXPECT_EQ(Place_GetMatchAndDistance(search, count, &stop, nullptr), 0);
    EXPECT_EQ(Place_GetMatchAndDistance(search, -1, &stop, nullptr), 0);
    EXPECT_EQ(Place_GetMatchAndDistance(search, 0, nullptr, nullptr), -1);
    const std::u16string text = u"Peoria, IL";
    Place_LookupByName(search, reinterpret_cast<const quorv_char16*>(text.c_str()), 0, nullptr);
    EXPECT_EQ(Place_GetMatchAndDistance(search, 0, &stop, nullptr), 0) << "a new search drops the radius answer";
    Place_DeleteSearch(search);
}

// A search asked again gives what a fresh search with the same settings gives, whatever it was asked before: the
// same text under another postal-code, partial-name or Nuevo León setting is looked up anew.
TEST_F(MakerLibraries, ASearchAskedAgainAnswersAsAFreshSearch) {
    struct Ask {
        const char* text;
        int zipOption, partial, mode;
    } asks[] = {
        {"62701", 2, 0, 1},          {"62701", 2, 0, 1}, {"62701", 1, 0, 1},    {"62701", 2, 0, 1},
        {"Springf, IL", 2, 0, 1},    {"Springf, IL", 2, 1, 1}, {"Springf, IL", 2, 0, 1},
        {"Monterrey, NL", 2, 0, 1},  {"Monterrey, NL", 2, 0, 1 | QUORV_MODE_NL_MEXICO}, {"Monterrey, NL", 2, 0, 1},
        {"41.8781,-87.6298", 2, 0, 1}, {" 41.8781,-87.6298 ", 2, 0, 0}, {"", 2, 0, 1}, {"Peoria, IL", 2, 0, 1},
    };
    auto answer = [](int search, const Ask& a) {
        Place_SetZipCodeOption(search, a.zipOption);
        Place_SetPartialCityName(search, a.partial);
        const std::u16string text(a.text, a.text + std::strlen(a.text));
        std::int32_t quality = -1;
        std::uint32_t flagsA = 0, flagsB = 0;
        const int n = Place_BatchLookup(search, 0, reinterpret_cast<const quorv_char16*>(text.c_str()), a.mode,
                                        &quality, &flagsA, &flagsB);
        std::vector<std::string> out{std::to_string(n) + " " + std::to_string(quality) + " " + std::to_string(flagsB)};
        for (int i = 0; i < n; ++i) {
            QuorvStopInfo stop{};
            Place_GetMatch(search, i, 1, &stop);
            std::string line;
            for (int c = 0; stop.city[c]; ++c)
                line += static_cast<char>(stop.city[c]);
            line += std::string(",") + std::to_string(stop.latitude) + "," + std::to_string(stop.longitude);
            for (int c = 0; stop.state[c]; ++c)
                line += static_cast<char>(stop.state[c]);
            out.push_back(line);
        }
        return out;
    };
    const int reused = Place_NewSearch();
    std::set<std::vector<std::string>> distinct;
    for (const Ask& a : asks) {
        const int fresh = Place_NewSearch();
        const auto expected = answer(fresh, a);
        Place_DeleteSearch(fresh);
        EXPECT_EQ(answer(reused, a), expected) << a.text << " zip " << a.zipOption << " partial " << a.partial
                                               << " mode " << a.mode;
        distinct.insert(expected);
    }
    Place_DeleteSearch(reused);
    EXPECT_GE(distinct.size(), 6u) << "the settings must change some answers for the table to mean anything";
}

} // namespace
