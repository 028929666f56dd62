// The adapter's objects one by one over the real maker's libraries: the engine's lifetime, places and stops, stop
// options and the renumbering of a trip's stops, trip times, distances, report lines as the trip library gives them,
// the geocoder's answers to street parts, and the exports of toll programs, categories and custom places.
#include "engineadapter/tests/LoadedAdapter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace {

std::string Narrow(const char16_t* text) {
    std::string out;
    for (const char16_t* p = text; p && *p; ++p)
        out += static_cast<char>(*p);
    return out;
}

template <typename T> T Value(IOptions* options, int key) {
    T value{};
    std::memcpy(&value, options->Get(key), sizeof value);
    return value;
}

class AdapterObjects : public Adapter {
protected:
    template <typename Fn> Fn Export(const char* name) {
        auto fn = reinterpret_cast<Fn>(dlsym(module_, name));
        EXPECT_NE(fn, nullptr) << name;
        return fn;
    }
    void Config(const std::string& lines) { std::ofstream(root_ / "data" / "quorv.ini", std::ios::trunc) << lines; }
};

TEST_F(AdapterObjects, TheEngineLivesUntilItsLastCloseAndFindsGeocodersWithoutRegardToCase) {
    Open();
    IGeoCode* na = engine_->GetGeoCoder("NA", 0);
    ASSERT_NE(na, nullptr);
    EXPECT_EQ(engine_->GetGeoCoder("na", 0), na);
    EXPECT_EQ(engine_->GetGeoCoder(nullptr, 0), na); // the default region
    EXPECT_EQ(engine_->GetGeoCoder("Mars", 0), nullptr);

    auto init = Export<InitRouteEngineFn>("InitRouteEngine");
    auto get = Export<GetRouteEngineFn>("GetRouteEngine");
    init();
    EXPECT_EQ(get(), engine_) << "a second open shares the engine";
    close_();
    EXPECT_EQ(get(), engine_) << "one close of two leaves it";
    const std::int32_t id = engine_->CreateRoute(nullptr);
    EXPECT_NE(engine_->GetRoute(id), nullptr);
    close_();
    EXPECT_EQ(get(), nullptr) << "the last close deletes it";
    close_ = nullptr;
}

TEST_F(AdapterObjects, PlacesKeepTheirFieldsWithinTheirSizesAndNameThemselves) {
    Open();
    std::unique_ptr<IBaseStop> stop(engine_->NewStop());
    struct Size {
        std::int32_t (IBasePlace::*set)(const char*);
        const char16_t* (IBasePlace::*get)();
        std::size_t most;
    } sizes[] = {
        {&IBasePlace::SetName, &IBasePlace::GetName, 255}, {&IBasePlace::SetZip, &IBasePlace::GetZip, 11},
        {&IBasePlace::SetCity, &IBasePlace::GetCity, 31},  {&IBasePlace::SetCounty, &IBasePlace::GetCounty, 31},
        {&IBasePlace::SetState, &IBasePlace::GetState, 3}, {&IBasePlace::SetAddress, &IBasePlace::GetAddress, 63}};
    const std::string longText(300, 'A');
    for (const Size& s : sizes) {
        EXPECT_EQ((stop.get()->*s.set)(longText.c_str()), static_cast<std::int32_t>(s.most)) << s.most;
        EXPECT_EQ(Narrow((stop.get()->*s.get)()), longText.substr(0, s.most)) << s.most;
    }
    EXPECT_EQ(stop->SetState("ABCDE"), 3);
    EXPECT_EQ(Narrow(stop->GetState()), "ABC");

    struct Name {
        const char *zip, *city, *state, *county, *display;
    } names[] = {
        {"123", "Springfield", "IL", "Sangamon", "123 Springfield, IL, Sangamon"},
        {"", "Springfield", "IL", "Sangamon", "Springfield, IL, Sangamon"},
        {"62701", "Springfield", "IL", "X", "62701 Springfield, IL"},
        {"", "Dallas", "TX", "", "Dallas, TX"},
        {"", "Lyon", "QC", "\xc3\x89", "Lyon, QC"}, // one character, two bytes
        {"", "Lyon", "QC", "\xc3\x89t", "Lyon, QC, \xc3\x89t"},
    };
    for (const Name& n : names) {
        std::unique_ptr<IBaseStop> place(engine_->NewStop());
        place->SetZip(n.zip);
        place->SetCity(n.city);
        place->SetState(n.state);
        place->SetCounty(n.county);
        char text[64];
        place->GetDisplayName(text, sizeof text);
        EXPECT_STREQ(text, n.display) << n.county;
        std::vector<char> description(2048);
        place->GetDescription(description.data());
        EXPECT_STREQ(description.data(), n.display);
    }
    std::unique_ptr<IBaseStop> place(engine_->NewStop());
    place->SetCity("Springfield");
    place->SetState("IL");
    char cut[5];
    place->GetDisplayName(cut, sizeof cut);
    EXPECT_STREQ(cut, "Spri");

    // The position pair is set apart from the record; reading the position gives the record's.
    IGeoCode* geocoder = engine_->GetGeoCoder(nullptr, 0);
    std::unique_ptr<IRoute> route(engine_->NewRoute(nullptr));
    std::unique_ptr<IGeoResults> found(geocoder->Lookup("Springfield, IL", 0, 0, route->GetOptions(), 0, 0));
    std::unique_ptr<IBaseStop> matched(geocoder->MakeStop(0, found.get()));
    ASSERT_NE(matched, nullptr);
    const std::int32_t longitude = matched->GetPosition()[0], latitude = matched->GetPosition()[1];
    EXPECT_NE(longitude, 0);
    const std::int32_t elsewhere[2] = {1, 2};
    matched->SetPosition(elsewhere);
    EXPECT_EQ(matched->GetPosition()[0], longitude);
    EXPECT_EQ(matched->GetPosition()[1], latitude);

    matched->SetDistance(12.5);
    std::unique_ptr<IBasePlace> copy(matched->Clone());
    EXPECT_EQ(Narrow(copy->GetCity()), "Springfield");
    EXPECT_EQ(copy->GetDistance(), 0.0) << "a copy starts without a distance";
}

