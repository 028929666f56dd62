// One route reported every way the routing server reports it must tell one story: the distance, the state report's
// lines, the segments, the legs, the text and HTML reports, the distance-only calls, kilometres against miles, the
// route types against each other and a route against its reverse. Checked as properties over the table of known
// city pairs, through the loaded server library over the real adapter and routing libraries.
#include "engineadapter/tests/LoadedServer.h"
#include "platform/routing/maker/quorv_trip.h"
#include "routeserver/TKVSApi.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Pair {
    std::string from, to;
};

std::vector<Pair> CityPairs() {
    std::vector<Pair> pairs;
    std::ifstream in(ROAD_MILES_FILE);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        const auto a = line.find('|'), b = line.find('|', a + 1);
        if (a == std::string::npos || b == std::string::npos)
            continue;
        pairs.push_back({line.substr(0, a), line.substr(a + 1, b - a - 1)});
    }
    return pairs;
}

// Tenths read from a report's number ("1,204.3").
long Tenths(std::string text) {
    std::string digits;
    for (char c : text)
        if (c != ',')
            digits += c;
    return std::lround(std::strtod(digits.c_str(), nullptr) * 10);
}

struct StateLine {
    std::string code;
    long total = 0, toll = 0, free = 0;
};

// What one calculated trip reports.
struct Reported {
    long distance = -1;               // TKVSCalculate, tenths
    std::vector<StateLine> states;    // the jurisdiction lines the trip sheet reads
    std::map<std::string, long> sums; // "US", "CAN", "TOTAL"
    long segmentTenths = 0;
    std::map<std::string, long> segmentByState, tollSegmentByState;
    double segmentMinutes = 0, tollSegmentMinutes = 0;
    int segments = 0;
    float lastLegTotal = 0;
    std::vector<float> legMiles;
    std::string stateText, html, detailedTotal;
};

class RouteConsistency : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_GT(Server::Get().id, 0); }

    // Routes `places` by `calcType` in miles or kilometres and reads every report of it.
    static Reported Route(const std::vector<std::string>& places, int calcType, bool km = false) {
        BIND(TKVSNewTrip);
        BIND(TKVSAddStop);
        BIND(TKVSSetCalcType);
        BIND(TKVSSetKilometers);
        BIND(TKVSCalculate);
        BIND(TKVSNumLegs);
        BIND(TKVSNumRptLines);
        BIND(TKVSGetRptLine);
        BIND(TKVSGetRpt);
        BIND(TKVSNumRptBytes);
        BIND(TKVSGetHTMLRpt);
        BIND(TKVSNumHTMLRptBytes);
        BIND(TKVSGetNumSegments);
        BIND(TKVSGetSegment);
        BIND(TKVSGetLegInfo);
        BIND(TKVSDeleteTrip);
        Reported r;
        const std::int32_t trip = TKVSNewTrip(Server::Get().id);
        if (trip <= 0)
            return r;
        TKVSSetCalcType(trip, static_cast<std::int16_t>(calcType));
        if (km)
            TKVSSetKilometers(trip);
        for (const std::string& p : places)
            if (TKVSAddStop(trip, p.c_str()) != 1) {
                TKVSDeleteTrip(trip);
                return r;
            }
        r.distance = TKVSCalculate(trip);
        if (r.distance < 0) {
            TKVSDeleteTrip(trip);
            return r;
        }
        char line[256];
        const std::int32_t lines = TKVSNumRptLines(trip, 1);
        std::string joined;
        for (std::int32_t i = 0; i < lines; ++i) {
            TKVSGetRptLine(trip, 1, i, line, sizeof line);
            joined += line;
            joined += '\n';
        }
        bool ended = false;
        for (std::int32_t i = TKVSNumLegs(trip) + 4; i < lines; ++i) {
            TKVSGetRptLine(trip, 1, i, line, sizeof line);
            std::istringstream fields(line);
            std::string code, total, toll, free;
            fields >> code >> total >> toll >> free;
            if (code.empty())
                continue;
            if (code == "US" || code == "CAN" || code == "TOTAL") {
                r.sums[code] = Tenths(total);
                ended = true;
                continue;
            }
            if (ended || Tenths(total) == 0)
                continue;
            r.states.push_back({code, Tenths(total), Tenths(toll), Tenths(free)});
        }
        std::vector<char> whole(static_cast<size_t>(TKVSNumRptBytes(trip, 1)));
        TKVSGetRpt(trip, 1, whole.data(), static_cast<std::int32_t>(whole.size()));
        r.stateText = whole.data();
        if (r.stateText != joined)
            ADD_FAILURE() << "the whole state report is not its lines";
        std::vector<char> html(static_cast<size_t>(TKVSNumHTMLRptBytes(trip, 1)));
        TKVSGetHTMLRpt(trip, 1, html.data(), static_cast<std::int32_t>(html.size()));
        r.html = html.data();
        const std::int32_t detailed = TKVSNumRptLines(trip, 0);
        if (detailed > 0) {
            TKVSGetRptLine(trip, 0, detailed - 1, line, sizeof line);
            r.detailedTotal = line;
        }
        r.segments = TKVSGetNumSegments(trip);
        for (std::int32_t s = 0; s < r.segments; ++s) {
            TKVSSegment seg{};
            TKVSGetSegment(trip, s, &seg);
            const std::string state(seg.stateAbbrev, strnlen(seg.stateAbbrev, 2));
            r.segmentTenths += seg.miles;
            r.segmentByState[state] += seg.miles;
            r.segmentMinutes += seg.minutes;
            if (seg.toll) {
                r.tollSegmentByState[state] += seg.miles;
                r.tollSegmentMinutes += seg.minutes;
            }
        }
        for (std::int32_t l = 0; l < TKVSNumLegs(trip); ++l) {
            TKVSLegInfo info{};
            TKVSGetLegInfo(trip, l, &info);
            r.legMiles.push_back(info.legMiles);
            r.lastLegTotal = info.totMiles;
        }
        TKVSDeleteTrip(trip);
        return r;
    }
};

