// Tests of place lookups on the shipped data: "City, ST", partial names, postal codes, positions, nearest place.
#include <algorithm>
#include <gtest/gtest.h>
#include <tuple>
#include <vector>

#include "platform/routing/RoutingData.h"
#include "platform/routing/RoutingTestWorld.h"

namespace routing {
namespace {

const RoutingData& Data() {
    std::string error;
    const RoutingData* d = RoutingData::Shared(&error);
    if (!d) ADD_FAILURE() << error;
    return *d;
}

// Each test case runs in a process of its own and loads the data there, so the texts that must find one place
// share one test.
TEST(PlaceLookup, FindsTheRightPlace) {
    const struct {
        const char* text;
        MatchKind kind;
        const char* city;
        const char* state;
        double lat, lon;  // where the match must lie, within 10 miles
    } cases[] = {
        {"Dallas, TX", MatchKind::Place, "Dallas", "TX", 32.78, -96.80},
        {"  dallas ,  tx ", MatchKind::Place, "Dallas", "TX", 32.78, -96.80},
        {"Dallas, Texas", MatchKind::Place, "Dallas", "TX", 32.78, -96.80},
        // A province's or state's name with its accents, in small letters, or without them.
        {"Montreal, Quebec", MatchKind::Place, "Montréal", "QC", 45.51, -73.59},
        {"montréal, québec", MatchKind::Place, "Montréal", "QC", 45.51, -73.59},
        {"Monterrey, Nuevo Leon", MatchKind::Place, "Monterrey", "NX", 25.68, -100.31},
        {"Dallas", MatchKind::Place, "Dallas", "TX", 32.78, -96.80},                // the largest first
        {"Saint Louis, MO", MatchKind::Place, "St. Louis", "MO", 38.63, -90.20},   // Saint is St.
        {"Ft Worth, TX", MatchKind::Place, "Fort Worth", "TX", 32.75, -97.33},
        {"Montreal, QC", MatchKind::Place, "Montréal", "QC", 45.51, -73.59},        // no accent needed
        {"Sudbury, ON", MatchKind::Place, "Greater Sudbury", "ON", 46.49, -80.99},
        // Apostrophes, straight, typographic (as an import from a spreadsheet gives them) or left out; accents in
        // capitals too.
        {"Coeur d'Alene, ID", MatchKind::Place, "Coeur d'Alene", "ID", 47.68, -116.78},
        {"Coeur d\u2019Alene, ID", MatchKind::Place, "Coeur d'Alene", "ID", 47.68, -116.78},
        {"Coeur dAlene, ID", MatchKind::Place, "Coeur d'Alene", "ID", 47.68, -116.78},
        {"Coeur d\u2018Alene", MatchKind::Place, "Coeur d'Alene", "ID", 47.68, -116.78},
        {"TROIS-RIVI\u00C8RES, QC", MatchKind::Place, "Trois-Rivières", "QC", 46.35, -72.55},
        {"Levis, Quebec", MatchKind::Place, "Lévis", "QC", 46.80, -71.18},
        // One name on both sides of a line: the state named decides.
        {"Sault Ste Marie, MI", MatchKind::Place, "Sault Ste. Marie", "MI", 46.50, -84.35},
        {"Sault Sainte Marie, ON", MatchKind::Place, "Sault Ste. Marie", "ON", 46.52, -84.33},
        {"Kansas City, KS", MatchKind::Place, "Kansas City", "KS", 39.11, -94.63},
        {"Texarkana, AR", MatchKind::Place, "Texarkana", "AR", 33.44, -94.04},
        {"Bristol, VA", MatchKind::Place, "Bristol", "VA", 36.60, -82.19},
        {"Big Cabin, OK", MatchKind::Place, "Big Cabin", "OK", 36.53, -95.22},     // a town of the ZIP data
        // Of two entries of one name, the one its postal codes confirm, not a more populous one far away.
        {"Vernon, BC", MatchKind::Place, "Vernon", "BC", 50.27, -119.27},
        {"Mount Vernon, IN", MatchKind::Place, "Mount Vernon", "IN", 37.93, -87.90},
        {"Clay Center, KS", MatchKind::Place, "Clay Center", "KS", 39.38, -97.12},
        // Towns of the ZIP data alone sit at the town, not at the centre of a large rural ZIP code.
        {"Teec Nos Pos, AZ", MatchKind::Place, "Teec Nos Pos", "AZ", 36.92, -109.09},
        {"Fair Haven, NY", MatchKind::Place, "Fair Haven", "NY", 43.32, -76.70},
        {"V1T 1A1", MatchKind::PostalCode, "Vernon", "BC", 50.25, -119.28},
        {"75201", MatchKind::PostalCode, "Dallas", "TX", 32.79, -96.80},
        {"02108-1234", MatchKind::PostalCode, "Boston", "MA", 42.36, -71.06},
        {"k1a 0b1", MatchKind::PostalCode, "Ottawa", "ON", 45.42, -75.70},
        {"32.7767N,96.7970W", MatchKind::LatLong, "Dallas", "TX", 32.7767, -96.797},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const LookupResult r = Data().Places().Lookup(c.text);
        ASSERT_FALSE(r.matches.empty()) << r.error;
        const PlaceMatch& m = r.matches.front();
        EXPECT_EQ(m.kind, c.kind);
        EXPECT_EQ(m.city, c.city);
        EXPECT_EQ(m.state, c.state);
        EXPECT_LT(GreatCircleMiles(m.pos, {c.lat, c.lon}), 10.0);
        EXPECT_TRUE(m.exact);
    }
    // A town of the ZIP data alone sits at the town also where the centre of its ZIP codes is only a few miles off:
    // Bulls Gap's lies 3.3 miles to the north-east, off the highway through the town.
    const LookupResult bullsGap = Data().Places().Lookup("Bulls Gap, TN");
    ASSERT_FALSE(bullsGap.matches.empty()) << bullsGap.error;
    EXPECT_LT(GreatCircleMiles(bullsGap.matches.front().pos, {36.257, -83.086}), 1.0);
}

TEST(PlaceLookup, PostalCodesCarryTheirCode) {
    const LookupResult us = Data().Places().Lookup("75201");
    ASSERT_EQ(us.matches.size(), 1u);
    EXPECT_EQ(us.matches[0].postalCode, "75201");
    EXPECT_EQ(us.matches[0].Text(), "75201 Dallas, TX");
    const LookupResult ca = Data().Places().Lookup("M5V 2T6");
    ASSERT_EQ(ca.matches.size(), 1u);
    EXPECT_EQ(ca.matches[0].state, "ON");
    EXPECT_EQ(ca.matches[0].country, "CA");
}

TEST(PlaceLookup, NameWithoutStateListsEveryStateMostPopulousFirst) {
    const LookupResult r = Data().Places().Lookup("Springfield");
    ASSERT_GE(r.matches.size(), 10u);
    for (size_t i = 1; i < r.matches.size(); ++i) {
        EXPECT_EQ(r.matches[i].city, "Springfield");
        EXPECT_GE(r.matches[i - 1].population, r.matches[i].population);
    }
}

TEST(PlaceLookup, PartialNamesGiveAPickListOnlyWhenAsked) {
    LookupOptions partial;
    partial.partialNames = true;
    const LookupResult r = Data().Places().Lookup("Oklahoma Ci, OK", partial);
    ASSERT_FALSE(r.matches.empty()) << r.error;
    EXPECT_EQ(r.matches[0].city, "Oklahoma City");
    EXPECT_FALSE(r.matches[0].exact);

    const LookupResult pick = Data().Places().Lookup("San, TX", partial);
    EXPECT_GT(pick.matches.size(), 3u);  // San Antonio, San Angelo, San Marcos, ...
    EXPECT_EQ(pick.matches[0].city, "San Antonio");

    partial.maxMatches = 2;
    EXPECT_EQ(Data().Places().Lookup("San, TX", partial).matches.size(), 2u);

    const LookupResult none = Data().Places().Lookup("Oklahoma Ci, OK");
    EXPECT_TRUE(none.matches.empty());
    EXPECT_EQ(none.error, "No place matches \"Oklahoma Ci, OK\"");
}

TEST(PlaceLookup, BadTextsAreAnsweredNotThrown) {
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"", "No place was given"},
        {"   ", "No place was given"},
        {", TX", "No place was given"},
        {"Springfield, ZZ", "Unknown state or province \"ZZ\""},
        {"Xyzzyville, TX", "No place matches \"Xyzzyville, TX\""},
        {"00000", "Unknown postal code 00000"},
        // The Marshall Islands' ZIP code: its postal "MH" is Michoacan's code here, no town of that state.
        {"96960", "Unknown postal code 96960"},
    };
    for (const auto& c : cases) {
        const LookupResult r = Data().Places().Lookup(c.text);
        EXPECT_TRUE(r.matches.empty()) << c.text;
        EXPECT_EQ(r.error, c.error) << c.text;
    }
    LookupOptions noPostal;
    noPostal.usPostalCodes = false;
    EXPECT_EQ(Data().Places().Lookup("75201", noPostal).error, "Postal codes are not looked up");
}