TEST_F(AdapterObjects, StopOptionsReachTheTripAtTheStopsPresentIndex) {
    Open();
    std::unique_ptr<IBaseStop> free(engine_->NewStop());
    IOptions* own = free->GetOptions();
    EXPECT_FLOAT_EQ(Value<float>(own, 0), Trip_StopGetOption(-1, -1, 1) / 1000.0f * 60.0f);
    EXPECT_FLOAT_EQ(Value<float>(own, 1), Trip_StopGetOption(-1, -1, 0) / 100.0f);
    EXPECT_EQ(own->Get(4), nullptr);
    std::unique_ptr<IOptions> changed(own->Clone());
    const float wait = 7.25f;
    changed->Set(1, &wait);
    free->SetStopOption(changed.get());
    EXPECT_NE(Value<float>(own, 1), wait) << "a stop of no trip keeps its options";

    IRoute* route = Route({"Chicago, IL", "Springfield, IL", "St. Louis, MO"});
    const int trip = route->GetTripHandle();
    // Writes distinct waiting times through every stop object and reads them back from the trip, stop by stop.
    auto check = [&](const char* step) {
        for (int i = 0; i < route->NumStops(); ++i) {
            std::unique_ptr<IOptions> o(route->GetStop(i)->GetOptions()->Clone());
            const float minutes = 1.5f + static_cast<float>(i), hours = 0.5f + static_cast<float>(i);
            o->Set(1, &minutes);
            o->Set(0, &hours);
            route->GetStop(i)->SetStopOption(o.get());
            EXPECT_EQ(Trip_StopGetOption(trip, i, 0), static_cast<int>(minutes * 100)) << step << " stop " << i;
            EXPECT_EQ(Trip_StopGetOption(trip, i, 1), static_cast<int>(hours * 60)) << step << " stop " << i;
        }
    };
    check("as added");
    IBaseStop* first = engine_->NewStop();
    first->SetCity("Joliet");
    ASSERT_EQ(route->InsertStop(0, first), 1);
    EXPECT_EQ(route->GetStop(0), first);
    EXPECT_EQ(route->NumStops(), 4);
    check("after inserting at the front");
    IBaseStop* last = engine_->NewStop();
    ASSERT_EQ(route->InsertStop(5, last), 1);
    EXPECT_EQ(route->GetStop(4), last) << "an index past the end appends";
    IBaseStop* other = engine_->NewStop();
    ASSERT_EQ(route->ReplaceStop(1, other), 1);
    EXPECT_EQ(route->GetStop(1), other);
    EXPECT_EQ(route->NumStops(), 5);
    IBaseStop* appended = engine_->NewStop();
    ASSERT_EQ(route->ReplaceStop(-1, appended), 1);
    EXPECT_EQ(route->GetStop(5), appended);
    ASSERT_EQ(route->DeleteStop(0), 1);
    EXPECT_EQ(route->GetStop(0), other);
    check("after deleting the first");
    EXPECT_EQ(route->ReplaceStop(0, nullptr), 0);
    EXPECT_EQ(route->InsertStop(0, nullptr), 0);
    EXPECT_EQ(route->NumStops(), 5);
}

