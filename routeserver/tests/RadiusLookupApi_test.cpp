// Radius lookups kept with a trip and their item lines, the fields of one kept match, addresses and positions, the
// categories of points of interest and the data server's lists, through the loaded library with the scripted fake
// adapter (a radius lookup finds what its centre names, each place at the scripted distance).
#include "routeserver/TKVSApi.h"
#include "testsupport/DecimalCommaLocale.h"
#include "routeserver/tests/TripTestSupport.h"

#include <cstring>
#include <functional>
#include <string>

using namespace tkvs::test;
using testsupport::DecimalCommaLocale;

// The fake adapter records the text each lookup hands it, so the rows can check how the library
// packs its arguments: LUP, centre, radius, the flags as one sum and the category type, parted by
// bars.
TEST(RadiusLookupApi, LookupTextSplcFlagAndCategoryType) {
    WithServer([](OpenServer& s) {
        TKVS_BIND(s.library, TKVSNewTrip);
        TKVS_BIND(s.library, TKVSLocRadLookup);
        std::int32_t trip = TKVSNewTrip(10000);
        struct Case {
            const char* centre;
            // The four flags add 1, 2, 4 and 8 in this order. The row with -1, 1, 1, 2 gives 1 + 2
            // + 4 + 8 = 15, and the one with only the second set to 7 gives 2.
            std::int32_t radius, first, second, third, byCategory, category;
            const char* text;
            // Expected to be 1 when the centre begins with the four letters SPLC in either case,
            // with or without a space after them; the three letters SPL are not enough.
            std::int32_t splc;
            // The call returns the number of matches, so a centre that finds nothing gives 0 here
            // and not -1.
            std::int32_t found;
        };
        // Category index 3 becomes type 43 in the row that sets the category flag, while the same
        // index without the flag leaves the type 0.
        const Case cases[] = {
            {"SPLC123456", 25, 1, 0, 1, 0, 0, "LUP|SPLC123456|25|5|0", 1, 0},
            {"splc 123456", 25, 0, 0, 0, 0, 0, "LUP|splc 123456|25|0|0", 1, 1},
            {"SPL", 25, 0, 0, 0, 0, 0, "LUP|SPL|25|0|0", 0, 0},
            // Any non-zero value sets a flag; the category index counts only with the category flag.
            {"Boston, MA", 10, 0, 7, 0, 0, 3, "LUP|Boston, MA|10|2|0", 0, 1},
            {"Boston, MA", 50, -1, 1, 1, 2, 3, "LUP|Boston, MA|50|15|43", 0, 1},
            // An index the adapter does not name keeps the type 0.
            {"Springfield", 0, 0, 0, 0, 1, 9, "LUP|Springfield|0|8|0", 0, 3},
        };
        for (const Case& c : cases) {
            EXPECT_EQ(TKVSLocRadLookup(trip, c.centre, c.radius, c.first, c.second, c.third, c.byCategory, c.category),
                      c.found)
                << c.text;
            EXPECT_STREQ(s.script.lastLookupText, c.text);
            EXPECT_EQ(s.script.lastSplc, c.splc) << c.text;
            // Batch and exact are 1 for every row, whatever flags the caller passed; they are not
            // among the caller's arguments.
            EXPECT_EQ(s.script.lastBatch, 1) << c.text;
            EXPECT_EQ(s.script.lastExact, 1) << c.text;
        }
    });
}

