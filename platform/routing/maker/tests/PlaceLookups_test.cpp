// The place look-ups of the maker's libraries that keep answers between calls: the alias file (read again only when
// it changes, appears or goes) and the county of a position (a grid of answers over the county boundaries, which
// must answer as the plain polygon test does, near the borders too).
#include "platform/routing/maker/MakerCore.h"
#include "platform/routing/maker/quorv_place.h"
#include "platform/routing/maker/quorv_trip.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

class PlaceLookups : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() /
                  ("quorv-lookups-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder_);
        setenv("QUORV_DATA_DIR", folder_.c_str(), 1);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::filesystem::path folder_;
};

TEST_F(PlaceLookups, AnAliasFileIsSeenWhenItAppearsAndWhenItGoes) {
    const int search = Place_NewSearch();
    const std::u16string text = u"acme yard";
    const auto* name = reinterpret_cast<const quorv_char16*>(text.c_str());
    QuorvStopInfo found;
    Stop_Reset(&found);
    const std::filesystem::path aliases = folder_ / "aliases.txt";
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(Place_FindAlias(search, name, &found), 0) << "no alias file, round " << round;
        // Written by another program, even within the same clock tick as the look-up before.
        std::ofstream(aliases) << "Acme Yard\t\tJoliet\tIL\tWill\t\t-88081000\t41525000\t15\n";
        ASSERT_EQ(Place_FindAlias(search, name, &found), 1) << "round " << round;
        EXPECT_EQ(found.latitude, 41525000);
        std::filesystem::remove(aliases);
    }
    Place_DeleteSearch(search);
}

// A radius search's centre is where Place_FillStop would put the text's stop, read without the stop: a place, a
// position, a postal code, an alias; nothing for an unknown place. Filling the stop afterwards with the same text
// keeps the search's matches; another text drops them.
TEST_F(PlaceLookups, ARadiusSearchsCentreIsWhereItsStopWouldStand) {
    std::ofstream(folder_ / "aliases.txt") << "Acme Yard\t\tJoliet\tIL\tWill\t\t-88081000\t41525000\t15\n";
    const struct {
        const char16_t* text;
        int found;
    } cases[] = {{u"Dallas, TX", 1}, {u"32.7767N,96.7970W", 1}, {u"75201", 1}, {u"acme yard", 1}, {u"Nowhere, ZZ", 0}};
    for (const auto& c : cases) {
        const auto* text = reinterpret_cast<const quorv_char16*>(c.text);
        const int search = Place_NewSearch();
        std::int32_t longitude = 7, latitude = 7;
        ASSERT_EQ(Place_GetStopLongLat(search, text, &longitude, &latitude), c.found);
        QuorvStopInfo stop;
        Stop_Reset(&stop);
        ASSERT_EQ(Place_FillStop(search, text, &stop), c.found);
        if (c.found) {
            EXPECT_EQ(longitude, stop.longitude);
            EXPECT_EQ(latitude, stop.latitude);
        } else {
            EXPECT_EQ(longitude, 7) << "nothing written";
        }
        EXPECT_EQ(Place_GetStopLongLat(search, text, nullptr, &latitude), -1);
        Place_DeleteSearch(search);
    }
    EXPECT_EQ(Place_GetStopLongLat(-5, reinterpret_cast<const quorv_char16*>(u"Dallas, TX"), nullptr, nullptr), -1);

    const auto* dallas = reinterpret_cast<const quorv_char16*>(u"Dallas, TX");
    const int search = Place_NewSearch();
    std::int32_t longitude = 0, latitude = 0;
    ASSERT_EQ(Place_GetStopLongLat(search, dallas, &longitude, &latitude), 1);
    const int found = Place_FindMatchesWithinRange(search, 0, longitude, latitude, 25, 0, nullptr, 0, 0);
    ASSERT_GT(found, 1);
    QuorvStopInfo stop;
    ASSERT_EQ(Place_FillStop(search, dallas, &stop), 1);
    double distance = -1;
    EXPECT_EQ(Place_GetMatchAndDistance(search, found - 1, &stop, &distance), 1) << "the same text again";
    EXPECT_LE(distance, 25.0);
    ASSERT_EQ(Place_FillStop(search, reinterpret_cast<const quorv_char16*>(u"Austin, TX"), &stop), 1);
    EXPECT_EQ(Place_GetMatchAndDistance(search, 0, &stop, &distance), 0) << "another text";
    Place_DeleteSearch(search);
}

