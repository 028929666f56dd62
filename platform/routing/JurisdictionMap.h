// The states, provinces and territories of North America with their boundaries, and the large lakes between them.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/routing/GeoPoint.h"
#include "platform/routing/PolygonIndex.h"

namespace routing {

/// One state, province or territory.
struct Jurisdiction {
    std::string code;     ///< two letters: "TX", "ON", "NX"
    std::string country;  ///< "US", "CA" or "MX"
    std::string name;     ///< "Texas", "Ontario", "Nuevo León"
};

/// An accented letter of French and Spanish names (two bytes of UTF-8 beginning 0xC3) as its plain capital ('E' for
/// "é" and "É"); 0 for any other pair of bytes.
char FoldAccentedLetter(unsigned char lead, unsigned char next);

/// Answers which jurisdiction holds a position. Positions on the large lakes answer none (-1), so that a line across
/// open water is given to the land on either side rather than to a state whose shore it never touched.
class JurisdictionMap {
public:
    /// Reads the boundary file and the lake file (formats in data/SOURCES.md); false with a message on failure.
    bool Load(const std::string& boundaryFile, const std::string& lakeFile, std::string& error);

    /// Adds a jurisdiction by hand (tests build small maps this way); call Build() after the last one.
    int Add(Jurisdiction j, const std::vector<PolygonIndex::Ring>& rings);
    void AddLake(const std::vector<PolygonIndex::Ring>& rings);
    void Build();

    /// Index of the jurisdiction holding p, -1 on water or outside every boundary.
    int Locate(LatLon p) const {
        const int land = land_.Locate(p);
        return land >= 0 && lakes_.Locate(p) >= 0 ? -1 : land;
    }

    /// Index of the jurisdiction with this code or name ("TX", "Texas"; case and accents ignored: "Quebec" is
    /// "Québec"), -1 when unknown.
    int Find(std::string_view code) const;

    int Count() const { return static_cast<int>(list_.size()); }
    const Jurisdiction& At(int index) const { return list_.at(static_cast<size_t>(index)); }

private:
    std::vector<Jurisdiction> list_;
    std::unordered_map<std::string, int> byCode_;
    PolygonIndex land_;
    PolygonIndex lakes_;
};

}  // namespace routing
