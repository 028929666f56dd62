// The route engine's own parts shared by its sources (RouteEngine.cpp, RouteEngineJoins.cpp,
// RouteEngineDistances.cpp): the weights, the pieces of a way and the places where a stop joins the network.
#pragma once

#include <algorithm>
#include <limits>
#include <numbers>
#include <string>
#include <string_view>
#include <vector>

#include "platform/routing/ContractionHierarchy.h"
#include "platform/routing/RouteEngine.h"

namespace routing::engine {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kMilesPerDegree = 3958.8 * std::numbers::pi / 180.0;  // of latitude (the earth's mean radius)
constexpr double kConnectorFactor = 1.2;  // the way from a place to the network is not straight either
constexpr double kConnectorMph = 40.0;
constexpr double kFastestMph = 85.0;      // no stretch is quicker: keeps the A* estimate a lower bound
constexpr double kDirectMiles = 30.0;     // stops closer than this may also be joined without the network ...
constexpr double kDirectMilesEveryHighway = 2.0;  // ... or than this on a network that holds every highway
constexpr int kJoins = 5;                 // stretches a stop may join
constexpr int kNearNodes = 12;            // nodes whose stretches are looked at
constexpr double kConnectorReach = 60.0;  // ... within this many miles
constexpr double kFarthestJoin = 600.0;   // a stop on no road joins the nearest within this
constexpr double kJoinsWithin = 2.0;      // a stop joins the stretches this many times as far as the nearest ...
constexpr double kJoinSlackMiles = 2.0;   // ... and this many miles more
constexpr int kTownJoins = 4;             // roads passing through a stop's town that it joins besides
// A town on the way lies on a road that passes within its built-up area: a disc of its people at 1,000 a square mile
// (the least density the Census Bureau counts as urban), sqrt(2,500 / 1,000) times its streets' reach (a disc at
// 2,500): a city's bypass runs at its edge (I-39 six miles east of Madison's centre, US-30 south of Cedar Rapids).
constexpr double kOnTheWayReach = 1.58;
constexpr double kClassReach = 5.0;       // a freeway or highway this near joins a stop whose nearest roads are lesser
constexpr double kLeastPieceMiles = 0.01; // shorter pieces are left out of a route
inline const Road kConnectorRoad{"local", RoadClass::Local, {}};
constexpr std::string_view kMexico = "MX";
inline const std::string kNoCode;  // the state of a share in no jurisdiction

// Cost of a stretch for the route type: minutes (or miles for the shortest route), weighted by what the type
// wants to avoid; a stretch that crosses between countries costs the customs wait besides.
inline double Weight(double miles, double minutes, RoadClass cls, bool toll, bool crossing, const RouteOptions& o) {
    double w = o.type == RouteType::Shortest ? miles : minutes;
    if (crossing && o.type != RouteType::Shortest) w += kCustomsMinutes;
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

// The miles a piece of this length adds to a route.
inline double KeptLength(double miles) { return miles > kLeastPieceMiles ? miles : 0.0; }

// Whether a route of these options is the usual one the hierarchy was built for (its countries aside).
inline bool UsesHierarchy(const RouteOptions& o) { return o.type == RouteType::Practical && !o.avoidTolls && !o.links; }

inline bool Allowed(std::span<const JurisdictionShare> shares, const std::vector<char>& countryOk) {
    for (const auto& s : shares)
        if (s.jurisdiction >= 0 && !countryOk[static_cast<size_t>(s.jurisdiction)]) return false;
    return true;
}

// The miles of the pieces a route keeps.
template <class Pieces>
double KeptMiles(const Pieces& way) {
    double miles = 0;
    for (const auto& p : way) miles += KeptLength(p.miles);
    return miles;
}

// A way onto the network runs on land and stays in the stop's country: no connector across a large lake or a
// border (the bridges and crossings are stretches of the network), unless a stop has no other way on or off.
// Water between land and land only: a stop on an island or a shore too small for the map stands in water.
bool OverLand(const JurisdictionMap& map, LatLon from, LatLon to, bool crossing);

}  // namespace routing::engine

namespace routing {

// The usual route's weights preprocessed (see PrepareHierarchy): arc ids number the network's edges node by node.
struct RouteEngine::Hierarchy {
    ContractionHierarchy ch;
    std::vector<char> countryOk;  // the jurisdictions its graph enters
    std::vector<std::uint32_t> firstArc;  // id of each node's first edge; one more at the end
};

struct RouteEngine::Piece {
    LatLon from, to;
    const Road* road = nullptr;
    double miles = 0, minutes = 0;
    bool toll = false;
    bool crossing = false;  // its shares lie in two countries
    std::vector<JurisdictionShare> shares;
    const std::string* endName = nullptr;  // where it ends: a stop's label, a node's or road's name (all outlive the run)
    std::int64_t link = -1;  // network edge (LinkId), -1 for a connector
};

// Where a stop joins the network: the point of a stretch nearest to it. `from` -> `edge` is the stretch (from the
// lower-numbered node, so a stretch found from either end is the same), `t` the fraction of the way along it;
// without an edge the point is the node `from` itself (the stretch's nearest point is its end).
struct RouteEngine::Entry {
    int from = -1;
    const RoadEdge* edge = nullptr;
    double t = 0;
    LatLon pos;
    double gap = 0;  // great-circle miles from the stop
};

struct RouteEngine::Join {
    Entry entry;
    Piece connector;
};

// A way from a stop onto the network at a node, or from a node to a stop, at its cost for the route; `miles` counts
// the pieces a route keeps (those over a hundredth of a mile).
struct RouteEngine::LegWays {
    struct Way {
        int node;
        double cost;
        std::vector<Piece> pieces;
        double miles;
    };
    std::vector<Way> starts, ends;
    double direct = engine::kInf;  // the cheapest way without a node: the stops side by side, or both on one stretch
    std::vector<Piece> directPieces;
};

// One way a trip may meet a stop (its states, the stop itself first): in to the stop and out again by any of its
// ways, or, for a town between two other stops, in by one of its roads and on from the point where that way in left
// the road.
struct RouteEngine::StopState {
    const RouteStop* at;        // the stop, the trip's own (the pieces name it)
    RouteStop leave;            // where the next leg starts: the stop, or the stop placed at that point
    std::vector<Join> in, out;  // the joins a leg arrives by and the next leaves by
};

// A leg as the trip's plan has it: from where, leaving by which joins, arriving by which; with its way when the
// plan's own searches found it.
struct RouteEngine::LegPlan {
    RouteStop from, to;
    std::vector<Join> joinsFrom, joinsTo;
    bool found = false;
    std::vector<Piece> pieces;
};

struct RouteEngine::StateWay {
    double cost = engine::kInf;
    int came = -1;
    std::vector<Piece> onto, off;  // onto the network and off it (a way that needs none: all of it in `onto`)
    std::vector<std::pair<int, const RoadEdge*>> stretches;  // the network's stretches between, each from its node
};

}  // namespace routing