TEST(RoutingDataLoad, MissingFolderIsAClearFault) {
    std::string error;
    EXPECT_EQ(RoutingData::Load("/nonexistent", error), nullptr);
    EXPECT_EQ(error, "Cannot open the boundary file /nonexistent/jurisdictions.txt");
}

TEST(PlaceLookup, NearestPlace) {
    const auto chicago = Data().Places().Nearest({41.8818, -87.6231});
    ASSERT_TRUE(chicago);
    EXPECT_EQ(chicago->Text(), "Chicago, IL");
    // Far out at sea the nearest place is still found, on the coast.
    const auto sea = Data().Places().Nearest({30.0, -60.0});
    ASSERT_TRUE(sea);
    EXPECT_FALSE(sea->city.empty());
}

TEST(PlaceLookup, JurisdictionsOfKnownPoints) {
    const JurisdictionMap& map = Data().Jurisdictions();
    const struct {
        LatLon p;
        const char* code;
    } cases[] = {
        {{32.78, -96.80}, "TX"}, {{41.88, -87.63}, "IL"}, {{45.50, -73.57}, "QC"}, {{49.28, -123.12}, "BC"},
        {{39.10, -94.60}, "MO"}, {{39.10, -94.64}, "KS"},  // the two Kansas Cities, a few miles apart
        {{25.67, -100.31}, "NX"}, {{61.22, -149.90}, "AK"}, {{38.90, -77.04}, "DC"},
        // Mexico's states by the codes route reports and mileage files carry.
        {{19.18, -96.14}, "VZ"}, {{22.77, -102.58}, "ZT"}, {{20.97, -89.62}, "YC"}, {{19.70, -101.19}, "MH"},
        {{20.59, -100.39}, "QA"}, {{17.99, -92.93}, "TA"}, {{19.85, -90.53}, "CP"}, {{16.75, -93.12}, "CI"},
        {{60.72, -135.05}, "YT"}, {{62.45, -114.37}, "NT"}, {{63.75, -68.52}, "NU"},
    };
    for (const auto& c : cases) {
        const int j = map.Locate(c.p);
        ASSERT_GE(j, 0) << c.code;
        EXPECT_EQ(map.At(j).code, c.code);
    }
    EXPECT_EQ(map.Locate({43.5, -87.0}), -1) << "Lake Michigan is nobody's";
    EXPECT_EQ(map.Locate({30.0, -60.0}), -1) << "open sea";
}

