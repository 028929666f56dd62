#include "platform/routing/RouteEngine.h"

#include <algorithm>
#include <limits>
#include <queue>
#include <string_view>

namespace routing {

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kConnectorFactor = 1.2;  // the way from a place to the network is not straight either
constexpr double kConnectorMph = 40.0;
constexpr double kFastestMph = 85.0;      // no stretch is quicker: keeps the A* estimate a lower bound
constexpr double kDirectMiles = 30.0;     // stops closer than this may also be joined without the network
constexpr int kConnectors = 5;
constexpr double kConnectorReach = 60.0;
const Road kConnectorRoad{"local", RoadClass::Local};

// Cost of a stretch for the route type: minutes (or miles for the shortest route), weighted by what the type
// wants to avoid.
double Weight(double miles, double minutes, RoadClass cls, bool toll, const RouteOptions& o) {
    double w = o.type == RouteType::Shortest ? miles : minutes;
    switch (o.type) {
    case RouteType::NationalNetwork:
    case RouteType::Trailer53:
        if (cls == RoadClass::Highway) w *= 1.25;
        if (cls == RoadClass::Local) w *= 1.6;
        break;
    case RouteType::Practical:
        if (cls == RoadClass::Local) w *= 1.15;
        break;
    case RouteType::Shortest:
        if (cls == RoadClass::Local) w *= 1.05;  // on a tie, the network
        break;
    case RouteType::TollDiscouraged:
        if (toll) w *= 1.5;
        break;
    }
    if (toll && o.avoidTolls) w *= 20.0;
    return w;
}

}  // namespace

struct RouteEngine::Piece {
    LatLon from, to;
    const Road* road = nullptr;
    double miles = 0, minutes = 0;
    bool toll = false;
    std::vector<JurisdictionShare> shares;
    std::string endName;
    std::int64_t link = -1;  // network edge (LinkId), -1 for a connector
};

