// GPS pings through the loaded library with the scripted fake adapter: pings added to a trip and reduced, and ping
// files cut into trips per vehicle and span and written as state-mileage files. The fake reduces any two or more
// pings to a trip from Boston to Albany, whose state report the tests script.
#include "routeserver/TKVSApi.h"
#include "testsupport/DecimalCommaLocale.h"
#include "routeserver/tests/TripTestSupport.h"

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace tkvs::test;
using testsupport::DecimalCommaLocale;

TEST(PingApi, PingsAddedToATripAreReducedBeforeItIsCalculated) {
    WithServer([](OpenServer& s) {
        TKVS_BIND(s.library, TKVSNewTrip);
        TKVS_BIND(s.library, TKVSAddStop);
        TKVS_BIND(s.library, TKVSAddPing);
        TKVS_BIND(s.library, TKVSReduceCalculate);
        TKVS_BIND(s.library, TKVSNumStops);
        const std::int32_t trip = TKVSNewTrip(10000);
        TKVSAddStop(trip, "Worcester, MA");
        TKVSAddStop(trip, "Albany, NY");
        TKVSAddStop(trip, "Boston, MA");

        EXPECT_EQ(TKVSReduceCalculate(trip, 0.05, 1), 1235) << "no pings: the trip's own stops";
        EXPECT_EQ(s.script.reductions.load(), 0);
        EXPECT_EQ(TKVSNumStops(trip), 3);

        for (const char* text : {"", static_cast<const char*>(nullptr)}) {
            EXPECT_EQ(TKVSAddPing(trip, text), -1);
            EXPECT_EQ(s.api.GetError(), 101);
        }
        EXPECT_EQ(TKVSAddPing(trip + 1, "42.36,-71.06"), -1);
        EXPECT_EQ(s.api.GetError(), 107);
        EXPECT_EQ(TKVSAddPing(trip, "no position"), 1) << "not a position: nothing added, no failure";
        EXPECT_EQ(s.api.GetError(), 107);
        EXPECT_EQ(TKVSAddPing(trip, "42.36,-71.06"), 1);
        EXPECT_EQ(TKVSReduceCalculate(trip, 0.05, 1), 1235);
        EXPECT_EQ(s.script.reducedPings, 1) << "one ping is reduced as well";
        EXPECT_EQ(TKVSAddPing(trip, "42.65,-73.75"), 1);
        EXPECT_EQ(TKVSAddPing(trip, "42.26,-71.80"), 1);
        EXPECT_EQ(TKVSReduceCalculate(trip, 0.05, 1), 1235);
        EXPECT_EQ(s.script.reducedPings, 3) << "the pings stay with the trip: a later reduction takes them all";
        EXPECT_EQ(TKVSNumStops(trip), 2) << "the reduction's stops were calculated";

        s.script.runResult = -2;
        EXPECT_EQ(TKVSReduceCalculate(trip, 0.05, 1), -1);
        EXPECT_EQ(s.api.GetError(), 123) << "a failed calculation reports as TKVSCalculate does";
        s.script.runResult = 0;
        EXPECT_EQ(TKVSReduceCalculate(trip + 1, 0.05, 1), -1);
        EXPECT_EQ(s.api.GetError(), 107);
    });
}

namespace {

// A ping line: date in columns 1-10, time 12-19, position 21-38 and the vehicle from column 40 to the line's end.
std::string Ping(const std::string& vehicle, const std::string& time,
                 const std::string& position = "42.36000,-71.06000", const std::string& date = "12/01/2026") {
    return date + " " + time + " " + position + " " + vehicle + "\n";
}

// The lines with a lone "\r" for each line end.
std::string Returns(std::string lines) {
    for (char& c : lines)
        if (c == '\n')
            c = '\r';
    return lines;
}

// The state report of every reduced trip: two lines before its stops, the two stop lines, three lines before its
// state lines, two state lines and three closing lines.
void ScriptStateReport(FakeScript& script) {
    static const char* const lines[] = {"Trip",
                                        "",
                                        "Boston, MA\t0.0",
                                        "Springfield, IL\t193.5\t193.5\t2:59",
                                        "",
                                        "State",
                                        "-----",
                                        "IL 292.3 0.0 292.3 4.50 292.3 0.0",
                                        "MA 10.5 2.5 8.0 0.25 0.0 10.5",
                                        "-----",
                                        "Total 302.8",
                                        ""};
    for (std::size_t i = 0; i < std::size(lines); ++i)
        script.lines[2][i] = lines[i];
    script.lineCount[2] = static_cast<std::int32_t>(std::size(lines));
    script.lineCount[3] = 2; // the mileage report: one line per stop
}

// The header of a written trip.
std::string Header(const std::string& vehicle, const std::string& first, const std::string& last) {
    return vehicle + ", Boston MA, Springfield IL, 12/01/2026 " + first + ", 12/01/2026 " + last + "\n";
}
const std::string kStates = "IL,0.000000,292.300000,L\nMA,2.500000,8.000000,E\n";

} // namespace

