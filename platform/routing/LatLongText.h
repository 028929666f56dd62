// Reading and writing positions as text: "41.8781N,87.6298W", "41.8781,-87.6298", "0415241N,0873747W".
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/routing/GeoPoint.h"

namespace routing {

/// Reads a latitude/longitude text: two numbers separated by a comma, blanks, "/" or ";", each decimal degrees with
/// an optional sign, or seven digits of degrees, minutes and seconds (DDDMMSS); either may end in N, S, E or W.
/// Unmarked numbers are latitude then longitude. Answers nothing for any other text or a position off the globe.
std::optional<LatLon> ParseLatLongText(std::string_view text);

/// Writes "41.878100N,87.629800W" (six decimals, hemisphere letters).
std::string FormatLatLong(LatLon p);

}  // namespace routing
