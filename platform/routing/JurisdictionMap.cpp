#include "platform/routing/JurisdictionMap.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <fstream>

#include "platform/routing/TabFields.h"

namespace routing {

char FoldAccentedLetter(unsigned char lead, unsigned char next) {
    if (lead != 0xC3) return 0;
    static const char kFold[64] = {
        'A', 'A', 'A', 'A', 'A', 'A', 'A', 'C', 'E', 'E', 'E', 'E', 'I', 'I', 'I', 'I',  // 0x80
        'D', 'N', 'O', 'O', 'O', 'O', 'O', 0,   'O', 'U', 'U', 'U', 'U', 'Y', 0,   0,    // 0x90
        'A', 'A', 'A', 'A', 'A', 'A', 'A', 'C', 'E', 'E', 'E', 'E', 'I', 'I', 'I', 'I',  // 0xA0
        'D', 'N', 'O', 'O', 'O', 'O', 'O', 0,   'O', 'U', 'U', 'U', 'U', 'Y', 0,   'Y'}; // 0xB0
    return next >= 0x80 && next < 0xC0 ? kFold[next - 0x80] : 0;
}

namespace {

// Capitals, the accented letters as plain ones: "Québec", "québec" and "Quebec" are all "QUEBEC".
std::string Upper(std::string_view s) {
    std::string r;
    r.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c >= 0x80 && i + 1 < s.size()) {
            if (const char f = FoldAccentedLetter(c, static_cast<unsigned char>(s[i + 1]))) {
                r += f;
                ++i;
                continue;
            }
        }
        r += static_cast<char>(std::toupper(c));
    }
    return r;
}

// Reads "R count" blocks of "lon lat" lines in ten-thousandths of a degree; the reason when the block is faulty.
std::string ReadRing(std::istream& in, std::string_view header, PolygonIndex::Ring& ring) {
    int count = 0;
    const auto fields = SplitTabs(header);
    if (fields.size() != 2 || std::from_chars(fields[1].data(), fields[1].data() + fields[1].size(), count).ec !=
                                  std::errc{} || count < 0)
        return "bad ring count";
    if (count > kMaxRingPoints)
        return "a ring of " + std::to_string(count) + " points (at most " + std::to_string(kMaxRingPoints) + ")";
    ring.clear();
    ring.reserve(static_cast<size_t>(std::min(count, 1 << 16))); // the points themselves prove the count
    std::string line;
    for (int i = 0; i < count; ++i) {
        if (!std::getline(in, line)) return "the ring ends after " + std::to_string(i) + " of its points";
        long lon = 0, lat = 0;
        const char* p = line.data();
        const char* end = p + line.size();
        auto r1 = std::from_chars(p, end, lon);
        if (r1.ec != std::errc{} || r1.ptr == end) return "bad point \"" + line + "\"";
        auto r2 = std::from_chars(r1.ptr + 1, end, lat);
        if (r2.ec != std::errc{}) return "bad point \"" + line + "\"";
        if (!IsOnGlobe(lat / 1e4, lon / 1e4)) return "point off the globe \"" + line + "\"";
        ring.push_back({lat / 1e4, lon / 1e4});
    }
    return {};
}

}  // namespace

bool JurisdictionMap::Load(const std::string& boundaryFile, const std::string& lakeFile, std::string& error) {
    std::ifstream in(boundaryFile);
    if (!in) {
        error = "Cannot open the boundary file " + boundaryFile;
        return false;
    }
    std::string line;
    Jurisdiction current;
    std::vector<PolygonIndex::Ring> rings;
    bool have = false;
    int lineNo = 0;
    auto flush = [&] {
        if (have) Add(current, rings);
        rings.clear();
    };
    while (std::getline(in, line)) {
        ++lineNo;
        if (line.empty() || line[0] == '#') continue;
        if (line[0] == 'J') {
            flush();
            const auto f = SplitTabs(line);
            if (f.size() != 4) {
                error = boundaryFile + ": bad jurisdiction line " + std::to_string(lineNo);
                return false;
            }
            current = {std::string(f[1]), std::string(f[2]), std::string(f[3])};
            have = true;
        } else if (line[0] == 'R' && have) {
            PolygonIndex::Ring ring;
            if (std::string why = ReadRing(in, line, ring); !why.empty()) {
                error = boundaryFile + ": bad ring after line " + std::to_string(lineNo) + ": " + why;
                return false;
            }
            rings.push_back(std::move(ring));
        }
    }
    flush();
    std::ifstream lakes(lakeFile);
    if (!lakes) {
        error = "Cannot open the lake file " + lakeFile;
        return false;
    }
    rings.clear();
    bool inLake = false;
    while (std::getline(lakes, line)) {
        if (line.empty() || line[0] == '#') continue;
        if (line[0] == 'L') {
            if (inLake) AddLake(rings);
            rings.clear();
            inLake = true;
        } else if (line[0] == 'R' && inLake) {
            PolygonIndex::Ring ring;
            if (std::string why = ReadRing(lakes, line, ring); !why.empty()) {
                error = lakeFile + ": bad ring: " + why;
                return false;
            }
            rings.push_back(std::move(ring));
        }
    }
    if (inLake) AddLake(rings);
    Build();
    return true;
}

int JurisdictionMap::Add(Jurisdiction j, const std::vector<PolygonIndex::Ring>& rings) {
    std::vector<PolygonIndex::Ring> kept;
    // Islands west of the date line (the far Aleutians) would stretch the grid round the globe; they carry no road.
    for (const auto& r : rings) {
        bool east = false;
        for (const LatLon& p : r) east |= p.lon > 0;
        if (!east) kept.push_back(r);
    }
    land_.AddRegion(kept);
    byCode_[Upper(j.code)] = static_cast<int>(list_.size());
    byCode_.emplace(Upper(j.name), static_cast<int>(list_.size()));  // "Texas" as well as "TX"
    list_.push_back(std::move(j));
    return Count() - 1;
}

void JurisdictionMap::AddLake(const std::vector<PolygonIndex::Ring>& rings) { lakes_.AddRegion(rings); }

void JurisdictionMap::Build() {
    land_.Build(0.25);
    lakes_.Build(0.25);
}

int JurisdictionMap::Find(std::string_view code) const {
    const auto it = byCode_.find(Upper(code));
    return it == byCode_.end() ? -1 : it->second;
}

}  // namespace routing
