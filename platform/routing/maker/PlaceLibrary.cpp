// quorv_place: place searches over the place index (names, postal codes, positions, aliases, radius searches).
#include "platform/routing/LatLongText.h"
#include "platform/routing/maker/Handles.h"
#include "platform/routing/maker/MakerCore.h"
#include "platform/routing/maker/quorv_place.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

namespace {

// A place or junction a radius search kept, nearest first; its stop record is made when a caller asks for it.
struct RangeMatch {
    double distance;
    const routing::Place* place;  // null for a junction
    int node;                     // the junction; -1 for a place
    std::uint32_t order = 0;      // found as the order-th
};

struct Search {
    int region = 3;
    bool roadNameOnly = false;
    bool highwayOnly = true;
    bool partial = false;
    int zipOption = 2;
    std::vector<routing::PlaceMatch> matches;
    int matchType = QUORV_MATCH_NONE;
    int quality = 0;
    bool nlIsMexico = false;
    std::vector<RangeMatch> range;
    // The text and settings the matches above answer. The place data never changes and only Lookup writes the
    // matches, so the same text asked again (a radius search looks its centre up twice) is answered as it stands.
    bool answered = false;
    std::string answeredText;
    bool answeredPartial = false;
    int answeredZip = 0;
};

quorv::Handles<Search>& Searches() {
    static quorv::Handles<Search> table;
    return table;
}

// Runs `work` on the search of a handle; -1 for an unknown handle.
template <typename F> int WithSearch(int handle, F&& work) {
    return quorv::Guard(-1, [&] {
        Search* s = Searches().Find(handle);
        return s ? work(*s) : -1;
    });
}

// With the Mexican abbreviation switch, "NL" names Nuevo León, which the place data calls "NX".
std::string MexicanAbbreviation(std::string text) {
    const auto comma = text.rfind(',');
    if (comma != std::string::npos && quorv::SameText(quorv::Trim(std::string_view(text).substr(comma + 1)), "NL"))
        text = text.substr(0, comma) + ", NX";
    return text;
}

// The length of a Canadian postal code ("K1A 0B1", "K1A0B1" or its first three characters "K1A") that begins the
// text and is followed by a blank and, after it, a comma; 0 when the text does not begin so.
std::size_t CanadianCodeInFront(const std::string& text) {
    auto letter = [&](std::size_t i) { return i < text.size() && std::isalpha(static_cast<unsigned char>(text[i])); };
    auto digit = [&](std::size_t i) { return i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); };
    if (!letter(0) || !digit(1) || !letter(2))
        return 0;
    std::size_t length = 3;
    const std::size_t rest = length + (text.size() > length && text[length] == ' ' ? 1 : 0);
    if (digit(rest) && letter(rest + 1) && digit(rest + 2))
        length = rest + 3;
    if (length >= text.size() || text[length] != ' ' || text.find(',', length) == std::string::npos)
        return 0;
    return length;
}

// The text without the blanks that begin and end it (as quorv::Trim), trimmed where it stands.
std::string Trimmed(std::string text) {
    text.erase(text.find_last_not_of(" \t\r\n") + 1);
    text.erase(0, std::min(text.find_first_not_of(" \t\r\n"), text.size()));
    return text;
}

