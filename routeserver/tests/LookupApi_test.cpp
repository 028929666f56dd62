// Place lookups kept with a trip, their match lines, positions and places, and the postal-code switches, through
// the loaded library with the scripted fake adapter.
#include "routeserver/TKVSApi.h"
#include "routeserver/tests/TripTestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace tkvs::test;

TEST(LookupApi, ModesKeepTheMatchesWithTheTrip) {
    WithServer([](OpenServer& s) {
        TKVS_BIND(s.library, TKVSNewTrip);
        TKVS_BIND(s.library, TKVSLookup);
        TKVS_BIND(s.library, TKVSNumMatches);
        TKVS_BIND(s.library, TKVSGetMatch);
        TKVS_BIND(s.library, TKVSDeleteTrip);
        std::int32_t trip = TKVSNewTrip(10000);
        char text[64];
        EXPECT_EQ(TKVSGetMatch(trip, 0, text, sizeof text), -1) << "never looked up";
        EXPECT_EQ(s.api.GetError(), 107);
        EXPECT_EQ(TKVSNumMatches(trip), -1);
        struct Mode {
            std::int32_t mode;
            std::int32_t result;
            std::int32_t kept;
            int code;
        };
        for (Mode m : {Mode{0, 3, 3, 0}, Mode{2, 1, 1, 0}, Mode{1, 0, -1, 113}, Mode{5, 3, 3, 0}}) {
            EXPECT_EQ(TKVSLookup(trip, "Springfield", m.mode), m.result) << m.mode;
            EXPECT_EQ(TKVSNumMatches(trip), m.kept) << m.mode;
            if (m.code) {
                EXPECT_EQ(s.api.GetError(), m.code);
            }
        }
        EXPECT_EQ(s.script.lastLookupType, 5);
        EXPECT_EQ(TKVSLookup(trip, "Springfield", 0), 3);
        EXPECT_EQ(TKVSLookup(trip, "Boston, MA", 0), 1) << "a second lookup replaces the first";
        EXPECT_EQ(s.script.liveResults.load(), 1);
        EXPECT_EQ(TKVSLookup(trip, "Atlantis", 0), 0);
        EXPECT_EQ(s.api.GetError(), 113);
        EXPECT_EQ(TKVSNumMatches(trip), -1) << "a failed lookup leaves none";
        EXPECT_EQ(TKVSLookup(trip, "", 0), -1);
        EXPECT_EQ(s.api.GetError(), 101);
        EXPECT_EQ(TKVSLookup(trip + 7, "Boston, MA", 0), -1);
        EXPECT_EQ(s.api.GetError(), 107);
        for (const char* splc : {"SPLC 123456", "splc 123456", "SpLc 123456"}) {
            EXPECT_EQ(TKVSLookup(trip, splc, 2), 1);
            EXPECT_EQ(s.script.lastSplc, 1) << splc;
        }
        EXPECT_EQ(TKVSLookup(trip, "Springfield", 0), 3);
        EXPECT_EQ(s.script.lastSplc, 0);
        EXPECT_EQ(TKVSGetMatch(trip, 1, text, sizeof text), 30);
        EXPECT_STREQ(text, "01103 Springfield, MA, Hampden");
        EXPECT_EQ(TKVSGetMatch(trip, 9, text, sizeof text), 0) << "the pick list refuses the index";
        TKVSDeleteTrip(trip);
        EXPECT_EQ(TKVSNumMatches(trip), -1);
        EXPECT_EQ(s.script.liveResults.load(), 0) << "the kept result goes with its trip";
    });
}

TEST(LookupApi, AliasesInMatchTexts) {
    WithServer([](OpenServer& s) {
        TKVS_BIND(s.library, TKVSNewTrip);
        TKVS_BIND(s.library, TKVSLookup);
        TKVS_BIND(s.library, TKVSGetMatch);
        TKVS_BIND(s.library, TKVSGetFmtMatch);
        TKVS_BIND(s.library, TKVSTranslateAlias);
        std::int32_t trip = TKVSNewTrip(10000);
        char text[100];
        ASSERT_EQ(TKVSLookup(trip, "Yard 7", 0), 1);
        EXPECT_EQ(TKVSGetMatch(trip, 0, text, sizeof text), 6);
        EXPECT_STREQ(text, "Yard 7") << "untranslated: the alias's name alone";
        TKVSGetFmtMatch(trip, 0, text, sizeof text, 7, 22, 4);
        EXPECT_EQ(std::string(text).substr(8, 6), "Yard 7");
        TKVSTranslateAlias(trip, 1);
        EXPECT_EQ(TKVSGetMatch(trip, 0, text, sizeof text), 30);
        EXPECT_STREQ(text, "01608 Worcester, MA, Worcester");
        TKVSGetFmtMatch(trip, 0, text, sizeof text, 7, 22, 4);
        EXPECT_EQ(std::string(text).substr(0, 17), "01608   Worcester");
    });
}