TEST_F(AdapterObjects, StopsByNameReplaceOrInsertOnlyWhatIsFound) {
    Open();
    IGeoCode* geocoder = engine_->GetGeoCoder(nullptr, 0);
    IRoute* route = Route({"Chicago, IL", "St. Louis, MO"});
    auto cities = [&] {
        std::vector<std::string> names;
        for (int i = 0; i < route->NumStops(); ++i)
            names.push_back(Narrow(route->GetStop(i)->GetCity()));
        return names;
    };
    using Names = std::vector<std::string>;
    struct Case {
        bool insert;
        std::int32_t index;
        const char* place;
        IGeoCode* geocoder;
        std::int32_t answer;
        Names after;
    } cases[] = {
        {false, 1, "Springfield, IL", geocoder, 1, {"Chicago", "Springfield"}},
        {true, 0, "Joliet, IL", geocoder, 1, {"Joliet", "Chicago", "Springfield"}},
        {true, 9, "Peoria, IL", geocoder, 1, {"Joliet", "Chicago", "Springfield", "Peoria"}}, // past the end: appended
        {false, -1, "Decatur, IL", geocoder, 1, {"Joliet", "Chicago", "Springfield", "Peoria", "Decatur"}},
        // Nothing found, a street where there is no street data, or no geocoder: the stops stay.
        {false, 0, "Nowhere, ZZ", geocoder, 0, {"Joliet", "Chicago", "Springfield", "Peoria", "Decatur"}},
        {true, 0, "Chicago, IL; 100 Main St", geocoder, 0, {"Joliet", "Chicago", "Springfield", "Peoria", "Decatur"}},
        {true, 0, "Joliet, IL", nullptr, 0, {"Joliet", "Chicago", "Springfield", "Peoria", "Decatur"}},
        {false, 0, "", geocoder, 0, {"Joliet", "Chicago", "Springfield", "Peoria", "Decatur"}},
    };
    for (const Case& c : cases) {
        const std::int32_t answer = c.insert ? route->InsertStopByName(c.index, c.place, c.geocoder)
                                             : route->ReplaceStopByName(c.index, c.place, c.geocoder);
        EXPECT_EQ(answer, c.answer) << c.place;
        EXPECT_EQ(cities(), c.after) << c.place;
    }
    // The trip holds the same stops in the same order.
    for (int i = 0; i < route->NumStops(); ++i) {
        QuorvStopInfo record;
        Stop_Reset(&record);
        ASSERT_EQ(Trip_StopGet(route->GetTripHandle(), i, &record), 1);
        EXPECT_EQ(Narrow(reinterpret_cast<const char16_t*>(record.city)), cities()[static_cast<std::size_t>(i)]);
    }
}

// The HTML of a report is built once and kept until the next run, which builds it anew from the trip as it now is.
// (Not the detailed report's: its first HTML reads the hazardous-material address for the whole process.)
TEST_F(AdapterObjects, ReportsAnswerTheTripAsItWasLastRun) {
    Open();
    IRoute* route = Route({"Chicago, IL", "Springfield, IL"});
    ASSERT_EQ(route->Run(), 0);
    IReport* mileage = route->GetReport("TKVRPT_MILEAGE", 0);
    IReport* state = route->GetReport("TKVRPT_STATE", 0);
    const std::string before = mileage->GetHTML(), statesBefore = state->GetHTML();
    EXPECT_EQ(mileage->GetHTML(), before);
    EXPECT_NE(before.find("<TD>Springfield, IL</TD>"), std::string::npos) << before;
    ASSERT_EQ(route->ReplaceStopByName(1, "Gary, IN", engine_->GetGeoCoder(nullptr, 0)), 1);
    ASSERT_EQ(route->Run(), 0);
    const std::string after = mileage->GetHTML();
    EXPECT_EQ(after.find("Springfield"), std::string::npos) << after;
    EXPECT_NE(after.find("<TD>Gary, IN</TD>"), std::string::npos) << after;
    EXPECT_NE(state->GetHTML(), statesBefore);
    EXPECT_NE(std::string(state->GetHTML()).find("<TD>IN "), std::string::npos);
}

TEST_F(AdapterObjects, TripTimesSetTheirKindAndWhetherTheyDepart) {
    Open();
    IRoute* route = Route({"Chicago, IL", "Springfield, IL"});
    const int trip = route->GetTripHandle();
    struct Case {
        std::int32_t type, departure, weekday, answer, kind, departs;
    } cases[] = {
        {2, 1, 0, 0, 2, 1}, {3, 0, 2, 0, 3, 0},  {3, 1, -1, -1, 3, 0}, // a weekday below 0 changes nothing
        {1, 1, 0, 0, 1, 1}, {4, 0, 0, -1, 1, 1}, {0, 0, 0, -1, 1, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(route->SetTripTime(c.type, 0, c.departure, 2026, 3, 4, 8, 30, 0, c.weekday), c.answer) << c.type;
        EXPECT_EQ(Trip_GetOption(trip, 61), c.kind) << c.type;
        EXPECT_EQ(Value<std::int32_t>(route->GetOptions(), 48), c.kind) << c.type;
        EXPECT_EQ(Trip_GetOption(trip, 64), c.departs) << c.type;
    }
}

// A leg's times come out field by field in the library's order (year, month, day, hour, minute, second), and a
// vehicle profile is asked for by its name in the region of the trip handle given.
TEST_F(AdapterObjects, LegTimesAndVehicleProfilesReachTheTripInTheLibrarysOrder) {
    Open();
    IRoute* route = Route({"Chicago, IL", "Springfield, IL", "St. Louis, MO"});
    ASSERT_EQ(route->SetTripTime(2, 0, 1, 2026, 3, 4, 8, 30, 0, 0), 0);
    ASSERT_EQ(route->Run(), 0);
    std::int32_t departs[6], arrives[6];
    std::fill(std::begin(departs), std::end(departs), -7);
    std::fill(std::begin(arrives), std::end(arrives), -7);
    EXPECT_EQ(route->GetLegETD(0, &departs[0], &departs[1], &departs[2], &departs[3], &departs[4], &departs[5]), 0);
    EXPECT_EQ(std::vector<std::int32_t>(departs, departs + 6), (std::vector<std::int32_t>{2026, 3, 4, 8, 30, 0}));
    EXPECT_EQ(route->GetLegETA(1, &arrives[0], &arrives[1], &arrives[2], &arrives[3], &arrives[4], &arrives[5]), 0);
    EXPECT_EQ(std::vector<std::int32_t>(arrives, arrives + 3), (std::vector<std::int32_t>{2026, 3, 4}));
    const int hoursOnTheWay = arrives[3] - 8;
    EXPECT_GE(hoursOnTheWay, 3) << "some 300 miles";
    EXPECT_LE(hoursOnTheWay, 7);
    EXPECT_TRUE(arrives[4] >= 0 && arrives[4] < 60 && arrives[5] >= 0 && arrives[5] < 60)
        << arrives[4] << ":" << arrives[5];

    const int trip = route->GetTripHandle();
    EXPECT_EQ(route->LoadVehicleProfile(trip, route->GetRegion(), "Straight Truck"), 1);
    EXPECT_EQ(Trip_GetOption(trip, 32), 360) << "its length";
    EXPECT_EQ(Trip_GetOption(trip, 45), 2) << "its axles";
    EXPECT_EQ(route->LoadVehicleProfile(trip, route->GetRegion(), "Road Train"), 0);
    std::int32_t v[16];
    std::fill(std::begin(v), std::end(v), -7);
    EXPECT_EQ(route->GetVehicleProfile(trip, route->GetRegion(), "truck 53", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5],
                                       &v[6], &v[7], &v[8], &v[9], &v[10], &v[11], &v[12], &v[13], &v[14], &v[15]),
              1);
    EXPECT_EQ(std::vector<std::int32_t>(v, v + 7), (std::vector<std::int32_t>{780, 102, 162, 80000, 5, 0, 1}));
    EXPECT_EQ(route->GetVehicleProfile(trip, route->GetRegion(), "NA", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5],
                                       &v[6], &v[7], &v[8], &v[9], &v[10], &v[11], &v[12], &v[13], &v[14], &v[15]),
              0);
}

