#include "platform/routing/PlaceIndex.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <charconv>
#include <cmath>
#include <fstream>

#include "platform/routing/LatLongText.h"
#include "platform/routing/TabFields.h"

namespace routing {

namespace {

std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

bool ToDouble(std::string_view s, double& v) {
    return std::from_chars(s.data(), s.data() + s.size(), v).ec == std::errc{};
}

// The first eight bytes of a name, the first the highest, zeros after its end: names in order give numbers in order.
std::uint64_t NamePrefix(std::string_view name) {
    std::uint64_t value = 0;
    for (size_t i = 0; i < 8; ++i) value = value << 8 | (i < name.size() ? static_cast<unsigned char>(name[i]) : 0u);
    return value;
}

long GridKey(LatLon p) {
    return (static_cast<long>(std::floor(p.lat)) + 90) * 1000 + static_cast<long>(std::floor(p.lon)) + 360;
}

}  // namespace

std::string PlaceMatch::Text() const {
    if (kind == MatchKind::LatLong) return FormatLatLong(pos);
    std::string t = city + ", " + state;
    if (!postalCode.empty()) t = postalCode + " " + t;
    return t;
}

std::string PlaceIndex::NormalizeName(std::string_view name) {
    std::string flat;
    flat.reserve(name.size());
    for (size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        // A typographic apostrophe (U+2018, U+2019, as a word processor or a spreadsheet writes "Coeur d’Alene")
        // is an apostrophe.
        if (c == 0xE2 && i + 2 < name.size() && static_cast<unsigned char>(name[i + 1]) == 0x80 &&
            (static_cast<unsigned char>(name[i + 2]) == 0x98 || static_cast<unsigned char>(name[i + 2]) == 0x99)) {
            i += 2;
            continue;
        }
        if (c >= 0x80) {
            if (i + 1 < name.size()) {
                if (const char f = FoldAccentedLetter(c, static_cast<unsigned char>(name[i + 1]))) {
                    flat += f;
                    ++i;
                    continue;
                }
            }
            flat += static_cast<char>(c);
        } else if (c == '.' || c == '\'') {
            continue;
        } else if (c == '-' || std::isspace(c)) {
            if (!flat.empty() && flat.back() != ' ') flat += ' ';
        } else {
            flat += static_cast<char>(std::toupper(c));
        }
    }
    while (!flat.empty() && flat.back() == ' ') flat.pop_back();
    // Word substitutions.
    std::string out;
    size_t start = 0;
    while (start <= flat.size()) {
        size_t end = flat.find(' ', start);
        if (end == std::string::npos) end = flat.size();
        std::string_view w(flat.data() + start, end - start);
        if (w == "SAINT") w = "ST";
        else if (w == "SAINTE") w = "STE";
        else if (w == "FORT") w = "FT";
        else if (w == "MOUNT") w = "MT";
        if (!out.empty()) out += ' ';
        out += w;
        start = end + 1;
    }
    return out;
}

bool PlaceIndex::Load(const std::string& placeFile, const std::string& postalFile, std::string& error) {
    std::ifstream in(placeFile);
    if (!in) {
        error = "Cannot open the place file " + placeFile;
        return false;
    }
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        if (line.empty() || line[0] == '#') continue;
        const auto f = SplitTabs(line);
        Place p;
        int pop = 0;
        if (f.size() != 5 || !ToDouble(f[3], p.pos.lat) || !ToDouble(f[4], p.pos.lon) ||
            std::from_chars(f[2].data(), f[2].data() + f[2].size(), pop).ec != std::errc{} || pop < 0) {
            error = placeFile + ": bad line " + std::to_string(lineNo);
            return false;
        }
        if (!IsOnGlobe(p.pos.lat, p.pos.lon)) {
            error = placeFile + ": position off the globe on line " + std::to_string(lineNo);
            return false;
        }
        p.name = f[0];
        p.population = pop;
        p.jurisdiction = map_.Find(f[1]);
        if (p.jurisdiction >= 0) AddPlace(std::move(p));
    }
    std::ifstream pin(postalFile);
    if (!pin) {
        error = "Cannot open the postal-code file " + postalFile;
        return false;
    }
    lineNo = 0;
    while (std::getline(pin, line)) {
        ++lineNo;
        if (line.empty() || line[0] == '#') continue;
        const auto f = SplitTabs(line);
        LatLon pos;
        if (f.size() != 5 || !ToDouble(f[2], pos.lat) || !ToDouble(f[3], pos.lon)) {
            error = postalFile + ": bad line " + std::to_string(lineNo);
            return false;
        }
        if (!IsOnGlobe(pos.lat, pos.lon)) {
            error = postalFile + ": position off the globe on line " + std::to_string(lineNo);
            return false;
        }
        const int j = map_.Find(f[1]);
        if (j >= 0) AddPostalCode(std::string(f[0]), j, pos, std::string(f[4]));
    }
    Build();
    return true;
}