// A place's county is looked for once per place and is the county that holds its position, asked first or again,
// from a look-up by name or by the nearest place; a position that is not the place's own is looked up as such.
TEST_F(PlaceLookups, APlacesCountyIsTheCountyOfItsPosition) {
    const routing::RoutingData* data = quorv::Data();
    ASSERT_NE(data, nullptr);
    const struct {
        const char* text;
        const char* county;
    } cases[] = {{"Dallas, TX", "Dallas"}, {"Chicago, IL", "Cook"}, {"Joliet, IL", "Will"}, {"Montreal, QC", ""}};
    for (const auto& c : cases) {
        const routing::LookupResult r = data->Places().Lookup(c.text);
        ASSERT_FALSE(r.matches.empty()) << c.text;
        const routing::PlaceMatch& m = r.matches.front();
        ASSERT_GE(m.place, 0) << c.text;
        EXPECT_EQ(data->Places().Places()[static_cast<std::size_t>(m.place)].pos.lat, m.pos.lat) << c.text;
        for (int round = 0; round < 2; ++round) {
            QuorvStopInfo stop;
            Stop_Reset(&stop);
            quorv::FillStop(stop, m);
            EXPECT_EQ(quorv::Narrow(stop.county, 32), c.county) << c.text << ", round " << round;
            if (m.country == "US") {
                EXPECT_EQ(quorv::CountyOfPlace(m.place, m.pos), quorv::CountyOf(m.pos)) << c.text;
            }
        }
        const auto near = data->Places().Nearest(m.pos);
        ASSERT_TRUE(near.has_value());
        EXPECT_EQ(near->place, m.place) << c.text;
    }
    const routing::LatLon springfield{39.7817, -89.6501};  // Sangamon County, IL
    EXPECT_EQ(quorv::CountyOfPlace(0, springfield), quorv::CountyOf(springfield)) << "not place 0's position";
    EXPECT_EQ(quorv::CountyOfPlace(-1, springfield), "Sangamon");
    EXPECT_EQ(quorv::CountyOfPlace(1 << 30, springfield), "Sangamon");
}

// A stop record's UTF-16 texts read back as UTF-8, cut at the record's field size: plain ASCII, accented letters,
// a character of three bytes, one of a surrogate pair, and texts that mix them.
TEST_F(PlaceLookups, StopTextsReadBackAsTheyWereWritten) {
    const struct {
        const char16_t* text;
        std::size_t capacity;
        const char* expected;
    } cases[] = {
        {u"Dallas, TX", 32, "Dallas, TX"},
        {u"Dallas, TX", 3, "Dal"},
        {u"Montr\u00e9al, QC", 32, "Montr\xc3\xa9" "al, QC"},
        {u"\u00c9", 32, "\xc3\x89"},
        {u"5 \u20ac", 32, "5 \xe2\x82\xac"},
        {u"truck \U0001F69A!", 32, "truck \xf0\x9f\x9a\x9a!"},
        {u"", 32, ""},
    };
    for (const auto& c : cases) {
        const auto* text = reinterpret_cast<const quorv_char16*>(c.text);
        EXPECT_EQ(quorv::Narrow(text, c.capacity), c.expected) << c.expected;
        quorv_char16 wide[32];
        quorv::Widen(c.expected, wide, 32);
        EXPECT_EQ(quorv::Narrow(wide, 32), c.expected) << "back and forth: " << c.expected;
    }
    EXPECT_EQ(quorv::Narrow(nullptr, 32), "");
}