constexpr const char* kCanada = " AB BC MB NB NL NS NT NU ON PE QC SK YT ";
constexpr const char* kUnitedStates =
    " AK AL AR AZ CA CO CT DC DE FL GA HI IA ID IL IN KS KY LA MA MD ME MI MN MO MS MT NC "
    "ND NE NH NJ NM NV NY OH OK OR PA RI SC SD TN TX UT VA VT WA WI WV WY ";

// Tenths of the detailed report's distance cell of its last line (the trip's total).
long DetailedTotal(const std::string& line) {
    std::vector<std::string> cells;
    std::istringstream in(line);
    for (std::string cell; std::getline(in, cell, '\t');)
        cells.push_back(cell);
    return cells.size() > 4 && cells[3] == "Total" ? Tenths(cells[4]) : -1;
}

// Every way of reporting one route adds up to the distance TKVSCalculate answers: the state report's jurisdiction
// lines (toll and non-toll distance adding up to each line, the lines to the country lines and the total), the
// segments (each rounded to tenths on its own), the last leg's running total, the detailed report's total, the
// distance-only call; the whole text and the HTML carry the same lines. In kilometres the same route is the miles
// times 1.609344, state by state.
TEST_F(RouteConsistency, EveryReportOfARouteAddsUpToItsDistance) {
    BIND(TKVSCalcDistance);
    const std::vector<Pair> pairs = CityPairs();
    ASSERT_GT(pairs.size(), 100u);
    int routed = 0;
    for (const Pair& p : pairs) {
        SCOPED_TRACE(p.from + " -> " + p.to);
        const Reported r = Route({p.from, p.to}, 0);
        if (r.distance < 0)
            continue; // an island without a road to the mainland
        ++routed;
        long sum = 0, us = 0, canada = 0;
        for (const StateLine& s : r.states) {
            SCOPED_TRACE(s.code);
            sum += s.total;
            if (std::string(kCanada).find(" " + s.code + " ") != std::string::npos)
                canada += s.total;
            else if (std::string(kUnitedStates).find(" " + s.code + " ") != std::string::npos)
                us += s.total;
            EXPECT_LE(s.toll, s.total);
            EXPECT_EQ(s.toll + s.free, s.total);
            const long segments = r.segmentByState.count(s.code) ? r.segmentByState.at(s.code) : 0;
            const long tollSegments = r.tollSegmentByState.count(s.code) ? r.tollSegmentByState.at(s.code) : 0;
            EXPECT_LE(std::labs(segments - s.total), 1 + r.segments / 2) << "segments " << segments;
            EXPECT_LE(std::labs(tollSegments - s.toll), 1 + r.segments / 2) << "toll segments " << tollSegments;
            EXPECT_NE(r.html.find("<TD>" + s.code + " "), std::string::npos) << "the HTML row of the line";
        }
        EXPECT_EQ(sum, r.distance) << "the jurisdictions add up to the route";
        EXPECT_EQ(r.sums.at("TOTAL"), r.distance);
        EXPECT_EQ(r.sums.at("US"), us);
        EXPECT_EQ(r.sums.at("CAN"), canada);
        EXPECT_LE(std::labs(r.segmentTenths - r.distance), 1 + r.segments / 2) << "segments " << r.segments;
        EXPECT_EQ(std::lround(r.lastLegTotal * 10), r.distance);
        EXPECT_EQ(DetailedTotal(r.detailedTotal), r.distance) << r.detailedTotal;
        EXPECT_EQ(TKVSCalcDistance(Server::Get().id, p.from.c_str(), p.to.c_str()), r.distance);

        const Reported km = Route({p.from, p.to}, 0, true);
        EXPECT_LE(std::abs(static_cast<double>(km.distance) - static_cast<double>(r.distance) * 1.609344), 2.0)
            << km.distance << " km against " << r.distance;
        long kmSum = 0;
        for (const StateLine& s : km.states) {
            kmSum += s.total;
            EXPECT_EQ(s.toll + s.free, s.total) << s.code;
        }
        EXPECT_EQ(kmSum, km.distance);
        ASSERT_EQ(km.states.size(), r.states.size());
        for (size_t i = 0; i < km.states.size(); ++i) {
            EXPECT_EQ(km.states[i].code, r.states[i].code);
            EXPECT_LE(std::abs(static_cast<double>(km.states[i].total) - r.states[i].total * 1.609344), 3.0)
                << km.states[i].code;
        }
    }
    EXPECT_GE(routed, 150);
}