// An item line is the distance with one decimal, the zip, the city and state, then the county and
// the street where the place has them, and a closing space. The index counts from 0 within the
// list the last lookup left with the trip.
TEST(RadiusLookupApi, ItemsOfTheKeptList) {
    WithServer([](OpenServer& s) {
        TKVS_BIND(s.library, TKVSNewTrip);
        TKVS_BIND(s.library, TKVSLocRadLookup);
        TKVS_BIND(s.library, TKVSGetLocRadItem);
        std::int32_t trip = TKVSNewTrip(10000);
        char item[128];
        struct Case {
            const char* centre;
            double distance;
            // The buffer length includes the terminator: 12 leaves room for the 11 characters of
            // "7.3 02110 B", and 1 leaves room for the empty text only.
            std::int32_t length;
            const char* text;
        };
        // Distances are rounded, not cut: 7.26 gives 7.3 and 1234.56 gives 1234.6. The Princeton
        // place has no county or street, so its line ends after the state without their
        // separators.
        const Case cases[] = {
            {"Princeton, NJ", 12.34, sizeof item, "12.3 08540 Princeton, NJ "},
            {"Princeton, NJ", 0, sizeof item, "0.0 08540 Princeton, NJ "},
            {"Princeton, NJ", 1234.56, sizeof item, "1234.6 08540 Princeton, NJ "},
            {"Acme Depot", 7.26, sizeof item, "7.3 02110 Boston, MA, Suffolk; 1 Main St "},
            {"Acme Depot", 7.26, 12, "7.3 02110 B"},
            {"Princeton, NJ", 12.34, 1, ""},
        };
        for (const Case& c : cases) {
            // Scripted ahead of the lookup, so both the lookup and the reading of the item see
            // this row's distance.
            s.script.radiusDistance = c.distance;
            ASSERT_EQ(TKVSLocRadLookup(trip, c.centre, 25, 1, 0, 0, 0, 0), 1) << c.centre;
            // Wipes the text of the row before, so that an item which was not written cannot pass;
            // for the length of 1 it shows that the terminator itself was stored.
            std::memset(item, 'x', sizeof item);
            // The result is the length of the text as stored, after any cut, and not the length
            // the full line would have had.
            EXPECT_EQ(TKVSGetLocRadItem(trip, 0, item, c.length), static_cast<std::int32_t>(std::strlen(c.text)))
                << c.text;
            EXPECT_STREQ(item, c.text);
        }

        s.script.radiusDistance = 12.34;
        ASSERT_EQ(TKVSLocRadLookup(trip, "Springfield", 25, 1, 0, 0, 0, 0), 3);
        // Six lookups in the loop and this one have run on the same trip, yet one result is alive:
        // a trip holds one list at a time and lets go of the former.
        EXPECT_EQ(s.script.liveResults.load(), 1) << "the second lookup replaced the first";
        const char* third = "12.3 65806 Springfield, MO, Greene ";
        EXPECT_EQ(TKVSGetLocRadItem(trip, 2, item, sizeof item), static_cast<std::int32_t>(std::strlen(third)));
        EXPECT_STREQ(item, third);
        // An index past the three matches is no failed check: the call gives 0 instead of -1 and
        // leaves the error code at 0.
        EXPECT_EQ(TKVSGetLocRadItem(trip, 7, item, sizeof item), 0) << "the pick list refuses the index";
        EXPECT_EQ(s.api.GetError(), 0);

        // Nothing found: 0 (not -1) with 113, and the trip keeps no list.
        EXPECT_EQ(TKVSLocRadLookup(trip, "Atlantis", 25, 1, 0, 0, 0, 0), 0);
        EXPECT_EQ(s.api.GetError(), 113);
        // A lookup that finds nothing also drops the list of three kept before it, so the next
        // item call fails with 107, the code an unknown trip gets.
        EXPECT_EQ(s.script.liveResults.load(), 0);
        EXPECT_EQ(TKVSGetLocRadItem(trip, 0, item, sizeof item), -1);
        EXPECT_EQ(s.api.GetError(), 107);
    });
}

// The printf family takes its decimal sign from the C locale, so a plainly formatted distance
// would read 1234,6 here. Callers parse these lines, and the point must stay whatever locale the
// host program has set.
TEST(RadiusLookupApi, ItemDistancesKeepTheDecimalPointUnderADecimalCommaLocale) {
    WithServer([](OpenServer& s) {
        TKVS_BIND(s.library, TKVSNewTrip);
        TKVS_BIND(s.library, TKVSLocRadLookup);
        TKVS_BIND(s.library, TKVSGetLocRadItem);
        // Lives to the end of the body, so the lookup and the formatting of the item both run
        // under the comma locale.
        DecimalCommaLocale comma;
        std::int32_t trip = TKVSNewTrip(10000);
        s.script.radiusDistance = 1234.56;
        ASSERT_EQ(TKVSLocRadLookup(trip, "Princeton, NJ", 25, 1, 0, 0, 0, 0), 1);
        char item[128];
        EXPECT_EQ(TKVSGetLocRadItem(trip, 0, item, sizeof item), 27);
        EXPECT_STREQ(item, "1234.6 08540 Princeton, NJ ");
    });
}