TEST(LookupApi, FormattedMatchLines) {
    WithServer([](OpenServer& s) {
        TKVS_BIND(s.library, TKVSNewTrip);
        TKVS_BIND(s.library, TKVSLookup);
        TKVS_BIND(s.library, TKVSGetFmtMatch);
        std::int32_t trip = TKVSNewTrip(10000);
        char line[200];
        EXPECT_EQ(TKVSGetFmtMatch(trip, 0, line, sizeof line, 7, 22, 4), -1) << "no kept lookup";
        EXPECT_EQ(s.api.GetError(), 107);
        EXPECT_EQ(line[0], '\0');
        ASSERT_EQ(TKVSLookup(trip, "Boston, MA", 2), 1);
        struct Case {
            std::int32_t length, zip, city, county, result;
            const char* text;
        };
        for (Case c : {Case{200, 7, 22, 4, 200, "02108   Boston                 MA, Suff"},
                       Case{100, 0, 29, 4, 100, "Boston                        MA, Suff"}, Case{3, 0, 0, 0, 3, "MA"},
                       Case{2, 0, 0, 0, -1, ""}, Case{30, 7, 22, 4, -1, ""}, Case{39, 7, 22, 4, -1, ""},
                       Case{40, 7, 22, 0, 40, "02108   Boston                 MA"}}) {
            std::memset(line, 'x', sizeof line);
            EXPECT_EQ(TKVSGetFmtMatch(trip, 0, line, c.length, c.zip, c.city, c.county), c.result) << c.length;
            EXPECT_STREQ(line, c.text) << c.length;
            if (c.result > 0 && std::strlen(c.text) + 1 < static_cast<std::size_t>(c.length)) {
                EXPECT_EQ(line[c.length - 1], ' ') << "blanks up to the end of the buffer";
            }
        }
        EXPECT_EQ(TKVSGetFmtMatch(trip, 0, nullptr, 200, 7, 22, 4), -1);
        EXPECT_EQ(s.api.GetError(), 101);
    });
}

TEST(LookupApi, PlacesPositionsAndChecks) {
    WithServer([](OpenServer& s) {
        TKVS_BIND(s.library, TKVSCheckPlaceName);
        TKVS_BIND(s.library, TKVSCityToLatLong);
        TKVS_BIND(s.library, TKVSLatLongToCity);
        EXPECT_EQ(TKVSCheckPlaceName(10000, "Springfield"), 3);
        EXPECT_EQ(s.script.lastExact, 1);
        EXPECT_EQ(TKVSCheckPlaceName(10000, "Atlantis"), 0);
        EXPECT_EQ(s.api.GetError(), 113);
        EXPECT_EQ(TKVSCheckPlaceName(10000, ""), -1);
        EXPECT_EQ(s.api.GetError(), 101);
        char text[64];
        EXPECT_EQ(TKVSCityToLatLong(10000, "Boston, MA; 1 Main St", text, sizeof text), 21);
        EXPECT_STREQ(s.script.lastPlaceToLatLong, "Boston, MA") << "only the part before the ';'";
        EXPECT_STREQ(text, "42.360000N,71.060000W");
        EXPECT_EQ(TKVSCityToLatLong(10000, "Atlantis", text, sizeof text), -1);
        EXPECT_EQ(s.api.GetError(), 113);
        EXPECT_EQ(TKVSLatLongToCity(10000, "Boston, MA", text, sizeof text), -1) << "a name, not a position";
        EXPECT_EQ(s.api.GetError(), 113);
        EXPECT_EQ(TKVSLatLongToCity(10000, "42.36N,71.06W", text, sizeof text), 19);
        EXPECT_STREQ(text, "Boston, MA, Suffolk") << "the nearest place";
        EXPECT_EQ(TKVSLatLongToCity(10000, "42.36N,71.06W", text, 7), 6);
        EXPECT_STREQ(text, "Boston");
        EXPECT_EQ(TKVSLatLongToCity(10000, "42.36N,71.06W", text, 0), -1);
    });
}