int Lookup(Search& s, const quorv_char16* text16, int mode) {
    const bool nlIsMexico = (mode & QUORV_MODE_NL_MEXICO) != 0;
    std::string text = text16 ? Trimmed(quorv::Narrow(text16, 256)) : std::string();
    // The question answered last, asked again, changes nothing: not even the matches of a radius search since
    // (a radius search's centre is filled when its stop is first needed).
    if (text16 && s.answered && s.nlIsMexico == nlIsMexico && s.answeredPartial == s.partial &&
        s.answeredZip == s.zipOption && s.answeredText == text)
        return static_cast<int>(s.matches.size());
    s.range.clear();
    s.answered = false;
    s.matches.clear();
    s.matchType = QUORV_MATCH_NONE;
    s.quality = 0;
    s.nlIsMexico = nlIsMexico;
    if (!text16)
        return 0;
    if (text.empty())
        return 0;
    if (text.size() >= 4 && quorv::SameText(text.substr(0, 4), "SPLC"))
        return 0; // SPLC codes: not installed
    const routing::RoutingData* data = quorv::Data();
    if (!data)
        return 0;
    std::string asked;  // the text as asked, when the Mexican abbreviation changes it
    if (s.nlIsMexico) {
        asked = text;
        text = MexicanAbbreviation(text);
    }
    routing::LookupOptions options;
    options.partialNames = s.partial;
    options.usPostalCodes = s.zipOption != 1;
    // A position's nearest place and state are looked for when its stop record is filled (StoreMatch): a radius
    // search asks for its centre's position alone.
    options.namePositions = false;
    routing::LookupResult result = data->Places().Lookup(text, options);
    if (result.matches.empty()) {
        // A display name: "62701 Springfield, IL, Sangamon; 100 Main St" names the place "Springfield, IL", and
        // "K1a 0b1 Ottawa, ON" (a match found by its Canadian postal code, as the program shows it) "Ottawa, ON".
        std::string place = quorv::Trim(std::string_view(text).substr(0, text.find(';')));
        const auto blank = place.find(' ');
        if (blank != std::string::npos && place.find(',') != std::string::npos && blank < place.find(',') &&
            std::isdigit(static_cast<unsigned char>(place[0])))
            place = quorv::Trim(std::string_view(place).substr(blank + 1));
        else if (const std::size_t code = CanadianCodeInFront(place))
            place = quorv::Trim(std::string_view(place).substr(code));
        const auto first = place.find(',');
        if (first != std::string::npos)
            place = quorv::Trim(std::string_view(place).substr(0, place.find(',', first + 1)));
        if (place != text)
            result = data->Places().Lookup(place, options);
    }
    s.matches = std::move(result.matches);
    s.answered = true;
    s.answeredText = std::move(s.nlIsMexico ? asked : text);
    s.answeredPartial = s.partial;
    s.answeredZip = s.zipOption;
    if (s.matches.empty())
        return 0;
    const routing::PlaceMatch& first = s.matches.front();
    switch (first.kind) {
    case routing::MatchKind::LatLong:
        s.matchType = QUORV_MATCH_POSITION;
        break;
    case routing::MatchKind::PostalCode:
        s.matchType = QUORV_MATCH_POSTAL;
        break;
    default:
        s.matchType = QUORV_MATCH_PLACE;
        break;
    }
    if (!first.exact)
        s.quality = 60;
    else if (s.matches.size() > 1 && s.matchType == QUORV_MATCH_PLACE)
        s.quality = 90;
    else
        s.quality = 100;
    return static_cast<int>(s.matches.size());
}

void FillNamed(const Search& s, const routing::PlaceMatch& m, QuorvStopInfo& stop) {
    quorv::FillStop(stop, m);
    if (s.nlIsMexico && m.state == "NX")
        quorv::Widen("NL", stop.state, 4);
}

// The stop receives a match of the search; a position's match is named first (its nearest place and state).
void StoreMatch(const Search& s, const routing::PlaceMatch& m, QuorvStopInfo& stop) {
    if (m.kind != routing::MatchKind::LatLong)
        return FillNamed(s, m, stop);
    routing::PlaceMatch named = m;
    if (const routing::RoutingData* data = quorv::Data())
        data->Places().NamePosition(named);
    FillNamed(s, named, stop);
}

} // namespace

QUORV_EXTERN_C int Place_NewSearch(void) {
    return quorv::Guard(-1, [] { return Searches().Add(std::make_unique<Search>()); });
}

QUORV_EXTERN_C int Place_DeleteSearch(int search) {
    return quorv::Guard(-1, [&] { return Searches().Remove(search) ? 1 : -1; });
}

QUORV_EXTERN_C int Place_SetCurRegion(int search, const char* regionCode) {
    return WithSearch(search, [&](Search& s) {
        const int region = regionCode ? quorv::RegionIndex(regionCode) : 3;
        if (region < 0)
            return 0;
        s.region = region;
        return 1;
    });
}

QUORV_EXTERN_C int Place_SetUseRoadNameOnly(int search, int flag) {
    return WithSearch(search, [&](Search& s) {
        s.roadNameOnly = flag != 0;
        return 1;
    });
}
QUORV_EXTERN_C int Place_SetHighwayOnly(int search, int flag) {
    return WithSearch(search, [&](Search& s) {
        s.highwayOnly = flag != 0;
        return 1;
    });
}
QUORV_EXTERN_C int Place_SetPartialCityName(int search, int flag) {
    return WithSearch(search, [&](Search& s) {
        s.partial = flag != 0;
        return 1;
    });
}
QUORV_EXTERN_C int Place_SetZipCodeOption(int search, int option) {
    return WithSearch(search, [&](Search& s) {
        if (option < 0 || option > 2)
            return 0;
        s.zipOption = option;
        return 1;
    });
}

QUORV_EXTERN_C int Place_LookupByName(int search, const quorv_char16* text, int mode, int32_t* matchType) {
    return WithSearch(search, [&](Search& s) {
        if (!quorv::Regions()[static_cast<size_t>(s.region)].installed)
            return 0;
        const int n = Lookup(s, text, mode);
        if (matchType)
            *matchType = s.matchType;
        return n;
    });
}

