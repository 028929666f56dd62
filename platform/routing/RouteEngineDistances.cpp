// Distances from one stop to many places at once.
#include <functional>
#include <queue>

#include "platform/routing/RouteEngineParts.h"

namespace routing {

using namespace engine;

std::vector<RouteEngine::Reach> RouteEngine::DistancesFrom(const RouteStop& fromIn, const std::vector<RouteStop>& to,
                                                           const RouteOptions& o) const {
    std::vector<Reach> out(to.size());
    const JurisdictionMap& map = data_.Jurisdictions();
    const double k = o.unit == DistanceUnit::Kilometers ? kKmPerMile : 1.0;
    RouteStop from = fromIn;
    if (from.jurisdiction < 0) from.jurisdiction = map.Locate(from.pos);
    const std::vector<char> countryOk = CountriesAllowed({from}, o);
    // The stops whose route may enter the same countries share one search; the others are routed one by one.
    std::vector<size_t> shared;
    std::vector<RouteStop> stops(to);
    for (size_t i = 0; i < to.size(); ++i) {
        RouteStop& stop = stops[i];
        if (stop.jurisdiction < 0) stop.jurisdiction = map.Locate(stop.pos);
        const bool sameCountry = from.jurisdiction >= 0 && stop.jurisdiction >= 0 &&
                                 map.At(from.jurisdiction).country == map.At(stop.jurisdiction).country;
        if (sameCountry || CountriesAllowed({from, stop}, o) == countryOk) {
            shared.push_back(i);
        } else {
            const RouteResult r = Run({from, to[i]}, o);
            out[i] = {r.ok, r.distance};
        }
    }
    if (shared.empty()) return out;

    const std::vector<Join> joinsFrom = JoinsOf(from, false);
    LegWays start;
    WaysOf(from, from, joinsFrom, {}, o, countryOk, start, true);
    std::vector<ContractionHierarchy::Seed> seeds;
    for (const auto& w : start.starts) seeds.push_back({w.node, w.cost, w.miles});
    // Cost and miles from the stop to every node: the hierarchy's sweep, or Dijkstra over the whole network.
    std::function<double(int)> cost, miles;
    ContractionHierarchy::Reach reach;
    std::vector<double> dist, length;
    const Hierarchy* hierarchy = HierarchyFor(o);
    if (hierarchy && countryOk == hierarchy->countryOk) {
        hierarchy->ch.ReachFrom(seeds, reach);
        cost = [&reach](int n) { return reach.Cost(n); };
        miles = [&reach](int n) { return reach.Length(n); };
    } else {
        const size_t n = static_cast<size_t>(data_.NodeCount());
        dist.assign(n, kInf);
        length.assign(n, 0.0);
        using Item = std::pair<double, int>;
        std::priority_queue<Item, std::vector<Item>, std::greater<>> open;
        for (const auto& s : seeds)
            if (s.cost < dist[static_cast<size_t>(s.node)]) {
                dist[static_cast<size_t>(s.node)] = s.cost;
                length[static_cast<size_t>(s.node)] = s.length;
                open.push({s.cost, s.node});
            }
        while (!open.empty()) {
            const auto [d, node] = open.top();
            open.pop();
            const auto u = static_cast<size_t>(node);
            if (d > dist[u]) continue;
            const auto edges = data_.EdgesFrom(node);
            for (size_t i = 0; i < edges.size(); ++i) {
                const RoadEdge& e = edges[i];
                double w = Weight(e.miles, e.minutes, data_.RoadOf(e).roadClass, e.toll, e.crossing, o);
                if (o.links) w *= o.links->Factor(LinkId(node, i));
                const double nd = d + w;
                if (nd >= dist[e.to] || !Allowed(data_.Shares(e), countryOk)) continue;
                dist[e.to] = nd;
                length[e.to] = length[u] + KeptLength(e.miles);
                open.push({nd, static_cast<int>(e.to)});
            }
        }
        cost = [&dist](int n) { return dist[static_cast<size_t>(n)]; };
        miles = [&length](int n) { return length[static_cast<size_t>(n)]; };
    }
    // Each stop: the cheapest of its exits from the network, or of the ways that need none.
    for (const size_t i : shared) {
        const RouteStop& stop = stops[i];
        LegWays ways;
        WaysOf(from, stop, joinsFrom, JoinsOf(stop, true), o, countryOk, ways, false);
        double best = kInf, bestMiles = 0;
        for (const auto& w : ways.ends) {
            const double c = cost(w.node) + w.cost;
            if (c < best) {
                best = c;
                bestMiles = miles(w.node) + w.miles;
            }
        }
        if (ways.direct <= best && ways.direct < kInf) {
            best = ways.direct;
            bestMiles = KeptMiles(ways.directPieces);
        }
        if (best < kInf) {
            out[i] = {true, bestMiles * k};
        } else if (!o.bordersOpen) {
            // No way within the stops' countries: Run looks for one across the closed borders.
            const RouteResult r = Run({from, to[i]}, o);
            out[i] = {r.ok, r.distance};
        }
    }
    return out;
}

}  // namespace routing