TEST(LookupApi, PostalCodeSwitchesInOrder) {
    WithServer([](OpenServer& s) {
        TKVS_BIND(s.library, TKVSZipCodeOption);
        TKVS_BIND(s.library, TKVSZipCodeUSAndMexico);
        TKVS_BIND(s.library, TKVSZipCodeMexicoOnly);
        TKVS_BIND(s.library, TKVSZipCodeUSOnly);
        struct Case {
            std::function<std::int32_t()> call;
            const char* calls;
        };
        for (const Case& c : {Case{[&] { return TKVSZipCodeOption(10000, 0); }, "M0U1"},
                              Case{[&] { return TKVSZipCodeOption(10000, 1); }, "M1U0"},
                              Case{[&] { return TKVSZipCodeOption(10000, 2); }, "U1M1"},
                              Case{[&] { return TKVSZipCodeUSAndMexico(10000); }, "U1M1"},
                              Case{[&] { return TKVSZipCodeMexicoOnly(10000); }, "M1U0"},
                              Case{[&] { return TKVSZipCodeUSOnly(10000); }, "M0U1"}}) {
            std::memset(s.script.postCalls, 0, sizeof s.script.postCalls);
            EXPECT_EQ(c.call(), 1);
            EXPECT_STREQ(s.script.postCalls, c.calls);
        }
        std::memset(s.script.postCalls, 0, sizeof s.script.postCalls);
        EXPECT_EQ(TKVSZipCodeOption(10000, 3), -1);
        EXPECT_EQ(s.api.GetError(), 115);
        EXPECT_STREQ(s.script.postCalls, "") << "the switches stay";
    });
}

// The last close drops every kept lookup: afterwards a trip looked up before reads as never looked up.
TEST(LookupApi, LastCloseEmptiesTheRegistry) {
    WithServer([](OpenServer& s) {
        TKVS_BIND(s.library, TKVSNewTrip);
        TKVS_BIND(s.library, TKVSLookup);
        TKVS_BIND(s.library, TKVSNumMatches);
        std::int32_t trip = TKVSNewTrip(10000);
        ASSERT_EQ(s.api.OpenServer(0, 0), 10000);
        ASSERT_EQ(TKVSLookup(trip, "Springfield", 0), 3);
        EXPECT_EQ(s.api.CloseServer(10000), 1);
        EXPECT_EQ(TKVSNumMatches(trip), 3) << "one connection still open";
        EXPECT_EQ(s.api.CloseServer(10000), 1);
        EXPECT_EQ(TKVSNumMatches(trip), -1);
    });
}

// A match is translated by its name alone, a stop only when it was made from an alias: a plain place that shares
// an alias's name reads as the alias's place among the matches and as itself among the stops.
TEST(LookupApi, MatchesTranslateByNameStopsOnlyByTheirAliasFlag) {
    WithServer([](OpenServer& s) {
        TKVS_BIND(s.library, TKVSNewTrip);
        TKVS_BIND(s.library, TKVSLookup);
        TKVS_BIND(s.library, TKVSGetMatch);
        TKVS_BIND(s.library, TKVSGetFmtMatch);
        TKVS_BIND(s.library, TKVSAddStop);
        TKVS_BIND(s.library, TKVSGetStop);
        TKVS_BIND(s.library, TKVSTranslateAlias);
        std::int32_t trip = TKVSNewTrip(10000);
        ASSERT_EQ(TKVSLookup(trip, "Yard Seven", 0), 1);
        ASSERT_EQ(TKVSAddStop(trip, "Yard Seven"), 1);
        struct Case {
            std::int32_t translate;
            const char* match;
            const char* line;
            const char* stop;
        };
        for (Case c : {Case{0, "Yard 7", "04401   Bangor                 ME, Peno", "04401 Bangor, ME, Penobscot"},
                       Case{1, "01608 Worcester, MA, Worcester", "01608   Worcester              MA, Worc",
                            "04401 Bangor, ME, Penobscot"}}) {
            TKVSTranslateAlias(trip, c.translate);
            char text[100];
            EXPECT_EQ(TKVSGetMatch(trip, 0, text, sizeof text), static_cast<std::int32_t>(std::strlen(c.match)));
            EXPECT_STREQ(text, c.match) << c.translate;
            EXPECT_EQ(TKVSGetFmtMatch(trip, 0, text, sizeof text, 7, 22, 4), 100);
            EXPECT_STREQ(text, c.line) << c.translate;
            EXPECT_EQ(TKVSGetStop(trip, 0, text, sizeof text), static_cast<std::int32_t>(std::strlen(c.stop)));
            EXPECT_STREQ(text, c.stop) << c.translate;
        }
    });
}

