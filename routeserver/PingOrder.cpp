// Putting a trip's pings in the order they were taken and leaving out the ones that cannot be where they say.
#include "routeserver/PingOrder.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>

namespace tkvs {

std::int64_t TripClock::Place(std::int64_t own, bool& shifted) {
    shifted = false;
    if (!known_) {
        known_ = true;
        first_ = latest_ = own;
        offset_ = 0;
        return own;
    }
    if (own >= latest_) {
        // In order, or the clock has caught up after a jump.
        offset_ = 0;
        latest_ = own;
        return own;
    }
    std::int64_t placed = own + offset_;
    if (placed < first_ - kLateSeconds) {
        // Hours before the trip began: the clock jumped back. The line keeps its place after the line before, and
        // the lines after it move with it.
        offset_ = latest_ - own;
        placed = latest_;
    }
    shifted = offset_ != 0;
    first_ = std::min(first_, placed);
    latest_ = std::max(latest_, placed);
    return placed;
}

double MilesBetween(std::int32_t latitude1, std::int32_t longitude1, std::int32_t latitude2,
                    std::int32_t longitude2) {
    constexpr double kRadians = 3.14159265358979323846 / 180.0 / 1e6;
    constexpr double kEarthMiles = 3958.8;
    const double lat1 = latitude1 * kRadians, lat2 = latitude2 * kRadians;
    const double dLat = lat2 - lat1, dLon = (static_cast<double>(longitude2) - longitude1) * kRadians;
    const double a = std::sin(dLat / 2) * std::sin(dLat / 2) +
                     std::cos(lat1) * std::cos(lat2) * std::sin(dLon / 2) * std::sin(dLon / 2);
    return 2 * kEarthMiles * std::asin(std::min(1.0, std::sqrt(a)));
}

namespace {

// Whether a truck cannot have gone from one ping to the other in the time between them; never for a ping whose
// time could not be read.
bool OutOfReach(const TimedLine& a, const TimedLine& b) {
    if (!a.timed || !b.timed)
        return false;
    const double hours = std::fabs(static_cast<double>(b.second - a.second)) / 3600.0;
    const double reach = kSameMomentMiles + kMostMilesPerHour * hours;
    // North-south and then east-west along a parallel is never shorter than the great circle: pings that near
    // (nearly every two in a row) are settled without a sine.
    constexpr double kMilesPerMillionth = 3958.8 * 3.14159265358979323846 / 180.0 / 1e6;
    const double bound = (std::fabs(static_cast<double>(b.latitude) - a.latitude) +
                          std::fabs(static_cast<double>(b.longitude) - a.longitude)) *
                         kMilesPerMillionth;
    if (bound <= reach)
        return false;
    return MilesBetween(a.latitude, a.longitude, b.latitude, b.longitude) > reach;
}

} // namespace

std::vector<std::size_t> LinesInTimeOrder(const std::vector<TimedLine>& lines) {
    std::vector<std::size_t> order(lines.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    const auto earlier = [&](std::size_t a, std::size_t b) { return lines[a].second < lines[b].second; };
    if (!std::is_sorted(order.begin(), order.end(), earlier))
        std::stable_sort(order.begin(), order.end(), earlier);

    // The pings in that order; a ping left out is taken from the list, so its neighbours meet.
    std::vector<std::size_t> pings;
    for (std::size_t i : order)
        if (lines[i].hasPosition)
            pings.push_back(i);
    std::vector<char> out(lines.size(), 0);
    for (bool changed = true; changed && pings.size() >= 3;) {
        changed = false;
        for (std::size_t k = 0; k < pings.size() && pings.size() >= 3;) {
            const TimedLine& p = lines[pings[k]];
            bool stray = false;
            if (p.timed) {
                // The two pings it is judged against: one on each side, or the next two at an end.
                std::size_t a, b;
                if (k == 0) {
                    a = 1;
                    b = 2;
                } else if (k + 1 == pings.size()) {
                    a = k - 1;
                    b = k - 2;
                } else {
                    a = k - 1;
                    b = k + 1;
                }
                const TimedLine& x = lines[pings[a]];
                const TimedLine& y = lines[pings[b]];
                stray = x.timed && y.timed && OutOfReach(x, p) && OutOfReach(p, y) && !OutOfReach(x, y);
            }
            if (stray) {
                out[pings[k]] = 1;
                pings.erase(pings.begin() + static_cast<std::ptrdiff_t>(k));
                changed = true;
            } else {
                ++k;
            }
        }
    }
    std::vector<std::size_t> kept;
    kept.reserve(order.size());
    for (std::size_t i : order)
        if (!out[i])
            kept.push_back(i);
    return kept;
}

} // namespace tkvs
