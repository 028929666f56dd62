#include "platform/routing/RouteGeometry.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace routing {

namespace {

std::optional<LatLon> Along(const RouteResult& r, const std::vector<double>& measure, double at) {
    if (!r.ok || r.shape.empty() || measure.size() != r.shape.size()) return std::nullopt;
    if (at <= 0) return r.shape.front();
    const auto it = std::lower_bound(measure.begin(), measure.end(), at);
    if (it == measure.end()) return r.shape.back();
    const size_t i = static_cast<size_t>(it - measure.begin());
    if (i == 0) return r.shape.front();
    const double span = measure[i] - measure[i - 1];
    return Interpolate(r.shape[i - 1], r.shape[i], span > 0 ? (at - measure[i - 1]) / span : 1.0);
}

}  // namespace

std::optional<LatLon> PositionAtMiles(const RouteResult& route, double miles) {
    return Along(route, route.shapeMiles, miles);
}

std::optional<LatLon> PositionAtMinutes(const RouteResult& route, double minutes) {
    return Along(route, route.shapeMinutes, minutes);
}

std::optional<double> DistanceToLeg(const RouteResult& route, int leg, LatLon p, LatLon* nearest) {
    if (!route.ok || leg < 0 || static_cast<size_t>(leg) >= route.legShapeStart.size()) return std::nullopt;
    const size_t first = route.legShapeStart[static_cast<size_t>(leg)];
    const size_t last = static_cast<size_t>(leg) + 1 < route.legShapeStart.size()
                            ? route.legShapeStart[static_cast<size_t>(leg) + 1] - 1
                            : route.shape.size() - 1;
    // Nearest point of each stretch in a plane of miles around p; the answer is measured on the sphere.
    const double kx = 69.17 * std::cos(p.lat * 3.14159265358979 / 180), ky = 69.0;
    double best = -1;
    LatLon bestPoint = route.shape[first];
    for (size_t i = first; i <= last; ++i) {
        const LatLon a = route.shape[i], b = i < last ? route.shape[i + 1] : a;
        const double ax = (a.lon - p.lon) * kx, ay = (a.lat - p.lat) * ky;
        const double dx = (b.lon - a.lon) * kx, dy = (b.lat - a.lat) * ky;
        const double len2 = dx * dx + dy * dy;
        const double t = len2 > 0 ? std::clamp(-(ax * dx + ay * dy) / len2, 0.0, 1.0) : 0.0;
        const LatLon q = Interpolate(a, b, t);
        const double d = GreatCircleMiles(p, q);
        if (best < 0 || d < best) {
            best = d;
            bestPoint = q;
        }
    }
    if (nearest) *nearest = bestPoint;
    return best;
}

}  // namespace routing