void PlaceIndex::AddPlace(Place p) { places_.push_back(std::move(p)); }

void PlaceIndex::AddPostalCode(std::string code, int jurisdiction, LatLon pos, std::string city) {
    for (char& c : code) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    postal_[code] = {jurisdiction, pos, std::move(city)};
}

void PlaceIndex::Build() {
    byName_.clear();
    grid_.clear();
    byName_.reserve(places_.size());
    for (std::uint32_t i = 0; i < places_.size(); ++i) {
        places_[i].cosLat = LatitudeCosine(places_[i].pos.lat);
        std::string key = NormalizeName(places_[i].name);
        // "Greater Sudbury" is "Sudbury" to the people who drive there.
        if (key.rfind("GREATER ", 0) == 0) byName_.emplace_back(key.substr(8), i);
        byName_.emplace_back(std::move(key), i);
        grid_[GridKey(places_[i].pos)].push_back(i);
    }
    // The fine grid: the places counted per cell of the box that holds them, then placed row by row.
    fine_.clear();
    fineStart_.clear();
    fineRows_ = fineCols_ = 0;
    if (!places_.empty()) {
        long y0 = FineCell(places_[0].pos.lat), y1 = y0, x0 = FineCell(places_[0].pos.lon), x1 = x0;
        for (const Place& place : places_) {
            y0 = std::min(y0, FineCell(place.pos.lat));
            y1 = std::max(y1, FineCell(place.pos.lat));
            x0 = std::min(x0, FineCell(place.pos.lon));
            x1 = std::max(x1, FineCell(place.pos.lon));
        }
        fineY0_ = y0;
        fineX0_ = x0;
        fineRows_ = y1 - y0 + 1;
        fineCols_ = x1 - x0 + 1;
        auto cellOf = [&](const Place& place) {
            return static_cast<size_t>((FineCell(place.pos.lat) - y0) * fineCols_ + (FineCell(place.pos.lon) - x0));
        };
        fineStart_.assign(static_cast<size_t>(fineRows_ * fineCols_) + 1, 0);
        for (const Place& place : places_) ++fineStart_[cellOf(place) + 1];
        for (size_t c = 1; c < fineStart_.size(); ++c) fineStart_[c] += fineStart_[c - 1];
        std::vector<std::uint32_t> next(fineStart_.begin(), fineStart_.end() - 1);
        fine_.resize(places_.size());
        // Towns known only from the postal data (population 0) include post-office names inside cities; a real
        // place within a few miles is the better answer.
        for (std::uint32_t i = 0; i < places_.size(); ++i)
            fine_[next[cellOf(places_[i])]++] = {places_[i].pos, places_[i].population > 0 ? 0.0 : 3.0,
                                                 places_[i].cosLat, i};
    }
    // Equal names: most populous first, so the first hit of a name is the one people mean.
    std::sort(byName_.begin(), byName_.end(), [&](const auto& a, const auto& b) {
        if (a.first != b.first) return a.first < b.first;
        return places_[a.second].population > places_[b.second].population;
    });
    namePrefix_.resize(byName_.size());
    nameBlockFirst_.clear();
    for (size_t i = 0; i < byName_.size(); ++i) {
        namePrefix_[i] = NamePrefix(byName_[i].first);
        if (i % kNameBlock == 0) nameBlockFirst_.push_back(namePrefix_[i]);
    }
    static std::atomic<std::uint64_t> generations{0};
    generation_ = ++generations;
}

