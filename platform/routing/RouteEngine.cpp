#include "platform/routing/RouteEngine.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <queue>
#include <string_view>

#include "platform/routing/RouteEngineParts.h"

namespace routing {

using namespace engine;

namespace {

// The part of a stretch's shares between fractions f0 and f1 of its length, in travel order from f0 to f1 (f1 < f0
// walks the stretch backwards).
std::vector<JurisdictionShare> SliceShares(std::span<const JurisdictionShare> shares, double f0, double f1) {
    const bool back = f1 < f0;
    if (back) std::swap(f0, f1);
    double total = 0;
    for (const auto& s : shares) total += s.miles;
    const double lo = f0 * total, hi = f1 * total;
    std::vector<JurisdictionShare> out;
    double at = 0;
    for (const auto& s : shares) {
        const double a = std::max(at, lo), b = std::min(at + s.miles, hi);
        if (b > a) out.push_back({s.jurisdiction, b - a});
        at += s.miles;
    }
    if (back) std::reverse(out.begin(), out.end());
    return out;
}

// Whether shares lie in more than one country.
bool Crosses(const JurisdictionMap& map, std::span<const JurisdictionShare> shares) {
    const std::string* country = nullptr;
    for (const auto& s : shares) {
        if (s.jurisdiction < 0) continue;
        const std::string& c = map.At(s.jurisdiction).country;
        if (country && *country != c) return true;
        country = &c;
    }
    return false;
}

}  // namespace



RouteEngine::RouteEngine(const IRouteData& data) : data_(data) {}

RouteEngine::~RouteEngine() {
    stop_ = true;
    if (builder_.joinable()) builder_.join();
}

void RouteEngine::PrepareHierarchy() {
    if (builder_.joinable() || owned_) return;
    owned_ = MakeHierarchy(nullptr);
    hierarchy_.store(owned_.get(), std::memory_order_release);
}

void RouteEngine::StartHierarchy() {
    if (builder_.joinable() || owned_) return;
    {
        const std::lock_guard<std::mutex> hold(buildLock_);
        building_ = true;
    }
    builder_ = std::thread([this] {
        if (data_.HoldsEveryHighway()) Pieces();  // found here rather than at the first route
        auto h = MakeHierarchy(&stop_);
        if (h) {
            owned_ = std::move(h);
            hierarchy_.store(owned_.get(), std::memory_order_release);
        }
        const std::lock_guard<std::mutex> hold(buildLock_);
        building_ = false;
        built_.notify_all();
    });
}

const RouteEngine::Hierarchy* RouteEngine::HierarchyFor(const RouteOptions& o) const {
    if (!UsesHierarchy(o)) return nullptr;
    if (const Hierarchy* h = hierarchy_.load(std::memory_order_acquire)) return h;
    std::unique_lock<std::mutex> hold(buildLock_);
    built_.wait(hold, [this] { return !building_; });
    return hierarchy_.load(std::memory_order_acquire);
}

bool RouteEngine::StartHierarchy(const std::string& file, std::string* why) {
    if (builder_.joinable() || owned_) return HasHierarchy();
    std::string error;
    if (!LoadHierarchy(file, error)) {
        if (why) *why = error;
        StartHierarchy();
        return false;
    }
    if (data_.HoldsEveryHighway()) builder_ = std::thread([this] { Pieces(); });
    return true;
}

bool RouteEngine::SaveHierarchy(const std::string& file, std::string& error) const {
    const Hierarchy* h = hierarchy_.load(std::memory_order_acquire);
    if (!h) {
        error = file + ": no hierarchy to write";
        return false;
    }
    Hierarchy graph;
    std::vector<ContractionHierarchy::Arc> arcs;
    HierarchyGraph(graph, arcs);
    return h->ch.Save(file, ContractionHierarchy::Fingerprint(data_.NodeCount(), arcs), error);
}

bool RouteEngine::LoadHierarchy(const std::string& file, std::string& error) {
    if (builder_.joinable() || owned_) {
        error = file + ": the engine has its hierarchy already";
        return false;
    }
    auto h = std::make_unique<Hierarchy>();
    std::vector<ContractionHierarchy::Arc> arcs;
    HierarchyGraph(*h, arcs);
    if (!h->ch.Load(file, ContractionHierarchy::Fingerprint(data_.NodeCount(), arcs), error)) return false;
    owned_ = std::move(h);
    hierarchy_.store(owned_.get(), std::memory_order_release);
    return true;
}

void RouteEngine::HierarchyGraph(Hierarchy& h, std::vector<ContractionHierarchy::Arc>& arcs) const {
    const JurisdictionMap& map = data_.Jurisdictions();
    h.countryOk.assign(static_cast<size_t>(map.Count()), 1);
    for (int j = 0; j < map.Count(); ++j)
        if (map.At(j).country == kMexico) h.countryOk[static_cast<size_t>(j)] = 0;
    const RouteOptions usual;
    arcs.clear();
    h.firstArc.clear();
    h.firstArc.reserve(static_cast<size_t>(data_.NodeCount()) + 1);
    std::uint32_t id = 0;
    for (int u = 0; u < data_.NodeCount(); ++u) {
        h.firstArc.push_back(id);
        for (const RoadEdge& e : data_.EdgesFrom(u)) {
            bool ok = true;
            for (const auto& s : data_.Shares(e))
                if (s.jurisdiction >= 0 && !h.countryOk[static_cast<size_t>(s.jurisdiction)]) ok = false;
            if (ok)
                arcs.push_back({static_cast<std::uint32_t>(u), e.to,
                                Weight(e.miles, e.minutes, data_.RoadOf(e).roadClass, e.toll, e.crossing, usual), id,
                                KeptLength(e.miles)});
            ++id;
        }
    }
    h.firstArc.push_back(id);
}

std::unique_ptr<RouteEngine::Hierarchy> RouteEngine::MakeHierarchy(const std::atomic<bool>* stop) const {
    auto h = std::make_unique<Hierarchy>();
    std::vector<ContractionHierarchy::Arc> arcs;
    HierarchyGraph(*h, arcs);
    if (!h->ch.Build(data_.NodeCount(), arcs, stop)) return nullptr;
    return h;
}

RouteEngine::Piece RouteEngine::Connector(LatLon from, int jf, LatLon to, int jt, const std::string& endName) const {
    Piece p;
    p.from = from;
    p.to = to;
    p.road = &kConnectorRoad;
    p.miles = GreatCircleMiles(from, to) * kConnectorFactor;
    p.minutes = p.miles / kConnectorMph * 60.0;
    SplitByJurisdiction(data_.Jurisdictions(), from, jf, to, jt, p.miles, p.shares);
    p.crossing = Crosses(data_.Jurisdictions(), p.shares);
    p.endName = &endName;
    return p;
}

// The part of an entry's stretch from fraction f0 to f1 (f1 < f0: backwards).
RouteEngine::Piece RouteEngine::Along(const Entry& e, double f0, double f1, const std::string& endName) const {
    Piece p;
    const LatLon u = data_.NodePos(e.from), v = data_.NodePos(static_cast<int>(e.edge->to));
    p.from = Interpolate(u, v, f0);
    p.to = Interpolate(u, v, f1);
    p.road = &data_.RoadOf(*e.edge);
    p.miles = e.edge->miles * std::fabs(f1 - f0);
    p.minutes = e.edge->minutes * std::fabs(f1 - f0);
    p.toll = e.edge->toll;
    p.shares = SliceShares(data_.Shares(*e.edge), f0, f1);
    p.crossing = Crosses(data_.Jurisdictions(), p.shares);
    p.endName = &endName;
    // The link it runs on, in its direction of travel.
    const int to = static_cast<int>(e.edge->to);
    if (f1 >= f0) {
        p.link = LinkId(e.from, static_cast<size_t>(e.edge - data_.EdgesFrom(e.from).data()));
    } else {
        const auto back = data_.EdgesFrom(to);
        for (size_t i = 0; i < back.size(); ++i)
            if (static_cast<int>(back[i].to) == e.from && back[i].road == e.edge->road && back[i].miles == e.edge->miles)
                p.link = LinkId(to, i);
    }
    return p;
}

// The piece of a network edge from a node.
RouteEngine::Piece RouteEngine::EdgePiece(int from, const RoadEdge& edge) const {
    Piece p;
    p.from = data_.NodePos(from);
    p.to = data_.NodePos(static_cast<int>(edge.to));
    p.road = &data_.RoadOf(edge);
    p.miles = edge.miles;
    p.minutes = edge.minutes;
    p.toll = edge.toll;
    const auto shares = data_.Shares(edge);
    p.shares.assign(shares.begin(), shares.end());
    p.endName = &data_.NodeName(static_cast<int>(edge.to));
    p.link = LinkId(from, static_cast<size_t>(&edge - data_.EdgesFrom(from).data()));
    return p;
}

double RouteEngine::WayCost(const std::vector<Piece>& way, const RouteOptions& o,
                            const std::vector<char>& countryOk) const {
    double w = 0;
    for (const Piece& p : way) {
        if (!Allowed(p.shares, countryOk)) return kInf;
        double pw = Weight(p.miles, p.minutes, p.road->roadClass, p.toll, p.crossing, o);
        if (o.links && p.link >= 0) pw *= o.links->Factor(static_cast<std::uint32_t>(p.link));
        w += pw;
    }
    return w;
}

void RouteEngine::WaysOf(const RouteStop& a, const RouteStop& b, const std::vector<Join>& joinsA,
                         const std::vector<Join>& joinsB, const RouteOptions& o, const std::vector<char>& countryOk,
                         LegWays& ways, bool withStarts) const {
    // The ways from the first stop onto the network (to each end of its stretches) and from the network to the
    // second stop, the cheapest per node.
    auto keep = [&](std::vector<LegWays::Way>& list, int node, std::vector<Piece> way) {
        const double w = WayCost(way, o, countryOk);
        if (w == kInf) return;
        for (LegWays::Way& old : list)
            if (old.node == node) {
                if (w < old.cost) old = {node, w, std::move(way), 0};
                return;
            }
        list.push_back({node, w, std::move(way), 0});
    };
    for (const auto& [e, c] : joinsA) {
        if (!withStarts) break;
        if (!e.edge) {
            keep(ways.starts, e.from, {c});
            continue;
        }
        const int v = static_cast<int>(e.edge->to);
        keep(ways.starts, e.from, {c, Along(e, e.t, 0, data_.NodeName(e.from))});
        keep(ways.starts, v, {c, Along(e, e.t, 1, data_.NodeName(v))});
    }
    for (const auto& [e, c] : joinsB) {
        if (!e.edge) {
            keep(ways.ends, e.from, {c});
            continue;
        }
        const int v = static_cast<int>(e.edge->to);
        keep(ways.ends, e.from, {Along(e, 0, e.t, b.label), c});
        keep(ways.ends, v, {Along(e, 1, e.t, b.label), c});
    }
    for (auto* list : {&ways.starts, &ways.ends})
        for (LegWays::Way& w : *list) w.miles = KeptMiles(w.pieces);

    // Ways that need no node: the stops side by side, or both on one stretch.
    auto offer = [&](std::vector<Piece> way) {
        const double w = WayCost(way, o, countryOk);
        if (w < ways.direct) {
            ways.direct = w;
            ways.directPieces = std::move(way);
        }
    };
    if (GreatCircleMiles(a.pos, b.pos) < (data_.HoldsEveryHighway() ? kDirectMilesEveryHighway : kDirectMiles)) {
        Piece direct = Connector(a.pos, a.jurisdiction, b.pos, b.jurisdiction, b.label);
        if (OverLand(data_.Jurisdictions(), direct.from, direct.to, direct.crossing)) offer({std::move(direct)});
    }
    for (const auto& [ea, ca] : joinsA)
        for (const auto& [eb, cb] : joinsB)
            if (ea.edge && ea.edge == eb.edge) {
                Piece onto = ca;
                onto.endName = &b.label;
                offer({std::move(onto), Along(ea, ea.t, eb.t, b.label), cb});
            }
}

bool RouteEngine::FindLeg(const RouteStop& a, const RouteStop& b, const std::vector<Join>& joinsA,
                          const std::vector<Join>& joinsB, const RouteOptions& o, const std::vector<char>& countryOk,
                          std::vector<Piece>& pieces) const {
    LegWays ways;
    WaysOf(a, b, joinsA, joinsB, o, countryOk, ways, true);
    auto& starts = ways.starts;
    auto& ends = ways.ends;
    double best = ways.direct;
    const double speedForEstimate = o.type == RouteType::Shortest ? 0.0 : kFastestMph;
    auto estimate = [&](LatLon p) {
        const double gc = GreatCircleMiles(p, b.pos);
        return speedForEstimate > 0 ? gc / speedForEstimate * 60.0 : gc;
    };
    auto append = [&pieces](std::vector<Piece>& way) {
        for (Piece& p : way)
            if (p.miles > kLeastPieceMiles) pieces.push_back(std::move(p));
    };
    auto appendWay = [&](std::vector<LegWays::Way>& list, int node) {
        for (LegWays::Way& w : list)
            if (w.node == node) {
                append(w.pieces);
                return;
            }
    };
    // The usual route: the hierarchy's search between the same entries and exits at the same costs.
    const Hierarchy* hierarchy = HierarchyFor(o);
    if (hierarchy && countryOk == hierarchy->countryOk) {
        std::vector<ContractionHierarchy::Seed> from, to;
        for (const auto& w : starts) from.push_back({w.node, w.cost});
        for (const auto& w : ends) to.push_back({w.node, w.cost});
        const ContractionHierarchy::Path path = hierarchy->ch.Query(from, to);
        if (path.cost >= best) {
            if (best == kInf) return false;
            append(ways.directPieces);
            return true;
        }
        appendWay(starts, path.source);
        std::vector<Piece> middle;
        for (const std::uint32_t id : path.arcs) {
            const auto& first = hierarchy->firstArc;
            const int node = static_cast<int>(std::upper_bound(first.begin(), first.end(), id) - first.begin()) - 1;
            middle.push_back(EdgePiece(node, data_.EdgesFrom(node)[id - first[static_cast<size_t>(node)]]));
        }
        append(middle);
        appendWay(ends, path.target);
        return true;
    }

    // Any other route: A* from the entries, each at its cost, to the exits.
    const int n = data_.NodeCount();
    std::vector<double> dist(static_cast<size_t>(n), kInf);
    std::vector<std::pair<int, const RoadEdge*>> prev(static_cast<size_t>(n), {-1, nullptr});
    std::vector<double> toTarget(static_cast<size_t>(n), kInf);
    using Item = std::pair<double, int>;  // (cost + estimate, node)
    std::priority_queue<Item, std::vector<Item>, std::greater<>> open;
    for (const auto& w : starts) {
        dist[static_cast<size_t>(w.node)] = w.cost;
        open.push({w.cost + estimate(data_.NodePos(w.node)), w.node});
    }
    for (const auto& w : ends) toTarget[static_cast<size_t>(w.node)] = w.cost;
    int bestNode = -1;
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
            double w = Weight(e.miles, e.minutes, road.roadClass, e.toll, e.crossing, o);
            if (o.links) w *= o.links->Factor(LinkId(node, i));
            const double nd = dist[u] + w;
            if (nd >= dist[e.to]) continue;
            if (!Allowed(data_.Shares(e), countryOk)) continue;
            dist[e.to] = nd;
            prev[e.to] = {node, &e};
            open.push({nd + estimate(data_.NodePos(static_cast<int>(e.to))), static_cast<int>(e.to)});
        }
    }
    if (best == kInf) return false;
    if (bestNode < 0) {  // a way without the graph won
        append(ways.directPieces);
        return true;
    }
    std::vector<Piece> middle;
    int node = bestNode;
    while (prev[static_cast<size_t>(node)].first >= 0) {
        const auto [from, edge] = prev[static_cast<size_t>(node)];
        middle.push_back(EdgePiece(from, *edge));
        node = from;
    }
    appendWay(starts, node);
    std::reverse(middle.begin(), middle.end());
    append(middle);
    appendWay(ends, bestNode);
    return true;
}

