// Accented place names through the loaded server library over the real adapter and routing libraries: every text
// the library hands out is UTF-8 like the texts it takes, so a match line passed back finds its place again, and a
// text cut to a caller's buffer or a field's width ends before a character, never inside one.
#include "engineadapter/tests/LoadedServer.h"
#include "routeserver/TKVSApi.h"

#include <cstring>
#include <string>

namespace {

std::int32_t Error() {
    BIND(TKVSGetError);
    return TKVSGetError();
}

// A trip whose kept lookup is the one match of `place`.
std::int32_t TripLookingUp(const char* place) {
    BIND(TKVSNewTrip);
    BIND(TKVSLookup);
    const std::int32_t trip = TKVSNewTrip(Server::Get().id);
    EXPECT_GT(trip, 0);
    EXPECT_EQ(TKVSLookup(trip, place, 2), 1) << place;
    return trip;
}

TEST(RouteServerTexts, MatchFieldsAreUtf8AndFindTheirPlaceAgain) {
    ASSERT_GT(Server::Get().id, 0);
    BIND(TKVSGetFmtMatch);
    BIND(TKVSGetFmtMatch2);
    BIND(TKVSGetMatch);
    BIND(TKVSAddStop);
    BIND(TKVSDeleteTrip);
    struct Case {
        const char* typed;
        const char* city;
    };
    for (Case c : {Case{"Montreal, QC", "Montr\xC3\xA9" "al"}, Case{"Trois-Rivieres, QC", "Trois-Rivi\xC3\xA8res"},
                   Case{"Quebec, QC", "Qu\xC3\xA9" "bec"}}) {
        const std::int32_t trip = TripLookingUp(c.typed);
        char match[256];
        ASSERT_GT(TKVSGetMatch(trip, 0, match, sizeof match), 0);
        EXPECT_EQ(std::string(match).substr(0, std::strlen(c.city)), c.city) << "the match text";

        // The program's pick-list line: the city in bytes 8 to 29, the state from byte 31.
        char line[200];
        ASSERT_EQ(TKVSGetFmtMatch(trip, 0, line, sizeof line, 7, 22, 4), 200);
        const std::string text = line;
        ASSERT_GE(text.size(), 33u) << text;
        const std::string city = text.substr(8, 22);
        EXPECT_EQ(city.substr(0, city.find_last_not_of(' ') + 1), c.city);
        EXPECT_EQ(text.substr(31, 2), "QC") << text;

        char address[64], fieldCity[64], state[8];
        ASSERT_EQ(TKVSGetFmtMatch2(trip, 0, address, sizeof address, fieldCity, sizeof fieldCity, state, sizeof state,
                                   nullptr, 0, nullptr, 0),
                  1);
        EXPECT_STREQ(fieldCity, c.city);

        // What the program routes by after a pick: the line's city and state, passed back as they came.
        const std::string picked = std::string(fieldCity) + ", " + state;
        EXPECT_EQ(TKVSAddStop(trip, picked.c_str()), 1) << picked << " error " << Error();
        TKVSDeleteTrip(trip);
    }
}

TEST(RouteServerTexts, CutsEndBeforeACharacterNeverInsideOne) {
    ASSERT_GT(Server::Get().id, 0);
    BIND(TKVSGetFmtMatch);
    BIND(TKVSGetMatch);
    BIND(TKVSLatLongToCity);
    BIND(TKVSCityToLatLong);
    BIND(TKVSDeleteTrip);
    const std::int32_t trip = TripLookingUp("Montreal, QC");
    // "Montr" is 5 bytes and the accented letter the next 2: a buffer of 7 holds "Montr" alone, one of 8 the letter.
    struct Cut {
        std::int32_t length;
        const char* text;
    };
    for (Cut cut : {Cut{6, "Montr"}, Cut{7, "Montr"}, Cut{8, "Montr\xC3\xA9"}, Cut{9, "Montr\xC3\xA9" "a"}}) {
        char text[16];
        std::memset(text, 'x', sizeof text);
        EXPECT_EQ(TKVSGetMatch(trip, 0, text, cut.length), static_cast<std::int32_t>(std::strlen(cut.text)))
            << cut.length;
        EXPECT_STREQ(text, cut.text) << cut.length;
        EXPECT_EQ(text[cut.length], 'x') << "nothing past the buffer";

        char position[64], place[16];
        ASSERT_GT(TKVSCityToLatLong(Server::Get().id, "Montreal, QC", position, sizeof position), 0);
        EXPECT_EQ(TKVSLatLongToCity(Server::Get().id, position, place, cut.length),
                  static_cast<std::int32_t>(std::strlen(cut.text)));
        EXPECT_STREQ(place, cut.text) << cut.length;
    }

    // A city field of 6 holds "Montr" and a blank; the state still starts right after the field.
    char line[64];
    ASSERT_EQ(TKVSGetFmtMatch(trip, 0, line, sizeof line, 0, 6, 0), 64);
    EXPECT_STREQ(line, "Montr  QC");
    TKVSDeleteTrip(trip);
}

} // namespace