QUORV_EXTERN_C int Place_GetMatchType(int search) {
    return WithSearch(search, [](Search& s) { return s.matchType; });
}

QUORV_EXTERN_C int Place_GetMatch(int search, int index, int, QuorvStopInfo* stop) {
    if (!stop)
        return -1;
    return WithSearch(search, [&](Search& s) {
        if (index < 0 || index >= static_cast<int>(s.matches.size()))
            return 0;
        StoreMatch(s, s.matches[static_cast<size_t>(index)], *stop);
        return 1;
    });
}

QUORV_EXTERN_C int Place_IsExactMatch(int search, int index) {
    return WithSearch(search, [&](Search& s) {
        if (index < 0 || index >= static_cast<int>(s.matches.size()))
            return 0;
        return s.matches[static_cast<size_t>(index)].exact ? 1 : 0;
    });
}

QUORV_EXTERN_C int Place_GetBestMatch(int search, QuorvStopInfo* stop) {
    return WithSearch(search, [&](Search& s) {
        if (stop && !s.matches.empty())
            StoreMatch(s, s.matches.front(), *stop);
        return s.quality;
    });
}

QUORV_EXTERN_C int Place_BatchLookup(int search, int, const quorv_char16* text, int mode, int32_t* quality,
                                     uint32_t* flagsA, uint32_t* flagsB) {
    return WithSearch(search, [&](Search& s) {
        const int n = quorv::Regions()[static_cast<size_t>(s.region)].installed ? Lookup(s, text, mode) : 0;
        uint32_t b = 0;
        if (n > 1 && s.matchType == QUORV_MATCH_PLACE)
            b |= QUORV_BATCH_AMBIGUOUS;
        if (n > 0 && !s.matches.front().exact)
            b |= QUORV_BATCH_PARTIAL;
        if (quality)
            *quality = s.quality;
        if (flagsA)
            *flagsA = 0;
        if (flagsB)
            *flagsB = b;
        return n;
    });
}

QUORV_EXTERN_C int Place_BatchGetMatch(int search, int, QuorvStopInfo* stop) {
    if (!stop)
        return -1;
    return WithSearch(search, [&](Search& s) {
        if (s.matches.empty())
            return 0;
        StoreMatch(s, s.matches.front(), *stop);
        return 1;
    });
}

QUORV_EXTERN_C int Place_FindAlias(int search, const quorv_char16* text, QuorvStopInfo* stop) {
    if (!stop || !text)
        return -1;
    return WithSearch(search, [&](Search&) {
        const auto alias = quorv::FindAlias(quorv::Narrow(text, 256));
        if (!alias)
            return 0;
        quorv::AliasToStop(*alias, *stop);
        return 1;
    });
}

QUORV_EXTERN_C int Place_FillStop(int search, const quorv_char16* text, QuorvStopInfo* stop) {
    if (!stop)
        return -1;
    return WithSearch(search, [&](Search& s) {
        if (const auto alias = quorv::FindAlias(quorv::Narrow(text, 256))) {
            quorv::AliasToStop(*alias, *stop);
            return 1;
        }
        if (Lookup(s, text, 0) < 1)
            return 0;
        StoreMatch(s, s.matches.front(), *stop);
        return 1;
    });
}

QUORV_EXTERN_C int Place_GetStopLongLat(int search, const quorv_char16* text, int32_t* longitude, int32_t* latitude) {
    if (!longitude || !latitude)
        return -1;
    return WithSearch(search, [&](Search& s) {
        if (const auto alias = quorv::FindAlias(quorv::Narrow(text, 256))) {
            *longitude = alias->longitude;
            *latitude = alias->latitude;
            return 1;
        }
        if (Lookup(s, text, 0) < 1)
            return 0;
        const routing::LatLon pos = s.matches.front().pos;
        *longitude = quorv::Millionths(pos.lon);
        *latitude = quorv::Millionths(pos.lat);
        return 1;
    });
}