TEST(PingApi, PingFilesAreCutIntoTripsPerVehicleAndSpan) {
    WithServer([](OpenServer& s) {
        TKVS_BIND(s.library, TKVSReduceTrip);
        ScriptStateReport(s.script);
        const std::string far = "42.65000,-73.75000";
        const std::string near = "42.37000,-71.00000";
        const struct Case {
            const char* name;
            std::string pings;
            std::string written;
            std::int32_t reduced = 0;  // the pings the trip was reduced from (0: not looked at)
        } cases[] = {
            {"one vehicle within the span",
             Ping("TRUCK1", "00:00:00") + Ping("TRUCK1", "01:00:00", far) + Ping("TRUCK1", "02:30:00"),
             Header("TRUCK1", "00:00:00", "02:30:00") + kStates},
            {"runs of equal vehicles; one ping is no trip",
             Ping("A", "00:00:00") + Ping("A", "00:10:00", far) + Ping("B", "00:20:00") + Ping("A", "00:30:00") +
                 Ping("A", "00:40:00", far),
             Header("A", "00:00:00", "00:10:00") + kStates + Header("A", "00:30:00", "00:40:00") + kStates},
            {"a blank after the vehicle makes another vehicle",
             Ping("TRUCK1", "00:00:00") + Ping("TRUCK1", "00:10:00", far) + Ping("TRUCK1 ", "00:20:00") +
                 Ping("TRUCK1 ", "00:30:00", far),
             Header("TRUCK1", "00:00:00", "00:10:00") + kStates + Header("TRUCK1 ", "00:20:00", "00:30:00") + kStates},
            // The line after the one that went past the span begins the next trip.
            {"hours 0, 6, 11, 13 and 14 with a span of 10",
             Ping("T", "00:00:00") + Ping("T", "06:00:00", far) + Ping("T", "11:00:00") + Ping("T", "13:00:00") +
                 Ping("T", "14:00:00", far),
             Header("T", "00:00:00", "11:00:00") + kStates + Header("T", "13:00:00", "14:00:00") + kStates},
            // A trip as long as the span is within it: only a later line goes past.
            {"hours 0, 10 and 11 with a span of 10",
             Ping("T", "00:00:00") + Ping("T", "10:00:00", far) + Ping("T", "11:00:00"),
             Header("T", "00:00:00", "11:00:00") + kStates},
            {"a position that cannot be read still moves the trip's last time",
             Ping("T", "00:00:00") + Ping("T", "01:00:00", far) + Ping("T", "02:00:00", "nowhere at all    "),
             Header("T", "00:00:00", "02:00:00") + kStates},
            // A device that has no clock yet, or a line cut short: the span counts from the first time that reads.
            {"a first line whose time cannot be read does not cut the trip",
             Ping("T", "        ") + Ping("T", "01:00:00", far) + Ping("T", "02:00:00") + Ping("T", "03:00:00", far),
             Header("T", "        ", "03:00:00") + kStates},
            {"a trip's first line without a time after another vehicle's",
             Ping("A", "00:00:00") + Ping("A", "01:00:00", far) + Ping("B", "??:??:??") + Ping("B", "05:00:00", far) +
                 Ping("B", "14:00:00") + Ping("B", "16:00:00", far),
             Header("A", "00:00:00", "01:00:00") + kStates + Header("B", "??:??:??", "16:00:00") + kStates},
            // A GPS feed's pings: sent late, a clock that jumped back a day, a glitch hundreds of miles off. The
            // trip runs from its earliest ping to its latest, and stays one trip.
            {"pings sent late",
             Ping("T", "01:00:00") + Ping("T", "00:00:00") + Ping("T", "02:00:00") + Ping("T", "01:30:00"),
             Header("T", "00:00:00", "02:00:00") + kStates, 4},
            {"a clock that jumps back a day and catches up",
             Ping("T", "10:00:00") + Ping("T", "11:00:00") + Ping("T", "11:30:00", near, "11/30/2026") +
                 Ping("T", "12:30:00", near, "11/30/2026") + Ping("T", "13:00:00", near),
             Header("T", "10:00:00", "13:00:00") + kStates, 5},
            {"a clock that jumps back a day at the trip's end",
             Ping("T", "10:00:00") + Ping("T", "11:00:00") + Ping("T", "11:30:00", near, "11/30/2026"),
             Header("T", "10:00:00", "11:00:00") + kStates, 3},
            {"a glitch", Ping("T", "00:00:00") + Ping("T", "00:10:00", near) + Ping("T", "00:20:00", far) +
                             Ping("T", "00:30:00", near),
             Header("T", "00:00:00", "00:30:00") + kStates, 3},
            // Read by "\n" alone, the file was one line: no trip, and an empty file reported as written.
            {"lines ended by a lone carriage return",
             Returns(Ping("TRUCK1", "00:00:00") + Ping("TRUCK1", "01:00:00", far) + Ping("TRUCK1", "02:30:00")),
             Header("TRUCK1", "00:00:00", "02:30:00") + kStates},
            {"fewer than two positions", Ping("T", "00:00:00") + Ping("T", "01:00:00", "nowhere at all    "), ""},
            {"an empty file", "", ""},
        };
        const std::int32_t routes = s.script.liveRoutes;
        for (const Case& c : cases) {
            std::ofstream("pings.txt", std::ios::trunc) << c.pings;
            ASSERT_EQ(TKVSReduceTrip(10000, "pings.txt", 40, 16, 12, 8, 1, 10, 21, 18, 10, 0.05, 1), 1) << c.name;
            std::ifstream in("pings.sta");
            ASSERT_TRUE(in) << c.name;
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), c.written)
                << c.name;
            if (c.reduced) {
                EXPECT_EQ(s.script.reducedPings, c.reduced) << c.name;
            }
        }
        EXPECT_EQ(s.script.liveRoutes, routes) << "the call's own routes are gone";
    });
}

