// Splitting the data files' tab-separated lines into fields, shared by the readers of the routing data.
#pragma once

#include <cmath>
#include <string_view>
#include <vector>

namespace routing {

// The fields of one line, separated by tabs; an empty line is one empty field.
inline std::vector<std::string_view> SplitTabs(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', start);
        out.push_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
        if (tab == std::string_view::npos) return out;
        start = tab + 1;
    }
}

// Whether a latitude and longitude read from a data file lie on the globe (finite, within 90 and 180 degrees).
inline bool IsOnGlobe(double lat, double lon) {
    return std::isfinite(lat) && std::isfinite(lon) && std::fabs(lat) <= 90 && std::fabs(lon) <= 180;
}

// The most points a boundary ring of the data may have (the largest has well under a million): a count beyond it
// is a damaged file, refused before anything is allocated for it.
inline constexpr int kMaxRingPoints = 10'000'000;

} // namespace routing