// Towns on both banks of border rivers are in their own state or province. Positions are the towns' own entries in
// places.txt (GeoNames) and, for El Paso's, the centres of its ZIP codes in postal.txt (the zipcodes package). The
// lines between states keep their bends to about 110 m and both neighbours hold one copy of each: a line simplified
// apart in each neighbour put El Paso, a few dozen metres off the Rio Grande, in Chihuahua (an overlap, Mexico's
// states coming first in the file), and the towns marked below across their river.
TEST(PlaceLookup, TownsBesideBorderRiversAreInTheirOwnState) {
    const JurisdictionMap& map = Data().Jurisdictions();
    const struct {
        const char* town;
        LatLon p;
        const char* code;
    } cases[] = {
        // Rio Grande
        {"El Paso, TX", {31.7587, -106.4869}, "TX"},  // was Chihuahua
        {"El Paso, TX (ZIP 79901)", {31.7584, -106.4783}, "TX"},  // was Chihuahua
        {"El Paso, TX (ZIP 79922)", {31.8218, -106.5732}, "TX"},  // was New Mexico
        {"Ciudad Juárez, CH", {31.7202, -106.4608}, "CH"},
        {"Sunland Park, NM", {31.7965, -106.5800}, "NM"},
        {"Laredo, TX", {27.5064, -99.5075}, "TX"},
        {"Nuevo Laredo, TM", {27.4763, -99.5164}, "TM"},
        {"Brownsville, TX", {25.9017, -97.4975}, "TX"},
        {"Heroica Matamoros, TM", {25.8797, -97.5042}, "TM"},
        // Detroit, St. Clair, St. Lawrence, St. Croix (Maine) and Rainy rivers
        {"Detroit, MI", {42.3314, -83.0457}, "MI"},
        {"Windsor, ON", {42.3001, -83.0165}, "ON"},
        {"Port Huron, MI", {42.9709, -82.4249}, "MI"},
        {"Sarnia, ON", {42.9787, -82.4041}, "ON"},
        {"Ogdensburg, NY", {44.6942, -75.4863}, "NY"},
        {"Prescott, ON", {44.7168, -75.5160}, "ON"},
        {"Calais, ME", {45.1838, -67.2766}, "ME"},
        {"St. Stephen, NB", {45.1804, -67.2953}, "NB"},
        {"International Falls, MN", {48.6011, -93.4110}, "MN"},
        {"Fort Frances, ON", {48.6167, -93.4003}, "ON"},
        // Between states: Hudson, Delaware, Ohio, Missouri, Columbia, Potomac, St. Croix (Minnesota), Snake
        {"New York, NY", {40.7143, -74.0060}, "NY"},
        {"Jersey City, NJ", {40.7282, -74.0776}, "NJ"},
        {"Philadelphia, PA", {39.9523, -75.1638}, "PA"},
        {"Raubsville, PA", {40.6357, -75.1929}, "PA"},  // was New Jersey
        {"Easton, PA", {40.6884, -75.2207}, "PA"},
        {"Phillipsburg, NJ", {40.6937, -75.1902}, "NJ"},
        {"Cincinnati, OH", {39.1271, -84.5144}, "OH"},
        {"Covington, KY", {39.0837, -84.5085}, "KY"},
        {"Louisville, KY", {38.2542, -85.7594}, "KY"},
        {"Jeffersonville, IN", {38.2776, -85.7372}, "IN"},
        {"Worthington, KY", {38.5484, -82.7243}, "KY"},  // was Ohio
        {"Ironton, OH", {38.5367, -82.6829}, "OH"},
        {"Kansas City, MO", {39.0997, -94.5786}, "MO"},
        {"Kansas City, KS", {39.1142, -94.6275}, "KS"},
        {"Omaha, NE", {41.2563, -95.9404}, "NE"},
        {"Council Bluffs, IA", {41.2619, -95.8608}, "IA"},
        {"Portland, OR", {45.5234, -122.6762}, "OR"},
        {"Vancouver, WA", {45.6387, -122.6615}, "WA"},
        {"Washington, DC", {38.8951, -77.0364}, "DC"},
        {"Arlington, VA", {38.8810, -77.1043}, "VA"},
        {"Marine On Saint Croix, MN", {45.1981, -92.7711}, "MN"},  // was Wisconsin
        {"Stillwater, MN", {45.0564, -92.8060}, "MN"},
        {"Hudson, WI", {44.9747, -92.7569}, "WI"},
        {"Weiser, ID", {44.2510, -116.9693}, "ID"},  // was Oregon
        {"Ontario, OR", {44.0266, -116.9629}, "OR"},
        // Riverbanks that Natural Earth's 1:10m lines put across their river, and the towns facing them: the
        // Census Bureau's state lines follow the legal line down the river.
        {"Detroit's riverfront, MI", {42.3290, -83.0440}, "MI"},  // was Ontario
        {"Windsor, ON", {42.3001, -83.0165}, "ON"},
        {"St. Louis, MO, by the Gateway Arch", {38.6247, -90.1848}, "MO"},  // was Illinois
        {"St. Louis, MO", {38.6273, -90.1979}, "MO"},  // was Illinois
        {"East Saint Louis, IL", {38.6245, -90.1509}, "IL"},
        {"Eagle Pass, TX", {28.7091, -100.4995}, "TX"},  // was Coahuila
        {"Piedras Negras, CU", {28.7001, -100.5235}, "CU"},
        {"Laredo, TX (ZIP 78045)", {27.6357, -99.5923}, "TX"},  // was Tamaulipas
        {"Nuevo Laredo, TM (facing Laredo)", {27.4763, -99.5164}, "TM"},
        {"Columbus, GA", {32.4610, -84.9877}, "GA"},  // was Alabama
        {"Phenix City, AL", {32.4710, -85.0008}, "AL"},
        {"Bettendorf, IA", {41.5245, -90.5157}, "IA"},  // was Illinois
        {"Moline, IL", {41.5067, -90.5151}, "IL"},
        // A town on a state line drawn on land
        {"Delmar, DE", {38.4565, -75.5772}, "DE"},  // was Maryland
        {"Delmar, MD", {38.4445, -75.5583}, "MD"},
    };
    for (const auto& c : cases) {
        const int j = map.Locate(c.p);
        EXPECT_EQ(j >= 0 ? map.At(j).code : std::string("none"), c.code) << c.town;
    }
}


