// Places (cities and towns with population and position) and postal codes, with the lookups the trip sheets use.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "platform/routing/GeoPoint.h"
#include "platform/routing/JurisdictionMap.h"

namespace routing {

/// One city or town.
struct Place {
    std::string name;      ///< "Dallas"
    int jurisdiction = -1; ///< index in the JurisdictionMap
    int population = 0;
    LatLon pos;
    double cosLat = 1;     ///< LatitudeCosine(pos.lat), set by PlaceIndex::Build()
};

/// How a lookup found its match.
enum class MatchKind { Place, PostalCode, LatLong };

/// One match of a lookup, self-contained so that callers can keep it.
struct PlaceMatch {
    MatchKind kind = MatchKind::Place;
    std::string city;        ///< place name, or for a position the nearest place
    std::string state;       ///< "TX"
    std::string country;     ///< "US"
    std::string postalCode;  ///< set for postal-code matches
    int population = 0;
    LatLon pos;
    bool exact = false;      ///< the text named this place exactly (not a partial name)
    std::int32_t place = -1; ///< for a place's match, its index in PlaceIndex::Places(); else -1

    /// "Dallas, TX", "75201 Dallas, TX", or the latitude/longitude text of a position.
    std::string Text() const;
};

struct LookupOptions {
    bool partialNames = false;  ///< also offer places whose name begins with the text
    bool usPostalCodes = true;
    bool caPostalCodes = true;
    size_t maxMatches = 100;
    /// A position's match names its nearest place and its state; when false they stay empty until NamePosition().
    bool namePositions = true;
};

/// Answer of a lookup: the matches best first; empty with a reason when nothing was found.
struct LookupResult {
    std::vector<PlaceMatch> matches;
    std::string error;
};

/// Place and postal-code index over a JurisdictionMap that it borrows (which must outlive it).
class PlaceIndex {
public:
    explicit PlaceIndex(const JurisdictionMap& map) : map_(map) {}

    /// Reads the place and postal-code files (formats in data/SOURCES.md); false with a message on failure.
    bool Load(const std::string& placeFile, const std::string& postalFile, std::string& error);

    /// Adds entries by hand (tests); call Build() after the last one.
    void AddPlace(Place p);
    void AddPostalCode(std::string code, int jurisdiction, LatLon pos, std::string city);
    void Build();

    /// Looks a text up: "City, ST", "City", a US ZIP ("75201", "75201-1234"), a Canadian postal code or its first
    /// three characters ("K1A 0B1", "K1A"), or a latitude/longitude text. Case, periods and "Saint"/"St" do not
    /// matter. Several places of one name come most populous first.
    LookupResult Lookup(std::string_view text, const LookupOptions& options = {}) const;

    /// The place nearest to p (by distance on the ground; a place with population is preferred to a post-office
    /// town less than 3 miles nearer), nothing when the index is empty.
    std::optional<PlaceMatch> Nearest(LatLon p) const;

    /// Gives a position's match (MatchKind::LatLong) the state and country that hold the position and the name of
    /// the nearest place of that state (of any, when the position lies in none), as Lookup() does.
    void NamePosition(PlaceMatch& match) const;

