// Positions along a routed trip and distances from a place to it, read from the route's shape.
#pragma once

#include <optional>

#include "platform/routing/RouteTypes.h"

namespace routing {

/// The position `miles` along the route (miles whatever the route's unit); the start for 0 or less, the end beyond
/// the route's length; nothing for a route that was not made.
std::optional<LatLon> PositionAtMiles(const RouteResult& route, double miles);

/// The position after `minutes` of driving, with the same limits.
std::optional<LatLon> PositionAtMinutes(const RouteResult& route, double minutes);

/// Straight-line miles from p to the nearest point of leg `leg` (counted from 0), and that point; nothing for a
/// leg the route does not have.
std::optional<double> DistanceToLeg(const RouteResult& route, int leg, LatLon p, LatLon* nearest = nullptr);

}  // namespace routing