// The places of a box are those a scan of every place finds, for small boxes, boxes across cells and a box of the
// whole map.
TEST(PlaceLookup, PlacesInABoxAreThoseOfAFullScan) {
    const auto& places = Data().Places();
    struct Box {
        LatLon low, high;
    } boxes[] = {
        {{32.5, -97.2}, {33.1, -96.4}},      // around Dallas
        {{41.80, -87.70}, {41.90, -87.60}},  // one cell of Chicago
        {{45.0, -75.95}, {45.55, -75.4}},    // Ottawa and Gatineau
        {{10.0, -170.0}, {80.0, -50.0}},     // everything
        {{0.0, 0.0}, {1.0, 1.0}},            // the sea
    };
    for (const Box& b : boxes) {
        std::vector<const Place*> scanned, boxed;
        for (const auto& p : places.Places())
            if (p.pos.lat >= b.low.lat && p.pos.lat <= b.high.lat && p.pos.lon >= b.low.lon && p.pos.lon <= b.high.lon)
                scanned.push_back(&p);
        places.ForEachInBox(b.low, b.high, [&](const Place& p) { boxed.push_back(&p); });
        // Visited with the position and latitude cosine the grid keeps: the place's own.
        std::vector<const Place*> measured;
        places.ForEachInBox(b.low, b.high, [&](const Place& p, LatLon pos, double cosLat) {
            EXPECT_TRUE(pos.lat == p.pos.lat && pos.lon == p.pos.lon && cosLat == LatitudeCosine(p.pos.lat)) << p.name;
            measured.push_back(&p);
        });
        std::sort(scanned.begin(), scanned.end());
        std::sort(boxed.begin(), boxed.end());
        std::sort(measured.begin(), measured.end());
        EXPECT_EQ(boxed, scanned) << b.low.lat << "," << b.low.lon;
        EXPECT_EQ(measured, scanned) << b.low.lat << "," << b.low.lon;
    }
}