// The route types against each other: "shortest" is never longer than any other type; "practical" never takes
// more driving minutes; the toll-avoiding type never spends more minutes on toll roads than the practical one;
// the distance-only call of a route type gives that type's distance; and a route and its reverse differ only as
// one-way roads allow.
TEST_F(RouteConsistency, RouteTypesAndTheReverseRouteKeepTheirOrder) {
    BIND(TKVSCalcDistance2);
    for (const Pair& p : CityPairs()) {
        SCOPED_TRACE(p.from + " -> " + p.to);
        const Reported practical = Route({p.from, p.to}, 0);
        if (practical.distance < 0)
            continue;
        const Reported shortest = Route({p.from, p.to}, 1);
        ASSERT_GE(shortest.distance, 0);
        EXPECT_EQ(TKVSCalcDistance2(Server::Get().id, p.from.c_str(), p.to.c_str(), 1), shortest.distance);
        for (int type : {0, 2, 3, 6}) {
            SCOPED_TRACE(type);
            const Reported other = type == 0 ? practical : Route({p.from, p.to}, type);
            ASSERT_GE(other.distance, 0);
            EXPECT_LE(shortest.distance, other.distance);
            // Minutes of segments are whole minutes each: half a minute of rounding apiece.
            EXPECT_GE(other.segmentMinutes + 0.5 * (other.segments + practical.segments), practical.segmentMinutes);
            if (type == 3) {
                EXPECT_LE(other.tollSegmentMinutes, practical.tollSegmentMinutes + 0.5 * other.segments);
            }
        }
        const Reported back = Route({p.to, p.from}, 0);
        EXPECT_LE(std::labs(back.distance - practical.distance), practical.distance / 50 + 10)
            << back.distance << " back against " << practical.distance;
    }
}