TEST_F(AdapterObjects, DistancesComeInTheTripsUnit) {
    Open();
    IRoute* route = Route({"Chicago, IL", "Springfield, IL"});
    ASSERT_EQ(route->Run(), 0);
    const int trip = route->GetTripHandle();
    const double thousandths = Trip_GetDistance(trip);
    ASSERT_GT(thousandths, 100000);
    Trip_SetOption(trip, 14, 1);
    Trip_SetOption(trip, 6, 0);
    EXPECT_FLOAT_EQ(route->GetDistance(), static_cast<float>(thousandths / 1000.0));
    Trip_SetOption(trip, 6, 1);
    const double asGiven = Trip_GetDistance(trip);
    EXPECT_FLOAT_EQ(route->GetDistance(), static_cast<float>(std::trunc(asGiven * 1.609344) / 1000.0));
    Trip_SetOption(trip, 14, 0);
    std::int32_t leg[8] = {};
    Trip_RptGetLegData(trip, 0, &leg[0], &leg[1], &leg[2], &leg[3], &leg[4], &leg[5], &leg[6], &leg[7]);
    EXPECT_FLOAT_EQ(route->GetDistance(), static_cast<float>(leg[1] / 1000.0)) << "the last leg's total as it is";
}

TEST_F(AdapterObjects, RouteFiguresComeFromTheLastLegAndSegmentsInTenthsAndMinutes) {
    Open();
    IRoute* route = Route({"Chicago, IL", "Springfield, IL", "St. Louis, MO"});
    ASSERT_EQ(route->Run(), 0);
    const int trip = route->GetTripHandle();
    auto hours = [](std::int32_t time) {
        std::int32_t h = 0, m = 0;
        Trip_ConvertDuration(time, &h, &m);
        return static_cast<float>(h) + static_cast<float>(m) / 60.0f;
    };
    for (int leg = 0; leg < route->NumLegs(); ++leg) {
        std::int32_t d[8] = {};
        Trip_RptGetLegData(trip, leg, &d[0], &d[1], &d[2], &d[3], &d[4], &d[5], &d[6], &d[7]);
        float info[6];
        ASSERT_EQ(route->GetLegInfo(leg, info), 1);
        const float expected[6] = {d[0] / 1000.0f, d[1] / 1000.0f, d[2] / 100.0f,
                                   d[3] / 100.0f,  hours(d[4]),    hours(d[5])};
        for (int k = 0; k < 6; ++k)
            EXPECT_FLOAT_EQ(info[k], expected[k]) << "leg " << leg << " figure " << k;
        if (leg == route->NumLegs() - 1) {
            EXPECT_FLOAT_EQ(route->GetDuration(), hours(d[5]));
            EXPECT_FLOAT_EQ(route->GetCost(), d[3] / 100.0f);
            EXPECT_EQ(route->GetToll(), d[7]);
        }
    }
    float info[6];
    EXPECT_EQ(route->GetLegInfo(-1, info), -1);
    EXPECT_EQ(route->GetLegInfo(route->NumLegs(), info), -1);

    ASSERT_EQ(route->NumSegments(), Trip_RptNumSegments(trip, 1));
    ASSERT_GT(route->NumSegments(), 1);
    for (int i = 0; i < route->NumSegments(); ++i) {
        char state[3], direction[3], road[33], interchange[33];
        std::int32_t toll = 0, distance = 0, time = 0;
        Trip_RptGetSegment(trip, 1, i, state, &toll, direction, road, &distance, &time, interchange);
        char record[kEngineSegmentSize];
        std::memset(record, 0x7F, sizeof record);
        route->GetSegment(i, record);
        std::int32_t tenths = 0, minutes = 0, storedToll = 0;
        std::memcpy(&storedToll, record + 3, 4);
        std::memcpy(&tenths, record + 43, 4);
        std::memcpy(&minutes, record + 47, 4);
        EXPECT_STREQ(record, state);
        EXPECT_EQ(storedToll, toll);
        EXPECT_STREQ(record + 7, direction);
        EXPECT_STREQ(record + 10, road);
        EXPECT_STREQ(record + 51, interchange);
        EXPECT_EQ(tenths, static_cast<std::int32_t>(distance / 1000.0 * 10 + 0.5)) << i;
        EXPECT_EQ(minutes, static_cast<std::int32_t>(hours(time) * 60 + 0.5)) << i;
    }
}

