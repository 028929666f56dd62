// Splits a straight stretch between the jurisdictions it passes, finding each border crossing by bisection.
#pragma once

#include <vector>

#include "platform/routing/GeoPoint.h"
#include "platform/routing/JurisdictionMap.h"

namespace routing {

/// A part of a stretch that lies in one jurisdction (-1: none known).
struct JurisdictionShare {
    int jurisdiction = -1;
    double miles = 0.0;
};

/// Appends to `out`, in travel order, the shares of the straight line a -> b whose length is `miles` (the road
/// length, which may exceed the chord). ja and jb are the jurisdictions at the ends (-1 to look them up). Border
/// crossings are found to within 0.05 miles of chord; stretches of up to 8 miles whose ends lie in one jurisdiction
/// are taken as lying wholly in it. Parts on water or outside every boundary go to the land before them (or after
/// them at the start), so only a stretch that never touches land answers -1.
void SplitByJurisdiction(const JurisdictionMap& map, LatLon a, int ja, LatLon b, int jb, double miles,
                         std::vector<JurisdictionShare>& out);

/// For a stretch whose ends lie in one country: gives the parts that a straight line puts in another country to
/// the jurisdiction before them (after them at the start), since a road between two places of one country stays in
/// it (a straight chord cuts corners of borders and rivers the road follows on its own side). Stretches that cross
/// a border are left as they are.
void KeepWithinCountry(const JurisdictionMap& map, std::vector<JurisdictionShare>& shares);

/// Adds the shares of `in` into `totals` indexed by jurisdiction (grown as needed; -1 shares are dropped).
void AddShares(const std::vector<JurisdictionShare>& in, std::vector<double>& totals);

}  // namespace routing