PlaceIndex::NameEntry PlaceIndex::FirstNameNotBefore(const std::string& key) const {
    // A name that sorts before the key has a prefix no greater than the key's, one after it no smaller: the key's
    // place lies among the names of its own prefix. The first of them is found in the block whose first prefix is
    // the first not below the key's, or in the block before.
    const std::uint64_t prefix = NamePrefix(key);
    const size_t block = static_cast<size_t>(
        std::lower_bound(nameBlockFirst_.begin(), nameBlockFirst_.end(), prefix) - nameBlockFirst_.begin());
    const size_t from = block == 0 ? 0 : (block - 1) * kNameBlock + 1;
    const size_t to = std::min(block * kNameBlock, namePrefix_.size());
    const size_t low = static_cast<size_t>(
        std::lower_bound(namePrefix_.begin() + static_cast<std::ptrdiff_t>(from),
                         namePrefix_.begin() + static_cast<std::ptrdiff_t>(to), prefix) - namePrefix_.begin());
    size_t high = low;
    while (high < namePrefix_.size() && namePrefix_[high] == prefix) ++high;
    return std::lower_bound(byName_.begin() + static_cast<std::ptrdiff_t>(low),
                            byName_.begin() + static_cast<std::ptrdiff_t>(high), key,
                            [](const auto& e, const std::string& k) { return e.first < k; });
}

PlaceMatch PlaceIndex::MatchOf(const Place& p, bool exact) const {
    PlaceMatch m;
    m.kind = MatchKind::Place;
    m.city = p.name;
    m.state = map_.At(p.jurisdiction).code;
    m.country = map_.At(p.jurisdiction).country;
    m.population = p.population;
    m.pos = p.pos;
    m.exact = exact;
    m.place = static_cast<std::int32_t>(&p - places_.data());
    return m;
}

void PlaceIndex::NameMatches(const std::string& key, int jurisdiction, const LookupOptions& o,
                             LookupResult& r) const {
    const auto lo = FirstNameNotBefore(key);
    std::vector<std::uint32_t> partial;
    for (auto it = lo; it != byName_.end() && it->first.compare(0, key.size(), key) == 0; ++it) {
        const bool exact = it->first.size() == key.size();
        // The names equal to the key come before the longer ones that begin with it: without partial names the
        // rest are of no use.
        if (!exact && !o.partialNames) break;
        const Place& p = places_[it->second];
        if (jurisdiction >= 0 && p.jurisdiction != jurisdiction) continue;
        if (exact) {
            if (r.matches.size() < o.maxMatches) r.matches.push_back(MatchOf(p, true));
        } else {
            partial.push_back(it->second);
        }
    }
    std::stable_sort(partial.begin(), partial.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return places_[a].population > places_[b].population; });
    for (const auto i : partial) {
        if (r.matches.size() >= o.maxMatches) break;
        r.matches.push_back(MatchOf(places_[i], false));
    }
}

