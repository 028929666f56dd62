// Legs from a route's state report: where reading starts and ends, lines that give no leg, thousands commas, the
// Massachusetts toll split and the running odometer.
#include "shell/StateReportLegs.h"

#include <gtest/gtest.h>

namespace {

// A report whose line n is lines[n]; reading starts at `first`.
std::vector<StateReportLeg> Read(const std::vector<std::string>& lines, int first, double odometer)
{
    return ReadStateReportLegs(first, int(lines.size()), [&](int n) { return lines.at(std::size_t(n)); }, odometer);
}

std::string Describe(const std::vector<StateReportLeg>& legs)
{
    std::string out;
    char text[160];
    for (const auto& leg : legs) {
        std::snprintf(text, sizeof text, "%d %s toll %.1f non-toll %.1f odometer %.1f taxable %s\n", leg.sequence,
                      leg.jurisdiction.c_str(), leg.tollMiles, leg.nonTollMiles, leg.exitOdometer,
                      leg.taxable.c_str());
        out += text;
    }
    return out;
}

TEST(StateReportLegs, JurisdictionLinesBecomeLegsUntilAnEndWord)
{
    // Three stops: the stop lines, the two empty lines and the header come before line 6.
    const std::vector<std::string> report = {"Stop\tLeg\tTotal", "", "Albany, NY\t0.0", "Newark, NJ\t160.5",
                                             "",     "\tState Total Toll Non-toll", // header read from line 4 on
                                             "NY 120.5 10.0 110.5 2:10 120.5 0.0", "PA 0.0 0.0 0.0",
                                             "NJ 40 0 40", "TOTAL 160.5 10 150.5", "VT 99 0 99"};
    EXPECT_EQ(Describe(Read(report, 4, 1000)), "1 NY toll 10.0 non-toll 110.5 odometer 1120.5 taxable Y\n"
                                               "2 NJ toll 0.0 non-toll 40.0 odometer 1160.5 taxable Y\n");
    EXPECT_EQ(Describe(Read(report, 6, 1000)), Describe(Read(report, 4, 1000)));
}

TEST(StateReportLegs, EachLineReadsOnItsOwn)
{
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        double odometer;
        std::string legs;
    };
    const Case cases[] = {
        {"Massachusetts toll and non-toll: a toll leg not taxable, then the rest",
         {"MA 65 15 50"}, 500,
         "1 MA toll 15.0 non-toll 0.0 odometer 515.0 taxable N\n2 MA toll 0.0 non-toll 50.0 odometer 565.0 taxable Y\n"},
        {"Massachusetts toll only: one leg not taxable",
         {"MA 20 20 0", "NY 10 0 10"}, 0,
         "1 MA toll 20.0 non-toll 0.0 odometer 20.0 taxable N\n2 NY toll 0.0 non-toll 10.0 odometer 30.0 taxable Y\n"},
        {"Massachusetts without tolls is taxable", {"MA 12 0 12"}, 0,
         "1 MA toll 0.0 non-toll 12.0 odometer 12.0 taxable Y\n"},
        {"toll miles elsewhere stay taxable", {"NY 30 30 0"}, 0,
         "1 NY toll 30.0 non-toll 0.0 odometer 30.0 taxable Y\n"},
        {"thousands commas", {"TX 1,204.3 0 1,204.3"}, 1000,
         "1 TX toll 0.0 non-toll 1204.3 odometer 2204.3 taxable Y\n"},
        {"US ends the reading though jurisdictions follow", {"OH 5 0 5", "US 5 0 5", "IN 7 0 7"}, 0,
         "1 OH toll 0.0 non-toll 5.0 odometer 5.0 taxable Y\n"},
        {"each end word", {"CANADA 1 0 1", "ON 5 0 5"}, 0, ""},
        {"MEX", {"MEX 1 0 1", "ON 5 0 5"}, 0, ""},
        {"Total", {"Total 1 0 1", "ON 5 0 5"}, 0, ""},
        {"end words are case-sensitive", {"total 4 0 4"}, 0,
         "1 total toll 0.0 non-toll 4.0 odometer 4.0 taxable Y\n"},
        {"missing fields read as 0, a total of no number gives no leg", {"KS 8", "MO x 1 1", "IA"}, 0,
         "1 KS toll 0.0 non-toll 0.0 odometer 0.0 taxable Y\n"},
        {"empty lines are skipped", {"", "WI 3 1 2", ""}, 10,
         "1 WI toll 1.0 non-toll 2.0 odometer 13.0 taxable Y\n"},
        {"nothing after the start line", {}, 0, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Describe(Read(c.lines, 0, c.odometer)), c.legs) << c.name;
    }
}

} // namespace