TEST_F(AdapterObjects, OptimisingNeedsEnoughStopsAndNoHub) {
    Open();
    struct Case {
        std::vector<const char*> places;
        std::int32_t keepDestination;
        bool hub;
        std::int32_t answer;
    } cases[] = {
        {{"Chicago, IL", "Springfield, IL", "St. Louis, MO", "Peoria, IL"}, 0, true, -4},
        {{"Chicago, IL", "Springfield, IL"}, 0, false, -2},
        {{"Chicago, IL", "Springfield, IL", "St. Louis, MO"}, 1, false, -3},
    };
    for (const Case& c : cases) {
        IRoute* route = engine_->GetRoute(engine_->CreateRoute("NA"));
        for (const char* place : c.places)
            ASSERT_EQ(route->AddStopByName(place, engine_->GetGeoCoder(nullptr, 0), 0), 0) << place;
        std::unique_ptr<IOptions> o(route->GetOptions()->Clone());
        o->Set(1, &c.keepDestination);
        o->Set(3, &c.hub);
        route->SetOptions(o.get());
        std::vector<IBaseStop*> before;
        for (int i = 0; i < route->NumStops(); ++i)
            before.push_back(route->GetStop(i));
        EXPECT_EQ(route->Optimize(), c.answer) << c.places.size();
        for (int i = 0; i < route->NumStops(); ++i)
            EXPECT_EQ(route->GetStop(i), before[static_cast<std::size_t>(i)])
                << "a refused optimisation keeps stop " << i;
    }
    // A done optimisation rebuilds the stop objects from the trip, typed as places without a street.
    IRoute* route = Route({"Chicago, IL", "St. Louis, MO", "Springfield, IL", "Peoria, IL"});
    ASSERT_EQ(route->Optimize(), 0);
    ASSERT_EQ(route->NumStops(), 4);
    for (int i = 0; i < route->NumStops(); ++i) {
        IBaseStop* stop = route->GetStop(i);
        ASSERT_NE(stop, nullptr);
        EXPECT_EQ(stop->GetType(), Narrow(stop->GetName()).empty() ? 1 : 3) << i;
    }
}

TEST_F(AdapterObjects, RoutesAnswerTheirRegionReportsAndPings) {
    Open();
    IRoute* route = Route({"Chicago, IL"});
    EXPECT_EQ(route->SetRegion("Mars"), -1);
    EXPECT_STREQ(route->GetRegion(), "NA");
    EXPECT_EQ(route->SetRegion("na"), 0);
    EXPECT_EQ(route->GetReport(nullptr, 0), nullptr);
    std::vector<IReport*> reports;
    for (const char* name :
         {"TKVRPT_DETAILED", "TKVRPT_STATE", "TKVRPT_MILEAGE", "TKVRPT_XML", "TKVRPT_STREETNAME", "TKVRPT_ROADTYPE"}) {
        IReport* report = route->GetReport(name, 0);
        ASSERT_NE(report, nullptr) << name;
        for (IReport* other : reports)
            EXPECT_NE(report, other) << name;
        reports.push_back(report);
    }
    EXPECT_EQ(route->GetReport("TKVRPT_state", 0), nullptr);
    EXPECT_EQ(route->GetReport("TKVRPT_DETAILED ", 0), nullptr);

    EXPECT_EQ(route->AddPing(7), 1);
    EXPECT_EQ(route->AddPing(-3), 2);
    std::int32_t pings[2] = {};
    EXPECT_EQ(route->GetPings(pings), 2);
    EXPECT_EQ(pings[0], 7);
    EXPECT_EQ(pings[1], -3);
    route->ClearPings();
    EXPECT_EQ(route->NumPings(), 0);
}

TEST_F(AdapterObjects, TheRoadSpeedTypeIsTakenFromOneByte) {
    Open();
    IRoute* route = Route({"Chicago, IL", "Springfield, IL"});
    std::unique_ptr<IOptions> copy(route->GetOptions()->Clone());
    const unsigned char bytes[4] = {1, 0xFF, 0xFF, 0xFF};
    copy->Set(47, bytes);
    EXPECT_EQ(Value<std::int32_t>(copy.get(), 47), 1);
    route->SetOptions(copy.get());
    EXPECT_EQ(Trip_GetOption(route->GetTripHandle(), 66), 1);
}

