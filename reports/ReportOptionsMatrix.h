// Every report under every option the selection sheet offers it, on one small awkward quarter: the options varied one
// at a time from a base selection (the second quarter of 2026, the whole company, miles, gallons, U.S. dollars, the
// report's shipped sort), and the pairs that act together. The outcomes of one engine are made once per process and
// kept, so that the checks of engine against engine and of each report's rules read the same runs.
#pragma once

#include "testsupport/TestDatabase.h"

#include <map>
#include <string>
#include <vector>

namespace reports::test {

// One option set of one report: its name ("base", "sort UNT", "units+fleet", ...) and the SelectionOptions
// assignments made over the base.
struct OptionCase {
    std::string code;
    std::string name;
    std::string assignments;
    bool details = true; // the owner-operator report's answer to "Generate details for each unit?"
    std::string fleet;   // the fleet chosen, when not North with its sub-fleets
};

// What a report gave under one option set.
struct ReportOutcome {
    bool success = false;
    std::vector<std::string> boxes;             // "title: text" of every message box, "asked <title>" of every dialog
    std::string text;                           // the text file (every part, titles and headings first)
    std::string shown;                          // the lines as the report window's sheet shows them
    std::vector<std::vector<std::string>> rows; // the body rows' cells, every part
    std::vector<std::vector<std::string>> headings; // the column headings' rows, cells
    int parts = 0;
};

// The cases: every report code with each option value its pages offer it, one at a time, and the pairs.
std::vector<OptionCase> OptionCases();

// The outcomes on one engine, keyed by code and case name; made on first use in this process (an empty map when the
// engine's database cannot be made; `problem` then tells why).
const std::map<std::pair<std::string, std::string>, ReportOutcome>& Outcomes(testsupport::Engine engine,
                                                                             std::string* problem = nullptr);

// The awkward quarter (on top of the report fixture's quarter and its rules' additions): a unit counting
// kilometres in a fleet whose name has an accent and an apostrophe (and its own ID one), litres bought in Canadian
// dollars, a retired unit with a trip, a unit without trips, trailers on the second quarter's trips, drivers and
// vendors with accents and apostrophes, and the Canadian dollar's rates of both quarters. `exec` runs a statement.
template <typename Exec> void InsertAwkwardQuarter(Exec exec) {
    exec("insert into Fleets (FleetName) values ('Côté''s')");
    exec("insert into Units (ID, FleetID, FuelType, GWeight, CGWeight, AxleCount, OdometerRecords, ActiveUnit) "
         "values ('O''NEIL', 'Côté''s', 'Diesel', 80000, 80000, 3, 'K', 'Y'), "
         "('U0', 'South', 'Diesel', 80000, 80000, 3, 'M', 'N'), ('UZ', 'South', 'Diesel', 80000, 80000, 3, 'M', 'Y')");
    exec("insert into Trips (Number, UnitID, FleetID, StartDate, EndDate, StartOdometer, Driver) values "
         "('K1', 'O''NEIL', 'Côté''s', '2026-05-20 08:00:00', '2026-05-21 18:00:00', 10000, "
         "'Zoë D''Arcy'), "
         "('Z1', 'U0', 'South', '2026-06-02 08:00:00', '2026-06-02 18:00:00', 0, 'René')");
    exec("insert into TripLegs (TripNumber, LegSequence, Jurisdiction, EnterDate, TollMiles, NonTollMiles, "
         "ExitOdometer) values "
         "('K1', 1, 'ON', '2026-05-20 08:00:00', 12.5, 187.5, 10321.87), "
         "('K1', 2, 'QC', '2026-05-21 08:00:00', 0, 100, 10482.80), "
         "('Z1', 1, 'OH', '2026-06-02 08:00:00', 0, 100, 0)");
    exec("insert into TripStops (TripNumber, StopSequence, Jurisdiction, StopDate, Gallons, Cost, VolumeUnits, "
         "Currency, Vendor, CityZip, Taxable, TaxPaid) values "
         "('K1', 1, 'ON', '2026-05-20 09:00:00', 52.834, 260, 'L', 'CDN', 'Café Bélanger''s', "
         "'Montréal', 'Y', 'Y'), "
         "('K1', 2, 'QC', '2026-05-21 09:00:00', 26.417, 130, 'L', 'CDN', 'L''Étape', 'Lévis', 'Y', 'Y'), "
         "('Z1', 1, 'OH', '2026-06-02 09:00:00', 20, 60, 'G', 'US', 'Joe''s', 'Lima', 'Y', 'Y')");
    exec("update Trips set Trailer='TR1' where Number='T1'");
    exec("update Trips set Trailer='TR2' where Number in ('T5', 'K1')");
    exec("insert into ConversionRates (Year, Quarter, Rate) values (2026, 2, 0.72), (2026, 3, 0.74)");
}

} // namespace reports::test