// The nearest place is the one a scan of every place finds (a town with people preferred to a post-office name
// less than 3 miles nearer), for positions in towns, between them, far from any and outside the box the places span.
TEST(PlaceLookup, NearestIsTheNearestOfAllPlaces) {
    const auto& places = Data().Places();
    std::uint32_t seed = 12345;
    auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) / 16777216.0;
    };
    std::vector<LatLon> positions = {{30.0, -60.0}, {75.0, -100.0}, {50.0, -145.0}, {62.0, -48.0}, {5.0, -100.0},
                                     {49.0, -66.0}, {24.6, -81.8}};
    for (int i = 0; i < 300; ++i) positions.push_back({25.0 + 30.0 * next(), -125.0 + 60.0 * next()});
    for (const LatLon& p : positions) {
        double best = 1e18;
        const Place* expected = nullptr;
        for (const Place& place : places.Places()) {
            const double d = NearMiles(p, place.pos) + (place.population > 0 ? 0 : 3);
            if (d < best) {
                best = d;
                expected = &place;
            }
        }
        const auto found = places.Nearest(p);
        ASSERT_TRUE(found.has_value());
        EXPECT_EQ(found->city, expected->name) << p.lat << "," << p.lon;
        EXPECT_NEAR(found->pos.lat, expected->pos.lat, 1e-9) << p.lat << "," << p.lon;
    }
}

