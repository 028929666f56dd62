// The adapter loaded by file name over the real maker's libraries: option mapping, the merged STATE report, the
// HTML report, the run-failure text and stops; and the routing server opening with it from its settings file.
#include "engineadapter/tests/LoadedAdapter.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <regex>
#include <string>
#include <unistd.h>

namespace {

// Drives the adapter as a caller would, through engine_ and data_, and compares the outcome with
// the trip library's own view, read by Trip_ functions on the route's handle. Every test but the
// last starts with Open(), which has to come before engine_, data_ and module_ are used. Options
// are edited on a clone and reach the library through SetOptions; reports, leg figures and
// positions are read only after Run(). Further entry points are looked up by name with dlsym. The
// settings tests write ini files under root_, and the last one goes through the routing server's
// exported functions instead.
TEST_F(Adapter, OptionKeysBecomeTheTripLibrarysOptions) {
    Open();
    ASSERT_EQ(data_->GetDefaultRegion(), std::string("NA"));
    struct Case {
        int key;
        std::int32_t word; // for keys 2 (16-bit) and 12
        // Pairs of a library option number and the value it must hold once the changed options are
        // on the route.
        std::vector<std::pair<int, int>> library;
        int otherKey, otherValue;
    } cases[] = {
        {2, 7, {{1, 3}, {0, 0}, {22, 0}, {23, 0}, {24, 0}}, 12, 0},
        {12, 0x601, {{0, 0}, {22, 0}, {23, 1}, {24, 1}}, 2, -1},
        {2, 5, {{1, 0}, {0, 0}}, 12, 0x100001},
        {2, 1, {{0, 1}, {23, 0}}, 12, 0x2},
    };
    // Every case gets its own route, so a value from the case before cannot leak in. Keys 2 and 12
    // are linked: setting one is expected to rewrite the other. Code 5 in key 2 must leave
    // 0x100001 in key 12, while 0x601 in key 12 must leave -1 in key 2.
    for (const Case& c : cases) {
        IRoute* route = engine_->GetRoute(engine_->CreateRoute("NA"));
        // The clone belongs to the test, hence the unique_ptr. Changing it does not count as
        // changing the route; the library options are checked only after SetOptions.
        std::unique_ptr<IOptions> copy(route->GetOptions()->Clone());
        if (c.key == 2) {
            // Set and Get pass values by untyped pointer, so the variable behind the pointer must
            // have the key's exact width: 16 bits for key 2, 32 bits for key 12.
            const std::int16_t code = static_cast<std::int16_t>(c.word);
            copy->Set(2, &code);
            EXPECT_EQ(*static_cast<std::int32_t*>(copy->Get(12)), c.otherValue) << c.word;
        } else {
            copy->Set(12, &c.word);
            EXPECT_EQ(*static_cast<std::int16_t*>(copy->Get(2)), c.otherValue) << c.word;
        }
        route->SetOptions(copy.get());
        for (const auto& [option, value] : c.library)
            EXPECT_EQ(Trip_GetOption(route->GetTripHandle(), option), value)
                << "key " << c.key << " word " << c.word << " option " << option;
    }
    IRoute* route = engine_->GetRoute(engine_->CreateRoute("NA"));
    std::unique_ptr<IOptions> copy(route->GetOptions()->Clone());
    const float breakHours = 1.5f;
    // Hours become minutes in the library: 1.5 * 60 gives the 90 expected in option 8.
    copy->Set(7, &breakHours);
    const std::int32_t alpha = 0;
    copy->Set(14, &alpha);
    route->SetOptions(copy.get());
    EXPECT_EQ(Trip_GetOption(route->GetTripHandle(), 8), 90);
    EXPECT_EQ(Trip_GetOption(route->GetTripHandle(), 13), 1); // inverted
    // A key that is not held answers null, so a caller has to test the result of Get before
    // reading through it.
    EXPECT_EQ(copy->Get(50), nullptr);
    // Assigning an object to itself must leave its values intact; an Assign that cleared its
    // target first would lose the 1.5 read back below.
    copy->Assign(copy.get());
    EXPECT_EQ(*static_cast<float*>(copy->Get(7)), 1.5f);
}

// The routing server stores whole minutes as hours and whole cents as dollars in 4-byte floats (63 minutes is the float
// just below 1.05 hours): the library options get the minutes and ten-thousandths back whole, and only a value that
// truly lies between two of them is truncated.
TEST_F(Adapter, WholeMinutesAndCentsReachTheTripLibraryWhole) {
    Open();
    // Times are expected in minutes (options 8, 9 and 10) and money in ten-thousandths of a dollar
    // (15, 50 and 57). 129 cents is stored as 1.29 and must arrive as 12900. Simply cutting off
    // the exact product of 60 and the float for 63 minutes would give 62, which is what the first
    // row guards against.
    struct Case {
        int key;
        float value;
        int option;
        std::int32_t library;
    } cases[] = {
        {7, static_cast<float>(63 / 60.0), 8, 63},        {8, static_cast<float>(125 / 60.0), 9, 125},
        {10, static_cast<float>(250 / 60.0), 10, 250},     {17, static_cast<float>(129 / 100.0), 15, 12900},
        {17, static_cast<float>(39 / 100.0), 15, 3900},    {38, static_cast<float>(53 / 100.0), 50, 5300},
        {45, static_cast<float>(106 / 100.0), 57, 10600},  {7, 1.5f, 8, 90},
        {7, 0.999f, 8, 59}, /* 59.94 minutes */            {17, 1.55555f, 15, 15555}, /* 15555.5 */
    };
    for (const Case& c : cases) {
        IRoute* route = engine_->GetRoute(engine_->CreateRoute("NA"));
        std::unique_ptr<IOptions> copy(route->GetOptions()->Clone());
        copy->Set(c.key, &c.value);
        route->SetOptions(copy.get());
        EXPECT_EQ(Trip_GetOption(route->GetTripHandle(), c.option), c.library) << "key " << c.key << " " << c.value;
    }

    // A stop's time (key 0, hours) and cost (key 1, dollars) reach its library options 1 and 0 the same way.
    IRoute* route = Route({"Chicago, IL", "Joliet, IL"});
    IBaseStop* stop = route->GetStop(1);
    ASSERT_NE(stop, nullptr);
    std::unique_ptr<IOptions> copy(stop->GetOptions()->Clone());
    const float hours = static_cast<float>(63 / 60.0), dollars = static_cast<float>(53 / 100.0);
    // At a stop the keys and the library options are crossed: key 0 goes to option 1 and key 1 to
    // option 0.
    copy->Set(0, &hours);
    copy->Set(1, &dollars);
    stop->SetStopOption(copy.get());
    EXPECT_EQ(Trip_StopGetOption(route->GetTripHandle(), 1, 1), 63);
    // A stop's cost is held in whole cents, not in ten-thousandths as the route's money options
    // are: 0.53 gives 53 here but 5300 in option 50.
    EXPECT_EQ(Trip_StopGetOption(route->GetTripHandle(), 1, 0), 53);
}

TEST_F(Adapter, TheStateReportMergesMileageAndStatesForEveryReader) {
    Open();
    IRoute* route = Route({"Chicago, IL", "Springfield, IL", "St. Louis, MO"});
    ASSERT_EQ(route->Run(), 0);
    EXPECT_EQ(route->NumLegs(), 2);
    IReport* state = route->GetReport("TKVRPT_STATE", 0);
    ASSERT_NE(state, nullptr);
    const int legs = route->NumLegs();
    EXPECT_STREQ(state->GetLine(2), "Chicago, IL\t0.0\t0.0\t0:00\t0:00");
    EXPECT_STREQ(state->GetLine(legs + 3), "");
    EXPECT_STREQ(state->GetLine(legs + 4), "");
    EXPECT_EQ(state->GetLine(legs + 5)[0], '\t');
    EXPECT_EQ(std::string(state->GetLine(legs + 6)).substr(0, 3), "IL ");
    // The closing lines are counted from the end because the number of states varies with the
    // route. A line number equal to NumLines() is already out of range and gives an empty string,
    // not null.
    const int n = state->NumLines();
    EXPECT_EQ(std::string(state->GetLine(n - 3)).substr(0, 3), "US ");
    EXPECT_EQ(std::string(state->GetLine(n - 1)).substr(0, 6), "TOTAL ");
    EXPECT_STREQ(state->GetLine(n), "");
    // Report names are matched with their case, and a name that does not match gives null.
    EXPECT_EQ(route->GetReport("TKVRPT_state", 0), nullptr);

    IReport* detailed = route->GetReport("TKVRPT_DETAILED", 0);
    EXPECT_EQ(detailed->NumColumns(), 13);
    char field[256];
    EXPECT_EQ(detailed->GetField(field, 0, 0), 1);
    EXPECT_STREQ(field, "Depart: Chicago, IL");
    // Columns count from 0, so with 13 columns the last is 12. Column 13 must return 0 and also
    // empty the buffer, which still holds the text of the call before.
    EXPECT_EQ(detailed->GetField(field, 0, 13), 0);
    EXPECT_STREQ(field, "");

    const std::string html = detailed->GetHTML();
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test.
    EXPECT_EQ(html.rfind("<TABLE BORDER=0 WIDTH=98%>\r\n", 0), 0u);
    EXPECT_NE(html.find("<FONT COLOR=#0000FF><B>\nDepart: Chicago, IL</B></FONT></TD>"), std::string::npos);
    EXPECT_NE(html.find("<TR ALIGN=RIGHT VALIGN=TOP>\n<TD ALIGN=CENTER>IL</TD>"), std::string::npos);
    EXPECT_EQ(html.substr(html.size() - 10), "</TABLE>\r\n");
    EXPECT_EQ(detailed->GetHTML(), detailed->GetHTML());
    const std::string stateHtml = state->GetHTML();
    EXPECT_NE(stateHtml.find("<TR><TD COLSPAN=8><HR SIZE=1></TD></TR>\r\n\t<TR><TD><B>TOTAL "), std::string::npos);

    float leg[6];
    EXPECT_EQ(route->GetLegInfo(0, leg), 1);
    EXPECT_GT(leg[0], 150.0f);
    // Legs count from 0, so index 2 is the first one beyond a two-leg route. It answers -1, where
    // a good leg answers 1.
    EXPECT_EQ(route->GetLegInfo(2, leg), -1);
    // GetSegment is given no buffer size, so the caller must provide the full kEngineSegmentSize
    // characters.
    char segment[kEngineSegmentSize];
    route->GetSegment(0, segment);
    EXPECT_STREQ(segment, "IL");
}

TEST_F(Adapter, ARunThatCannotReachAStopNamesTheLeg) {
    Open();
    // The leg that cannot be driven is named from the trip library's answer, counting from 0.
    struct Case {
        std::initializer_list<const char*> places;
        const char* text;
    } cases[] = {
        {{"Chicago, IL", "Denver, CO", "Honolulu, HI"}, "Disconnected route at leg 1"},
        {{"Honolulu, HI", "Chicago, IL"}, "Disconnected route at leg 0"},
    };
    IRoute* route = nullptr;
    // The route of the last case is kept after the loop and repaired there, so the case that
    // starts in Honolulu has to stay last: deleting stop 0 must remove the place that cannot be
    // reached.
    for (const Case& c : cases) {
        route = Route(c.places);
        EXPECT_NE(route->Run(), 0) << c.text;
        EXPECT_EQ(route->GetRoutingError()->GetCode(), -2) << c.text;
        EXPECT_STREQ(route->GetRoutingError()->GetText(), c.text);
    }
    route->DeleteStop(0);
    route->AddStopByName("Denver, CO", engine_->GetGeoCoder("na", 0), 0);
    // The same route object must recover: after a failed run, a good one returns 0 and clears the
    // error text.
    EXPECT_EQ(route->Run(), 0);
    EXPECT_STREQ(route->GetRoutingError()->GetText(), "");
    IRoute* one = Route({"Chicago, IL"});
    // One stop makes no leg to drive. The run reports this as -3, apart from the -2 of a
    // disconnected route.
    EXPECT_EQ(one->Run(), -3);
    EXPECT_EQ(one->NumLegs(), 0);
}

TEST_F(Adapter, StopsLookupsAndTheEngineAnswerTheirFailureValues) {
    Open();
    // 0 is the failure value of CreateRoute, as the unknown region below shows, so looking up or
    // deleting route 0 has to fail too.
    EXPECT_EQ(engine_->GetRoute(0), nullptr);
    EXPECT_FALSE(engine_->DeleteRoute(0));
    EXPECT_EQ(engine_->NewRoute("Mars"), nullptr);
    EXPECT_EQ(engine_->CreateRoute("Mars"), 0);
    // A null region name is accepted, unlike an unknown one, and gives a usable route.
    const std::int32_t a = engine_->CreateRoute(nullptr);
    const std::int32_t b = engine_->CreateRoute(nullptr);
    EXPECT_NE(a, b);
    EXPECT_TRUE(engine_->DeleteRoute(a));
    EXPECT_FALSE(engine_->DeleteRoute(a));
    EXPECT_EQ(engine_->GetRoute(a), nullptr);
    EXPECT_NE(engine_->GetRoute(b), nullptr) << "deleting one route leaves the others";
    EXPECT_NE(engine_->CreateRoute(nullptr), a); // ids are not reused

    IRoute* route = engine_->GetRoute(b);
    route->AddStopByName("Chicago, IL", engine_->GetGeoCoder(nullptr, 0), 0);
    route->AddStopByName("Denver, CO", engine_->GetGeoCoder(nullptr, 0), 0);
    IBaseStop* first = engine_->NewStop();
    first->SetCity("Joliet");
    // The route keeps the very object it is given: GetStop(0) returns the same pointer. The test
    // therefore hands the stop over and does not delete it.
    EXPECT_EQ(route->InsertStop(0, first), 1);
    EXPECT_EQ(route->NumStops(), 3);
    EXPECT_EQ(route->GetStop(0), first);
    EXPECT_EQ(route->GetStop(3), nullptr);
    // Failures differ by call: a null stop or an index beyond the end gives 0, but adding by name
    // without a geocoder gives -1.
    EXPECT_EQ(route->AddStop(nullptr), 0);
    EXPECT_EQ(route->DeleteStop(7), 0);
    EXPECT_EQ(route->AddStopByName("Chicago, IL", nullptr, 0), -1);

    IGeoCode* geocoder = engine_->GetGeoCoder("NA", 0);
    // The caller owns every result of Lookup, even a failed one. A failed lookup may have no pick
    // list, so the status or the pointer must be tested before the list is used.
    std::unique_ptr<IGeoResults> none(geocoder->Lookup("", 0, 0, route->GetOptions(), 0, 0));
    EXPECT_EQ(none->GetStatus(), -1);
    EXPECT_EQ(none->GetPickList(), nullptr);
    // A street address after the semicolon is refused with its own status, -16, so it can be told
    // from text that finds nothing, which gives -1.
    std::unique_ptr<IGeoResults> street(geocoder->Lookup("Chicago, IL; 100 Main St", 0, 0, route->GetOptions(), 0, 0));
    EXPECT_EQ(street->GetStatus(), -16);
    std::unique_ptr<IGeoResults> splc(geocoder->Lookup("splc 123456", 0, 0, route->GetOptions(), 0, 0));
    EXPECT_EQ(splc->GetStatus(), -1);
    std::unique_ptr<IGeoResults> position(geocoder->Lookup("39.8N,89.65W", 0, 0, route->GetOptions(), 0, 0));
    EXPECT_EQ(position->GetStatus(), 0);
    EXPECT_EQ(position->GetMatchFlags(), 0x4);
    std::unique_ptr<IGeoResults> zip(geocoder->Lookup("62701", 0, 0, route->GetOptions(), 0, 0));
    ASSERT_EQ(zip->GetStatus(), 0);
    char text[256];
    zip->GetPickList()->GetMatchText(0, text, sizeof text);
    EXPECT_STREQ(text, "62701 Springfield, IL, Sangamon");
    EXPECT_EQ(geocoder->MakeStop(0, nullptr), nullptr);

    std::unique_ptr<IBaseStop> stop(geocoder->MakeStop(0, zip.get()));
    ASSERT_NE(stop, nullptr);
    EXPECT_EQ(geocoder->LatLongToPlace(stop.get(), 0), 1);
    // A position near Springfield is named by its distance and direction from the centre of the nearest place.
    std::unique_ptr<IGeoResults> centre(geocoder->Lookup("Springfield, IL", 0, 0, route->GetOptions(), 0, 0));
    std::unique_ptr<IBaseStop> near(geocoder->MakeStop(0, centre.get()));
    // A position is longitude first, then latitude, in millionths of a degree with west negative.
    // Swapping the two would put the point on another continent.
    const std::int32_t* c = near->GetPosition();
    // The shift of 0.01 degree north and 0.0133 east is about 0.7 mile each way at this latitude,
    // so the point lies roughly a mile north-east of the centre. The text uses plain signed
    // numbers in place of the N and W letters above.
    std::unique_ptr<IGeoResults> offset(
        geocoder->Lookup((std::to_string(c[1] / 1e6 + 0.01) + "," + std::to_string(c[0] / 1e6 + 0.0133)).c_str(), 0, 0,
                         route->GetOptions(), 0, 0));
    std::unique_ptr<IBaseStop> point(geocoder->MakeStop(0, offset.get()));
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(geocoder->LatLongToPlace(point.get(), 0), 1);
    // The name is zero-terminated 16-bit text. Narrowing each unit is enough here because the
    // pattern below accepts only plain ASCII names.
    std::string named;
    for (const char16_t* p = point->GetName(); *p; ++p)
        named += static_cast<char>(*p);
    // The direction is always two characters wide: a single letter is followed by a space, and
    // then comes the separating space.
    EXPECT_TRUE(std::regex_match(named, std::regex(R"(\d+\.\d (N |S |E |W |NE|NW|SE|SW) [A-Za-z ]+, IL, Sangamon)")))
        << named;

    char latLong[64];
    auto placeToLatLong = reinterpret_cast<PlaceToLatLongFn>(dlsym(module_, "PlaceToLatLong"));
    EXPECT_GT(placeToLatLong(data_, engine_, "Springfield, IL", latLong, sizeof latLong, 0), 0);
    EXPECT_EQ(std::string(latLong).find("N,0"), 7u) << latLong; // degrees, minutes, seconds
    auto tollName = reinterpret_cast<GetTollDiscountNameFn>(dlsym(module_, "GetTollDiscountName"));
    // The result is the length of the name, 8 for BreezeBy. The two ends of the range fail
    // differently: 32 gives -1, while -1 gives 0.
    EXPECT_EQ(tollName(24, text, sizeof text), 8);
    EXPECT_STREQ(text, "BreezeBy");
    EXPECT_EQ(tollName(32, text, sizeof text), -1);
    EXPECT_EQ(tollName(-1, text, sizeof text), 0);

    char states[256];
    EXPECT_GT(data_->StateList(0, states, sizeof states, 1), 0);
    EXPECT_EQ(data_->NumCountries("NA"), 3);
    EXPECT_EQ(data_->NumCountries(" XX "), 0);
    EXPECT_EQ(data_->GetRegionName(-1), nullptr);
    EXPECT_EQ(data_->GetRegionName(data_->NumRegions()), nullptr);
}

TEST_F(Adapter, PositionsAlongARouteRunFromTheFirstStopToTheLast) {
    Open();
    IRoute* route = Route({"Chicago, IL", "Springfield, IL"});
    ASSERT_EQ(route->Run(), 0);
    using AtFn = std::int32_t (*)(IRoute*, std::int32_t, char*, std::int32_t);
    // Both functions fit the same pointer type, but the fourth argument differs: LatLongAtMiles
    // takes a 0 or 1 switch there and no buffer size, while GetLocAtMiles takes the size of the
    // buffer.
    auto atMiles = reinterpret_cast<AtFn>(dlsym(module_, "LatLongAtMiles"));
    auto locAtMiles = reinterpret_cast<AtFn>(dlsym(module_, "GetLocAtMiles"));
    // Builds the text expected for a stop. Longitude is stored negative in the west, so it is
    // negated for the w suffix: -87630000 becomes 87.630w. This holds only for stops north of the
    // equator and west of Greenwich.
    auto at = [&](int stop) {
        const std::int32_t* p = route->GetStop(stop)->GetPosition();
        char expected[64];
        std::snprintf(expected, sizeof expected, "%.3fn,%.3fw", p[1] / 1e6, -p[0] / 1e6);
        return std::string(expected);
    };
    char text[128];
    EXPECT_GT(atMiles(route, 0, text, 0), 0);
    EXPECT_EQ(text, at(0));
    // Distances are in tenths, so this asks for 9999.9 miles, far beyond the end; the answer is
    // held at the last stop.
    EXPECT_GT(atMiles(route, 99999, text, 0), 0);
    EXPECT_EQ(text, at(1));
    EXPECT_GT(atMiles(route, 1000, text, 0), 0); // 100 miles on: between them
    const double lat = std::atof(text);
    EXPECT_GT(lat, 40.0);
    EXPECT_LT(lat, 41.5);
    ASSERT_GT(locAtMiles(route, 1000, text, sizeof text), 0);
    EXPECT_TRUE(std::regex_match(text, std::regex(R"(\d+\.\d,(N |S |E |W |NE|NW|SE|SW),.+, IL.*)"))) << text;
    EXPECT_EQ(atMiles(nullptr, 10, text, 0), 0);
}

// Latitude and longitude (degrees, west and south negative) of a position text "41.878n,87.630w".
std::pair<double, double> LatLon(const char* text) {
    double lat = 0, lon = 0;
    char ns = 0, ew = 0;
    // All four parts must be read. Otherwise 999 is returned for both, which no real position can
    // have, so the comparisons that expect a nearby point fail.
    if (std::sscanf(text, "%lf%c,%lf%c", &lat, &ns, &lon, &ew) != 4)
        return {999, 999};
    return {ns == 's' ? -lat : lat, ew == 'w' ? -lon : lon};
}

TEST_F(Adapter, PositionsFollowTheRoadsAndAreExactAtStops) {
    Open();
    using AtFn = std::int32_t (*)(IRoute*, std::int32_t, char*, std::int32_t);
    auto atMiles = reinterpret_cast<AtFn>(dlsym(module_, "LatLongAtMiles"));
    IRoute* route = Route({"Chicago, IL", "Indianapolis, IN", "Louisville, KY"});
    ASSERT_EQ(route->Run(), 0);
    const int trip = route->GetTripHandle();
    // Turns a stop's stored pair round to latitude first, to match the order LatLon returns.
    auto stopAt = [&](int stop) {
        const std::int32_t* p = route->GetStop(stop)->GetPosition();
        return std::pair<double, double>{p[1] / 1e6, p[0] / 1e6};
    };
    char text[64];
    // The tolerance is in degrees and is applied to latitude and longitude separately. The last
    // argument picks the value of the switch handed to LatLongAtMiles.
    auto near = [&](std::int32_t tenths, std::pair<double, double> where, double within, bool walk) {
        EXPECT_GT(atMiles(route, tenths, text, walk ? 1 : 0), 0);
        const auto [lat, lon] = LatLon(text);
        EXPECT_NEAR(lat, where.first, within) << tenths << " " << text;
        EXPECT_NEAR(lon, where.second, within) << tenths << " " << text;
    };
    // Leg ends are the stops, whichever way the links are walked; beyond the end is the last stop.
    for (bool walk : {false, true}) {
        // Declared outside the leg loop because d[1] is a running total from the start of the
        // route: after the last leg it is the whole length, which the check beyond the end needs.
        std::int32_t d[8] = {};
        for (int leg = 0; leg < 2; ++leg) {
            ASSERT_EQ(Trip_RptGetLegData(trip, leg, &d[0], &d[1], &d[2], &d[3], &d[4], &d[5], &d[6], &d[7]), 0);
            // d[1] is in thousandths and the function wants tenths, so adding 50 before dividing
            // by 100 rounds to the nearest: 203449 gives 2034 and 203450 gives 2035.
            near((d[1] + 50) / 100, stopAt(leg + 1), 0.0021, walk); // within 0.05 mile
        }
        near(0, stopAt(0), 0.0005, walk);
        // A negative distance is held at the first stop, just as one past the end is held at the
        // last.
        near(-5, stopAt(0), 0.0005, walk);
        near(d[1] / 100 + 500, stopAt(2), 0.0005, walk);
    }
    // The Illinois miles of the state report end on the Indiana line (87.525 west, north of Chicago's south side).
    IReport* states = route->GetReport("TKVRPT_STATE", 0);
    ASSERT_NE(states, nullptr);
    // Stays at -1 if no line starts with the state's code, which then fails the lower bound below.
    double illinois = -1;
    for (int i = 0; i < states->NumLines(); ++i)
        if (std::string(states->GetLine(i)).rfind("IL ", 0) == 0)
            illinois = std::atof(states->GetLine(i) + 3);
    ASSERT_GT(illinois, 5);
    ASSERT_LT(illinois, 60);
    // Looks one mile before and one mile after the state's last mile: 24.3 miles gives tenths 233
    // and 253. West is negative, so a longitude below -87.525 is still in Illinois and one above
    // it is in Indiana.
    EXPECT_GT(atMiles(route, static_cast<std::int32_t>(illinois * 10) - 10, text, 1), 0);
    EXPECT_LT(LatLon(text).second, -87.525) << text;
    EXPECT_GT(atMiles(route, static_cast<std::int32_t>(illinois * 10) + 10, text, 1), 0);
    EXPECT_GT(LatLon(text).second, -87.525) << text;
    // Kilometres: the leg figures are kilometres, the ends still the stops.
    ASSERT_EQ(Trip_SetOption(trip, 6, 1), 1);
    // The leg figures come from a run, so the route is run again after the unit changes and before
    // they are read.
    ASSERT_EQ(route->Run(), 0);
    std::int32_t d[8] = {};
    ASSERT_EQ(Trip_RptGetLegData(trip, 0, &d[0], &d[1], &d[2], &d[3], &d[4], &d[5], &d[6], &d[7]), 0);
    near((d[1] + 50) / 100, stopAt(1), 0.0012, true); // within 0.05 km
}

TEST_F(Adapter, PositionsInTimeStandStillAtStopsAndBreaks) {
    Open();
    using AtFn = std::int32_t (*)(IRoute*, std::int32_t, char*, std::int32_t);
    auto atMinutes = reinterpret_cast<AtFn>(dlsym(module_, "LatLongAtMinutes"));
    IRoute* route = Route({"Chicago, IL", "Springfield, IL", "St. Louis, MO"});
    const int trip = route->GetTripHandle();
    // These options are set straight on the library's handle, in minutes, and have to be in place
    // before Run() for the times to include them.
    ASSERT_EQ(Trip_StopSetOption(trip, 1, 1, 60), 1); // an hour at Springfield
    ASSERT_EQ(Trip_SetOption(trip, 8, 90), 1);        // a break of 30 minutes after every 90 minutes of driving
    ASSERT_EQ(Trip_SetOption(trip, 9, 30), 1);
    ASSERT_EQ(route->Run(), 0);
    std::int32_t d[8] = {};
    ASSERT_EQ(Trip_RptGetLegData(trip, 0, &d[0], &d[1], &d[2], &d[3], &d[4], &d[5], &d[6], &d[7]), 0);
    // d[4] is in thousandths of an hour, so 3250 gives 195 minutes. The checks of the hour at
    // Springfield count from this figure, which works only if it already includes the break.
    const int legMinutes = d[4] * 60 / 1000;
    ASSERT_GT(legMinutes, 150); // Chicago to Springfield takes above two hours and a half: one break
    auto at = [&](int minutes) {
        char text[64] = {};
        EXPECT_GT(atMinutes(route, minutes, text, 0), 0) << minutes;
        return std::string(text);
    };
    const std::int32_t* p = route->GetStop(1)->GetPosition();
    char springfield[64];
    std::snprintf(springfield, sizeof springfield, "%.3fn,%.3fw", p[1] / 1e6, -p[0] / 1e6);
    // The break: the truck stands from 90 to 120 minutes and moves before and after.
    EXPECT_NE(at(80), at(91));
    // The samples stay a minute inside the break at both ends, so rounding at minutes 90 and 120
    // cannot upset them.
    EXPECT_EQ(at(91), at(105));
    EXPECT_EQ(at(105), at(119));
    EXPECT_NE(at(119), at(130));
    // The hour at Springfield (the first stop of the second leg) and nothing moves there.
    EXPECT_EQ(at(legMinutes + 2), springfield);
    EXPECT_EQ(at(legMinutes + 58), springfield);
    EXPECT_NE(at(legMinutes + 70), springfield);
    EXPECT_EQ(at(100000), at(200000)); // beyond the end: the last stop
}

TEST_F(Adapter, PositionsInTimeWaitAtTheBorder) {
    Open();
    using AtFn = std::int32_t (*)(IRoute*, std::int32_t, char*, std::int32_t);
    auto atMinutes = reinterpret_cast<AtFn>(dlsym(module_, "LatLongAtMinutes"));
    IRoute* route = Route({"Detroit, MI", "London, ON"});
    const int trip = route->GetTripHandle();
    ASSERT_EQ(Trip_SetOption(trip, 10, 60), 1); // an hour at the border
    ASSERT_EQ(route->Run(), 0);
    std::int32_t d[8] = {};
    ASSERT_EQ(Trip_RptGetLegData(trip, 0, &d[0], &d[1], &d[2], &d[3], &d[4], &d[5], &d[6], &d[7]), 0);
    const int legMinutes = d[4] * 60 / 1000;
    // The longest time the truck stands still, and where.
    std::string last, still;
    int run = 0, longest = 0;
    for (int minute = 1; minute <= legMinutes; ++minute) {
        char text[64] = {};
        ASSERT_GT(atMinutes(route, minute, text, 0), 0);
        // Counts how often a position repeats the one before, so a place seen in k samples in a
        // row gives k - 1. An hour sampled every minute gives about 59 or 60, and the bounds of 58
        // and 61 allow for rounding.
        run = text == last ? run + 1 : 0;
        if (run > longest) {
            longest = run;
            still = text;
        }
        last = text;
    }
    EXPECT_GE(longest, 58) << still;
    EXPECT_LE(longest, 61) << still;
    // The length alone would also fit a wait at the wrong place, so the standing position must lie
    // close to the river as well.
    const auto [lat, lon] = LatLon(still.c_str());
    EXPECT_NEAR(lon, -83.05, 0.25) << "at the Detroit River: " << still;
    EXPECT_NEAR(lat, 42.3, 0.2) << still;
}

TEST_F(Adapter, TheRegionsAliasListAnswersItsFailureValues) {
    Open();
    IAliasList* aliases = data_->FindRegion("NA")->GetAliasList();
    ASSERT_NE(aliases, nullptr);
    const std::int32_t n = aliases->Count();
    EXPECT_EQ(aliases->GetAt(-1), nullptr);
    EXPECT_EQ(aliases->GetAt(n), nullptr);
    EXPECT_EQ(aliases->FindIndex(nullptr), -1);
    EXPECT_EQ(aliases->FindIndex("no such alias anywhere"), -1);
    EXPECT_EQ(aliases->Add(nullptr), -1);
    // Removing at an index outside 0 to n - 1 must do nothing; the unchanged count below proves
    // it.
    aliases->RemoveAt(-1);
    aliases->RemoveAt(n);
    EXPECT_EQ(aliases->Count(), n);
    // The list comes from the region's data and may be short, so removal is tried only when a
    // second entry exists.
    if (n > 1) {
        // The name is copied into a string first, since the list is about to change. Removing
        // entry 0 must move the second entry down to index 0.
        const std::string second = aliases->GetAt(1)->GetName();
        aliases->RemoveAt(0);
        EXPECT_EQ(aliases->Count(), n - 1);
        EXPECT_EQ(aliases->GetAt(0)->GetName(), second);
        EXPECT_EQ(aliases->FindIndex(second.c_str()), 0);
    }
    EXPECT_TRUE(aliases->Clear());
    EXPECT_EQ(aliases->Count(), 0);
    EXPECT_EQ(aliases->GetAt(0), nullptr);
}

TEST_F(Adapter, SettingsSetTheDefaultsOfEveryNewTrip) {
    Open();
    // Some keys hold the opposite of the setting: ChangeDest=true must leave 0 in key 1, and
    // AlphaOrder=false must leave 1 in key 14. RoadSpeedType decides whether
    // HistoricalRoadSpeeds=true counts: type 2 leaves 1 in key 47, type 0 leaves 0. A CalcTypeEx
    // without practical is expected to leave 0x1, the value the loop puts there beforehand.
    struct Case {
        const char* lines;
        int key;
        std::int32_t expected; // as the key's width reads it
    } cases[] = {
        {"[Defaults]\nCalcType=PRACTICAL\n", 2, 0},
        {"[Defaults]\nCalcType=shortest\n", 2, 1},
        {"\xEF\xBB\xBF[Defaults]\r\nCalcType=shortest\r\n", 2, 1}, // behind an editor's UTF-8 mark
        {"[Defaults]\nCalcType=truck\n", 2, 0},
        {"[Defaults]\nCalcTypeEx=avoidtoll|national\n", 12, 0x1},
        {"[Defaults]\nCalcTypeEx=practical|avoidtoll\n", 12, 0x101},
        {"[Defaults]\nUnits=kilometers\n", 0, 1},
        {"[Defaults]\nChangeDest=true\n", 1, 0},
        {"[Defaults]\nBorders=false\n", 13, 0},
        {"[Defaults]\nAlphaOrder=false\n", 14, 1},
        {"[Defaults]\nLightVehicle=true\n", 9, 0},
        {"[Defaults]\nLightVehicle=no\n", 9, 1},
        {"[Options]\nHazRoute=none\n", 22, 0},
        {"[Options]\nHazRoute=caustic\n", 22, 5},
        {"[Options]\nHazRoute=acid\n", 22, 0},
        {"[Options]\nHistoricalRoadSpeeds=true\nRoadSpeedType=2\n", 47, 1},
        {"[Options]\nHistoricalRoadSpeeds=true\nRoadSpeedType=0\n", 47, 0},
        {"[Options]\nUseVendral=true\n", 26, 1},
    };
    for (const Case& c : cases) {
        const std::string path = (root_ / "tkvserve.ini").string();
        // The stream is a temporary, so it is closed and its text written out before LoadSettings
        // reads the file.
        std::ofstream(path, std::ios::trunc) << c.lines;
        // Each case starts from the region's defaults as the adapter made them.
        const std::unique_ptr<IRoute> free(engine_->NewRoute("NA"));
        // Saves the region's defaults through a new route's options. They are put back at the end
        // of each pass; without that, one case's settings would still be in force for the next.
        std::unique_ptr<IOptions> fresh(free->GetOptions()->Clone());
        std::int32_t practical = 0x1;
        data_->FindRegion("NA")->GetDefaultOptions()->Set(12, &practical);
        data_->LoadSettings(path.c_str());
        IOptions* o = data_->FindRegion("NA")->GetDefaultOptions();
        // The value must be read in the key's own width: 16 bits for key 2, a bool for keys 9 and
        // 26, 32 bits for the others. Reading a bool as 32 bits would take in bytes that are not
        // part of it.
        std::int32_t value = 0;
        if (c.key == 2)
            value = *static_cast<std::int16_t*>(o->Get(2));
        else if (c.key == 9 || c.key == 26)
            value = *static_cast<bool*>(o->Get(c.key)) ? 1 : 0;
        else
            value = *static_cast<std::int32_t*>(o->Get(c.key));
        EXPECT_EQ(value, c.expected) << c.lines;
        IRoute* made = engine_->GetRoute(engine_->CreateRoute("NA"));
        // Loaded defaults must reach a route created afterwards; key 0, the units, stands for the
        // rest.
        EXPECT_EQ(*static_cast<std::int32_t*>(made->GetOptions()->Get(0)), *static_cast<std::int32_t*>(o->Get(0)));
        data_->FindRegion("NA")->GetDefaultOptions()->Assign(fresh.get());
    }
    // With both post code settings turned off, the US one is still expected to be on.
    std::ofstream(root_ / "both.ini") << "[Options]\nUseUSPostCodes=false\nUseMexPostCodes=false\nSetExactLevel=90\n";
    data_->LoadSettings((root_ / "both.ini").c_str());
    EXPECT_EQ(data_->GetUseUSPostCodes(), 1);
    EXPECT_EQ(data_->GetExactLevel(), 90);
    std::ofstream(root_ / "region.ini") << "[Default]\nRegion=Mars\n";
    data_->LoadSettings((root_ / "region.ini").c_str());
    // An unknown region leaves no default region at all, so callers must expect null here. This
    // step comes last because the default region is gone for anything after it.
    EXPECT_EQ(data_->GetDefaultRegion(), nullptr);
    EXPECT_EQ(data_->IsRegionReady(), nullptr);
}

TEST_F(Adapter, TheRoutingServerOpensWithItFromItsSettingsFile) {
    {
        // The inner block closes the stream, so the file is complete on disk before the server
        // looks for it.
        std::ofstream ini(root_ / "tkvserve.ini");
        ini << "[Default]\nDLLPath=" << QUORV_DIR << "\nRegion=NA\n[Defaults]\nCalcType=practical\nUnits=miles\n";
    }
    // The variable holds the directory of the settings file, not the file itself, and must be set
    // before the server is opened.
    setenv("TKVSERVE", root_.c_str(), 1);
    void* server = dlopen(TKVS_LIBRARY_FILE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(server, nullptr) << dlerror();
    // dlsym returns untyped addresses, so nothing checks these signatures: each must match the
    // exported function exactly.
    auto open = reinterpret_cast<std::int16_t (*)(std::intptr_t, std::intptr_t)>(dlsym(server, "TKVSOpenServer"));
    auto closeServer = reinterpret_cast<std::int32_t (*)(std::int16_t)>(dlsym(server, "TKVSCloseServer"));
    auto region = reinterpret_cast<std::int32_t (*)(std::int16_t, char*)>(dlsym(server, "TKVSGetDefaultRegion"));
    auto newTrip = reinterpret_cast<std::int32_t (*)(std::int16_t)>(dlsym(server, "TKVSNewTrip"));
    auto addStop = reinterpret_cast<std::int32_t (*)(std::int32_t, const char*)>(dlsym(server, "TKVSAddStop"));
    auto calculate = reinterpret_cast<std::int32_t (*)(std::int32_t)>(dlsym(server, "TKVSCalculate"));
    auto numLegs = reinterpret_cast<std::int32_t (*)(std::int32_t)>(dlsym(server, "TKVSNumLegs"));
    auto getLine = reinterpret_cast<std::int32_t (*)(std::int32_t, std::int32_t, std::int32_t, char*, std::int32_t)>(
        dlsym(server, "TKVSGetRptLine"));
    // A name that is not found gives null, so all eight are tested before the first call.
    ASSERT_TRUE(open && closeServer && region && newTrip && addStop && calculate && numLegs && getLine);
    const std::int16_t id = open(0, 0);
    ASSERT_GT(id, 0);
    char name[32] = {};
    // This function takes the size before the buffer, the reverse of TKVSGetRptLine.
    region(sizeof name, name);
    EXPECT_STREQ(name, "NA");
    const std::int32_t trip = newTrip(id);
    ASSERT_NE(trip, 0);
    for (const char* place : {"Chicago, IL", "Springfield, IL", "St. Louis, MO"})
        EXPECT_GE(addStop(trip, place), 0) << place;
    // 2500 tenths is 250 miles, a lower bound for the whole trip through Springfield.
    EXPECT_GT(calculate(trip), 2500); // tenths of a mile
    ASSERT_EQ(numLegs(trip), 2);
    char line[256];
    // Report 1 has the layout of the adapter's state report: the line at legs + 4 is empty, so its
    // length is 0, and the first state stands at legs + 6.
    EXPECT_EQ(getLine(trip, 1, numLegs(trip) + 4, line, sizeof line), 0);
    EXPECT_GT(getLine(trip, 1, numLegs(trip) + 6, line, sizeof line), 0);
    EXPECT_EQ(std::string(line).substr(0, 3), "IL ");
    EXPECT_EQ(closeServer(id), 1);
}

} // namespace