std::vector<char> RouteEngine::CountriesAllowed(const std::vector<RouteStop>& stops, const RouteOptions& o) const {
    const JurisdictionMap& map = data_.Jurisdictions();
    std::vector<char> countryOk(static_cast<size_t>(map.Count()), o.bordersOpen ? 1 : 0);
    // Mexico is entered only by a trip with a stop there, whatever the borders option: no road of the US or
    // Canada is shortened through it, and its border crossings are slow.
    const bool mexicoStop = std::any_of(stops.begin(), stops.end(), [&](const RouteStop& s) {
        return s.jurisdiction >= 0 && map.At(s.jurisdiction).country == kMexico;
    });
    if (!mexicoStop)
        for (int j = 0; j < map.Count(); ++j)
            if (map.At(j).country == kMexico) countryOk[static_cast<size_t>(j)] = 0;
    if (!o.bordersOpen)
        for (const auto& s : stops)
            if (s.jurisdiction >= 0)
                for (int j = 0; j < map.Count(); ++j)
                    if (map.At(j).country == map.At(s.jurisdiction).country) countryOk[static_cast<size_t>(j)] = 1;
    return countryOk;
}

RouteResult RouteEngine::Run(const std::vector<RouteStop>& stopsIn, const RouteOptions& o) const {
    if (stopsIn.size() < 2) {
        RouteResult r;
        r.unit = o.unit;
        r.error = "A route needs at least two stops";
        return r;
    }
    const JurisdictionMap& map = data_.Jurisdictions();
    std::vector<RouteStop> stops = stopsIn;
    for (auto& s : stops)
        if (s.jurisdiction < 0) s.jurisdiction = map.Locate(s.pos);
    return RunWithin(stops, o, CountriesAllowed(stops, o));
}