LookupResult PlaceIndex::Lookup(std::string_view text, const LookupOptions& o) const {
    LookupResult r;
    const std::string_view t = Trim(text);
    if (t.empty()) {
        r.error = "No place was given";
        return r;
    }
    // Postal codes: texts of 3, 5, 6, 7 or 10 characters.
    const bool postalLength = t.size() == 3 || t.size() == 5 || t.size() == 6 || t.size() == 7 || t.size() == 10;
    std::string upper(postalLength ? t : std::string_view());
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    const bool zip = (upper.size() == 5 || (upper.size() == 10 && upper[5] == '-')) &&
                     std::all_of(upper.begin(), upper.begin() + 5, ::isdigit) &&
                     (upper.size() == 5 || std::all_of(upper.begin() + 6, upper.end(), ::isdigit));
    const bool canadian = (upper.size() == 3 || upper.size() == 6 || upper.size() == 7) && std::isalpha(upper[0]) &&
                          std::isdigit(upper[1]) && std::isalpha(upper[2]);
    if (zip || canadian) {
        if ((zip && !o.usPostalCodes) || (canadian && !o.caPostalCodes)) {
            r.error = "Postal codes are not looked up";
            return r;
        }
        const std::string key = zip ? upper.substr(0, 5) : upper.substr(0, 3);
        const auto it = postal_.find(key);
        if (it == postal_.end()) {
            r.error = "Unknown postal code " + std::string(t);
            return r;
        }
        PlaceMatch m;
        m.kind = MatchKind::PostalCode;
        m.postalCode = zip ? key : upper;
        m.city = it->second.city;
        m.state = map_.At(it->second.jurisdiction).code;
        m.country = map_.At(it->second.jurisdiction).country;
        m.pos = it->second.pos;
        m.exact = true;
        r.matches.push_back(std::move(m));
        return r;
    }
    if (const auto pos = ParseLatLongText(t)) {
        PlaceMatch m;
        m.kind = MatchKind::LatLong;
        m.pos = *pos;
        m.exact = true;
        if (o.namePositions) NamePosition(m);
        r.matches.push_back(std::move(m));
        return r;
    }
    const size_t comma = t.rfind(',');
    int jurisdiction = -1;
    std::string_view name = t;
    if (comma != std::string_view::npos) {
        const std::string_view state = Trim(t.substr(comma + 1));
        name = Trim(t.substr(0, comma));
        jurisdiction = map_.Find(state);
        if (jurisdiction < 0) {
            r.error = "Unknown state or province \"" + std::string(state) + "\"";
            return r;
        }
    }
    const std::string key = NormalizeName(name);
    if (key.empty()) {
        r.error = "No place was given";
        return r;
    }
    NameMatches(key, jurisdiction, o, r);
    if (r.matches.empty()) r.error = "No place matches \"" + std::string(t) + "\"";
    return r;
}

void PlaceIndex::NamePosition(PlaceMatch& m) const {
    const LatLon pos = m.pos;
    // The nearest place of the state or province that holds the position: by a border the nearest town may lie
    // across the line, and its name with this side's state ("Detroit, ON" for a point in Windsor) names no place.
    const int j = map_.Locate(pos);
    std::int64_t index = j >= 0 ? CachedNearest(pos, j) : -1;
    if (index < 0) index = CachedNearest(pos, -1);
    if (index >= 0) m = MatchOf(places_[static_cast<size_t>(index)], false);
    m.kind = MatchKind::LatLong;
    m.pos = pos;
    m.exact = true;
    m.population = 0;
    m.place = -1;
    if (j >= 0) {
        m.state = map_.At(j).code;
        m.country = map_.At(j).country;
    }
}

std::optional<PlaceMatch> PlaceIndex::Nearest(LatLon p) const {
    const std::int64_t index = CachedNearest(p, -1);
    if (index < 0) return std::nullopt;
    return MatchOf(places_[static_cast<size_t>(index)], false);
}

std::int64_t PlaceIndex::CachedNearest(LatLon p, int jurisdiction) const {
    // One look-up often asks for the same position twice (its text, then its nearest town): each thread keeps its
    // last answer.
    struct Last {
        std::uint64_t generation = 0;
        LatLon p;
        int jurisdiction = -1;
        std::int64_t index = -1;
    };
    thread_local Last last;
    if (last.generation != generation_ || last.p.lat != p.lat || last.p.lon != p.lon ||
        last.jurisdiction != jurisdiction) {
        last = {generation_, p, jurisdiction, NearestIndex(p, jurisdiction)};
    }
    return last.index;
}

