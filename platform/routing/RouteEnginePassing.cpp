// Where a trip meets the towns between its first and last stops. A town on the way that the route leaves by the road
// it came in on, from the same point, counts its way in once, not in to its centre and out again: the route drives
// on from that point; on the town's nearest numbered road, and on the road the route between the stops either side
// takes where it passes within the town's built-up area, it counts no way in. Which point (or the stop itself, in
// and out by any of its ways) is chosen for the whole trip: each leg's cheapest way to each of them from those of the
// stop before, then back from the last stop.
#include <algorithm>
#include <queue>
#include <unordered_map>

#include "platform/routing/RouteEngineParts.h"

namespace routing {

using namespace engine;

std::vector<RouteEngine::LegPlan> RouteEngine::PlanLegs(const std::vector<RouteStop>& stops, const RouteOptions& o,
                                                        const std::vector<char>& countryOk) const {
    // The ways each stop may be met: the stop itself, and for a town between two others each point of its roads
    // within its reach.
    std::vector<std::vector<StopState>> states(stops.size());
    bool anyPassing = false;
    for (size_t k = 0; k < stops.size(); ++k) {
        const RouteStop& stop = stops[k];
        StopState centre{&stop, stop, {}, {}};
        if (k > 0) centre.in = JoinsOf(stop, true);
        if (k + 1 < stops.size()) centre.out = JoinsOf(stop, false);
        if (k > 0 && k + 1 < stops.size()) {
            const std::vector<Join> out = PassingJoins(stop, centre.in);
            // A town on the way lies on the nearest of its numbered roads (PassingJoins gives them nearest first; a
            // local road, such as a business loop through its centre or its streets, is not one): a trip along that
            // road meets it where the road passes, with no way in at all, as a highway's miles through its towns
            // count it. The other roads within its reach pass the town by and count the way in once.
            auto isLocal = [&](const RoadEdge& e) { return data_.RoadOf(e).roadClass == RoadClass::Local; };
            const Join* nearestRoad = nullptr;
            for (const Join& j : out) {
                const auto edges = data_.EdgesFrom(j.entry.from);
                if (j.entry.edge ? !isLocal(*j.entry.edge) : !std::all_of(edges.begin(), edges.end(), isLocal)) {
                    nearestRoad = &j;
                    break;
                }
            }
            // Where the route between the stops either side passes within its built-up area, it lies on that road
            // too.
            if (const std::optional<Join> on = OnTheWayJoin(stops, k, o, countryOk)) {
                StopState at{&stop, stop, {*on}, {*on}};
                at.leave.pos = on->entry.pos;
                at.leave.townMiles = 0;
                states[k].push_back(std::move(at));
                anyPassing = true;
            }
            auto onNearestRoad = [&](const Join& j) { return &j == nearestRoad; };
            for (const Join& j : out)
                for (const Join& in : centre.in)
                    if (in.entry.from == j.entry.from && in.entry.edge == j.entry.edge) {
                        StopState at{&stop, stop, {onNearestRoad(j) ? j : in}, {j}};
                        at.leave.pos = j.entry.pos;
                        at.leave.townMiles = 0;
                        states[k].push_back(std::move(at));
                        anyPassing = true;
                        break;
                    }
        }
        states[k].insert(states[k].begin(), std::move(centre));
    }
    std::vector<size_t> chosen(stops.size(), 0);  // the state of each stop (0: the stop itself)
    std::vector<std::vector<StateWay>> ways(stops.size());  // the cheapest way into each state of each stop
    bool reached = anyPassing;
    if (anyPassing) {
        // The cheapest cost of the trip so far to each state of each stop, and the state of the stop before it came
        // from; then back from the last stop.
        ways[0] = {StateWay{0.0, -1, {}}};
        for (size_t k = 0; k + 1 < stops.size() && reached; ++k) {
            std::vector<double> costFrom;
            for (const StateWay& w : ways[k]) costFrom.push_back(w.cost);
            ways[k + 1] = LegCosts(states[k], costFrom, states[k + 1], o, countryOk);
            reached = std::any_of(ways[k + 1].begin(), ways[k + 1].end(),
                                  [](const StateWay& w) { return w.cost < kInf; });
        }
        // With no way to a stop, the legs are planned through the stops themselves: the leg finds no way and says so.
        if (reached)
            for (size_t k = stops.size() - 1; k > 0; --k) chosen[k - 1] = static_cast<size_t>(ways[k][chosen[k]].came);
    }
    std::vector<LegPlan> plan;
    for (size_t k = 0; k + 1 < stops.size(); ++k) {
        const StopState& a = states[k][chosen[k]];
        const StopState& b = states[k + 1][chosen[k + 1]];
        plan.push_back({a.leave, *b.at, a.out, b.in, reached, {}});
        if (!reached) continue;
        StateWay& way = ways[k + 1][chosen[k + 1]];
        std::vector<Piece>& pieces = plan.back().pieces;
        pieces = std::move(way.onto);
        for (const auto& [node, edge] : way.stretches) pieces.push_back(EdgePiece(node, *edge));
        for (Piece& p : way.off) pieces.push_back(std::move(p));
    }
    return plan;
}

// Whether two stops may be joined without a node of the network (WaysOf's ways that need none): side by side, or
// on one stretch.
bool RouteEngine::MayJoinDirectly(const RouteStop& a, const std::vector<Join>& joinsA, const RouteStop& b,
                                  const std::vector<Join>& joinsB) const {
    if (GreatCircleMiles(a.pos, b.pos) < kDirectMilesEveryHighway) return true;
    for (const Join& ja : joinsA)
        for (const Join& jb : joinsB)
            if (ja.entry.edge && ja.entry.edge == jb.entry.edge) return true;
    return false;
}

std::vector<RouteEngine::StateWay> RouteEngine::LegCosts(const std::vector<StopState>& from,
                                                          const std::vector<double>& costFrom,
                                                          const std::vector<StopState>& to, const RouteOptions& o,
                                                          const std::vector<char>& countryOk) const {
    std::vector<StateWay> out(to.size());
    // The ways onto the network from each state reached so far, at the trip's cost to it; the cheapest per node.
    struct Start {
        double cost;
        int state;
        const std::vector<Piece>* pieces;
    };
    std::vector<LegWays> startWays(from.size());
    std::unordered_map<int, Start> seeds;
    for (size_t i = 0; i < from.size(); ++i) {
        if (costFrom[i] == kInf) continue;
        WaysOf(from[i].leave, from[i].leave, from[i].out, {}, o, countryOk, startWays[i], true);
        for (const auto& w : startWays[i].starts) {
            const double c = costFrom[i] + w.cost;
            const Start start{c, static_cast<int>(i), &w.pieces};
            auto [it, fresh] = seeds.try_emplace(w.node, start);
            if (!fresh && c < it->second.cost) it->second = start;
        }
    }
    // The ways off the network to each state, and those that need no node (two stops side by side, one stretch).
    std::vector<std::vector<LegWays::Way>> ends(to.size());
    for (size_t j = 0; j < to.size(); ++j) {
        LegWays ways;
        WaysOf(*to[j].at, *to[j].at, {}, to[j].in, o, countryOk, ways, false);
        ends[j] = std::move(ways.ends);
        for (size_t i = 0; i < from.size(); ++i) {
            if (costFrom[i] == kInf || !MayJoinDirectly(from[i].leave, from[i].out, *to[j].at, to[j].in)) continue;
            LegWays direct;
            WaysOf(from[i].leave, *to[j].at, from[i].out, to[j].in, o, countryOk, direct, false);
            if (costFrom[i] + direct.direct < out[j].cost)
                out[j] = {costFrom[i] + direct.direct, static_cast<int>(i), std::move(direct.directPieces), {}, {}};
        }
    }
    if (seeds.empty()) return out;
    // A way through the network: onto it at a seed, the stretches between, off it to the state at its end node.
    auto take = [&](size_t j, double c, int seed, std::vector<std::pair<int, const RoadEdge*>> stretches, int end) {
        if (c >= out[j].cost) return;
        const Start& s = seeds.at(seed);
        std::vector<Piece> off;
        for (const auto& w : ends[j])
            if (w.node == end) off = w.pieces;
        out[j] = {c, s.state, *s.pieces, std::move(off), std::move(stretches)};
    };
    // The usual route: one search of the hierarchy to each state.
    const Hierarchy* hierarchy = HierarchyFor(o);
    if (hierarchy && countryOk == hierarchy->countryOk) {
        std::vector<ContractionHierarchy::Seed> sources;
        for (const auto& [node, s] : seeds) sources.push_back({node, s.cost});
        for (size_t j = 0; j < to.size(); ++j) {
            std::vector<ContractionHierarchy::Seed> targets;
            for (const auto& w : ends[j]) targets.push_back({w.node, w.cost});
            const ContractionHierarchy::Path path = hierarchy->ch.Query(sources, targets);
            if (path.cost >= out[j].cost) continue;
            std::vector<std::pair<int, const RoadEdge*>> stretches;
            const auto& first = hierarchy->firstArc;
            for (const std::uint32_t id : path.arcs) {
                const int node = static_cast<int>(std::upper_bound(first.begin(), first.end(), id) - first.begin()) - 1;
                stretches.push_back({node, &data_.EdgesFrom(node)[id - first[static_cast<size_t>(node)]]});
            }
            take(j, path.cost, path.source, std::move(stretches), path.target);
        }
        return out;
    }
    // Any other route: one A* search from every seed until each state's cost is known (all of them end at the stop).
    // The stop itself (state 0) may leave by any of its ways, that of each other state among them: a state that
    // costs as much as the stop and that state's way in does no better than the stop, and is left unreached.
    std::vector<double> wayIn(to.size(), 0.0);
    for (size_t j = 1; j < to.size(); ++j) wayIn[j] = WayCost({to[j].in.front().connector}, o, countryOk);
    std::vector<double> cost(to.size());
    for (size_t j = 0; j < to.size(); ++j) cost[j] = out[j].cost;
    std::vector<int> endNode(to.size(), -1);
    auto settled = [&](double key) {
        if (key < cost[0]) return false;
        for (size_t j = 1; j < to.size(); ++j)
            if (key < cost[j] && key < cost[0] + wayIn[j]) return false;
        return true;
    };
    const LatLon target = to.front().at->pos;
    const double speed = o.type == RouteType::Shortest ? 0.0 : kFastestMph;
    auto estimate = [&](LatLon p) {
        const double gc = GreatCircleMiles(p, target);
        return speed > 0 ? gc / speed * 60.0 : gc;
    };
    std::unordered_map<int, std::vector<std::pair<size_t, double>>> exits;  // node -> (state, cost of the way off)
    for (size_t j = 0; j < to.size(); ++j)
        for (const auto& w : ends[j]) exits[w.node].push_back({j, w.cost});
    const size_t n = static_cast<size_t>(data_.NodeCount());
    std::vector<double> dist(n, kInf);
    std::vector<std::pair<int, const RoadEdge*>> prev(n, {-1, nullptr});
    using Item = std::pair<double, int>;
    std::priority_queue<Item, std::vector<Item>, std::greater<>> open;
    for (const auto& [node, s] : seeds) {
        dist[static_cast<size_t>(node)] = s.cost;
        open.push({s.cost + estimate(data_.NodePos(node)), node});
    }
    while (!open.empty()) {
        const auto [key, node] = open.top();
        open.pop();
        const size_t u = static_cast<size_t>(node);
        if (key - estimate(data_.NodePos(node)) > dist[u] + 1e-9) continue;  // stale
        if (settled(key)) break;
        if (const auto it = exits.find(node); it != exits.end())
            for (const auto& [j, c] : it->second)
                if (dist[u] + c < cost[j]) {
                    cost[j] = dist[u] + c;
                    endNode[j] = node;
                }
        const auto edges = data_.EdgesFrom(node);
        for (size_t i = 0; i < edges.size(); ++i) {
            const RoadEdge& e = edges[i];
            double w = Weight(e.miles, e.minutes, data_.RoadOf(e).roadClass, e.toll, e.crossing, o);
            if (o.links) w *= o.links->Factor(LinkId(node, i));
            const double nd = dist[u] + w;
            if (nd >= dist[e.to] || !Allowed(data_.Shares(e), countryOk)) continue;
            dist[e.to] = nd;
            prev[e.to] = {node, &e};
            open.push({nd + estimate(data_.NodePos(static_cast<int>(e.to))), static_cast<int>(e.to)});
        }
    }
    for (size_t j = 0; j < to.size(); ++j) {
        if (endNode[j] < 0) continue;
        std::vector<std::pair<int, const RoadEdge*>> stretches;
        int node = endNode[j];
        while (prev[static_cast<size_t>(node)].first >= 0) {
            stretches.push_back(prev[static_cast<size_t>(node)]);
            node = prev[static_cast<size_t>(node)].first;
        }
        std::reverse(stretches.begin(), stretches.end());
        take(j, cost[j], node, std::move(stretches), endNode[j]);
    }
    return out;
}

}  // namespace routing