// A position looked up without naming it keeps only the position; naming it afterwards gives what the named lookup
// gives: the nearest place, and the state and country that hold the position.
TEST(PlaceLookup, APositionNamedLaterIsTheNamedLookupsMatch) {
    const auto& places = Data().Places();
    LookupOptions unnamed;
    unnamed.namePositions = false;
    for (const char* text : {"32.7767N,96.7970W", "45.5017N,73.5673W", "25.67N,100.31W", "30.0N,60.0W", "39.10N,94.64W"}) {
        const LookupResult named = places.Lookup(text);
        LookupResult late = places.Lookup(text, unnamed);
        ASSERT_EQ(named.matches.size(), 1u) << text;
        ASSERT_EQ(late.matches.size(), 1u) << text;
        PlaceMatch& m = late.matches.front();
        EXPECT_EQ(m.kind, MatchKind::LatLong) << text;
        EXPECT_TRUE(m.city.empty() && m.state.empty() && m.country.empty()) << text;
        EXPECT_EQ(m.pos.lat, named.matches.front().pos.lat) << text;
        EXPECT_EQ(m.pos.lon, named.matches.front().pos.lon) << text;
        places.NamePosition(m);
        const PlaceMatch& n = named.matches.front();
        EXPECT_EQ(std::tie(m.city, m.state, m.country, m.postalCode, m.population, m.exact),
                  std::tie(n.city, n.state, n.country, n.postalCode, n.population, n.exact))
            << text;
        EXPECT_EQ(m.pos.lat, n.pos.lat) << text;
        EXPECT_EQ(m.pos.lon, n.pos.lon) << text;
        EXPECT_EQ(m.Text(), n.Text()) << text;
    }
    EXPECT_EQ(places.Lookup("39.10N,94.64W").matches.front().state, "KS");
    // At sea no state holds the position: the match is the nearest place's, on the coast.
    const PlaceMatch sea = places.Lookup("30.0N,60.0W").matches.front();
    EXPECT_FALSE(sea.city.empty());
    EXPECT_EQ(sea.state, places.Nearest({30.0, -60.0})->state);
}

