// The adapter's data server over the real maker's libraries: its life and regions, the identity projection, state
// and country lists, the settings file's defaults and switches, the place aliases of a region, and the exports that
// turn places into latitude/longitude texts and distances to a route.
#include "engineadapter/tests/LoadedAdapter.h"
#include "platform/routing/maker/quorv_poi.h"
#include "platform/routing/maker/quorv_region.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// The tests on data_ and engine_ call Open() first, and the helpers below rely on that. Only the
// first test opens the library by hand, because it checks the state before any server exists.
class DataServer : public Adapter {
protected:
    // The caller names the function type, since it can't be deduced from the name, and it must
    // match the export's real signature because the cast checks nothing. A missing name is
    // recorded with EXPECT, as ASSERT can't be used in a function that returns a value, so null
    // still comes back to the caller.
    template <typename Fn> Fn Export(const char* name) {
        auto fn = reinterpret_cast<Fn>(dlsym(module_, name));
        EXPECT_NE(fn, nullptr) << name;
        return fn;
    }
    // Loads the settings file made of `lines`.
    void Settings(const std::string& lines) {
        const std::string path = (root_ / "tkvserve.ini").string();
        // The stream is a temporary that dies at the end of this statement, so the text is flushed
        // and the file closed before LoadSettings reads it. Truncating makes each call stand
        // alone: keys from an earlier call are absent, not left over.
        std::ofstream(path, std::ios::trunc) << lines;
        data_->LoadSettings(path.c_str());
    }
    // `length` is only what the export is told; the buffer itself is 64 bytes, so a test may pass
    // less but never more. The 0x7f filling means that a terminator found in the text was written
    // by the export.
    std::string LatLong(const char* place, std::int32_t length = 64) {
        std::vector<char> text(64, '\x7f');
        const std::int32_t n =
            Export<PlaceToLatLongFn>("PlaceToLatLong")(data_, engine_, place, text.data(), length, 0);
        // Checks the return rule for every place a test tries: the length of the text as written,
        // after any cutting, or exactly -1 on failure. Another negative number fails here, and the
        // text is measured only when the call succeeded.
        EXPECT_EQ(n, n < 0 ? -1 : static_cast<std::int32_t>(std::strlen(text.data()))) << place;
        return n < 0 ? "<failed>" : std::string(text.data());
    }
};