TEST_F(AdapterObjects, ReportLinesAreTheTripLibrarysCroppedByType) {
    Open();
    IRoute* route = Route({"Chicago, IL", "Springfield, IL", "St. Louis, MO"});
    ASSERT_EQ(route->Run(), 0);
    const int trip = route->GetTripHandle();
    auto raw = [&](bool header, int type, int index) {
        char buffer[256] = {};
        if (header)
            Trip_RptGetHdrLine(type, trip, index, buffer, sizeof buffer);
        else
            Trip_RptGetLine(type, trip, index, buffer, sizeof buffer);
        return std::string(buffer);
    };
    struct Case {
        const char* name;
        int type;
        std::size_t dropped;
    } cases[] = {{"TKVRPT_DETAILED", 1, 2},
                 {"TKVRPT_MILEAGE", 3, 2},
                 {"TKVRPT_XML", 4, 0},
                 {"TKVRPT_STREETNAME", 5, 2},
                 {"TKVRPT_ROADTYPE", 6, 0}};
    for (const Case& c : cases) {
        IReport* report = route->GetReport(c.name, 0);
        ASSERT_NE(report, nullptr) << c.name;
        ASSERT_EQ(report->NumLines(), Trip_RptNumLines(c.type, trip, 0)) << c.name;
        ASSERT_GT(report->NumLines(), 0) << c.name;
        for (int i = 0; i < report->NumLines(); ++i) {
            const std::string line = raw(false, c.type, i);
            EXPECT_EQ(report->GetLine(i), line.substr(std::min(c.dropped, line.size()))) << c.name << " " << i;
            EXPECT_EQ(report->LineLength(i), static_cast<std::int32_t>(std::strlen(report->GetLine(i))));
        }
    }

    // STATE: the mileage report's header and lines, two empty lines, the state report's header after a tab and its
    // lines without their mark.
    IReport* state = route->GetReport("TKVRPT_STATE", 0);
    const int h3 = Trip_RptNumHdrLines(3, trip), l3 = Trip_RptNumLines(3, trip, 0);
    const int h2 = Trip_RptNumHdrLines(2, trip), l2 = Trip_RptNumLines(2, trip, 0);
    ASSERT_EQ(state->NumLines(), h3 + l3 + 2 + h2 + l2);
    std::vector<std::string> expected;
    for (int i = 0; i < h3; ++i)
        expected.push_back(raw(true, 3, i));
    for (int i = 0; i < l3; ++i)
        expected.push_back(raw(false, 3, i).substr(2));
    expected.insert(expected.end(), {"", ""});
    for (int i = 0; i < h2; ++i)
        expected.push_back("\t" + raw(true, 2, i));
    bool marked = false;
    for (int i = 0; i < l2; ++i) {
        const std::string line = raw(false, 2, i);
        marked = marked || line[0] != ' ';
        expected.push_back(line.substr(line[0] == 'S' ? 2 : 1));
    }
    EXPECT_TRUE(marked);
    for (int i = 0; i < state->NumLines(); ++i)
        EXPECT_EQ(state->GetLine(i), expected[static_cast<std::size_t>(i)]) << i;
    EXPECT_STREQ(state->GetLine(state->NumLines()), "");
    EXPECT_STREQ(state->GetLine(-1), "");
    EXPECT_EQ(state->MaxLineLength(), 256);

    char field[256] = "stale";
    EXPECT_EQ(state->GetField(field, state->NumLines(), 0), 0);
    EXPECT_STREQ(field, "");
    EXPECT_EQ(state->GetField(nullptr, 0, 0), 0);
}

TEST_F(AdapterObjects, LegRowsLinkTheirRoadToTheHazardousMaterialAddress) {
    Config("[Registration]\nURLHazAddress=https://haz.example/check\n");
    Open();
    IRoute* route = Route({"Chicago, IL", "Springfield, IL"});
    ASSERT_EQ(route->Run(), 0);
    IReport* detailed = route->GetReport("TKVRPT_DETAILED", 0);
    const std::string html = detailed->GetHTML();
    int legRows = 0;
    for (int i = 0; i < detailed->NumLines(); ++i) {
        char state[256], road[256];
        char raw[256] = {};
        Trip_RptGetLine(1, route->GetTripHandle(), i, raw, sizeof raw);
        if (raw[0] != '5')
            continue;
        ++legRows;
        detailed->GetField(state, i, 0);
        detailed->GetField(road, i, 3);
        // Blanks and digits are escaped; a part in parentheses is left out of the address.
        std::string encoded;
        for (const char* p = road; *p; ++p) {
            if (*p == ' ' && p[1] != '(')
                encoded += "%20";
            else if (*p >= '0' && *p <= '9')
                encoded += std::string("%3") + *p;
            else if (*p == '(')
                p = std::strchr(p, ')') ? std::strchr(p, ')') : p + std::strlen(p) - 1;
            else
                encoded += *p;
        }
        const std::string link = std::string("<TD ALIGN=LEFT><A HREF=https://haz.example/check?state=") + state +
                                 "&route=" + encoded + ">" + road + "</A></TD>";
        EXPECT_NE(html.find(link), std::string::npos) << link;
    }
    EXPECT_GT(legRows, 0);
}

