// What a route is asked for (stops, type, options) and what it answers (legs, jurisdictions, segments).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/routing/GeoPoint.h"

namespace routing {

/// The route types the trip sheets offer.
enum class RouteType {
    Practical,        ///< quickest on the roads a truck driver would take
    Shortest,         ///< least distance on the network
    NationalNetwork,  ///< keeps to the Interstates and the other national-network highways where it can
    TollDiscouraged,  ///< takes a toll road only where it saves a good deal of time
    Trailer53,        ///< routes a 53-foot trailer may use: the national network, as NationalNetwork
};

enum class DistanceUnit { Miles, Kilometers };

/// Preferences for single links of the network (avoid/favor link sets): a factor on a link's weight in the search.
class ILinkPreferences {
public:
    virtual ~ILinkPreferences() = default;
    /// 1 for a link without preference; above 1 avoids the link, below 1 favours it.
    virtual double Factor(std::uint32_t link) const = 0;
};

/// The stable id of edge `index` of `IRouteData::EdgesFrom(node)`: the same for the same network files.
inline std::uint32_t LinkId(int node, std::size_t index) {
    return (static_cast<std::uint32_t>(node) << 8) | static_cast<std::uint32_t>(index);
}

struct RouteOptions {
    RouteType type = RouteType::Practical;
    bool bordersOpen = true;  ///< closed: enter no country that none of the stops lies in, where a way without exists
    bool avoidTolls = false;  ///< use a toll road only where no other way exists
    DistanceUnit unit = DistanceUnit::Miles;
    const ILinkPreferences* links = nullptr;  ///< borrowed for the run; null: no link has a preference
};

/// A stop of a trip: a position and its jurisdiction (-1 to look it up), with a label for the reports.
struct RouteStop {
    LatLon pos;
    int jurisdiction = -1;
    std::string label;  ///< "Dallas, TX"
    /// How far the town's own streets reach from its position (a place or postal code; 0 for a position given by
    /// latitude/longitude). On a network that holds every highway, the stop also joins each road passing within
    /// this distance at its point nearest the stop, so a route comes into a city by the road on its own side
    /// instead of round to the road nearest the centre.
    double townMiles = 0;
};

/// Distance in one jurisdiction, in the route's unit.
struct JurisdictionDistance {
    std::string code;     ///< "MA"
    std::string country;  ///< "US"
    double total = 0;
    double toll = 0;
    double free = 0;      ///< total - toll
};

/// One line of the turn-by-turn report: a stretch on one road in one jurisdiction.
struct RouteSegment {
    std::string state;        ///< jurisdiction code
    std::string road;         ///< "I-90"; "local" for the way from a place to the network
    std::string direction;    ///< compass word of the stretch: "N", "SW", ...
    std::string interchange;  ///< where the stretch ends: the junction, the state line ("TX/OK Line") or the stop
    double distance = 0;
    double minutes = 0;
    bool toll = false;
    int leg = 0;
};

struct RouteLeg {
    std::string from, to;
    double distance = 0;
    double minutes = 0;
    std::vector<JurisdictionDistance> jurisdictions;  ///< in order of first entry
};

/// Answer of a route run. When `ok` is false, `error` says why and `failedLeg` names the leg (or -1).
struct RouteResult {
    bool ok = false;
    std::string error;
    int failedLeg = -1;
    DistanceUnit unit = DistanceUnit::Miles;
    double distance = 0;
    double minutes = 0;
    std::vector<RouteLeg> legs;
    std::vector<JurisdictionDistance> jurisdictions;  ///< whole trip, in order of first entry
    std::vector<RouteSegment> segments;
    std::vector<LatLon> shape;          ///< the route's points, stop to stop
    std::vector<double> shapeMiles;     ///< miles from the start at each point of `shape`
    std::vector<double> shapeMinutes;   ///< driving minutes from the start at each point of `shape`
    std::vector<size_t> legShapeStart;  ///< index in `shape` where each leg begins
    std::vector<std::int64_t> shapeLink;  ///< link id of the network stretch ending at each point of `shape`; -1
                                          ///< for a leg's first point and the way between a stop and the network
};

}  // namespace routing