bool RouteEngine::FindLeg(const RouteStop& a, const RouteStop& b, const RouteOptions& o,
                           const std::vector<char>& countryOk, std::vector<Piece>& pieces) const {
    const JurisdictionMap& map = data_.Jurisdictions();
    const double speedForEstimate = o.type == RouteType::Shortest ? 0.0 : kFastestMph;
    auto estimate = [&](LatLon p) {
        const double gc = GreatCircleMiles(p, b.pos);
        return speedForEstimate > 0 ? gc / speedForEstimate * 60.0 : gc;
    };
    auto connector = [&](LatLon from, int jf, LatLon to, int jt, std::string endName) {
        Piece p;
        p.from = from;
        p.to = to;
        p.road = &kConnectorRoad;
        p.miles = GreatCircleMiles(from, to) * kConnectorFactor;
        p.minutes = p.miles / kConnectorMph * 60.0;
        SplitByJurisdiction(map, from, jf, to, jt, p.miles, p.shares);
        p.endName = std::move(endName);
        return p;
    };
    auto allowed = [&](std::span<const JurisdictionShare> shares) {
        for (const auto& s : shares)
            if (s.jurisdiction >= 0 && !countryOk[static_cast<size_t>(s.jurisdiction)]) return false;
        return true;
    };
    auto nearNodes = [&](LatLon p) {
        auto near = data_.NearNodes(p, kConnectors, kConnectorReach);
        if (near.empty()) near = data_.NearNodes(p, 1, 600.0);
        return near;
    };

    const int n = data_.NodeCount();
    std::vector<double> dist(static_cast<size_t>(n), kInf);
    std::vector<std::pair<int, const RoadEdge*>> prev(static_cast<size_t>(n), {-1, nullptr});
    std::vector<double> toTarget(static_cast<size_t>(n), kInf);
    using Item = std::pair<double, int>;  // (cost + estimate, node)
    std::priority_queue<Item, std::vector<Item>, std::greater<>> open;

    std::vector<std::pair<int, Piece>> starts;
    for (const int node : nearNodes(a.pos)) {
        Piece c = connector(a.pos, a.jurisdiction, data_.NodePos(node), data_.NodeJurisdiction(node),
                            data_.NodeName(node));
        if (!allowed(c.shares)) continue;
        const double w = Weight(c.miles, c.minutes, RoadClass::Local, false, o);
        if (w < dist[static_cast<size_t>(node)]) {
            dist[static_cast<size_t>(node)] = w;
            open.push({w + estimate(data_.NodePos(node)), node});
        }
        starts.emplace_back(node, std::move(c));
    }
    std::vector<std::pair<int, Piece>> ends;
    for (const int node : nearNodes(b.pos)) {
        Piece c = connector(data_.NodePos(node), data_.NodeJurisdiction(node), b.pos, b.jurisdiction, b.label);
        if (!allowed(c.shares)) continue;
        toTarget[static_cast<size_t>(node)] = Weight(c.miles, c.minutes, RoadClass::Local, false, o);
        ends.emplace_back(node, std::move(c));
    }
    double best = kInf;
    int bestNode = -1;
    if (GreatCircleMiles(a.pos, b.pos) < kDirectMiles) {
        Piece c = connector(a.pos, a.jurisdiction, b.pos, b.jurisdiction, b.label);
        if (allowed(c.shares)) best = Weight(c.miles, c.minutes, RoadClass::Local, false, o);
    }
    while (!open.empty()) {
        const auto [key, node] = open.top();
        open.pop();
        const size_t u = static_cast<size_t>(node);
        if (key - estimate(data_.NodePos(node)) > dist[u] + 1e-9) continue;  // stale
        if (key >= best) break;
        if (dist[u] + toTarget[u] < best) {
            best = dist[u] + toTarget[u];
            bestNode = node;
        }
        const auto edges = data_.EdgesFrom(node);
        for (size_t i = 0; i < edges.size(); ++i) {
            const RoadEdge& e = edges[i];
            const Road& road = data_.RoadOf(e);
            double w = Weight(e.miles, e.minutes, road.roadClass, e.toll, o);
            if (o.links) w *= o.links->Factor(LinkId(node, i));
            const double nd = dist[u] + w;
            if (nd >= dist[e.to]) continue;
            if (!allowed(data_.Shares(e))) continue;
            dist[e.to] = nd;
            prev[e.to] = {node, &e};
            open.push({nd + estimate(data_.NodePos(static_cast<int>(e.to))), static_cast<int>(e.to)});
        }
    }
    if (best == kInf) return false;
    if (bestNode < 0) {  // the direct way won
        pieces.push_back(connector(a.pos, a.jurisdiction, b.pos, b.jurisdiction, b.label));
        return true;
    }
    std::vector<Piece> middle;
    int node = bestNode;
    while (prev[static_cast<size_t>(node)].first >= 0) {
        const auto [from, edge] = prev[static_cast<size_t>(node)];
        Piece p;
        p.from = data_.NodePos(from);
        p.to = data_.NodePos(node);
        p.road = &data_.RoadOf(*edge);
        p.miles = edge->miles;
        p.minutes = edge->minutes;
        p.toll = edge->toll;
        const auto shares = data_.Shares(*edge);
        p.shares.assign(shares.begin(), shares.end());
        p.endName = data_.NodeName(node);
        p.link = LinkId(from, static_cast<size_t>(edge - data_.EdgesFrom(from).data()));
        middle.push_back(std::move(p));
        node = from;
    }
    for (auto& [start, piece] : starts)
        if (start == node) {
            if (piece.miles > 0.01) pieces.push_back(std::move(piece));
            break;
        }
    std::move(middle.rbegin(), middle.rend(), std::back_inserter(pieces));
    for (auto& [end, piece] : ends)
        if (end == bestNode) {
            if (piece.miles > 0.01) pieces.push_back(std::move(piece));
            break;
        }
    return true;
}