TEST_F(AdapterObjects, PositionsAreNamedByTheirDistanceAndCompassPointFromThePlace) {
    Open();
    IGeoCode* geocoder = engine_->GetGeoCoder(nullptr, 0);
    std::unique_ptr<IRoute> route(engine_->NewRoute(nullptr));
    std::unique_ptr<IGeoResults> centre(geocoder->Lookup("Springfield, IL", 0, 0, route->GetOptions(), 0, 0));
    std::unique_ptr<IBaseStop> place(geocoder->MakeStop(0, centre.get()));
    ASSERT_NE(place, nullptr);
    const double longitude = place->GetPosition()[0] / 1e6, latitude = place->GetPosition()[1] / 1e6;
    struct Case {
        double north, east;
        const char* prefix;
    } cases[] = {
        {0.01, 0, "0.7 N  "}, {-0.01, 0, "0.7 S  "}, {0, 0.01, "0.5 E  "}, {0, -0.01, "0.5 W  "}, {0, 0, "0.0    "}};
    for (const Case& c : cases) {
        char text[64];
        std::snprintf(text, sizeof text, "%.6f,%.6f", latitude + c.north, longitude + c.east);
        std::unique_ptr<IGeoResults> at(geocoder->Lookup(text, 0, 0, route->GetOptions(), 0, 0));
        std::unique_ptr<IBaseStop> point(geocoder->MakeStop(0, at.get()));
        ASSERT_NE(point, nullptr) << text;
        std::unique_ptr<IBaseStop> same(geocoder->MakeStop(0, at.get()));
        ASSERT_EQ(geocoder->LatLongToPlace(point.get(), 0), 1);
        ASSERT_EQ(geocoder->LatLongToPlace(same.get(), 1), 1);
        const std::string named = Narrow(point->GetName()), display = Narrow(same->GetName());
        EXPECT_EQ(named, c.prefix + display) << text;
        EXPECT_NE(display.find("Springfield, IL"), std::string::npos) << display;
    }
    // North-east, a few miles out: one decimal, a blank, both letters, a blank, then the display name.
    char text[64];
    std::snprintf(text, sizeof text, "%.6f,%.6f", latitude + 0.03, longitude + 0.04);
    std::unique_ptr<IGeoResults> at(geocoder->Lookup(text, 0, 0, route->GetOptions(), 0, 0));
    std::unique_ptr<IBaseStop> point(geocoder->MakeStop(0, at.get()));
    std::unique_ptr<IBaseStop> same(geocoder->MakeStop(0, at.get()));
    ASSERT_NE(point, nullptr);
    ASSERT_EQ(geocoder->LatLongToPlace(point.get(), 0), 1);
    ASSERT_EQ(geocoder->LatLongToPlace(same.get(), 1), 1);
    const std::string named = Narrow(point->GetName()), display = Narrow(same->GetName());
    ASSERT_GT(named.size(), display.size());
    EXPECT_EQ(named.substr(named.size() - display.size()), display);
    EXPECT_TRUE(std::regex_match(named.substr(0, named.size() - display.size()), std::regex(R"([1-9]\.\d NE )")))
        << named;
}

TEST_F(AdapterObjects, StreetPartsNeedStreetDataAndUnknownLookupTypesFindNothing) {
    Open();
    IGeoCode* geocoder = engine_->GetGeoCoder(nullptr, 0);
    std::unique_ptr<IRoute> route(engine_->NewRoute(nullptr));
    for (int type : {0, 1, 2, 5}) {
        std::unique_ptr<IGeoResults> r(
            geocoder->LookupByType("Chicago, IL; 100 Main St", type, 0, route->GetOptions(), 0, 0));
        EXPECT_EQ(r->GetStatus(), -16) << type;
        EXPECT_EQ(r->NumMatches(), 0) << type;
        EXPECT_EQ(r->GetPickList(), nullptr) << type;
    }
    for (int type : {3, 4, 6}) {
        std::unique_ptr<IGeoResults> r(geocoder->LookupByType("Chicago, IL", type, 0, route->GetOptions(), 0, 0));
        EXPECT_EQ(r->GetStatus(), -1) << type;
        EXPECT_EQ(r->NumMatches(), 0) << type;
    }
    for (int type : {0, 1, 2, 5}) {
        std::unique_ptr<IGeoResults> r(geocoder->LookupByType("Nowhere, ZZ", type, 0, route->GetOptions(), 0, 0));
        EXPECT_EQ(r->GetStatus(), -1) << type;
        EXPECT_EQ(r->NumMatches(), 0) << type;
        EXPECT_EQ(r->GetMatchFlags(), 0) << type;
        EXPECT_EQ(r->GetPickList(), nullptr) << type;
    }
    std::unique_ptr<IGeoResults> found(geocoder->LookupByType("Chicago, IL", 0, 0, route->GetOptions(), 0, 0));
    EXPECT_EQ(found->GetStatus(), 0);
    EXPECT_EQ(found->GetMatchFlags(), 0x1);
}