// The counties as the shipped file gives them, answered the plain way: a point is in a county when a ray from it
// crosses the county's rings an odd number of times.
class PlainCounties {
public:
    explicit PlainCounties(const std::string& file) {
        std::ifstream in(file);
        std::string line;
        while (std::getline(in, line)) {
            if (line.rfind("C\t", 0) == 0) {
                const auto tab = line.find('\t', 2);
                counties_.push_back({tab == std::string::npos ? "" : line.substr(tab + 1), {}, 1e9, -1e9, 1e9, -1e9});
            } else if (line.rfind("R\t", 0) == 0 && !counties_.empty()) {
                County& c = counties_.back();
                c.rings.emplace_back();
                for (long i = std::strtol(line.c_str() + 2, nullptr, 10); i > 0 && std::getline(in, line); --i) {
                    char* end = nullptr;
                    const double lon = std::strtol(line.c_str(), &end, 10) / 1e4;
                    const double lat = std::strtol(end, nullptr, 10) / 1e4;
                    c.rings.back().push_back({lat, lon});
                    c.south = std::min(c.south, lat);
                    c.north = std::max(c.north, lat);
                    c.west = std::min(c.west, lon);
                    c.east = std::max(c.east, lon);
                }
            }
        }
    }
    // The counties holding the point (more than one only where the data's counties overlap).
    std::vector<std::string> Holding(routing::LatLon p) const {
        std::vector<std::string> out;
        for (const County& c : counties_) {
            if (p.lat < c.south || p.lat > c.north || p.lon < c.west || p.lon > c.east)
                continue;
            bool inside = false;
            for (const auto& ring : c.rings)
                for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
                    const routing::LatLon a = ring[i], b = ring[j];
                    if ((a.lat > p.lat) != (b.lat > p.lat) &&
                        p.lon < (b.lon - a.lon) * (p.lat - a.lat) / (b.lat - a.lat) + a.lon)
                        inside = !inside;
                }
            if (inside)
                out.push_back(c.name);
        }
        return out;
    }
    // Points on either side of the borders: beside the middle of every seventh edge, at several distances.
    std::vector<routing::LatLon> NearBorders() const {
        std::vector<routing::LatLon> out;
        std::size_t n = 0;
        for (const County& c : counties_)
            for (const auto& ring : c.rings)
                for (std::size_t i = 0; i + 1 < ring.size(); ++i) {
                    if (++n % 7 != 0)
                        continue;
                    const routing::LatLon a = ring[i], b = ring[i + 1];
                    const double dx = b.lon - a.lon, dy = b.lat - a.lat, length = std::hypot(dx, dy);
                    if (length == 0)
                        continue;
                    for (const double d : {-1e-3, -2e-5, -3e-7, 3e-7, 2e-5, 1e-3})
                        out.push_back({(a.lat + b.lat) / 2 + dx / length * d, (a.lon + b.lon) / 2 - dy / length * d});
                }
        return out;
    }

private:
    struct County {
        std::string name;
        std::vector<std::vector<routing::LatLon>> rings;
        double south, north, west, east;
    };
    std::vector<County> counties_;
};

TEST_F(PlaceLookups, TheCountyIsTheOneThePlainPolygonTestFinds) {
    const PlainCounties plain(QUORV_COUNTY_FILE);
    std::vector<routing::LatLon> points = plain.NearBorders();
    ASSERT_GT(points.size(), 10000u);
    // A lattice over the lower 48, Alaska and Hawaii, off the data's grid of ten-thousandths.
    for (double lat = 24.00013; lat < 50; lat += 0.21)
        for (double lon = -125.00007; lon < -66; lon += 0.23)
            points.push_back({lat, lon});
    for (double lat = 51.00011; lat < 71.5; lat += 0.5)
        for (double lon = -179.9; lon < -130; lon += 0.7)
            points.push_back({lat, lon});
    for (double lat = 18.9; lat < 22.3; lat += 0.05)
        for (double lon = -160.3; lon < -154.8; lon += 0.05)
            points.push_back({lat, lon});
    std::size_t inside = 0, compared = 0;
    for (const routing::LatLon p : points) {
        const auto holding = plain.Holding(p);
        if (holding.size() > 1)
            continue;  // where two counties of the data overlap either answer will do
        const std::string expected = holding.empty() ? "" : holding.front();
        ASSERT_EQ(quorv::CountyOf(p), expected) << p.lat << "," << p.lon;
        // Asked again (the answer the thread remembers) and after another position, the same.
        ASSERT_EQ(quorv::CountyOf(p), expected) << p.lat << "," << p.lon;
        inside += !expected.empty();
        ++compared;
    }
    EXPECT_GT(inside, compared / 2) << "most points must lie in a county for the comparison to mean much";
}

} // namespace