// A position by a border is named by the nearest place on its own side: the name with its state is a place the
// lookup finds again, of that state, near the position.
TEST(PlaceLookup, APositionByABorderIsNamedByAPlaceOfItsOwnSide) {
    const auto& places = Data().Places();
    const struct {
        const char* text;
        const char* state;
        const char* city;  // the place on its own side; empty when any of that state will do
    } cases[] = {
        {"42.3150N,83.0400W", "ON", "Windsor"},        // Windsor's riverside, across from Detroit
        {"27.4900N,99.5000W", "TM", "Nuevo Laredo"},   // across from Laredo
        // Each pair a few hundred metres apart across the line (the Census Bureau's legal line: the Rio Grande's
        // channel, and at Blaine the surveyed line, which runs some 240 m north of the 49th parallel).
        {"31.7450N,106.4800W", "CH", ""},              // Juárez, across from El Paso
        {"31.7500N,106.4800W", "TX", ""},              // El Paso's bank, 110 m from the river's line
        {"25.8900N,97.5000W", "TM", ""},               // Matamoros, across from Brownsville
        {"25.9000N,97.5000W", "TX", ""},               // Brownsville's bank
        {"49.0050N,122.7500W", "BC", ""},              // the line at Blaine
        {"49.0000N,122.7500W", "WA", ""},              // the 49th parallel itself lies in Blaine
        {"27.4990N,99.5060W", "TM", "Nuevo Laredo"},   // 90 m south of the river's line at Laredo
        {"27.5050N,99.5060W", "TX", "Laredo"},         // and the near side
        {"41.8818N,87.6231W", "IL", "Chicago"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const LookupResult r = places.Lookup(c.text);
        ASSERT_EQ(r.matches.size(), 1u) << r.error;
        const PlaceMatch& m = r.matches.front();
        EXPECT_EQ(m.state, c.state);
        if (*c.city) {
            EXPECT_EQ(m.city, c.city);
        }
        const LookupResult again = places.Lookup(m.city + ", " + m.state);
        ASSERT_FALSE(again.matches.empty()) << m.city << ", " << m.state << ": " << again.error;
        EXPECT_EQ(again.matches.front().state, c.state);
        EXPECT_LT(GreatCircleMiles(again.matches.front().pos, m.pos), 15.0) << m.city;
    }
}

// Every place is found by its own name and state, whatever its name begins with (short names, names of eight
// letters and more, accented names, names that share their first letters with many others; "Napanee" may be the
// more populous "Greater Napanee"), and a partial name
// offers only names that begin with it, the place among them.
TEST(PlaceLookup, EveryPlaceIsFoundByItsNameAndState) {
    const auto& places = Data().Places();
    const JurisdictionMap& map = Data().Jurisdictions();
    LookupOptions all;
    all.maxMatches = 100000;
    size_t checked = 0;
    for (const Place& place : places.Places()) {
        const std::string key = PlaceIndex::NormalizeName(place.name);
        if (key.empty()) continue;
        const std::string state = map.At(place.jurisdiction).code;
        const Place* found = places.FindCity(place.name, state);
        ASSERT_NE(found, nullptr) << place.name << ", " << state;
        const std::string foundKey = PlaceIndex::NormalizeName(found->name);
        EXPECT_TRUE(foundKey == key || foundKey == "GREATER " + key) << place.name << ", " << state << ": " << found->name;
        EXPECT_GE(found->population, place.population) << place.name << ", " << state;
        const LookupResult r = places.Lookup(place.name + ", " + state, all);
        const bool listed = std::any_of(r.matches.begin(), r.matches.end(), [&](const PlaceMatch& m) {
            return m.place == static_cast<std::int32_t>(&place - places.Places().data());
        });
        EXPECT_TRUE(listed) << place.name << ", " << state;
        ++checked;
    }
    EXPECT_GT(checked, 10000u);
    LookupOptions partial = all;
    partial.partialNames = true;
    for (const char* name : {"Springfield", "San Antonio", "Saint-Jérôme", "Fort Worth", "Dallas", "Ely", "Sault Ste. Marie"}) {
        const std::string key = PlaceIndex::NormalizeName(name);
        for (size_t length = 1; length <= key.size(); ++length) {
            const std::string begun = key.substr(0, length);
            if (begun.back() == ' ') continue;
            const LookupResult r = places.Lookup(begun, partial);
            ASSERT_FALSE(r.matches.empty()) << begun;
            bool named = false;
            for (const PlaceMatch& m : r.matches) {
                const std::string got = PlaceIndex::NormalizeName(m.city);
                const bool begins = got.compare(0, begun.size(), begun) == 0 ||
                                    (got.rfind("GREATER ", 0) == 0 && got.compare(8, begun.size(), begun) == 0);
                EXPECT_TRUE(begins) << begun << ": " << m.city;
                named = named || got == key;
            }
            EXPECT_TRUE(named) << begun;
        }
    }
}

// Two indexes asked about one position in turn each answer from their own places, and an index built again
// with another place answers from the new set, however often the same position was asked before.
TEST(PlaceLookup, NearestAnswersFromItsOwnIndexAsItStandsNow) {
    JurisdictionMap map;
    test::BuildTestMap(map);
    PlaceIndex west(map), east(map);
    west.AddPlace({"Westby", map.Find("AA"), 100, {40.0, -99.8}});
    east.AddPlace({"Eastby", map.Find("BB"), 100, {40.0, -98.2}});
    west.Build();
    east.Build();
    const LatLon asked{40.0, -99.0};
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(west.Nearest(asked) && east.Nearest(asked));
        EXPECT_EQ(west.Nearest(asked)->city, "Westby");
        EXPECT_EQ(east.Nearest(asked)->city, "Eastby");
    }
    west.AddPlace({"Midway", map.Find("AA"), 100, {40.0, -99.1}});
    west.Build();
    EXPECT_EQ(west.Nearest(asked)->city, "Midway");
    PlaceIndex empty(map);
    empty.Build();
    EXPECT_FALSE(empty.Nearest(asked).has_value());
}

}  // namespace
}  // namespace routing
