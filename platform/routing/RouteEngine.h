// Routes a trip through its stops over a road network: the quickest or shortest way per leg, with distances per
// jurisdiction, toll and non-toll, and the segments of the turn-by-turn report.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/routing/ContractionHierarchy.h"
#include "platform/routing/IRouteData.h"
#include "platform/routing/RouteTypes.h"

namespace routing {

/// Stateless over the data it borrows (which must outlive it); Run() may be called from several threads.
class RouteEngine {
public:
    explicit RouteEngine(const IRouteData& data);
    ~RouteEngine();
    RouteEngine(const RouteEngine&) = delete;
    RouteEngine& operator=(const RouteEngine&) = delete;

    /// Preprocesses the network into contraction hierarchies for the usual route (practical, tolls allowed, no
    /// avoided or favoured links, open borders, Mexico not entered); the legs of such routes are then found by the
    /// hierarchy's search at the same costs, the others still by A*. Call once.
    void PrepareHierarchy();
    /// The same on a thread of its own: the usual route waits for the hierarchy (a few seconds on the whole
    /// network) rather than go by A*, which may take another way of the same cost, so that a trip gets the same
    /// miles, states and segments in a process's first seconds as later. The engine's end stops the work. On a
    /// network that holds every highway the thread first finds the network's pieces, which the stops' joins ask for.
    void StartHierarchy();
    /// Takes the hierarchy from a file SaveHierarchy wrote for this network when there is one (with the network's
    /// pieces then found on the thread); else, with the reason in `why` (the file missing, short, damaged, or of
    /// another network or weighing), builds it on its thread as StartHierarchy() does. True when read from the file.
    bool StartHierarchy(const std::string& file, std::string* why = nullptr);
    /// Writes the hierarchy (once it is built) to a file, with a fingerprint of the network's arcs and their weights
    /// for the usual route; false with the reason.
    [[nodiscard]] bool SaveHierarchy(const std::string& file, std::string& error) const;
    /// Reads the hierarchy from a file SaveHierarchy wrote for this network and weighing, before any route is run:
    /// routes then go by it exactly as by one built here. False with the reason, the engine as it was, for a file
    /// that is missing, short, damaged, or of another network or weighing.
    bool LoadHierarchy(const std::string& file, std::string& error);
    bool HasHierarchy() const { return hierarchy_.load(std::memory_order_acquire) != nullptr; }

    /// Routes through the stops in order. Fewer than two stops, or a leg with no way between its stops (an island),
    /// give ok = false with the reason; nothing is thrown. Closed borders keep the route out of the countries none
    /// of the stops lies in where it can; a leg that has no way without them (Alaska to the other states) crosses.
    RouteResult Run(const std::vector<RouteStop>& stops, const RouteOptions& options) const;