TEST_F(AdapterObjects, AmbiguousPlacesAnswerTheirCountQualityCodeOrOneExactMatch) {
    Open();
    IGeoCode* geocoder = engine_->GetGeoCoder(nullptr, 0);
    std::unique_ptr<IRoute> route(engine_->NewRoute(nullptr));
    IOptions* options = route->GetOptions();
    // "Springfield" alone names many places, the first an exact match; the place library calls it ambiguous (word B
    // 0x200) at quality 90.
    std::unique_ptr<IGeoResults> all(geocoder->Lookup("Springfield", 0, 0, options, 0, 0));
    ASSERT_EQ(all->GetStatus(), 0);
    EXPECT_GT(all->NumMatches(), 1);
    std::unique_ptr<IGeoResults> exact(geocoder->Lookup("Springfield", 0, 0, options, 1, 0));
    EXPECT_EQ(exact->NumMatches(), 1);
    std::unique_ptr<IGeoResults> batch(geocoder->LookupByType("Springfield", 1, 0, options, 0, 0));
    EXPECT_EQ(batch->NumMatches(), all->NumMatches()) << "ambiguity alone does not refuse a batch match";
    EXPECT_EQ(geocoder->GetTrustLevel(), 90);
    std::unique_ptr<IGeoResults> coded(geocoder->LookupByType("Springfield", 5, 0, options, 0, 0));
    EXPECT_EQ(coded->GetStatus(), 0);
    EXPECT_EQ(coded->NumMatches(), 1050);
    std::unique_ptr<IGeoResults> plain(geocoder->LookupByType("Springfield, IL", 5, 0, options, 0, 0));
    EXPECT_EQ(plain->NumMatches(), 1) << "no flag leaves the count";
    EXPECT_EQ(geocoder->GetTrustLevel(), 100);
}

TEST_F(AdapterObjects, AWeakStreetMatchFailsOnlyWhereThePointOfInterestSearchMayRun) {
    struct Case {
        int shadowSwitch;
        bool roadNameOnly;
        std::int32_t status;
    } cases[] = {{0, false, -16}, {1, false, -16}, {1, true, -1}, {2, false, -1}};
    Config("[AddOns]\nVendral=1\n");
    Open();
    IGeoCode* geocoder = engine_->GetGeoCoder(nullptr, 0);
    std::unique_ptr<IRoute> route(engine_->NewRoute(nullptr));
    const std::string settings = (root_ / "tkvserve.ini").string();
    std::ofstream(settings) << "[Default]\nRegion=NA\n";
    for (const Case& c : cases) {
        Config("[AddOns]\nVendral=1\n[User Settings]\nSetShadowPOIGeoCode=" + std::to_string(c.shadowSwitch) +
               "\nShadowPOIGeoCodingTrustLevel=90\n");
        data_->LoadSettings(settings.c_str());
        ASSERT_EQ(data_->GetShadowPOIGeoCode(), c.shadowSwitch);
        std::unique_ptr<IOptions> options(route->GetOptions()->Clone());
        const bool byName = c.roadNameOnly;
        options->Set(24, &byName);
        std::unique_ptr<IGeoResults> r(geocoder->Lookup("Chicago, IL; 100 Main St", 0, 0, options.get(), 0, 0));
        EXPECT_EQ(r->GetStatus(), c.status) << c.shadowSwitch << " " << c.roadNameOnly;
        EXPECT_EQ(r->NumMatches(), 0);
    }
}

TEST_F(AdapterObjects, TollProgramsCategoriesAndCustomPlaces) {
    Open();
    auto count = Export<EnumTollDiscountProgramsFn>("EnumTollDiscountPrograms");
    auto name = Export<GetTollDiscountNameFn>("GetTollDiscountName");
    EXPECT_EQ(count(), 32);
    struct Program {
        std::int32_t id;
        const char* name;
        std::int32_t length;
    } programs[] = {{0, "Cash", 4},
                    {1, "407 ETR Transponder", 19},
                    {29, "C-Pass", 6},
                    {3, "Cruise Card", 11},
                    {22, "I-Zoom", 6},
                    {23, "Good To Go", 10},
                    {24, "BreezeBy", 8},
                    {30, "LeeWay", 6},
                    {31, "Wabash Pass", 11},
                    {32, "", -1},
                    {-1, "", 0}};
    for (const Program& p : programs) {
        char buffer[64] = {};
        EXPECT_EQ(name(p.id, buffer, sizeof buffer), p.length) << p.id;
        EXPECT_STREQ(buffer, p.name) << p.id;
    }
    char small[5];
    EXPECT_EQ(name(1, small, sizeof small), 4);
    EXPECT_STREQ(small, "407 ");

    auto categories = Export<GetPOICategoriesNumFn>("GetPOICategoriesNum");
    auto category = Export<GetPOICategoryNameFn>("GetPOICategoryName");
    ASSERT_GT(categories(), 0);
    char text[64];
    std::int16_t type = -1;
    const std::int32_t whole = category(0, text, sizeof text, &type);
    EXPECT_GT(whole, 4);
    EXPECT_GT(type, 0);
    const std::string full = text;
    EXPECT_EQ(category(0, small, sizeof small, nullptr), 4);
    EXPECT_EQ(std::string(small), full.substr(0, 4));
    EXPECT_EQ(category(0, nullptr, 64, nullptr), 0);
    EXPECT_EQ(category(0, text, 0, nullptr), 0);
    EXPECT_EQ(category(categories(), text, sizeof text, nullptr), 0);

    auto add = Export<AddCustomPlaceFn>("AddCustomPlace");
    auto remove = Export<DeleteCustomPlaceFn>("DeleteCustomPlace");
    IRoute* route = Route({"Chicago, IL"});
    EXPECT_EQ(add(route, "Joliet, IL", 0), 1);
    EXPECT_EQ(add(route, "Joliet, IL", 99), 2) << "replaces the alias of that name";
    EXPECT_EQ(add(route, "Nowhere, ZZ", 0), 0);
    EXPECT_EQ(remove(0, "JOLIET, il"), 1);
    EXPECT_EQ(remove(0, "Joliet, IL"), 0);
}

} // namespace