QUORV_EXTERN_C int Place_FindMatchesWithinRange(int search, int, int32_t longitude, int32_t latitude, double radius,
                                                int unit, const int32_t* categories, int categoryCount, int) {
    return WithSearch(search, [&](Search& s) {
        s.range.clear();
        const routing::RoutingData* data = quorv::Data();
        if (!data || !(radius > 0) || std::isinf(radius) || (unit != 0 && unit != 1))
            return 0;
        bool cities = !categories || categoryCount <= 0, junctions = false;
        for (int i = 0; categories && i < categoryCount; ++i) {
            cities = cities || categories[i] == 15;
            junctions = junctions || categories[i] == 17;
        }
        const double k = unit == 1 ? routing::kKmPerMile : 1.0;
        const routing::LatLon centre{latitude / 1e6, longitude / 1e6};
        const double latReach = radius / k / 69.0 + 0.01;
        // The candidates are measured and ordered as small records; a stop record is made only when asked for.
        std::vector<RangeMatch> found;
        found.reserve(64);
        const double centreCos = routing::LatitudeCosine(centre.lat);
        auto consider = [&](routing::LatLon p, double cosLat, const routing::Place* place, int node) {
            if (std::abs(p.lat - centre.lat) > latReach)
                return;
            const double d = routing::GreatCircleMiles(centre, centreCos, p, cosLat) * k;
            if (d <= radius)
                found.push_back({d, place, node, 0});
        };
        // Only the places in the box around the circle are measured.
        const double lonReach =
            std::min(180.0, latReach / std::max(0.01, std::cos(std::min(89.0, std::abs(centre.lat) + latReach) *
                                                               3.14159265358979 / 180)));
        if (cities)
            data->Places().ForEachInBox({centre.lat - latReach, centre.lon - lonReach},
                                        {centre.lat + latReach, centre.lon + lonReach},
                                        [&](const routing::Place& place, routing::LatLon pos, double cosLat) {
                                            consider(pos, cosLat, &place, -1);
                                        });
        if (junctions)
            for (int n = 0; n < data->Network().NodeCount(); ++n)
                consider(data->Network().NodePos(n), routing::LatitudeCosine(data->Network().NodePos(n).lat), nullptr, n);
        // Nearest first; equal distances in the order they were found.
        for (std::uint32_t i = 0; i < found.size(); ++i)
            found[i].order = i;
        std::sort(found.begin(), found.end(), [](const RangeMatch& a, const RangeMatch& b) {
            return a.distance < b.distance || (a.distance == b.distance && a.order < b.order);
        });
        if (found.size() > 1000)
            found.resize(1000);
        s.range = std::move(found);
        return static_cast<int>(s.range.size());
    });
}

QUORV_EXTERN_C int Place_GetMatchAndDistance(int search, int index, QuorvStopInfo* stop, double* distance) {
    if (!stop)
        return -1;
    return WithSearch(search, [&](Search& s) {
        if (index < 0 || index >= static_cast<int>(s.range.size()))
            return 0;
        const routing::RoutingData* data = quorv::Data();
        if (!data)
            return 0;
        const RangeMatch& c = s.range[static_cast<size_t>(index)];
        const routing::JurisdictionMap& map = data->Jurisdictions();
        *stop = QuorvStopInfo{};
        quorv::ResetStop(*stop);
        routing::LatLon p;
        if (c.place) {
            p = c.place->pos;
            quorv::Widen(c.place->name, stop->city, 32);
            if (c.place->jurisdiction >= 0)
                quorv::Widen(map.At(c.place->jurisdiction).code, stop->state, 4);
        } else {
            p = data->Network().NodePos(c.node);
            quorv::Widen(data->Network().NodeName(c.node), stop->name, 256);
            const int j = data->Network().NodeJurisdiction(c.node);
            if (j >= 0)
                quorv::Widen(map.At(j).code, stop->state, 4);
        }
        stop->longitude = quorv::Millionths(p.lon);
        stop->latitude = quorv::Millionths(p.lat);
        if (distance)
            *distance = c.distance;
        return 1;
    });
}

QUORV_EXTERN_C int Place_BatchFindLongLat(int search, const quorv_char16* text, int, QuorvStopInfo* stop) {
    if (!stop)
        return -1;
    return WithSearch(search, [&](Search& s) {
        if (const auto alias = quorv::FindAlias(quorv::Narrow(text, 256))) {
            quorv::AliasToStop(*alias, *stop);
        } else {
            if (Lookup(s, text, 0) < 1)
                return 0;
            StoreMatch(s, s.matches.front(), *stop);
        }
        quorv::Widen(routing::FormatLatLong(quorv::PositionOf(*stop)), stop->city, 32);
        return 1;
    });
}

QUORV_EXTERN_C int Place_NumAddressMatches(int search, const quorv_char16*, const quorv_char16*, const quorv_char16*,
                                           const quorv_char16*, const quorv_char16*, uint8_t, int32_t, int) {
    return WithSearch(search, [](Search&) { return 0; }); // street addresses are not installed
}

QUORV_EXTERN_C int Place_GetMatchingStop(int search, int, QuorvStopInfo* stop) {
    if (!stop)
        return -1;
    return WithSearch(search, [](Search&) { return 0; });
}

QUORV_EXTERN_C int Place_ShadowPoiLookup(int search, const quorv_char16*, const quorv_char16*, int, int,
                                         QuorvStopInfo* stop, int, int, int) {
    if (!stop)
        return -1;
    return WithSearch(search, [](Search&) { return 0; });
}