// A host under a decimal-comma locale (a Java VM or a C program of a German desk) gets the same file: the numbers
// keep their decimal point, as the state-mileage import reads them.
TEST(PingApi, TheStateMileageFileKeepsTheDecimalPointUnderADecimalCommaLocale) {
    WithServer([](OpenServer& s) {
        TKVS_BIND(s.library, TKVSReduceTrip);
        ScriptStateReport(s.script);
        DecimalCommaLocale comma;
        std::ofstream("pings.txt", std::ios::trunc)
            << Ping("TRUCK1", "00:00:00") + Ping("TRUCK1", "01:00:00", "42.65000,-73.75000");
        ASSERT_EQ(TKVSReduceTrip(10000, "pings.txt", 40, 16, 12, 8, 1, 10, 21, 18, 10, 0.05, 1), 1);
        std::ifstream in("pings.sta");
        ASSERT_TRUE(in);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()),
                  Header("TRUCK1", "00:00:00", "01:00:00") + kStates);
    });
}

// A trip whose state report is missing is left out.
TEST(PingApi, ATripWithoutAStateReportWritesNothing) {
    WithServer([](OpenServer& s) {
        TKVS_BIND(s.library, TKVSReduceTrip);
        ScriptStateReport(s.script);
        std::ofstream("pings.txt") << Ping("T", "00:00:00") + Ping("T", "01:00:00", "42.65000,-73.75000");
        s.script.noReport[2] = true;
        ASSERT_EQ(TKVSReduceTrip(10000, "pings.txt", 40, 16, 12, 8, 1, 10, 21, 18, 10, 0.05, 1), 1);
        EXPECT_EQ(s.script.reductions.load(), 1);
        std::ifstream in("pings.sta");
        ASSERT_TRUE(in);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), "");
    });
}

// Without a mileage report the stop lines are counted from the state report's first line and its state lines from
// its fourth; the last three lines are never state lines.
TEST(PingApi, StopAndStateLinesWithoutAMileageReport) {
    WithServer([](OpenServer& s) {
        TKVS_BIND(s.library, TKVSReduceTrip);
        static const char* const lines[] = {"Boston, MA", "-", "-", "IL 1.5 2.5 3.5 0.5 4.5 0.0",
                                            "MA 9 1 8 0 0 9",   "-", "-", "NY 7 7 7 7 7 7"};
        for (std::size_t i = 0; i < std::size(lines); ++i)
            s.script.lines[2][i] = lines[i];
        s.script.noReport[3] = true;
        struct Case {
            std::int32_t count;
            const char* written;
        };
        for (Case c : {Case{8, "T, Boston MA,  , 12/01/2026 00:00:00, 12/01/2026 01:00:00\n"
                               "IL,2.500000,3.500000,L\nMA,1.000000,8.000000,E\n"},
                       Case{6, "T, Boston MA,  , 12/01/2026 00:00:00, 12/01/2026 01:00:00\n"},
                       Case{3, "T, Boston MA,  , 12/01/2026 00:00:00, 12/01/2026 01:00:00\n"}}) {
            s.script.lineCount[2] = c.count;
            std::ofstream("pings.txt", std::ios::trunc)
                << Ping("T", "00:00:00") + Ping("T", "01:00:00", "42.65000,-73.75000");
            ASSERT_EQ(TKVSReduceTrip(10000, "pings.txt", 40, 16, 12, 8, 1, 10, 21, 18, 10, 0.05, 1), 1);
            std::ifstream in("pings.sta");
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), c.written)
                << c.count;
        }
    });
}