    /// Calls `visit(place)` for every place whose position lies within the box (degrees, edges included), or
    /// `visit(place, position, cosLat)` with the place's position and its latitude's cosine read from the grid
    /// (the place itself is then not read unless the visitor reads it).
    template <typename Visit>
    void ForEachInBox(LatLon low, LatLon high, Visit&& visit) const {
        auto inside = [&](LatLon pos) {
            return pos.lat >= low.lat && pos.lat <= high.lat && pos.lon >= low.lon && pos.lon <= high.lon;
        };
        auto call = [&](const Place& place, LatLon pos, double cosLat) {
            if constexpr (std::is_invocable_v<Visit, const Place&, LatLon, double>)
                visit(place, pos, cosLat);
            else
                visit(place);
        };
        const double cells = (FineCell(high.lat) - FineCell(low.lat) + 1.0) * (FineCell(high.lon) - FineCell(low.lon) + 1.0);
        if (cells > static_cast<double>(places_.size())) {  // a box of most of the map: every place once
            for (const Place& place : places_)
                if (inside(place.pos)) call(place, place.pos, place.cosLat);
            return;
        }
        const long yFirst = std::max(FineCell(low.lat) - fineY0_, 0L), yLast = std::min(FineCell(high.lat) - fineY0_, fineRows_ - 1);
        const long xFirst = std::max(FineCell(low.lon) - fineX0_, 0L), xLast = std::min(FineCell(high.lon) - fineX0_, fineCols_ - 1);
        for (long y = yFirst; y <= yLast; ++y) {
            for (long x = xFirst; x <= xLast; ++x) {
                const size_t cell = static_cast<size_t>(y * fineCols_ + x);
                for (std::uint32_t k = fineStart_[cell]; k < fineStart_[cell + 1]; ++k) {
                    const FinePlace& f = fine_[k];
                    if (inside(f.pos)) call(places_[f.place], f.pos, f.cosLat);
                }
            }
        }
    }

    /// The most populous place of this exact name in this state, or null.
    const Place* FindCity(std::string_view name, std::string_view stateCode) const;

    const std::vector<Place>& Places() const { return places_; }

    /// The comparison form of a name: capitals, no accents, periods or apostrophes (typographic ones too),
    /// "SAINT" -> "ST", "FORT" -> "FT".
    static std::string NormalizeName(std::string_view name);

private:
    struct Postal {
        int jurisdiction;
        LatLon pos;
        std::string city;
    };
    PlaceMatch MatchOf(const Place& p, bool exact) const;
    // The index of the place nearest to p, of that jurisdiction when one is given (>= 0); -1 when there is none.
    std::int64_t NearestIndex(LatLon p, int jurisdiction) const;
    // NearestIndex, with each thread's last answer kept.
    std::int64_t CachedNearest(LatLon p, int jurisdiction) const;
    void NameMatches(const std::string& key, int jurisdiction, const LookupOptions& o, LookupResult& r) const;

    const JurisdictionMap& map_;
    std::vector<Place> places_;
    std::vector<std::pair<std::string, std::uint32_t>> byName_;  // sorted normalized name -> place
    // The first eight bytes of each name of byName_ as one number (zeros after a shorter name), in the same order: a
    // search runs over these small numbers and compares whole names only among those that begin alike.
    std::vector<std::uint64_t> namePrefix_;
    // Every kNameBlock-th of those numbers: a search finds its block of namePrefix_ in this short list first.
    static constexpr size_t kNameBlock = 64;
    std::vector<std::uint64_t> nameBlockFirst_;
    using NameEntry = std::vector<std::pair<std::string, std::uint32_t>>::const_iterator;
    NameEntry FirstNameNotBefore(const std::string& key) const;
    // Tells this index's answers from another's in the per-thread memory of the last nearest place.
    std::uint64_t generation_ = 0;
    std::unordered_map<std::string, Postal> postal_;
    // Nearest-place grid: one-degree cells.
    std::unordered_map<long, std::vector<std::uint32_t>> grid_;
    // The same places in cells of a tenth of a degree over the box that holds them, row by row: cell c's places
    // are fine_[fineStart_[c]] up to fine_[fineStart_[c + 1]], each with its position and the miles it counts
    // farther (see Nearest).
    static constexpr double kFineCellsPerDegree = 10.0;
    static long FineCell(double degrees) { return static_cast<long>(std::floor(degrees * kFineCellsPerDegree)); }
    struct FinePlace {
        LatLon pos;
        double extraMiles;
        double cosLat;
        std::uint32_t place;
    };
    std::vector<FinePlace> fine_;
    std::vector<std::uint32_t> fineStart_;
    long fineY0_ = 0, fineX0_ = 0, fineRows_ = 0, fineCols_ = 0;
};

}  // namespace routing