std::int64_t PlaceIndex::NearestIndex(LatLon p, int jurisdiction) const {
    if (places_.empty()) return -1;
    // Rings of tenth-of-a-degree cells first: near any town the answer is a few cells away. A ring can be left
    // once the best place is nearer than anything beyond it could be; far from every town the one-degree rings
    // below take over.
    {
        const long y0 = FineCell(p.lat) - fineY0_, x0 = FineCell(p.lon) - fineX0_;
        const double cellMiles =
            std::max(1.0, 69.0 / kFineCellsPerDegree * std::cos((std::fabs(p.lat) + 4) * 3.14159265 / 180));
        // No place is nearer than its difference in latitude alone: most places of a cell are passed over on it.
        constexpr double kMilesPerDegreeLat = 3958.8 * 3.14159265358979323846 / 180;  // as NearMiles measures
        double best = 1e18;
        std::int64_t bestIndex = -1;
        // Beyond a degree of empty cells the one-degree rings below are the quicker search.
        for (long ring = 0; ring <= 10; ++ring) {
            for (long dy = -ring; dy <= ring; ++dy) {
                const long y = y0 + dy;
                if (y < 0 || y >= fineRows_) continue;
                const bool edgeRow = std::labs(dy) == ring;
                for (long dx = -ring; dx <= ring; dx += edgeRow ? 1 : 2 * ring) {
                    const long x = x0 + dx;
                    if (x >= 0 && x < fineCols_) {
                        const size_t cell = static_cast<size_t>(y * fineCols_ + x);
                        for (std::uint32_t k = fineStart_[cell]; k < fineStart_[cell + 1]; ++k) {
                            const FinePlace& f = fine_[k];
                            if (std::fabs(f.pos.lat - p.lat) * kMilesPerDegreeLat * 0.999 + f.extraMiles > best)
                                continue;
                            if (jurisdiction >= 0 && places_[f.place].jurisdiction != jurisdiction) continue;
                            const double d = NearMiles(p, f.pos) + f.extraMiles;
                            if (d < best || (d == best && f.place < bestIndex)) {
                                best = d;
                                bestIndex = f.place;
                            }
                        }
                    }
                    if (ring == 0) break;
                }
            }
            if (bestIndex >= 0 && best < ring * cellMiles) return bestIndex;
        }
    }
    const long lat0 = static_cast<long>(std::floor(p.lat)), lon0 = static_cast<long>(std::floor(p.lon));
    const double mileEachDegree = std::max(20.0, 69.0 * std::cos((std::fabs(p.lat) + 2) * 3.14159265 / 180));
    double best = 1e18;
    std::int64_t bestIndex = -1;
    for (long ring = 0; ring <= 60; ++ring) {
        for (long dy = -ring; dy <= ring; ++dy)
            for (long dx = -ring; dx <= ring; ++dx) {
                if (std::max(std::labs(dx), std::labs(dy)) != ring) continue;
                const auto it = grid_.find((lat0 + dy + 90) * 1000 + lon0 + dx + 360);
                if (it == grid_.end()) continue;
                for (const auto i : it->second) {
                    if (jurisdiction >= 0 && places_[i].jurisdiction != jurisdiction) continue;
                    // Towns known only from the postal data (population 0) include post-office names inside
                    // cities; a real place within a few miles is the better answer.
                    const double d = NearMiles(p, places_[i].pos) + (places_[i].population > 0 ? 0 : 3);
                    if (d < best || (d == best && static_cast<std::int64_t>(i) < bestIndex)) {
                        best = d;
                        bestIndex = i;
                    }
                }
            }
        if (bestIndex >= 0 && best < ring * mileEachDegree) break;
    }
    return bestIndex;
}

const Place* PlaceIndex::FindCity(std::string_view name, std::string_view stateCode) const {
    const int j = map_.Find(stateCode);
    const std::string key = NormalizeName(name);
    auto it = FirstNameNotBefore(key);
    for (; it != byName_.end() && it->first == key; ++it)
        if (places_[it->second].jurisdiction == j) return &places_[it->second];
    return nullptr;
}

}  // namespace routing