// Each bad call must return -1 and either store its own code or leave the earlier one. Missing
// texts and buffers give 101, unknown trips 107, and a length of 0 or less stores nothing.
TEST(RadiusLookupApi, ArgumentChecks) {
    WithServer([](OpenServer& s) {
        TKVS_BIND(s.library, TKVSNewTrip);
        TKVS_BIND(s.library, TKVSLocRadLookup);
        TKVS_BIND(s.library, TKVSGetLocRadItem);
        std::int32_t trip = TKVSNewTrip(10000);
        // The second trip takes the lookups that fail on purpose, so that they do not drop the
        // list kept with the first. Its ID plus 7 serves as a trip that does not exist.
        std::int32_t other = TKVSNewTrip(10000);
        ASSERT_EQ(TKVSLocRadLookup(trip, "Princeton, NJ", 25, 1, 0, 0, 0, 0), 1);
        char item[64] = "x";
        struct Case {
            const char* what;
            // Held as a function so that the call runs inside the loop, after the known code has
            // been planted, and not while the table is built.
            std::function<std::int32_t()> call;
            std::int32_t code; // 0: the code stays as it was
        };
        const Case cases[] = {
            {"empty centre", [&] { return TKVSLocRadLookup(trip, "", 25, 1, 0, 0, 0, 0); }, 101},
            {"null centre", [&] { return TKVSLocRadLookup(trip, nullptr, 25, 1, 0, 0, 0, 0); }, 101},
            {"unknown trip", [&] { return TKVSLocRadLookup(other + 7, "Princeton, NJ", 25, 1, 0, 0, 0, 0); }, 107},
            {"null item buffer", [&] { return TKVSGetLocRadItem(trip, 0, nullptr, 64); }, 101},
            {"item of an unknown trip", [&] { return TKVSGetLocRadItem(other + 7, 0, item, 64); }, 107},
            {"item buffer of length 0", [&] { return TKVSGetLocRadItem(trip, 0, item, 0); }, 0},
            {"item buffer of negative length", [&] { return TKVSGetLocRadItem(trip, 0, item, -5); }, 0},
        };
        for (const Case& c : cases) {
            EXPECT_EQ(TKVSLocRadLookup(other, "Atlantis", 25, 1, 0, 0, 0, 0), 0); // leaves 113
            EXPECT_EQ(c.call(), -1) << c.what;
            // A code of 0 in the table means that the planted 113 must still be there, which tells
            // "stored nothing" apart from "stored the same code again".
            EXPECT_EQ(s.api.GetError(), c.code ? c.code : 113) << c.what;
        }
        // The empty and null centres were tried on this very trip: a lookup refused by its
        // argument check keeps the old list, unlike one that runs and finds nothing. The 25
        // characters are "12.3 08540 Princeton, NJ " with its closing space.
        EXPECT_EQ(TKVSGetLocRadItem(trip, 0, item, sizeof item), 25) << "failed checks leave the kept list";
    });
}

