// A set of regions, each a list of rings, with a grid index that answers "which region holds this point" quickly.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/routing/GeoPoint.h"

namespace routing {

/// Regions are added as rings (even-odd rule, so holes are rings too), then Build() makes the grid.
/// Locate() costs one cell look-up and a few edge tests: each cell knows for each region whether its centre lies
/// inside, and the edges that cross it; the point's answer is the centre's answer flipped once per edge crossed.
class PolygonIndex {
public:
    using Ring = std::vector<LatLon>;

    /// Adds a region; answers its index (0, 1, ...). Rings need not be closed.
    int AddRegion(const std::vector<Ring>& rings);

    /// Builds the grid over every region added so far, with square cells of the given size in degrees.
    void Build(double cellDegrees = 0.25);

    /// Index of the first region that holds the point, -1 when none does (or Build() has not run).
    int Locate(LatLon p) const;

    int RegionCount() const { return static_cast<int>(regionEdges_.size()); }

private:
    struct Edge {
        double x1, y1, x2, y2;  // longitude, latitude
    };
    struct Entry {
        std::uint32_t region;
        std::uint32_t firstEdge;  // into edgeRefs_
        std::uint32_t edgeCount;
        bool centreInside;
    };

    std::vector<std::vector<Edge>> regionEdges_;
    std::vector<Edge> edges_;                  // all edges, regions one after the other
    std::vector<std::uint32_t> edgeRefs_;      // edges of each entry
    std::vector<Entry> entries_;               // entries of each cell
    std::vector<std::uint32_t> cellStart_;     // cell -> first entry; size cells + 1
    double minLon_ = 0, minLat_ = 0, cell_ = 1;
    int cols_ = 0, rows_ = 0;
};

}  // namespace routing