    /// The distance of the route from one stop to each of many, in the options' unit, as Run({from, to}) gives it;
    /// ok = false where Run finds no way. All of them at once: the usual route by one sweep of the hierarchy, any
    /// other by one search of the whole network; a stop that changes the countries the route may enter (one in
    /// Mexico, or across closed borders) is routed on its own.
    struct Reach {
        bool ok = false;
        double distance = 0;
    };
    std::vector<Reach> DistancesFrom(const RouteStop& from, const std::vector<RouteStop>& to,
                                     const RouteOptions& options) const;

private:
    struct Piece;  // one stretch of the way: an edge, a part of one, or a connector
    /// The points where a stop may join the network: the nearest points of the stretches near it, nearest first.
    struct Entry;
    /// On a network that holds every highway: the stretches of the nodes nearest p, and any passing nearer.
    std::vector<Entry> Entries(LatLon p) const;
    /// The nearest point of each road passing within `reach` miles of p, save those of the roads given, nearest
    /// first, up to `count` of them.
    std::vector<Entry> RoadsWithin(LatLon p, double reach, const std::vector<std::uint32_t>& skipRoads,
                                   size_t count) const;
    std::vector<Entry> EntriesOfMainRoads(LatLon p) const;
    /// An entry with its connector, from the stop or to it.
    struct Join;
    std::vector<Join> JoinsOf(const RouteStop& stop, bool toStop) const;
    std::vector<Join> JoinsOfMainRoads(const RouteStop& stop, bool toStop) const;
    const std::vector<int>& Pieces() const;
    /// The ways of a leg that reach the network (starts), leave it (ends), and those that need no node.
    struct LegWays;
    void WaysOf(const RouteStop& a, const RouteStop& b, const std::vector<Join>& joinsA,
                const std::vector<Join>& joinsB, const RouteOptions& o, const std::vector<char>& countryOk,
                LegWays& ways, bool withStarts) const;
    /// The leg from a (leaving by joinsA) to b (arriving by joinsB).
    bool FindLeg(const RouteStop& a, const RouteStop& b, const std::vector<Join>& joinsA,
                 const std::vector<Join>& joinsB, const RouteOptions& o, const std::vector<char>& countryOk,
                 std::vector<Piece>& pieces) const;
    /// Where a route may leave a town stop between two others by the road it came in on: each of its joins within
    /// its streets' reach and in its own state, with no way out of town.
    std::vector<Join> PassingJoins(const RouteStop& stop, const std::vector<Join>& joins) const;
    /// A town between two other stops where the quickest route between those passes within its built-up area
    /// (kOnTheWayReach times its streets' reach, RouteEngineOnTheWay.cpp): that route's point nearest it, in its own
    /// state or province, with no way in.
    std::optional<Join> OnTheWayJoin(const std::vector<RouteStop>& stops, size_t k, const RouteOptions& o,
                                     const std::vector<char>& countryOk) const;
    /// How each leg of a trip leaves its first stop and reaches its second (RouteEnginePassing.cpp): a town between
    /// two other stops may be left from the point where the route came in, whichever makes the whole trip cheapest.
    struct LegPlan;
    struct StopState;
    std::vector<LegPlan> PlanLegs(const std::vector<RouteStop>& stops, const RouteOptions& o,
                                  const std::vector<char>& countryOk) const;
    bool MayJoinDirectly(const RouteStop& a, const std::vector<Join>& joinsA, const RouteStop& b,
                         const std::vector<Join>& joinsB) const;
    /// The cheapest way of a leg to each state of its second stop from any state of its first (each at the trip's
    /// cost so far): its cost, the state it came from and its pieces.
    struct StateWay;
    std::vector<StateWay> LegCosts(const std::vector<StopState>& from, const std::vector<double>& costFrom,
                                   const std::vector<StopState>& to, const RouteOptions& o,
                                   const std::vector<char>& countryOk) const;
    Piece Connector(LatLon from, int jf, LatLon to, int jt, const std::string& endName) const;
    Piece Along(const Entry& e, double f0, double f1, const std::string& endName) const;
    Piece EdgePiece(int from, const RoadEdge& edge) const;
    double WayCost(const std::vector<Piece>& way, const RouteOptions& o, const std::vector<char>& countryOk) const;
    /// Run over stops whose jurisdictions are known, entering only the jurisdictions allowed; with closed borders a
    /// leg that has no way within them crosses (FindLegAcross).
    RouteResult RunWithin(const std::vector<RouteStop>& stops, const RouteOptions& o,
                          const std::vector<char>& countryOk) const;
    /// A leg that closed borders leave without a way, routed as with open borders; false with open borders or when
    /// the leg has no way at all.
    bool FindLegAcross(const std::vector<RouteStop>& stops, const LegPlan& way, const RouteOptions& o,
                       std::vector<Piece>& pieces) const;
    /// The countries' jurisdictions a route through the stops may enter (stops with their jurisdictions known).
    std::vector<char> CountriesAllowed(const std::vector<RouteStop>& stops, const RouteOptions& o) const;

    const IRouteData& data_;
    struct Hierarchy;
    /// The graph of the usual route's weights (its countries, each node's first arc, the arcs) a hierarchy is of.
    void HierarchyGraph(Hierarchy& h, std::vector<ContractionHierarchy::Arc>& arcs) const;
    std::unique_ptr<Hierarchy> MakeHierarchy(const std::atomic<bool>* stop) const;
    /// The hierarchy for a route of these options: none for the other kinds of route; for the usual one, while
    /// the thread builds it, the one it builds (waiting for it); none when there is none and none is coming.
    const Hierarchy* HierarchyFor(const RouteOptions& o) const;
    std::unique_ptr<const Hierarchy> owned_;
    std::atomic<const Hierarchy*> hierarchy_{nullptr};
    std::atomic<bool> stop_{false};
    mutable std::once_flag piecesOnce_;
    mutable std::vector<int> pieces_;  // the piece of the network of each node, 0 the largest
    std::thread builder_;
    mutable std::mutex buildLock_;
    mutable std::condition_variable built_;
    bool building_ = false;  // the thread is building the hierarchy (under buildLock_)
};

}  // namespace routing
