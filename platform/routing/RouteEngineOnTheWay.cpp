// A town on the way: where the quickest route from the stop before it to the stop after it passes within the town's
// built-up area (kOnTheWayReach times its streets' reach), the town lies on that road, as a highway's miles through
// its towns count them (a bypass, a state road at the edge of town). The trip may meet it there with no way in at all.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/routing/RouteEngineParts.h"

namespace routing {

using namespace engine;

std::optional<RouteEngine::Join> RouteEngine::OnTheWayJoin(const std::vector<RouteStop>& stops, size_t k,
                                                             const RouteOptions& o,
                                                             const std::vector<char>& countryOk) const {
    const RouteStop& town = stops[k];
    if (k == 0 || k + 1 >= stops.size() || town.townMiles <= 0 || !data_.HoldsEveryHighway()) return std::nullopt;
    // The route between the two stops either side, each from its own position.
    StopState before{&stops[k - 1], stops[k - 1], {}, JoinsOf(stops[k - 1], false)};
    StopState after{&stops[k + 1], stops[k + 1], JoinsOf(stops[k + 1], true), {}};
    const std::vector<StateWay> way = LegCosts({before}, {0.0}, {after}, o, countryOk);
    if (way.empty() || way.front().cost == kInf) return std::nullopt;
    // A route that enters a state or province none of the three stops lies in is not the town's road: the town is
    // on the trip to keep it to the road through its own state (Red Wing to St. Paul by Wisconsin 35 is quicker, but
    // a trip through Hastings keeps to Minnesota).
    const int near[] = {stops[k - 1].jurisdiction, town.jurisdiction, stops[k + 1].jurisdiction};
    for (const auto& [u, e] : way.front().stretches)
        for (const JurisdictionShare& s : data_.Shares(*e))
            if (std::find(std::begin(near), std::end(near), s.jurisdiction) == std::end(near)) return std::nullopt;
    // Its stretch nearest the town, measured on the flat map at the town's latitude; only a stretch wholly in the
    // town's state or province (a bridge over a border river is a way out of town, not through it).
    const LatLon p = town.pos;
    const double kx = std::cos(p.lat * std::numbers::pi / 180.0);
    int bestFrom = -1;
    const RoadEdge* bestEdge = nullptr;
    double bestT = 0, bestGap2 = std::pow(kOnTheWayReach * town.townMiles / kMilesPerDegree, 2);
    for (const auto& [u, e] : way.front().stretches) {
        const auto shares = data_.Shares(*e);
        if (!std::all_of(shares.begin(), shares.end(),
                         [&](const JurisdictionShare& s) { return s.jurisdiction == town.jurisdiction; }))
            continue;
        const LatLon a = data_.NodePos(u), b = data_.NodePos(static_cast<int>(e->to));
        const double ax = (a.lon - p.lon) * kx, ay = a.lat - p.lat;
        const double dx = (b.lon - p.lon) * kx - ax, dy = b.lat - p.lat - ay;
        const double len2 = dx * dx + dy * dy;
        const double t = len2 > 0 ? std::clamp(-(ax * dx + ay * dy) / len2, 0.0, 1.0) : 0.0;
        const double x = ax + t * dx, y = ay + t * dy, gap2 = x * x + y * y;
        if (gap2 >= bestGap2) continue;
        bestGap2 = gap2;
        bestFrom = u;
        bestEdge = e;
        bestT = t;
    }
    if (!bestEdge) return std::nullopt;
    // As the joins give it: a node where the point is an end, else the stretch from its lower-numbered end.
    const int v = static_cast<int>(bestEdge->to);
    const LatLon a = data_.NodePos(bestFrom), b = data_.NodePos(v);
    Entry entry{bestFrom, bestEdge, bestT, Interpolate(a, b, bestT), std::sqrt(bestGap2) * kMilesPerDegree};
    if (bestT <= 1e-6 || bestT >= 1 - 1e-6) {
        entry = {bestT <= 1e-6 ? bestFrom : v, nullptr, 0, bestT <= 1e-6 ? a : b, entry.gap};
    } else if (bestFrom > v) {
        entry.edge = nullptr;
        for (const RoadEdge& r : data_.EdgesFrom(v))
            if (static_cast<int>(r.to) == bestFrom && r.road == bestEdge->road && r.miles == bestEdge->miles) {
                entry = {v, &r, 1 - bestT, entry.pos, entry.gap};
                break;
            }
        if (!entry.edge) return std::nullopt;
    }
    // Met there with no way in: a connector of no length.
    Join at{entry, Connector(entry.pos, town.jurisdiction, entry.pos, town.jurisdiction, town.label)};
    Piece& c = at.connector;
    c.miles = c.minutes = 0;
    c.shares.clear();
    c.crossing = false;
    c.endName = &town.label;
    return at;
}

}  // namespace routing