// The width test counts two characters for the state: a longer state code pushes the rest of the line to the right
// and the line is cut at the buffer's end; an empty county adds no separator.
TEST(LookupApi, FormattedLinesOfALongStateCode) {
    WithServer([](OpenServer& s) {
        TKVS_BIND(s.library, TKVSNewTrip);
        TKVS_BIND(s.library, TKVSLookup);
        TKVS_BIND(s.library, TKVSGetFmtMatch);
        std::int32_t trip = TKVSNewTrip(10000);
        char line[64];
        struct Case {
            const char* place;
            std::int32_t length, zip, city, county, result;
            const char* text;
        };
        for (Case c : {Case{"Tijuana, BC", 64, 7, 22, 4, 64, "22000   Tijuana                BCN, Tiju"},
                       Case{"Tijuana, BC", 40, 7, 22, 4, 40, "22000   Tijuana                BCN, Tij"},
                       Case{"Tijuana, BC", 3, 0, 0, 0, 3, "BC"}, Case{"Tijuana, BC", 13, 0, 0, 9, -1, ""},
                       Case{"Far Island", 40, 7, 22, 4, 40, "99999   Far Island             AK"},
                       Case{"Far Island", 14, 0, 0, 9, 14, "AK"}}) {
            ASSERT_EQ(TKVSLookup(trip, c.place, 2), 1) << c.place;
            std::memset(line, 'x', sizeof line);
            EXPECT_EQ(TKVSGetFmtMatch(trip, 0, line, c.length, c.zip, c.city, c.county), c.result)
                << c.place << " " << c.length;
            EXPECT_STREQ(line, c.text) << c.place << " " << c.length;
        }
    });
}

// What each lookup mode asks the geocoder: mode 1 the batch flag, mode 5 a lookup of type 5 (the SPLC fact as its
// skip-alias flag), any other mode a plain lookup; a trip's lookups are never exact, a check of a name always is.
TEST(LookupApi, LookupModesReachTheGeocoder) {
    WithServer([](OpenServer& s) {
        TKVS_BIND(s.library, TKVSNewTrip);
        TKVS_BIND(s.library, TKVSLookup);
        TKVS_BIND(s.library, TKVSCheckPlaceName);
        std::int32_t trip = TKVSNewTrip(10000);
        struct Case {
            const char* text;
            std::int32_t mode, result, type, batch, splc;
        };
        for (Case c : {Case{"Boston, MA", 0, 1, -1, 0, 0}, Case{"Boston, MA", 1, 1, -1, 1, 0},
                       Case{"Springfield", 2, 1, -1, 0, 0}, Case{"Springfield", 3, 3, -1, 0, 0},
                       Case{"Springfield", -1, 3, -1, 0, 0}, Case{"Boston, MA", 5, 1, 5, 0, 0},
                       Case{"splc 123456", 5, 1, 5, 1, 1}, Case{"SPLC 123456", 1, 1, -1, 1, 1}}) {
            EXPECT_EQ(TKVSLookup(trip, c.text, c.mode), c.result) << c.text << " " << c.mode;
            EXPECT_EQ(s.script.lastLookupType, c.type) << c.text << " " << c.mode;
            EXPECT_EQ(s.script.lastBatch, c.batch) << c.text << " " << c.mode;
            EXPECT_EQ(s.script.lastSplc, c.splc) << c.text << " " << c.mode;
            EXPECT_EQ(s.script.lastExact, 0) << c.text << " " << c.mode;
        }
        EXPECT_EQ(TKVSCheckPlaceName(10000, "splc 123456"), 1);
        EXPECT_EQ(s.script.lastSplc, 1);
        EXPECT_EQ(s.script.lastBatch, 0);
        EXPECT_EQ(s.script.lastExact, 1);
    });
}

namespace {
// Set in a child that ends its process with a server still open: the adapter's server objects, which only a close
// gives back, would be reported as leaks by the sanitizer's check at the end of that process.
bool endsWithServerOpen = false;
} // namespace

extern "C" int __lsan_is_turned_off() { return endsWithServerOpen ? 1 : 0; }

// Kept lookups are the adapter's objects. A host that asked for a match count before it opened a server and ends
// its process without closing the server ends cleanly: the kept result goes while the adapter is still loaded.
TEST(LookupApi, ProcessEndsCleanlyWithALookupKeptAfterAMatchCountBeforeTheOpen) {
    LibrarySandbox sandbox;
    std::string library = sandbox.InstallLibrary();
    sandbox.InstallRouting(Adapter::Full);
    sandbox.Write("tkvserve.ini", "[Default]\nDLLPath=" + sandbox.DllPath() + "\n");
    EXPECT_TRUE(sandbox.RunInChild([&] {
        LoadedLibrary loaded(library);
        Api api(loaded);
        TKVS_BIND(loaded, TKVSNumMatches);
        TKVS_BIND(loaded, TKVSNewTrip);
        TKVS_BIND(loaded, TKVSLookup);
        EXPECT_EQ(TKVSNumMatches(1), -1);
        ASSERT_EQ(api.OpenServer(0, 0), 10000);
        std::int32_t trip = TKVSNewTrip(10000);
        ASSERT_EQ(TKVSLookup(trip, "Springfield", 0), 3);
        endsWithServerOpen = true;
        std::fflush(nullptr);
        std::exit(::testing::Test::HasFailure() ? 1 : 0);  // the library's statics go with the process
    }));
}
