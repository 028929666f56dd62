// What the report tests share: a quarter of trips (the second of 2026) for fleet North with its sub-fleets and a
// fleet South, with units on both sides of the 26,000 lb / two-axle qualification, legs and fuel in the old codes
// PQ and NF and in a code no jurisdiction has, and legs and fuel on the quarter's edges; and report helpers.
#pragma once

#include "testsupport/TestDatabase.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

class RPT_Report;

namespace reports::test {

// Inserts the fixture quarter (see ReportFixture.cpp for its rows).
void InsertQuarterFixture(testsupport::DbTest& test);

// Adds to the quarter what the detail, conflict, permit, trailer, late-data, IRP and history reports show (see
// ReportFixture.cpp).
void InsertRulesFixture(testsupport::DbTest& test);
// The same, each statement run by `exec`.
void InsertQuarterFixture(const std::function<void(const std::string&)>& exec);
void InsertRulesFixture(const std::function<void(const std::string&)>& exec);

// A test of the report rules: the fixture quarter with the rules' additions (InsertQuarterFixture,
// InsertRulesFixture) in a fresh database, the window layer up, and a report code's options set by assignments.
class RulesTest : public testsupport::DbTest {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void Options(const std::string& code, const std::string& assignments);
};

// Sets a report code's options: date restriction, quarter, year, and the fleet restriction to North.
void SetQuarterOptions(testsupport::DbTest& test, const std::string& code, int quarter, int year,
                       bool northOnly);

// The cells of a body row (split at tabs).
std::vector<std::string> Cells(const RPT_Report& report, unsigned row);

// Per jurisdiction code of a distance and fuel report: toll, non-toll, total, diesel, gasoline, propane, gasohol,
// natural gas, and the name in `names`.
std::map<std::string, std::vector<double>> JurisdictionLines(const RPT_Report& report,
                                                             std::map<std::string, std::string>* names = nullptr);

} // namespace reports::test