TEST_F(DataServer, LivesFromTheFirstInitToTheCloseThatFindsItsCountAtOne) {
    void* module = dlopen((std::string(QUORV_DIR) + "/libquorv_TKVSkInt.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    auto init = reinterpret_cast<InitDataServerFn>(dlsym(module, "InitDataServer"));
    auto get = reinterpret_cast<GetDataServerFn>(dlsym(module, "GetDataServer"));
    auto close = reinterpret_cast<CloseDataServerFn>(dlsym(module, "CloseDataServer"));
    ASSERT_TRUE(init && get && close);
    // dlopen hands back the same library, with its state, if it is already loaded in the process.
    // This therefore also needs earlier users to have closed their server.
    ASSERT_EQ(get(), nullptr);
    // The calls count users: this one makes it one and the second init makes it two, so the first
    // close leaves the server alive and the second ends it. The argument has no bearing on that,
    // whether text or null.
    init("not used");
    IDataServer* first = get();
    ASSERT_NE(first, nullptr);
    init(nullptr);
    EXPECT_EQ(get(), first);
    close();
    EXPECT_EQ(get(), first) << "one user is left";
    close();
    EXPECT_EQ(get(), nullptr);
    dlclose(module);
}

TEST_F(DataServer, TheOneInstalledRegionIsTheDefaultWithItsLinkSetActive) {
    Open();
    ASSERT_EQ(data_->NumRegions(), 1);
    EXPECT_STREQ(data_->GetRegionName(0), "NA");
    // Indexes on both sides of the valid range give null, so a caller can stop on null instead of
    // asking for the count.
    EXPECT_EQ(data_->GetRegionName(-1), nullptr);
    EXPECT_EQ(data_->GetRegionName(1), nullptr);
    EXPECT_STREQ(data_->GetDefaultRegion(), "NA");
    // Look-ups ignore case and return the same object each time, which is why the pointers
    // themselves are compared here and below.
    IRegionData* na = data_->FindRegion("na");
    ASSERT_NE(na, nullptr);
    EXPECT_EQ(data_->FindRegion2("Na"), na);
    EXPECT_EQ(data_->IsRegionReady(), na);
    EXPECT_EQ(data_->FindRegion("Europe"), nullptr);
    EXPECT_EQ(data_->FindRegion(nullptr), nullptr);
    EXPECT_STREQ(na->GetName(), "NA");
    EXPECT_EQ(na->IsNorthAmerica(), 1);
    // The map settings hand out the region's own projection, not an equal second one.
    EXPECT_EQ(na->GetMapSettings()->GetProjection(), na->GetProjection());
    EXPECT_NE(na->GetDefaultOptions(), nullptr);
    EXPECT_EQ(data_->GetExactLevel(), 97);
    EXPECT_EQ(data_->Reserved26(), 0);

    // The region's "Default" set of avoid/favor links is the active one.
    const int defaultSet = AF_LinkSetFind("DefaultNA");
    ASSERT_GE(defaultSet, 0);
    // The set's name is "Default" followed by the region's name. The loop after this check makes
    // sure that it is the only active set, not merely one of several.
    EXPECT_EQ(AF_LinkSetIsActive(defaultSet), 1);
    for (int set = 0; set < AF_LinkSetCount(); ++set)
        EXPECT_EQ(AF_LinkSetIsActive(set), set == defaultSet ? 1 : 0) << set;

    // An unknown name leaves no default region and the link sets as they were.
    EXPECT_EQ(data_->SetDefaultRegion("Mars"), 0);
    EXPECT_EQ(data_->GetDefaultRegion(), nullptr);
    EXPECT_EQ(data_->IsRegionReady(), nullptr);
    EXPECT_EQ(AF_LinkSetIsActive(defaultSet), 1);
    // Null is refused like an unknown name. The calls that follow thus start with no default
    // region and have to restore it.
    EXPECT_EQ(data_->SetDefaultRegion(nullptr), 0);
    // A known one, in any case, is kept as it was given and still finds its region, geocoder and link set.
    EXPECT_EQ(data_->SetDefaultRegion("na"), 1);
    EXPECT_STREQ(data_->GetDefaultRegion(), "na");
    EXPECT_EQ(data_->IsRegionReady(), na);
    EXPECT_EQ(AF_LinkSetIsActive(defaultSet), 1);
    EXPECT_NE(engine_->GetGeoCoder(nullptr, 0), nullptr);
    EXPECT_EQ(data_->SetDefaultRegion("NA"), 1);
    EXPECT_STREQ(data_->GetDefaultRegion(), "NA");
    // The argument points at the server's own stored name. Code that cleared or overwrote the
    // stored text before reading the argument would lose the name here.
    EXPECT_EQ(data_->SetDefaultRegion(data_->GetDefaultRegion()), 1) << "its own name again";
    EXPECT_STREQ(data_->GetDefaultRegion(), "NA");

    // These setters return the value now in force, so the 0 from SetUseUSPostCodes(0) means "off"
    // and not failure, unlike the 0 from SetDefaultRegion.
    EXPECT_EQ(data_->SetExactLevel(80), 80);
    EXPECT_EQ(data_->GetExactLevel(), 80);
    EXPECT_EQ(data_->SetUseMexPostCodes(1), 1);
    EXPECT_EQ(data_->GetUseMexPostCodes(), 1);
    EXPECT_EQ(data_->SetUseUSPostCodes(0), 0);
    EXPECT_EQ(data_->GetUseUSPostCodes(), 0);
    EXPECT_EQ(data_->SetUseNLAbbrevInMX(1), 1);
    EXPECT_EQ(data_->GetUseNLAbbrevInMX(), 1);
}

TEST_F(DataServer, TheProjectionSwapsAndScalesMillionthsOfADegree) {
    Open();
    IProjection* p = data_->FindRegion("NA")->GetProjection();
    ASSERT_NE(p, nullptr);
    std::int32_t first = 0, second = 0;
    // The scaled values are -74250000.9 and 40500000.9. Rounding would give -74250001 and
    // 40500001, and rounding down would give -74250001 for the first, so only cutting toward zero
    // passes. The input is longitude then latitude, the output latitude then longitude.
    p->DegreesToUnits(-74.2500009, 40.5000009, &first, &second); // x, y: cut toward zero
    EXPECT_EQ(first, 40500000);
    EXPECT_EQ(second, -74250000);
    double a = 0, b = 0;
    // The way back swaps as well: units go in longitude first and degrees come out latitude first.
    // Chaining the two calls therefore needs the arguments exchanged in between.
    p->UnitsToDegrees(-74250000, 40500000, &a, &b);
    EXPECT_DOUBLE_EQ(a, 40.5);
    EXPECT_DOUBLE_EQ(b, -74.25);
    p->Swap7(1.5, 2.5, &a, &b);
    EXPECT_EQ(a, 2.5);
    EXPECT_EQ(b, 1.5);
    p->Swap9(3.5, 4.5, &a, &b);
    EXPECT_EQ(a, 4.5);
    EXPECT_EQ(b, 3.5);
    // The negative values and the ends of the 16-bit range show that the sign survives and nothing
    // is clipped or scaled.
    EXPECT_EQ(p->Identity2(-7), -7);
    EXPECT_EQ(p->Identity3(32767), 32767);
    EXPECT_EQ(p->Identity15(-32768), -32768);
    EXPECT_EQ(p->Widen4(-2), -2);
    EXPECT_EQ(p->Widen5(-32768), -32768);
    EXPECT_EQ(p->Reserved10(5.0), 0.0);
    EXPECT_EQ(p->Reserved14(5.0, 6.0), 0.0);
    int probe = 0;
    EXPECT_EQ(p->Identity16(&probe), &probe);
    EXPECT_NE(p->Parameters(), nullptr);
    // Chicago to St. Louis as the crow flies: some 260 miles.
    const std::int32_t lon1 = -87629800, lat1 = 41878100, lon2 = -90199400, lat2 = 38627000;
    // The arguments are pointers, longitude before latitude, in millionths of a degree. The 3.2511
    // degrees of latitude are about 225 miles and the 2.5696 degrees of longitude, narrowed by the
    // cosine of the latitude, about 136, together some 262. The tolerance accepts 253 to 263.
    const float miles = p->NearDistance(&lon1, &lat1, &lon2, &lat2);
    EXPECT_NEAR(miles, 258, 5);
}

TEST_F(DataServer, StatesAndCountriesAreListedByIndexWithTheirAbbreviations) {
    Open();
    const std::int32_t states = data_->NumStates();
    ASSERT_GE(states, 60) << "the states, provinces and territories";
    char text[128];
    ASSERT_GT(data_->StateList(0, text, sizeof text, 0), 0);
    const std::string plain = text;
    // The first and last tab being the same rules out a second one. The next check then needs
    // exactly two characters after it.
    ASSERT_EQ(plain.find('\t'), plain.rfind('\t')) << plain;
    EXPECT_EQ(plain.size() - plain.find('\t') - 1, 2u) << "name, tab, two-letter code: " << plain;
    // With the country: its name and abbreviation follow.
    const std::int32_t length = data_->StateList(0, text, sizeof text, 1);
    // The returned length counts the characters without the terminator. The comparison with
    // `plain` then shows that asking for the country only appends and leaves the first two fields
    // alone.
    EXPECT_EQ(length, static_cast<std::int32_t>(std::strlen(text)));
    EXPECT_EQ(std::string(text), plain + "\tCanada\tCA");
    // The last named state answers; beyond it the buffer is empty.
    EXPECT_GT(data_->StateList(states - 1, text, sizeof text, 0), 0);
    // The buffer is filled first so that the empty text checked below must come from the call, not
    // from an earlier one.
    std::memset(text, 'x', sizeof text);
    EXPECT_EQ(data_->StateList(states, text, sizeof text, 1), 0);
    EXPECT_EQ(text[0], '\0');

    // Blanks around the region's name are ignored, while an empty or unknown name counts as zero
    // countries, not as an error or as the default region.
    EXPECT_EQ(data_->NumCountries(" NA "), 3);
    EXPECT_EQ(data_->NumCountries(""), 0);
    EXPECT_EQ(data_->NumCountries("Atlantis"), 0);
    std::vector<std::string> countries;
    for (int i = 0; i < 3; ++i) {
        ASSERT_GT(data_->CountryList("NA", i, text, sizeof text), 0) << i;
        countries.push_back(text);
    }
    // Only the first country's place in the list is fixed by this test; the other two need only be
    // non-empty.
    EXPECT_EQ(countries[0], "United States\tUS");
    std::memset(text, 'x', sizeof text);
    EXPECT_EQ(data_->CountryList("NA", 3, text, sizeof text), 0);
    EXPECT_EQ(text[0], '\0');
    EXPECT_EQ(data_->CountryList("XX", 0, text, sizeof text), 0);

    // The settings' abbreviation type changes the countries' codes, and another word changes nothing.
    Settings("[Options]\nCountryAbbrevType=iso3\n");
    // The type is moved away from two-letter codes before the unknown word is tried. The text
    // staying "USA" then proves that the word was ignored and did not reset the type.
    ASSERT_GT(data_->CountryList("NA", 0, text, sizeof text), 0);
    EXPECT_STREQ(text, "United States\tUSA");
    Settings("[Options]\nCountryAbbrevType=ISO9\n");
    data_->CountryList("NA", 0, text, sizeof text);
    EXPECT_STREQ(text, "United States\tUSA");
    Settings("[Options]\nCountryAbbrevType=FIPS\n");
    EXPECT_EQ(RegionMgr_GetCountryAbbrevType(), 4);
    Settings("[Options]\nCountryAbbrevType=ISO2\n");
    // The last load brings back the two-letter codes with which the test began.
    data_->CountryList("NA", 0, text, sizeof text);
    EXPECT_STREQ(text, "United States\tUS");
}

// Option values pass through untyped pointers, so nothing checks their width. These keys hold a
// bool, key 2 a 16-bit number, and the remaining keys used here 32 bits. A flag left out of this
// list would be read as four bytes where only one is valid.
bool IsFlag(int key) {
    for (int flag : {3, 9, 11, 15, 16, 24, 26, 46, 49})
        if (key == flag)
            return true;
    return false;
}

// The value of a trip option as its width reads it.
std::int32_t OptionValue(IOptions* options, int key) {
    // Widening keeps the sign, so the -1 stored for a combination without a route type still
    // compares equal to -1.
    if (key == 2)
        return *static_cast<std::int16_t*>(options->Get(key));
    if (IsFlag(key))
        return *static_cast<bool*>(options->Get(key)) ? 1 : 0;
    return *static_cast<std::int32_t*>(options->Get(key));
}

// The value is copied into a variable of the option's width before its address is passed. The
// choice by key must stay the same as in OptionValue, or the two would disagree about the bytes.
void SetOptionValue(IOptions* options, int key, std::int32_t value) {
    const std::int16_t shortValue = static_cast<std::int16_t>(value);
    const bool flag = value != 0;
    if (key == 2)
        options->Set(key, &shortValue);
    else if (IsFlag(key))
        options->Set(key, &flag);
    else
        options->Set(key, &value);
}

// For most switches a word that isn't recognized still counts as a choice: HubMode=yes turns 1
// into 0 and FerryMiles=0 turns 0 into 1. HazRoute differs, since "acid" leaves the 6 as it was.
// Each case starts from a value that makes the two behaviours distinguishable.
TEST_F(DataServer, SettingsWordsSetTheRegionsDefaultTripOptions) {
    Open();
    struct Case {
        const char* lines;
        // The option that the line acts on, which need not bear the same name. CalcType and
        // CalcTypeEx are checked through both option 2, the route type, and option 12, the flag
        // word, because a load has to keep the two in step.
        int key;
        // Where both are equal, the line must change nothing. CalcTypeEx words combine as bits:
        // practical|avoidtoll gives 0x101 and practical|auto gives 0x100001, sharing the 0x1 and
        // replacing the old 0x2. For option 47 a RoadSpeedType of 0 or 1 overrides
        // HistoricalRoadSpeeds: true with 0 ends at 0, but true with 2 stays at 1.
        std::int32_t before, after;
    } cases[] = {
        {"[Defaults]\nHubMode=TRUE\n", 3, 0, 1},
        {"[Defaults]\nHubMode=yes\n", 3, 1, 0},
        {"[Defaults]\nFerryMiles=false\n", 16, 1, 0},
        {"[Defaults]\nFerryMiles=0\n", 16, 0, 1},
        {"[Options]\nCustomRoute=true\n", 15, 0, 1},
        {"[Options]\nCustomRoute=on\n", 15, 1, 0},
        {"[Options]\nAccessRule=true\n", 46, 0, 1},
        {"[Options]\nAccessRule=1\n", 46, 1, 0},
        {"[Defaults]\nMatchOnRoadNameOnly=True\n", 24, 0, 1},
        {"[Options]\nTranslateAlias=true\n", 11, 0, 1},
        {"[Options]\nTranslateAlias=false\n", 11, 1, 0},
        {"[Options]\nUseVendral=no\n", 26, 1, 0},
        {"[Defaults]\nChangeDest=no\n", 1, 0, 1},
        {"[Defaults]\nBorders=closed\n", 13, 0, 1},
        {"[Defaults]\nUnits=miles\n", 0, 1, 0},
        {"[Defaults]\nUnits=Kilometers\n", 0, 0, 1},
        {"[Defaults]\nAlphaOrder=yes\n", 14, 1, 0},
        {"[Defaults]\nCalcType=fiftythree\n", 12, 0x1, 0x401}, // the flag word follows the route type
        {"[Defaults]\nCalcType=air\n", 2, 0, 4},
        {"[Defaults]\nCalcType=pov\n", 2, 0, 5},
        {"[Defaults]\nCalcType=PRACTICAL\n", 2, 1, 0},
        {"[Defaults]\nCalcType=truck\n", 2, 1, 1},
        {"[Defaults]\nCalcTypeEx=practical|avoidtoll\n", 12, 0x2, 0x101},
        {"[Defaults]\nCalcTypeEx=avoidtoll|national\n", 12, 0x2, 0x2}, // no route type among the words
        {"[Defaults]\nCalcTypeEx=practical|auto\n", 12, 0x2, 0x100001},
        {"[Defaults]\nCalcTypeEx=truck|air\n", 12, 0x1, 0x4},
        {"[Defaults]\nCalcTypeEx=auto\n", 12, 0x2, 0x2},
        {"[Defaults]\nCalcTypeEx=shortest|fiftythree\n", 2, 0, -1}, // no route type has these flags
        {"[Options]\nHazRoute=FLAMMABLE\n", 22, 0, 6},
        {"[Options]\nHazRoute=explosive\n", 22, 0, 2},
        {"[Options]\nHazRoute=none\n", 22, 6, 0},
        {"[Options]\nHazRoute=acid\n", 22, 6, 6},
        {"[Defaults]\nLightVehicle=true\n", 9, 1, 0},
        {"[Defaults]\nLightVehicle=no\n", 9, 0, 1},
        {"[Options]\nHistoricalRoadSpeeds=yes\n", 47, 1, 0},
        {"[Options]\nRoadSpeedType=1\n", 47, 0, 1},
        {"[Options]\nHistoricalRoadSpeeds=true\nRoadSpeedType=0\n", 47, 0, 0},
        {"[Options]\nHistoricalRoadSpeeds=true\nRoadSpeedType=2\n", 47, 0, 1}, // only 0 or 1 is taken
        {"[Options]\nHistoricalRoadSpeeds=no\nRoadSpeedType=2\n", 47, 1, 0},
        // The file as the profile reader reads it: quotes, names in any case, a remark after a section's name.
        {"[Defaults]\nCalcType=\"shortest\"\n", 2, 0, 1},
        {"[defaults]\ncalctype = Shortest\n", 2, 0, 1},
        {"[Defaults] ; trip defaults\nCalcType=shortest\n", 2, 0, 1},
        {"[Options]\nCalcType=shortest\n", 2, 0, 0},
        // An empty or absent key changes nothing; option 49 is always set.
        {"[Defaults]\nHubMode=\nCalcType=\n", 3, 1, 1},
        {"[Defaults]\nUnits=\n", 0, 1, 1},
        {"", 49, 0, 1},
    };
    IOptions* defaults = data_->FindRegion("NA")->GetDefaultOptions();
    // The snapshot is taken before any case has loaded settings, and the test owns it. Each round
    // and the end of the test restore from it.
    const std::unique_ptr<IOptions> fresh(defaults->Clone());
    for (const Case& c : cases) {
        // Without this reset, options changed by one case would carry into the next, as settings
        // leave absent keys alone.
        defaults->Assign(fresh.get());
        SetOptionValue(defaults, c.key, c.before);
        // Makes sure the starting value really was stored. Otherwise an unchanged option could
        // pass for one that the settings had set.
        ASSERT_EQ(OptionValue(defaults, c.key), c.before) << c.lines;
        Settings(c.lines);
        // The options are fetched again through the region, so the check covers what other callers
        // would get and not just the pointer saved before the loop.
        EXPECT_EQ(OptionValue(data_->FindRegion("NA")->GetDefaultOptions(), c.key), c.after) << c.lines;
        // New trips start from these defaults.
        IRoute* made = engine_->GetRoute(engine_->CreateRoute("NA"));
        ASSERT_NE(made, nullptr);
        // CreateRoute gives an id that GetRoute turns into the route. The new trip must show the
        // value although nothing was set on the trip itself.
        EXPECT_EQ(OptionValue(made->GetOptions(), c.key), c.after) << c.lines;
    }
    defaults->Assign(fresh.get());
}

TEST_F(DataServer, SettingsSetTheSwitchesOfLookupsAndTheDefaultRegion) {
    Open();
    Settings("[Options]\nLatLonFormatDecimal=TRUE\nUseMexPostCodes=true\nUseUSPostCodes=no\nUseNLAbbrevInMX=true\n"
             "PartialCityMatch=true\nSetExactLevel=85\n");
    // Every value here differs from the one expected after the empty section below, apart from the
    // two that are meant to stay. US codes can be off in this load because Mexican codes are on.
    EXPECT_EQ(data_->LatLonFormatDecimal(), 1);
    EXPECT_EQ(data_->GetUseMexPostCodes(), 1);
    EXPECT_EQ(data_->GetUseUSPostCodes(), 0);
    EXPECT_EQ(data_->GetUseNLAbbrevInMX(), 1);
    EXPECT_EQ(data_->PartialCityMatch(), 1);
    EXPECT_EQ(data_->GetExactLevel(), 85);
    // Absent, the coordinate form and postal switches fall back; partial matching and the level stay.
    Settings("[Options]\n");
    EXPECT_EQ(data_->LatLonFormatDecimal(), 0);
    EXPECT_EQ(data_->GetUseMexPostCodes(), 0);
    EXPECT_EQ(data_->GetUseUSPostCodes(), 1) << "with neither postal switch set, US codes are used";
    EXPECT_EQ(data_->GetUseNLAbbrevInMX(), 0);
    EXPECT_EQ(data_->PartialCityMatch(), 1);
    EXPECT_EQ(data_->GetExactLevel(), 85);
    Settings("[Options]\nUseUSPostCodes=false\nUseMexPostCodes=false\n");
    EXPECT_EQ(data_->GetUseUSPostCodes(), 1) << "both switched off, US codes are used all the same";
    EXPECT_EQ(data_->GetUseMexPostCodes(), 0);
    Settings("[Options]\nPartialCityMatch=maybe\nUseMexPostCodes=true\n");
    // A word that isn't recognized switches partial matching off, while an absent key leaves it
    // alone, as the load before showed.
    EXPECT_EQ(data_->PartialCityMatch(), 0);
    EXPECT_EQ(data_->GetUseMexPostCodes(), 1);
    EXPECT_EQ(data_->GetUseUSPostCodes(), 0);

    // The region of the "Default" section; a missing file or a null path changes nothing.
    data_->SetDefaultRegion("Mars");
    // The default region was cleared just before, so "na" can only come from the file. The quotes
    // are stripped, and the name is kept in the file's spelling, not the region's own "NA".
    Settings("[Default]\nRegion=\"na\"\n");
    EXPECT_STREQ(data_->GetDefaultRegion(), "na");
    data_->LoadSettings((root_ / "missing.ini").c_str());
    EXPECT_STREQ(data_->GetDefaultRegion(), "na");
    data_->LoadSettings(nullptr);
    EXPECT_STREQ(data_->GetDefaultRegion(), "na");
}

TEST_F(DataServer, ARegionsAliasesComeFromThePointsOfInterestLibrary) {
    // No alias in the library: the list is empty.
    Open();
    EXPECT_EQ(data_->FindRegion("NA")->GetAliasList()->Count(), 0);
    EXPECT_EQ(data_->FindRegion("NA")->GetAliasList()->FindIndex("anything"), -1);
    // The server is closed here and opened again after the inserts, so the list checked below
    // belongs to a server that started with the aliases in the library.
    close_();
    closeData_();
    // Cleared so that neither function can be called a second time for the server just closed.
    close_ = nullptr;
    closeData_ = nullptr;

    // One record serves all five aliases, so they share state and position and differ only in
    // their texts. The braces zero the fields that are not set here.
    QuorvAliasRecord record{};
    record.stateCode = static_cast<std::int16_t>(Region_Abbrev2Code("IL"));
    record.longitude = -88081700;
    record.latitude = 41525000;
    ASSERT_EQ(POI_InsertAlias(&record, "ACME YARD", "", nullptr, "Joliet", "Will", "60431", nullptr), 1);
    ASSERT_EQ(POI_InsertAlias(&record, "Dock 9", "100 Main St", nullptr, "Joliet", "", "", nullptr), 1);
    // With neither street nor city, only the position is left to match on, which is the case
    // behind flag 4 below. "Dock 9" has a street and gives 16; "ACME YARD" has just a city and
    // gives 1.
    ASSERT_EQ(POI_InsertAlias(&record, "Gate", "", nullptr, "", "", "", nullptr), 1);
    // The name begins with two bytes above 127, the UTF-8 form of an accented capital E. The
    // sorting check below needs such bytes.
    ASSERT_EQ(POI_InsertAlias(&record, "\xC3\x89glise", "", nullptr, "Joliet", "", "", nullptr), 1);
    ASSERT_EQ(POI_InsertAlias(&record, "Zed", "", nullptr, "Joliet", "", "", nullptr), 1);
    Open();
    IAliasList* aliases = data_->FindRegion("NA")->GetAliasList();
    ASSERT_EQ(aliases->Count(), 5);
    // The indexes are looked up by name because the list's order is not taken for granted. Other
    // letter cases are used on purpose, since FindIndex ignores case.
    const std::int32_t acme = aliases->FindIndex("acme yard");
    const std::int32_t dock = aliases->FindIndex("DOCK 9");
    const std::int32_t gate = aliases->FindIndex("Gate");
    const std::int32_t eglise = aliases->FindIndex("\xC3\x89glise");
    const std::int32_t zed = aliases->FindIndex("zed");
    ASSERT_TRUE(acme >= 0 && dock >= 0 && gate >= 0 && eglise >= 0 && zed >= 0);
    IAlias* a = aliases->GetAt(acme);
    IAlias* d = aliases->GetAt(dock);
    IAlias* g = aliases->GetAt(gate);
    EXPECT_STREQ(a->GetName(), "ACME YARD");
    // Match flags: a position 4, a street address 16, a place 1; the place is named as a look-up names it.
    EXPECT_EQ(a->GetMatchFlags(), 1);
    EXPECT_EQ(d->GetMatchFlags(), 16);
    EXPECT_EQ(g->GetMatchFlags(), 4);
    // Cuts each 16-bit unit to one byte, which is enough for the plain ASCII place names compared
    // below but would garble others. A null text gives an empty string.
    auto narrow = [](const char16_t* text) {
        std::string out;
        for (; text && *text; ++text)
            out += static_cast<char>(*text);
        return out;
    };
    // The postal code goes before the city and the county after the state; a street address
    // follows a semicolon. Parts that were inserted empty leave no stray separators.
    EXPECT_EQ(narrow(a->GetPlace()->GetName()), "60431 Joliet, IL, Will");
    EXPECT_EQ(narrow(d->GetPlace()->GetName()), "Joliet, IL; 100 Main St");
    const std::int32_t* at = a->GetPlace()->GetPosition();
    EXPECT_EQ(at[0], -88081700);
    EXPECT_EQ(at[1], 41525000);

    // Names compare byte for byte, and sort by unsigned bytes.
    EXPECT_EQ(a->IsSameName(a), 1);
    EXPECT_EQ(a->IsSameName(d), 0);
    // The order is strict: 'A' (65) comes before 'D' (68), and a name is not before itself, as
    // sorting requires.
    EXPECT_EQ(a->IsNameBefore(d), 1);
    EXPECT_EQ(d->IsNameBefore(a), 0);
    EXPECT_EQ(a->IsNameBefore(a), 0);
    // 'Z' is 90 and the first byte of the other name is 195. Compared as signed chars that byte
    // would be -61 and the order would be reversed.
    EXPECT_EQ(aliases->GetAt(zed)->IsNameBefore(aliases->GetAt(eglise)), 1);
    a->SetName("acme yard");
    EXPECT_STREQ(a->GetName(), "acme yard");
    // After the renaming the alias keeps its index, and the look-up still ignores case, unlike
    // IsSameName.
    EXPECT_EQ(aliases->FindIndex("ACME YARD"), acme);
    a->SetMatchFlags(0x2);
    EXPECT_EQ(a->GetMatchFlags(), 0x2);

    // The two reserved operations.
    EXPECT_EQ(aliases->Reserved1(aliases->GetAt(0)), 0);
    // For these two items the result equals the index at which they stand.
    EXPECT_EQ(aliases->Reserved1(aliases->GetAt(1)), 1);
    // Both start at -1 so that the 16 and the 0 must have been written by the call.
    std::int32_t first = -1, second = -1;
    EXPECT_EQ(aliases->Reserved7(&first, &second), 16);
    EXPECT_EQ(first, 16);
    EXPECT_EQ(second, 0);
    // The index equal to the count is already past the end and gives null.
    EXPECT_EQ(aliases->GetAt(5), nullptr);
}

// A text that starts with "splc", in any case, is an SPLC code: the alias list is not consulted for it, even when an
// alias of that very name exists. A look-up by type runs the alias step whatever the text.
TEST_F(DataServer, AnSplcCodeIsNeverTakenForAnAlias) {
    QuorvAliasRecord record{};
    record.stateCode = static_cast<std::int16_t>(Region_Abbrev2Code("IL"));
    record.longitude = -88081700;
    record.latitude = 41525000;
    ASSERT_EQ(POI_InsertAlias(&record, "splc yard", "", nullptr, "Joliet", "", "", nullptr), 1);
    // This one is the control: it shows that ordinary look-ups do reach the aliases. A failure of
    // "splc yard" then comes from its first letters, and the look-up by type shows that this alias
    // is in the list too.
    ASSERT_EQ(POI_InsertAlias(&record, "Yard 7", "", nullptr, "Joliet", "", "", nullptr), 1);
    Open();
    IGeoCode* geocoder = engine_->GetGeoCoder(nullptr, 0);
    // The route is never run; it only supplies the options that a look-up takes.
    IRoute* route = Route({"Chicago, IL"});
    struct Case {
        const char* text;
        bool byType;
        std::int32_t status, flags;
    } cases[] = {
        {"yard 7", false, 0, 0x2},      // an alias, its name in other letters
        {"splc yard", false, -1, 0},    // an SPLC code, and SPLC codes are not installed
        {"SPLC YARD", false, -1, 0},
        {"splc yard", true, 0, 0x2},    // by type: no SPLC test
    };
    for (const Case& c : cases) {
        // The caller owns the results and gets an object even when the look-up fails, with the
        // failure in its status. That is why it is used without a null check.
        std::unique_ptr<IGeoResults> r(c.byType ? geocoder->LookupByType(c.text, 0, 0, route->GetOptions(), 0, 0)
                                                : geocoder->Lookup(c.text, 0, 0, route->GetOptions(), 0, 0));
        EXPECT_EQ(r->GetStatus(), c.status) << c.text << " " << c.byType;
        // Only the alias bit is compared, so other match flags may be set without failing the
        // case.
        EXPECT_EQ(r->GetMatchFlags() & 0x2, c.flags) << c.text << " " << c.byType;
        EXPECT_EQ(r->NumMatches(), c.status == 0 ? 1 : 0) << c.text << " " << c.byType;
    }
}

TEST_F(DataServer, PlacesBecomeDegreesMinutesSecondsOrDecimalTexts) {
    Open();
    // The first form has three digits of degrees, two of minutes and two of seconds: 40.5 is 040,
    // 30, 00 and north. In the third case 0.99989 degrees are 59.9934 minutes, and 0.9934 minutes
    // are 59.604 seconds. The decimal form keeps six places.
    struct Case {
        const char* place;
        const char* dms;
        const char* decimal;
    } cases[] = {
        {"40.5N,74.25W", "0403000N,0741500W", "40.500000N,74.250000W"},
        {"33.5S,151.25E", "0333000S,1511500E", "33.500000S,151.250000E"},
        {"40.99989N,74.25W", "0405960N,0741500W", "40.999890N,74.250000W"}, // 59.6 seconds round up to 60
        {"0.0,10.0", "0000000N,0100000E", "0.000000S,10.000000E"},          // 0 is north, but not above 0
    };
    for (const Case& c : cases)
        EXPECT_EQ(LatLong(c.place), c.dms) << c.place;
    // The length includes the terminator, so 9 leaves room for the eight characters of the
    // latitude. The helper also checks that the return value is the length after cutting.
    EXPECT_EQ(LatLong(cases[0].place, 9), "0403000N") << "cut to the buffer";
    Settings("[Options]\nLatLonFormatDecimal=true\n");
    for (const Case& c : cases)
        EXPECT_EQ(LatLong(c.place), c.decimal) << c.place;
    EXPECT_EQ(LatLong(cases[0].place, 6), "40.50");

    auto toLatLong = Export<PlaceToLatLongFn>("PlaceToLatLong");
    char text[64];
    EXPECT_EQ(toLatLong(data_, engine_, "40.5N,74.25W", nullptr, 64, 0), -1);
    EXPECT_EQ(toLatLong(data_, engine_, "Nowhere At All, ZZ", text, sizeof text, 0), -1);
    EXPECT_EQ(toLatLong(nullptr, engine_, "40.5N,74.25W", text, sizeof text, 0), -1);
    // The same place converted without trouble above. Even plain coordinates need a default
    // region.
    data_->SetDefaultRegion("Mars");
    EXPECT_EQ(toLatLong(data_, engine_, "40.5N,74.25W", text, sizeof text, 0), -1) << "no default region";
}

TEST_F(DataServer, DistancesFromAPlaceToTheLegsOfARoute) {
    Open();
    auto airDist = Export<AirDistToRteFn>("AirDistToRte");
    auto calcDist = Export<CalcDistToRouteFn>("CalcDistToRoute");
    auto airToLinks = reinterpret_cast<double (*)(void*, void*, void*, void*)>(dlsym(module_, "AirDistToLinks"));
    ASSERT_NE(airToLinks, nullptr);
    // Null arguments are accepted and give 0.
    EXPECT_EQ(airToLinks(nullptr, nullptr, nullptr, nullptr), 0.0);

    // Three stops make two legs, numbered 0 and 1. Springfield ends the first and starts the
    // second.
    IRoute* route = Route({"Chicago, IL", "Springfield, IL", "St. Louis, MO"});
    ASSERT_EQ(route->Run(), 0);
    // Two letters and the terminator fill the array. The question marks let the checks below
    // notice a call that writes nothing.
    char direction[3] = "??";
    // Peoria lies west of I-55 between Chicago and Springfield.
    const float peoria = airDist(route, "Peoria, IL", 0, direction, 0);
    EXPECT_GT(peoria, 20);
    EXPECT_LT(peoria, 80);
    EXPECT_EQ(std::strlen(direction), 2u);
    // The direction is that of the place as seen from the route. Only the second letter is fixed,
    // since the first depends on which point of the leg is nearest.
    EXPECT_EQ(direction[1], 'W') << direction;
    // The direction is optional: null is accepted when only the distance is wanted.
    const float second = airDist(route, "Peoria, IL", 1, nullptr, 0);
    EXPECT_GT(second, peoria);
    // The distance to the whole route is the smallest over its legs, here the first one's.
    EXPECT_FLOAT_EQ(calcDist(route, "Peoria, IL"), std::min(peoria, second));
    // A stop of the route is on it, to the second of a degree its text keeps.
    EXPECT_LT(airDist(route, "Springfield, IL", 0, nullptr, 0), 0.05f);
    // One second of latitude is about 0.02 miles, so 0.05 leaves room for the rounding to whole
    // seconds but not for a wrong leg.
    EXPECT_LT(airDist(route, "Springfield, IL", 1, nullptr, 0), 0.05f);
    // Leg indexes past the last leg give 0; without a route -1.
    EXPECT_EQ(airDist(route, "Peoria, IL", 2, nullptr, 0), 0.0f);
    // A 0 can thus mean either a place on the leg or a leg that doesn't exist. A caller has to
    // check the leg's index to tell them apart.
    EXPECT_EQ(airDist(route, "Peoria, IL", 9, nullptr, 0), 0.0f);
    EXPECT_EQ(airDist(nullptr, "Peoria, IL", 0, nullptr, 0), -1.0f);
    EXPECT_EQ(calcDist(nullptr, "Peoria, IL"), -1.0f);

    IRoute* one = Route({"Chicago, IL"});
    // With no leg there is no smallest distance, so the answer is the same -1 as for a null route
    // and not 0.
    EXPECT_EQ(calcDist(one, "Peoria, IL"), -1.0f) << "a route of one stop has no leg";
}

} // namespace
