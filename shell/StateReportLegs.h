// The legs a route's state report gives: one per jurisdiction line with a distance, the toll miles of
// Massachusetts as a leg of their own that is not taxable, odometers running on from the start odometer.
#pragma once

#include <functional>
#include <string>
#include <vector>

// One leg read from the report, in the unit the route was calculated in.
struct StateReportLeg {
    short sequence = 0;
    std::string jurisdiction;
    double tollMiles = 0;
    double nonTollMiles = 0;
    double exitOdometer = 0;
    std::string taxable = "Y";
};

// Reads the report's lines from firstLine up to lineCount (exclusive); line(n) answers line n, empty for an empty
// line. Each line is blank-separated: jurisdiction, total, toll, non-toll (further fields ignored, missing ones
// empty, distances with thousands commas). A first field TOT, Total, TOTAL, US, CAN, CANADA or MEX ends the
// jurisdiction lines; a line whose total is 0 (or no number) gives no leg.
std::vector<StateReportLeg> ReadStateReportLegs(int firstLine, int lineCount,
                                                const std::function<std::string(int)>& line, double startOdometer);
