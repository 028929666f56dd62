// GPS pings to distance per jurisdiction, and pings reduced to the few stops that describe the way driven.
#pragma once

#include <istream>
#include <string>
#include <vector>

#include "platform/routing/BorderSplitter.h"
#include "platform/routing/JurisdictionMap.h"
#include "platform/routing/RouteTypes.h"

namespace routing {

/// Sums the way between consecutive pings per jurisdiction; a border between two pings is found by bisection.
/// Pings come in travel order; the reducer keeps only totals, so millions of pings cost no memory.
class PingReducer {
public:
    explicit PingReducer(const JurisdictionMap& map) : map_(map) {}

    /// Adds the next ping.
    void Add(LatLon p);

    /// Distance per jurisdiction in order of first entry (all non-toll: pings do not tell toll roads), in the unit.
    std::vector<JurisdictionDistance> Totals(DistanceUnit unit = DistanceUnit::Miles) const;
    double TotalMiles() const { return totalMiles_; }
    size_t Count() const { return count_; }

private:
    const JurisdictionMap& map_;
    LatLon last_{};
    int lastJurisdiction_ = -1;
    size_t count_ = 0;
    double totalMiles_ = 0;
    std::vector<double> miles_;  // by jurisdiction index
    std::vector<int> order_;     // jurisdictions in order of first entry
    std::vector<JurisdictionShare> scratch_;
};

/// Reads pings, one "latitude,longitude" text per line (any form ParseLatLongText reads; blank lines and lines
/// starting with '#' skipped). False with "line N: ..." for a line that is no position; an empty file is no error.
bool ReadPings(std::istream& in, std::vector<LatLon>& pings, std::string& error);

/// ReadPings on a file; "Cannot open the ping file PATH" when it cannot be read.
bool ReadPingFile(const std::string& path, std::vector<LatLon>& pings, std::string& error);

/// The pings that describe the way within `toleranceMiles` (Douglas-Peucker): the first and the last always, and
/// every ping the way bends at by more than the tolerance.
std::vector<LatLon> ReducePings(const std::vector<LatLon>& pings, double toleranceMiles);

}  // namespace routing
