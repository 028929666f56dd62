// The row list of the FCN report: one line per fuel purchase in conflict, and the trips whose purchases may be in
// conflict, found on a file by reading the selection's trips once, then their legs' jurisdictions and their
// purchases' row numbers from indexes by the trips' numbers (a few hundred trips a statement), then the purchases
// themselves in the table's stored order.
#pragma once

#include "reports/DV_ReportData.h"

#include <cstdint>
#include <string>
#include <vector>

class DV_FuelConflictData : public DV_ReportData {
public:
    DV_FuelConflictData(const std::string& distanceUnits, const std::string& volumeUnits);
    // The row's report line, tab-separated.
    void FormatRow(std::string& text, const DV_ReportRow* row);

    // The trips of `table` (joins naming Trips) with a purchase of more than nothing in a jurisdiction where the
    // trip has no leg (`noLeg`), or in a code Jurisdictions does not have (`unknown`); false when a statement fails.
    // On a file only: it reads rows by their row numbers.
    bool FindConflictTrips(const std::string& table, const std::string& where);
    const std::vector<std::string>& NoLegTrips() const { return noLeg_; }
    const std::vector<std::string>& UnknownTrips() const { return unknown_; }

    // Whether a purchase in `purchase` is where a trip with a leg in `leg` is: the same code, or the old and the
    // new code of Quebec (PQ, QC) or of Newfoundland and Labrador (NF, NL).
    static bool SameJurisdiction(const std::string& leg, const std::string& purchase);

private:
    std::vector<std::string> noLeg_, unknown_;
};