// The five fields of one match are read from whichever list the trip keeps, be it from a plain or
// a radius lookup. The result is 1 when the match was read, 0 when the index is refused and -1
// when there is no trip or no list.
TEST(FieldsOfAMatch, FiveFieldsEachWithinItsBuffer) {
    WithServer([](OpenServer& s) {
        TKVS_BIND(s.library, TKVSNewTrip);
        TKVS_BIND(s.library, TKVSLookup);
        TKVS_BIND(s.library, TKVSLocRadLookup);
        TKVS_BIND(s.library, TKVSGetFmtMatch2);
        std::int32_t trip = TKVSNewTrip(10000);
        char address[32], city[32], state[32], zip[32], county[32];
        // Fills the buffers with a visible mark and ends each with a terminator, so a field the
        // call leaves alone can still be compared as text.
        auto fill = [&] {
            for (char* field : {address, city, state, zip, county})
                std::memset(field, 'x', 32), field[31] = '\0';
        };
        fill();
        EXPECT_EQ(TKVSGetFmtMatch2(trip, 0, address, 32, city, 32, state, 32, zip, 32, county, 32), -1)
            << "never looked up";
        EXPECT_EQ(s.api.GetError(), 107);
        EXPECT_EQ(TKVSGetFmtMatch2(trip + 7, 0, address, 32, city, 32, state, 32, zip, 32, county, 32), -1);
        EXPECT_EQ(s.api.GetError(), 107);

        ASSERT_EQ(TKVSLookup(trip, "Acme Depot", 0), 1);
        EXPECT_EQ(TKVSGetFmtMatch2(trip, 0, address, 32, city, 32, state, 32, zip, 32, county, 32), 1);
        EXPECT_STREQ(address, "1 Main St");
        EXPECT_STREQ(city, "Boston");
        EXPECT_STREQ(state, "MA");
        EXPECT_STREQ(zip, "02110");
        EXPECT_STREQ(county, "Suffolk");

        // A null buffer leaves its field out; short buffers are cut; a length of 0 writes nothing at all.
        fill();
        // Each field goes by its own buffer and length: 4 gives "Bos", 3 gives "02" and 1 gives
        // the empty text. Cutting or leaving out a field does not change the result of 1.
        EXPECT_EQ(TKVSGetFmtMatch2(trip, 0, address, 0, city, 4, nullptr, 32, zip, 3, county, 1), 1);
        EXPECT_EQ(address[0], 'x');
        EXPECT_STREQ(city, "Bos");
        EXPECT_EQ(state[0], 'x');
        EXPECT_STREQ(zip, "02");
        EXPECT_STREQ(county, "");

        // The list of a radius lookup is read the same way.
        ASSERT_EQ(TKVSLocRadLookup(trip, "Princeton, NJ", 25, 1, 0, 0, 0, 0), 1);
        EXPECT_EQ(TKVSGetFmtMatch2(trip, 0, address, 32, city, 32, state, 32, zip, 32, county, 32), 1);
        EXPECT_STREQ(city, "Princeton");
        // The address buffer still held its x marks from the call before, so the empty text shows
        // that a field without a value is written as empty and not skipped.
        EXPECT_STREQ(address, "");

        // A match the pick list refuses ends the call with 0 and no code.
        EXPECT_EQ(TKVSLookup(trip, "Atlantis", 0), 0);
        EXPECT_EQ(s.api.GetError(), 113);
        ASSERT_EQ(TKVSLookup(trip, "Springfield", 0), 3);
        // The trip now keeps three matches, so index 5 is refused. The 113 left by the lookup of
        // Atlantis is still there afterwards, which shows that neither the good lookup nor the
        // refusal touched the code.
        EXPECT_EQ(TKVSGetFmtMatch2(trip, 5, address, 32, city, 32, state, 32, zip, 32, county, 32), 0);
        EXPECT_EQ(s.api.GetError(), 113);
    });
}

// The setting acts when a match is read, not when it is looked up: one lookup serves both rounds,
// and the same kept match reads differently after the switch.
TEST(FieldsOfAMatch, AnAliasGivesItsPlaceOnlyWhenAliasesAreTranslated) {
    WithServer([](OpenServer& s) {
        TKVS_BIND(s.library, TKVSNewTrip);
        TKVS_BIND(s.library, TKVSLookup);
        TKVS_BIND(s.library, TKVSGetFmtMatch2);
        TKVS_BIND(s.library, TKVSTranslateAlias);
        std::int32_t trip = TKVSNewTrip(10000);
        ASSERT_EQ(TKVSLookup(trip, "Yard 7", 0), 1);
        struct Case {
            std::int32_t translate;
            const char* address;
            const char* city;
            const char* zip;
            const char* county;
        };
        // Untranslated, the alias name stands in the city field beside its own street, with zip
        // and county empty. Translated, city, zip and county are those of the real place and the
        // street is empty.
        for (Case c : {Case{0, "12 Dock St", "Yard 7", "", ""}, Case{1, "", "Worcester", "01608", "Worcester"}}) {
            TKVSTranslateAlias(trip, c.translate);
            char address[32], city[32], state[32], zip[32], county[32];
            EXPECT_EQ(TKVSGetFmtMatch2(trip, 0, address, 32, city, 32, state, 32, zip, 32, county, 32), 1);
            EXPECT_STREQ(address, c.address) << c.translate;
            EXPECT_STREQ(city, c.city) << c.translate;
            EXPECT_STREQ(state, "MA") << c.translate;
            EXPECT_STREQ(zip, c.zip) << c.translate;
            EXPECT_STREQ(county, c.county) << c.translate;
        }
    });
}