bool RouteEngine::FindLegAcross(const std::vector<RouteStop>& stops, const LegPlan& way, const RouteOptions& o,
                                std::vector<Piece>& pieces) const {
    // Closed borders keep a leg in its trip's countries where its roads allow. A leg whose only way lies through
    // another country still goes, and only that leg: Alaska's roads meet the other states' only through Yukon and
    // British Columbia, while the trip's other legs keep to their own country.
    if (o.bordersOpen) return false;
    RouteOptions open = o;
    open.bordersOpen = true;
    pieces.clear();
    return FindLeg(way.from, way.to, way.joinsFrom, way.joinsTo, open, CountriesAllowed(stops, open), pieces);
}

RouteResult RouteEngine::RunWithin(const std::vector<RouteStop>& stops, const RouteOptions& o,
                                   const std::vector<char>& countryOk) const {
    RouteResult r;
    r.unit = o.unit;
    const JurisdictionMap& map = data_.Jurisdictions();
    const double k = o.unit == DistanceUnit::Kilometers ? kKmPerMile : 1.0;
    std::vector<int> order;  // jurisdictions of the trip in order of first entry
    std::vector<double> total, toll;
    auto add = [](std::vector<JurisdictionDistance>& list, const Jurisdiction& j, double d, bool isToll) {
        auto it = std::find_if(list.begin(), list.end(), [&](const auto& x) { return x.code == j.code; });
        if (it == list.end()) it = list.insert(list.end(), {j.code, j.country, 0, 0, 0});
        it->total += d;
        (isToll ? it->toll : it->free) += d;
    };
    const std::vector<LegPlan> plan = PlanLegs(stops, o, countryOk);
    for (size_t leg = 0; leg + 1 < stops.size(); ++leg) {
        const LegPlan& way = plan[leg];
        std::vector<Piece> pieces;
        if (way.found) {
            for (const Piece& p : way.pieces)
                if (p.miles > kLeastPieceMiles) pieces.push_back(p);
        } else if (!FindLeg(way.from, way.to, way.joinsFrom, way.joinsTo, o, countryOk, pieces) &&
                   !FindLegAcross(stops, way, o, pieces)) {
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
        r.shape.push_back(way.from.pos);  // a town left from a road: that point
        r.shapeMiles.push_back(miles);
        r.shapeMinutes.push_back(minutes);
        r.shapeLink.push_back(-1);
        RouteSegment* seg = nullptr;
        LatLon segStart{}, segEnd{};
        // Where the segment's last share ends: a junction or stop (its name), or a line between two jurisdictions.
        const std::string* segEndName = nullptr;
        int lineFrom = -1, lineTo = -1;
        auto code = [&map](int j) { return j >= 0 ? map.At(j).code : std::string(); };
        auto finish = [&] {
            if (!seg) return;
            seg->direction = CompassDirection(segStart, segEnd);
            seg->interchange = segEndName ? *segEndName : code(lineFrom) + "/" + code(lineTo) + " Line";
        };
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
                const std::string& state = s.jurisdiction >= 0 ? map.At(s.jurisdiction).code : kNoCode;
                if (!seg || seg->state != state || seg->road != p.road->name || seg->toll != p.toll) {
                    finish();
                    r.segments.push_back({state, p.road->name, "", "", 0, 0, p.toll, static_cast<int>(leg)});
                    seg = &r.segments.back();
                    segStart = from;
                }
                seg->distance += d;
                seg->minutes += minutes;
                segEnd = to;
                if (i + 1 < p.shares.size()) {
                    segEndName = nullptr;
                    lineFrom = s.jurisdiction;
                    lineTo = p.shares[i + 1].jurisdiction;
                } else {
                    segEndName = p.endName ? p.endName : &kNoCode;
                }
            }
        }
        finish();
        r.distance += out.distance;
        r.minutes += out.minutes;
        r.legs.push_back(std::move(out));
    }
    r.ok = true;
    return r;
}

}  // namespace routing