RouteResult RouteEngine::Run(const std::vector<RouteStop>& stopsIn, const RouteOptions& o) const {
    RouteResult r;
    r.unit = o.unit;
    if (stopsIn.size() < 2) {
        r.error = "A route needs at least two stops";
        return r;
    }
    const JurisdictionMap& map = data_.Jurisdictions();
    std::vector<RouteStop> stops = stopsIn;
    for (auto& s : stops)
        if (s.jurisdiction < 0) s.jurisdiction = map.Locate(s.pos);
    std::vector<char> countryOk(static_cast<size_t>(map.Count()), o.bordersOpen ? 1 : 0);
    if (!o.bordersOpen)
        for (const auto& s : stops)
            if (s.jurisdiction >= 0)
                for (int j = 0; j < map.Count(); ++j)
                    if (map.At(j).country == map.At(s.jurisdiction).country) countryOk[static_cast<size_t>(j)] = 1;

    const double k = o.unit == DistanceUnit::Kilometers ? kKmPerMile : 1.0;
    std::vector<int> order;  // jurisdictions of the trip in order of first entry
    std::vector<double> total, toll;
    auto add = [](std::vector<JurisdictionDistance>& list, const Jurisdiction& j, double d, bool isToll) {
        auto it = std::find_if(list.begin(), list.end(), [&](const auto& x) { return x.code == j.code; });
        if (it == list.end()) it = list.insert(list.end(), {j.code, j.country, 0, 0, 0});
        it->total += d;
        (isToll ? it->toll : it->free) += d;
    };
    for (size_t leg = 0; leg + 1 < stops.size(); ++leg) {
        std::vector<Piece> pieces;
        if (!FindLeg(stops[leg], stops[leg + 1], o, countryOk, pieces)) {
            r = RouteResult{};
            r.unit = o.unit;
            r.failedLeg = static_cast<int>(leg);
            r.error = "No route found from " + stops[leg].label + " to " + stops[leg + 1].label;
            return r;
        }
        RouteLeg out;
        out.from = stops[leg].label;
        out.to = stops[leg + 1].label;
        r.legShapeStart.push_back(r.shape.size());
        double miles = r.shapeMiles.empty() ? 0.0 : r.shapeMiles.back();
        double minutes = r.shapeMinutes.empty() ? 0.0 : r.shapeMinutes.back();
        r.shape.push_back(stops[leg].pos);
        r.shapeMiles.push_back(miles);
        r.shapeMinutes.push_back(minutes);
        r.shapeLink.push_back(-1);
        RouteSegment* seg = nullptr;
        LatLon segStart{};
        for (const Piece& p : pieces) {
            out.distance += p.miles * k;
            out.minutes += p.minutes;
            r.shape.push_back(p.to);
            r.shapeMiles.push_back(miles += p.miles);
            r.shapeMinutes.push_back(minutes += p.minutes);
            r.shapeLink.push_back(p.link);
            double done = 0;
            for (size_t i = 0; i < p.shares.size(); ++i) {
                const JurisdictionShare& s = p.shares[i];
                const double d = s.miles * k;
                const double minutes = p.miles > 0 ? p.minutes * s.miles / p.miles : 0;
                const LatLon from = Interpolate(p.from, p.to, p.miles > 0 ? done / p.miles : 0);
                done += s.miles;
                const LatLon to = Interpolate(p.from, p.to, p.miles > 0 ? done / p.miles : 1);
                if (s.jurisdiction >= 0) {
                    add(out.jurisdictions, map.At(s.jurisdiction), d, p.toll);
                    add(r.jurisdictions, map.At(s.jurisdiction), d, p.toll);
                }
                const std::string state = s.jurisdiction >= 0 ? map.At(s.jurisdiction).code : std::string();
                if (!seg || seg->state != state || seg->road != p.road->name || seg->toll != p.toll) {
                    r.segments.push_back({state, p.road->name, "", "", 0, 0, p.toll, static_cast<int>(leg)});
                    seg = &r.segments.back();
                    segStart = from;
                }
                seg->distance += d;
                seg->minutes += minutes;
                seg->direction = CompassDirection(segStart, to);
                if (i + 1 < p.shares.size()) {
                    const int next = p.shares[i + 1].jurisdiction;
                    seg->interchange = state + "/" + (next >= 0 ? map.At(next).code : std::string()) + " Line";
                } else {
                    seg->interchange = p.endName;
                }
            }
        }
        r.distance += out.distance;
        r.minutes += out.minutes;
        r.legs.push_back(std::move(out));
    }
    r.ok = true;
    return r;
}

}  // namespace routing