TEST(AddressApi, AddressesToPositionsAndBack) {
    WithServer([](OpenServer& s) {
        TKVS_BIND(s.library, TKVSAddressToLatLong);
        TKVS_BIND(s.library, TKVSLatLongToAddress);
        char text[64];
        // The result is the length of the text: two numbers of six decimals with their hemisphere
        // letters, 10 characters each, and a comma make 21.
        EXPECT_EQ(TKVSAddressToLatLong(10000, "Boston, MA; 1 Main St", text, sizeof text), 21);
        EXPECT_STREQ(text, "42.360000N,71.060000W");
        EXPECT_STREQ(s.script.lastPlaceToLatLong, "Boston, MA; 1 Main St") << "the whole address goes to the adapter";
        EXPECT_EQ(TKVSAddressToLatLong(10000, "Atlantis", text, sizeof text), -1);
        EXPECT_EQ(s.api.GetError(), 113);
        EXPECT_EQ(TKVSAddressToLatLong(10000, "Boston, MA", text, 0), -1);
        EXPECT_EQ(s.api.GetError(), 113) << "a length of 0 stores no code";
        EXPECT_EQ(TKVSAddressToLatLong(10000, "", text, sizeof text), -1);
        EXPECT_EQ(s.api.GetError(), 101);
        EXPECT_EQ(TKVSAddressToLatLong(10000, "Boston, MA", nullptr, 64), -1);
        EXPECT_EQ(s.api.GetError(), 101);

        // Only a position found as an exact match type gives an address; the lookup result never stays behind.
        EXPECT_EQ(TKVSLatLongToAddress(10000, "Boston, MA", text, sizeof text), -1);
        // The code was 101 just before, so this 113 was stored by the call itself: a place name is
        // a valid argument here but counts as not found.
        EXPECT_EQ(s.api.GetError(), 113);
        EXPECT_EQ(s.script.lastLookupType, 0);
        EXPECT_EQ(s.script.lastExact, 1);
        EXPECT_GE(TKVSLatLongToAddress(10000, "42.36N,71.06W", text, sizeof text), 0);
        // The call looks the position up without a trip to keep the result, so it has to release
        // the result itself, on success as well as on failure.
        EXPECT_EQ(s.script.liveResults.load(), 0);
        EXPECT_EQ(TKVSLatLongToAddress(10000, nullptr, text, sizeof text), -1);
        EXPECT_EQ(s.api.GetError(), 101);
        EXPECT_EQ(TKVSLatLongToAddress(10000, "42.36N,71.06W", text, -3), -1);
        EXPECT_EQ(s.api.GetError(), 101) << "a negative length stores no code: the last one stays";
    });
}