// A route through a stop between two of the table's pairs: its legs add up to its distance and its state report
// still adds up; it never takes more driving minutes than the two routes on their own (the stop's way in counts
// once), and the shortest route through the stop is never shorter than the shortest route without it (give or
// take a tenth of a percent: see below).
TEST_F(RouteConsistency, AStopOnTheWayAddsUpAndNeverShortensTheShortestRoute) {
    const std::vector<Pair> pairs = CityPairs();
    int trips = 0;
    for (size_t i = 0; i < pairs.size() && trips < 40; ++i) {
        for (size_t j = 0; j < pairs.size(); ++j) {
            if (pairs[j].from != pairs[i].to || pairs[j].to == pairs[i].from)
                continue;
            const Pair& a = pairs[i];
            const Pair& b = pairs[j];
            SCOPED_TRACE(a.from + " -> " + a.to + " -> " + b.to);
            const Reported via = Route({a.from, a.to, b.to}, 0);
            const Reported first = Route({a.from, a.to}, 0), second = Route({a.to, b.to}, 0);
            if (via.distance < 0 || first.distance < 0 || second.distance < 0)
                continue;
            ++trips;
            ASSERT_EQ(via.legMiles.size(), 2u);
            EXPECT_NEAR(via.legMiles[0] + via.legMiles[1], via.distance / 10.0, 0.06);
            EXPECT_LE(via.segmentMinutes, first.segmentMinutes + second.segmentMinutes +
                                              0.5 * (via.segments + first.segments + second.segments));
            long sum = 0;
            for (const StateLine& s : via.states)
                sum += s.total;
            EXPECT_EQ(sum, via.distance);
            const Reported shortestVia = Route({a.from, a.to, b.to}, 1);
            const Reported shortestDirect = Route({a.from, b.to}, 1);
            // The shortest route's search is not exact to the last few hundred yards (its estimate of the miles
            // left is the great circle, which a road's drawn miles can fall a hair short of).
            if (shortestDirect.distance >= 0) {
                EXPECT_GE(shortestVia.distance, shortestDirect.distance - 1 - shortestDirect.distance / 1000);
            }
            break;
        }
    }
    EXPECT_GE(trips, 20);
}

// Favouring the links of the route a trip takes leaves it where it is, and so does clearing them again; avoiding
// them moves the route off them, never to a quicker one, and with the link set put aside the route comes back.
// Last of this program's cases: the set that the avoided links stay in is left inactive.
TEST_F(RouteConsistency, AvoidedAndFavouredLinksMoveTheRouteAsTheyShould) {
    BIND(TKVSNewTrip);
    BIND(TKVSAddStop);
    BIND(TKVSAFLinks);
    BIND(TKVSAFLinksClear);
    BIND(TKVSDeleteTrip);
    const std::vector<Pair> pairs = CityPairs();
    auto trip = [&](const Pair& p) {
        const std::int32_t id = TKVSNewTrip(Server::Get().id);
        EXPECT_EQ(TKVSAddStop(id, p.from.c_str()), 1);
        EXPECT_EQ(TKVSAddStop(id, p.to.c_str()), 1);
        return id;
    };
    for (size_t i = 0; i < pairs.size() && i < 12; ++i) {
        const Pair& p = pairs[i];
        SCOPED_TRACE(p.from + " -> " + p.to);
        const Reported before = Route({p.from, p.to}, 0);
        ASSERT_GE(before.distance, 0);
        const std::int32_t id = trip(p);
        ASSERT_EQ(TKVSAFLinks(id, 1), 1);
        EXPECT_EQ(Route({p.from, p.to}, 0).distance, before.distance) << "its own links favoured";
        ASSERT_EQ(TKVSAFLinksClear(id), 1);
        EXPECT_EQ(Route({p.from, p.to}, 0).distance, before.distance) << "the links cleared";
        TKVSDeleteTrip(id);
    }

    const Pair& p = pairs.front();
    const Reported before = Route({p.from, p.to}, 0);
    const std::int32_t id = trip(p);
    ASSERT_EQ(TKVSAFLinks(id, 0), 1);
    const Reported avoided = Route({p.from, p.to}, 0);
    ASSERT_GE(avoided.distance, 0);
    EXPECT_NE(avoided.distance, before.distance);
    EXPECT_GE(avoided.segmentMinutes + 0.5 * (avoided.segments + before.segments), before.segmentMinutes);
    TKVSDeleteTrip(id);
    int active = -1;
    for (int i = 0; i < AF_LinkSetCount() && active < 0; ++i)
        if (AF_LinkSetIsActive(AF_LinkSetGet(i, nullptr, 0)))
            active = AF_LinkSetGet(i, nullptr, 0);
    ASSERT_GE(active, 0);
    AF_LinkSetActivate(active, 0);
    EXPECT_EQ(Route({p.from, p.to}, 0).distance, before.distance);
}

} // namespace