// The library adds only its own checks of buffer, length and server to these calls; counts, texts
// and results are otherwise the adapter's.
TEST(ListsApi, CategoriesStatesAndCountriesComeFromTheAdapterUnchanged) {
    WithServer([](OpenServer& s) {
        TKVS_BIND(s.library, TKVSNumPOICategories);
        TKVS_BIND(s.library, TKVSPOICategoryName);
        TKVS_BIND(s.library, TKVSStateList);
        TKVS_BIND(s.library, TKVSStateListItem);
        TKVS_BIND(s.library, TKVSCountryList);
        TKVS_BIND(s.library, TKVSCountryListItem);
        char text[32];
        EXPECT_EQ(TKVSNumPOICategories(10000), 6);
        EXPECT_EQ(TKVSPOICategoryName(10000, 2, text, sizeof text), 10);
        EXPECT_STREQ(text, "Category 2");
        EXPECT_EQ(TKVSStateList(10000), 62);
        // The last digit shows the flag that reached the adapter: 5 arrives as 1 and gives 301, 0
        // gives 300. The result is passed on as it is and not replaced by the length of "State 3".
        EXPECT_EQ(TKVSStateListItem(10000, 3, text, sizeof text, 5), 301) << "a non-zero country flag is 1";
        EXPECT_STREQ(text, "State 3");
        EXPECT_EQ(TKVSStateListItem(10000, 3, text, sizeof text, 0), 300);
        EXPECT_EQ(TKVSCountryList(10000, "NA"), 3);
        EXPECT_EQ(TKVSCountryList(10000, "EU"), 0);
        EXPECT_EQ(TKVSCountryListItem(10000, "NA", 1, text, sizeof text), 201);
        EXPECT_STREQ(text, "NA 1");

        struct Case {
            const char* what;
            std::int32_t result;
        };
        std::memset(text, 'x', sizeof text);
        // The three calls run while the list is built, before the first round of the loop, so the
        // checks of the buffer and the code after it cover them together.
        for (const Case& c : {Case{"category, length 0", TKVSPOICategoryName(10000, 2, text, 0)},
                              Case{"state, length 0", TKVSStateListItem(10000, 1, text, 0, 1)},
                              Case{"country, length 0", TKVSCountryListItem(10000, "NA", 1, text, 0)}})
            EXPECT_EQ(c.result, -1) << c.what;
        EXPECT_EQ(text[0], 'x');
        EXPECT_EQ(s.api.GetError(), 0) << "lengths of 0 store no code";
        for (const Case& c : {Case{"category, no buffer", TKVSPOICategoryName(10000, 2, nullptr, 8)},
                              Case{"state, no buffer", TKVSStateListItem(10000, 1, nullptr, 8, 1)},
                              Case{"country, no buffer", TKVSCountryListItem(10000, "NA", 1, nullptr, 8)}}) {
            EXPECT_EQ(c.result, -1) << c.what;
            EXPECT_EQ(s.api.GetError(), 101) << c.what;
        }

        // Without a data server every one of them answers -1 with 128.
        ASSERT_EQ(s.api.CloseServer(10000), 1);
        for (const Case& c : {Case{"categories", TKVSNumPOICategories(10000)},
                              Case{"category", TKVSPOICategoryName(10000, 2, text, sizeof text)},
                              Case{"states", TKVSStateList(10000)},
                              Case{"state", TKVSStateListItem(10000, 1, text, sizeof text, 1)},
                              Case{"countries", TKVSCountryList(10000, "NA")},
                              Case{"country", TKVSCountryListItem(10000, "NA", 1, text, sizeof text)}}) {
            EXPECT_EQ(c.result, -1) << c.what;
        }
    });
}

// A runtime error of the adapter while a kept place is read: 0, no code, and the item buffer empty.
TEST(RadiusLookupApi, ARuntimeErrorWhileAPlaceIsReadGivesZero) {
    WithServer([](OpenServer& s) {
        TKVS_BIND(s.library, TKVSNewTrip);
        TKVS_BIND(s.library, TKVSLocRadLookup);
        TKVS_BIND(s.library, TKVSGetLocRadItem);
        TKVS_BIND(s.library, TKVSGetFmtMatch2);
        std::int32_t trip = TKVSNewTrip(10000);
        // Needed only to plant the 113: the same lookup on the first trip would drop the list
        // whose places are read below.
        std::int32_t other = TKVSNewTrip(10000);
        ASSERT_EQ(TKVSLocRadLookup(trip, "Acme Depot", 25, 1, 0, 0, 0, 0), 1);
        EXPECT_EQ(TKVSLocRadLookup(other, "Atlantis", 25, 1, 0, 0, 0, 0), 0); // leaves 113
        // Switched on after the lookup, so that the list is kept and only the reading of its
        // places fails.
        s.script.placeThrows = true;
        char item[64] = "earlier text";
        EXPECT_EQ(TKVSGetLocRadItem(trip, 0, item, sizeof item), 0);
        EXPECT_STREQ(item, "");
        char city[32];
        // Only the city is asked for, yet the call already ends at the street address, although
        // that field has no buffer.
        EXPECT_EQ(TKVSGetFmtMatch2(trip, 0, nullptr, 0, city, 32, nullptr, 0, nullptr, 0, nullptr, 0), 0)
            << "the street address is read first";
        EXPECT_EQ(s.api.GetError(), 113);
        s.script.placeThrows = false;
        // The error did not cost the trip its list: the same index reads in full again without a
        // new lookup, 42 characters with the closing space.
        EXPECT_EQ(TKVSGetLocRadItem(trip, 0, item, sizeof item), 42);
        EXPECT_STREQ(item, "12.3 02110 Boston, MA, Suffolk; 1 Main St ");
    });
}
