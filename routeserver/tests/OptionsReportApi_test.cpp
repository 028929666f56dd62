// Trip options and trip reports through the loaded library, with the scripted fake adapter.
#include "routeserver/TKVSApi.h"
#include "routeserver/tests/TripTestSupport.h"

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

using namespace tkvs::test;

// The option word packs five flags with the values 1, 2, 4, 8 and 16, while the option set keeps
// them under separate keys, some with the opposite sense. The test writes through one form and
// reads through the other, so both the packing and the inversions are covered.
TEST(OptionsApi, OptionBitsAndSingleSetters) {
    WithServer([](OpenServer& s) {
        TKVS_BIND(s.library, TKVSNewTrip);
        TKVS_BIND(s.library, TKVSSetOptions);
        TKVS_BIND(s.library, TKVSGetOptions);
        TKVS_BIND(s.library, TKVSSetResequence);
        TKVS_BIND(s.library, TKVSSetAlphaOrder);
        TKVS_BIND(s.library, TKVSSetHubMode);
        TKVS_BIND(s.library, TKVSSetKilometers);
        TKVS_BIND(s.library, TKVSSetMiles);
        TKVS_BIND(s.library, TKVSSetBordersOpen);
        TKVS_BIND(s.library, TKVSDefaults);
        std::int32_t trip = TKVSNewTrip(10000);
        // 31 is 1 + 2 + 4 + 8 + 16 and comes back whole, while 64 lies outside the five flags and
        // is dropped. As 64 follows 31, reading 0 also shows that a new word replaces the earlier
        // flags instead of adding to them.
        for (auto [set, read] : {std::pair{0, 0}, std::pair{31, 31}, std::pair{64, 0}, std::pair{5, 5}}) {
            TKVSSetOptions(trip, set);
            EXPECT_EQ(TKVSGetOptions(trip), read) << set;
        }
        // Keys 0, 1 and 14 hold the opposite of their flags, so an option word of 0 reads back as
        // 1 in these three.
        TKVSSetOptions(trip, 0);
        EXPECT_EQ(s.Option(trip, 0), 1) << "kilometres";
        EXPECT_EQ(s.Option(trip, 1), 1) << "destination kept";
        EXPECT_EQ(s.Option(trip, 14), 1) << "not alphabetical";
        TKVSSetResequence(trip, 1);
        EXPECT_EQ(TKVSGetOptions(trip) & 2, 2);
        TKVSSetResequence(trip, 0);
        EXPECT_EQ(TKVSGetOptions(trip) & 2, 0);
        TKVSSetAlphaOrder(trip, 5);
        EXPECT_EQ(s.Option(trip, 14), 0) << "any non-zero flag is alphabetical";
        // 256 is 0x100, whose lowest byte is 0, so the flag reads as off although the argument is
        // not zero. The borders flag below is first turned into 1 or 0, which is why 7 is stored
        // there as 1.
        TKVSSetHubMode(trip, 256);
        EXPECT_EQ(TKVSGetOptions(trip) & 4, 0) << "a one-byte option takes the lowest byte";
        TKVSSetBordersOpen(trip, 7);
        EXPECT_EQ(s.Option(trip, 13), 1);
        // These calls leave the trip in kilometres with borders closed, so both flags must change
        // for the check after TKVSDefaults to pass.
        TKVSSetMiles(trip);
        TKVSSetBordersOpen(trip, 0);
        TKVSSetKilometers(trip);
        TKVSDefaults(trip);
        EXPECT_EQ(TKVSGetOptions(trip) & (1 | 8), 1 | 8) << "the region's defaults: miles, borders open";
        // With 101 already in the slot, the 107 read below must have been stored by TKVSSetMiles
        // itself. The setter returns nothing, so a caller has no other sign that the trip does not
        // exist.
        s.api.Anglicize(nullptr, nullptr); // 101 in the slot
        TKVSSetMiles(trip + 1);
        EXPECT_EQ(s.api.GetError(), 107) << "a setter fails only through the slot";
        EXPECT_EQ(TKVSGetOptions(trip + 1), -1);
    });
}

TEST(OptionsApi, RouteTypesTimesAndStops) {
    WithServer([](OpenServer& s) {
        TKVS_BIND(s.library, TKVSNewTrip);
        TKVS_BIND(s.library, TKVSAddStop);
        TKVS_BIND(s.library, TKVSSetCalcType);
        TKVS_BIND(s.library, TKVSGetCalcType);
        TKVS_BIND(s.library, TKVSSetCalcTypeEx);
        TKVS_BIND(s.library, TKVSGetCalcTypeEx);
        TKVS_BIND(s.library, TKVSSetBreakHours);
        TKVS_BIND(s.library, TKVSGetBreakHours);
        TKVS_BIND(s.library, TKVSSetBreakWaitHours);
        TKVS_BIND(s.library, TKVSGetBreakWaitHours);
        TKVS_BIND(s.library, TKVSSetBorderWaitHours);
        TKVS_BIND(s.library, TKVSGetBorderWaitHours);
        TKVS_BIND(s.library, TKVSNumLegs);
        TKVS_BIND(s.library, TKVSSetLoaded);
        TKVS_BIND(s.library, TKVSSetHazOption);
        TKVS_BIND(s.library, TKVSSetOldModeForRegion);
        std::int32_t trip = TKVSNewTrip(10000);
        // The word is base | modifiers. For code 5 that is 0x1 | 0x100000 = 0x100001, and
        // TKVSGetCalcTypeEx must give both the joined word and its separate parts.
        struct Type {
            std::int16_t code;
            std::int32_t word, base, modifiers;
        };
        for (Type t : {Type{4, 4, 4, 0}, Type{5, 0x100001, 1, 0x100000}, Type{6, 0x401, 1, 0x400}}) {
            TKVSSetCalcType(trip, t.code);
            // Starting from -1 shows that all three parts are written, also the third, which has
            // to come back as 0.
            std::int32_t parts[3] = {-1, -1, -1};
            EXPECT_EQ(TKVSGetCalcTypeEx(trip, &parts[0], &parts[1], &parts[2]), t.word) << t.code;
            EXPECT_EQ(parts[0], t.base);
            EXPECT_EQ(parts[1], t.modifiers);
            EXPECT_EQ(parts[2], 0);
        }
        // The way back from parts to short code: 0x1 and 0x100 join to 0x101, which reads as code
        // 3. The next call passes null for the parts, which is allowed and still returns the word.
        TKVSSetCalcTypeEx(trip, 0x1, 0x100, 0);
        EXPECT_EQ(TKVSGetCalcType(trip), 3);
        EXPECT_EQ(TKVSGetCalcTypeEx(trip, nullptr, nullptr, nullptr), 0x101);
        TKVSSetCalcTypeEx(trip, 0x1, 0, 0x7000000);
        std::int32_t third = 0;
        EXPECT_EQ(TKVSGetCalcTypeEx(trip, nullptr, nullptr, &third), 0x7000001);
        EXPECT_EQ(third, 0x7000000) << "kept in its place, not shifted";

        // The types are taken from the first pair, so the other two pairs must have the same
        // signatures to fit in the list.
        struct Minutes {
            decltype(TKVSSetBreakHours) set;
            decltype(TKVSGetBreakHours) get;
        };
        for (Minutes m :
             {Minutes{TKVSSetBreakHours, TKVSGetBreakHours}, Minutes{TKVSSetBreakWaitHours, TKVSGetBreakWaitHours},
              Minutes{TKVSSetBorderWaitHours, TKVSGetBorderWaitHours}}) {
            // Minutes go in and must come out unchanged, although the times are kept in hours. 7
            // minutes are about 0.1167 hours, so a conversion back that cut off instead of
            // rounding could give 6. 1441 is one minute more than a day and must not wrap round.
            for (std::int32_t minutes : {90, 7, 0, 59, 1441}) {
                m.set(trip, minutes);
                EXPECT_EQ(m.get(trip), minutes);
            }
            m.set(trip, -30);
            EXPECT_EQ(m.get(trip), 0) << "a negative time reads as no time";
        }
        TKVSSetHazOption(trip, 9);
        EXPECT_EQ(s.Option(trip, 22), 9) << "the option set decides about the value";

        // The results fit stops minus one: no stops give -1 and one stop gives 0. The slot stays
        // 0, so this -1 comes without an error code.
        EXPECT_EQ(TKVSNumLegs(trip), -1) << "no stops";
        EXPECT_EQ(s.api.GetError(), 0);
        TKVSAddStop(trip, "Boston, MA");
        EXPECT_EQ(TKVSNumLegs(trip), 0);
        // Stops are numbered from 0, so with one stop index 0 is accepted and index 1 is refused.
        // The refusal stores no code either, and the return value is the sole sign of it.
        EXPECT_EQ(TKVSSetLoaded(trip, 0, 1), 0);
        EXPECT_EQ(TKVSSetLoaded(trip, 1, 1), -1) << "index equal to the count";
        EXPECT_EQ(s.api.GetError(), 0);
        EXPECT_EQ(TKVSSetOldModeForRegion(10000, "NA", 1), 0);
    });
}

// Each single-option setter writes its own key: the flags that the option set keeps as given (a one-byte key takes
// the argument's lowest byte), the flags turned into 1 or 0, and the times in hours. The stubs among the setters
// change nothing and leave the calling thread's code as it was.
TEST(OptionsApi, EachSetterWritesItsOwnKey) {
    // The table checks the stored value under its key directly, not through the option word,
    // because most of these keys have no flag in that word.
    WithServer([](OpenServer& s) {
        TKVS_BIND(s.library, TKVSNewTrip);
        TKVS_BIND(s.library, TKVSSetShowFerryMiles);
        TKVS_BIND(s.library, TKVSSetHubMode);
        TKVS_BIND(s.library, TKVSTranslateAlias);
        TKVS_BIND(s.library, TKVSSetCustomMode);
        TKVS_BIND(s.library, TKVSSetAccessRule);
        TKVS_BIND(s.library, TKVSSetOnRoad);
        TKVS_BIND(s.library, TKVSSetRoadNameOnly);
        TKVS_BIND(s.library, TKVSSetBordersOpen);
        TKVS_BIND(s.library, TKVSSetResequence);
        TKVS_BIND(s.library, TKVSSetAlphaOrder);
        TKVS_BIND(s.library, TKVSSetHazOption);
        TKVS_BIND(s.library, TKVSSetUseShapePts);
        TKVS_BIND(s.library, TKVSSetOldMode);
        using Setter = void (*)(std::int32_t, std::int32_t);
        // Two setters store the opposite of their argument: TKVSSetResequence turns 9 into 0 and 0
        // into 1 under key 1, and TKVSSetAlphaOrder turns 0 into 1 under key 14.
        const struct {
            const char* name;
            Setter set;
            // The width is the number of bytes read back for the key. A one-byte key that keeps
            // its argument stores 2 for 0x102 and 0 for 0x200. Where the argument is turned into a
            // flag, the test for zero comes before the narrowing, so 256 gives 1 under key 21 and
            // not 0.
            std::int32_t key, width, argument, stored;
        } cases[] = {
            {"SetShowFerryMiles", TKVSSetShowFerryMiles, 16, 1, 5, 5},
            {"SetShowFerryMiles", TKVSSetShowFerryMiles, 16, 1, 0x102, 2},
            {"SetHubMode", TKVSSetHubMode, 3, 1, 7, 7},
            {"TranslateAlias", TKVSTranslateAlias, 11, 1, 3, 3},
            {"TranslateAlias", TKVSTranslateAlias, 11, 1, 256, 0},
            {"SetCustomMode", TKVSSetCustomMode, 15, 1, 9, 9},
            {"SetAccessRule", TKVSSetAccessRule, 46, 1, 4, 4},
            {"SetAccessRule", TKVSSetAccessRule, 46, 1, 0x200, 0},
            {"SetOnRoad", TKVSSetOnRoad, 21, 1, 7, 1},
            {"SetOnRoad", TKVSSetOnRoad, 21, 1, 256, 1},
            {"SetOnRoad", TKVSSetOnRoad, 21, 1, 0, 0},
            {"SetRoadNameOnly", TKVSSetRoadNameOnly, 24, 1, -3, 1},
            {"SetRoadNameOnly", TKVSSetRoadNameOnly, 24, 1, 0, 0},
            {"SetBordersOpen", TKVSSetBordersOpen, 13, 4, 256, 1},
            {"SetResequence", TKVSSetResequence, 1, 4, 9, 0},
            {"SetResequence", TKVSSetResequence, 1, 4, 0, 1},
            {"SetAlphaOrder", TKVSSetAlphaOrder, 14, 4, 0, 1},
            {"SetHazOption", TKVSSetHazOption, 22, 4, 0x10006, 0x10006},
        };
        for (const auto& c : cases) {
            // A new trip for each row keeps a value left by an earlier row from hiding a setter
            // that wrote to the wrong key.
            const std::int32_t trip = TKVSNewTrip(10000);
            c.set(trip, c.argument);
            EXPECT_EQ(s.Option(trip, c.key, c.width), c.stored) << c.name << " " << c.argument;
        }

        const std::int32_t trip = TKVSNewTrip(10000);
        TKVS_BIND(s.library, TKVSGetOptions);
        const std::int32_t before = TKVSGetOptions(trip);
        TKVSGetOptions(trip + 1); // 107 in the slot
        TKVSSetUseShapePts(trip, 1);
        TKVSSetOldMode(trip, 1);
        // The slot is read before the options, since a further call could store a code of its own.
        // A stub that cleared the slot would fail here just as one that set it.
        EXPECT_EQ(s.api.GetError(), 107);
        EXPECT_EQ(TKVSGetOptions(trip), before);
    });
}

// Functions accepted for compatibility change nothing and need no server.
TEST(OptionsApi, AcceptedWithoutEffect) {
    // The stubs that return nothing leave no result to check, so tracing is switched on in the
    // settings before the child loads the library, and the trace is read once the child has ended.
    LibrarySandbox sandbox;
    std::string library = sandbox.InstallLibrary();
    sandbox.Write("tkvserve.ini", "[Default]\nDLLPath=" + sandbox.Root() + "\n[Logging]\nEnable=1\nFile=trace.log\n");
    EXPECT_TRUE(sandbox.RunInChild([&] {
        LoadedLibrary loaded(library);
        TKVS_BIND(loaded, TKVSSetUseShapePts);
        TKVS_BIND(loaded, TKVSSetOldMode);
        TKVS_BIND(loaded, TKVSSetOldModeForRegion);
        TKVS_BIND(loaded, TKVSConvertLLToPlace);
        TKVSSetUseShapePts(5, 1);
        TKVSSetOldMode(1, 2);
        TKVSConvertLLToPlace(3, 4);
        // Server 0 and a null region are still answered with 0, because this function does not
        // depend on its arguments. The trip numbers passed above are likewise made up.
        EXPECT_EQ(TKVSSetOldModeForRegion(0, nullptr, 0), 0);
    }));
    std::string trace = sandbox.Read("trace.log");
    // Each expected piece joins the entry line and the exit line, so it also shows that nothing
    // was traced between the two.
    for (const char* line :
         {"+TKVSSetUseShapePts ( 5, 1 )\n-TKVSSetUseShapePts\n", "+TKVSSetOldMode ( 1, 2 )\n-TKVSSetOldMode\n",
          "+TKVSSetOldModeForRegion ( 0, <null>, 0 )\n-TKVSSetOldModeForRegion ( 0 )\n"})
        EXPECT_NE(trace.find(line), std::string::npos) << line << trace;
}

// An option set that gives no copy: the trip keeps its options, and every setter but the two road-matching ones
// says so with 115; a new trip is still made and named.
TEST(OptionsApi, NoCopyOfTheOptionsLeavesThemAsTheyWere) {
    // On-road matching is switched on through the settings text at the end, so that the later
    // TKVSSetOnRoad(trip, 0) has a value it could change. Without it an ignored call and a
    // successful one would look the same.
    WithServer([](OpenServer& s) {
        TKVS_BIND(s.library, TKVSNewTrip);
        TKVS_BIND(s.library, TKVSAddStop);
        TKVS_BIND(s.library, TKVSSetOptions);
        TKVS_BIND(s.library, TKVSGetOptions);
        TKVS_BIND(s.library, TKVSSetMiles);
        TKVS_BIND(s.library, TKVSSetHubMode);
        TKVS_BIND(s.library, TKVSSetOnRoad);
        TKVS_BIND(s.library, TKVSSetRoadNameOnly);
        TKVS_BIND(s.library, TKVSSetTollMode);
        TKVS_BIND(s.library, TKVSSetLoaded);
        std::int32_t trip = TKVSNewTrip(10000);
        TKVSAddStop(trip, "Boston, MA");
        // Set while copies can still be made. 16 differs from what the setters below would leave:
        // 31 for the whole word, or 16 with the miles or hub flag added.
        TKVSSetOptions(trip, 16);
        s.script.noOptionCopy = true;
        struct Setter {
            const char* name;
            std::function<void()> call;
            int code;
        };
        for (const Setter& c : {Setter{"SetOptions", [&] { TKVSSetOptions(trip, 31); }, 115},
                                Setter{"SetMiles", [&] { TKVSSetMiles(trip); }, 115},
                                Setter{"SetHubMode", [&] { TKVSSetHubMode(trip, 1); }, 115},
                                Setter{"SetTollMode", [&] { TKVSSetTollMode(trip, 2); }, 115},
                                Setter{"SetLoaded", [&] { EXPECT_EQ(TKVSSetLoaded(trip, 0, 1), -1); }, 115},
                                Setter{"SetOnRoad", [&] { TKVSSetOnRoad(trip, 0); }, 101},
                                Setter{"SetRoadNameOnly", [&] { TKVSSetRoadNameOnly(trip, 1); }, 101}}) {
            // The slot is filled before each call because a 115 left by the row before would hide
            // a setter that stored nothing. The last two rows expect exactly this 101 back.
            s.api.Anglicize(nullptr, nullptr); // 101 in the slot
            c.call();
            EXPECT_EQ(s.api.GetError(), c.code) << c.name;
            EXPECT_EQ(TKVSGetOptions(trip), 16) << c.name;
        }
        // The option word has no flag for this key, so the unchanged 16 above says nothing about
        // it and the key is read directly.
        EXPECT_EQ(s.Option(trip, 21, 1), 1) << "on-road matching as the settings gave it";
        EXPECT_EQ(s.Option(trip, 25), 0);
        // A trip number above 0 and the code 115 come together here, so a caller has to judge by
        // the returned number, not by the slot, whether the trip was made.
        std::int32_t another = TKVSNewTrip(10000);
        EXPECT_GT(another, 0) << "the trip is made with its region's options";
        EXPECT_EQ(s.api.GetError(), 115);
        s.script.noOptionCopy = false;
    }, "[Options]\nOnRoad=true\n");
}

namespace {

// A calculated trip of two stops.
std::int32_t CalculatedTrip(OpenServer& s) {
    // The report tests start from this trip because reports belong to a calculated route. EXPECT
    // is used for the distance since ASSERT works only in functions that return nothing, so the
    // trip is handed back even when the check fails.
    TKVS_BIND(s.library, TKVSNewTrip);
    TKVS_BIND(s.library, TKVSAddStop);
    TKVS_BIND(s.library, TKVSCalculate);
    std::int32_t trip = TKVSNewTrip(10000);
    TKVSAddStop(trip, "Boston, MA");
    TKVSAddStop(trip, "Albany, NY");
    EXPECT_EQ(TKVSCalculate(trip), 1235);
    return trip;
}

} // namespace

// Sizes are tied together here: the byte count includes the terminator, the returned text length
// does not, and a buffer of exactly the byte count holds the whole report.
TEST(ReportApi, WholeReportsLinesAndSizes) {
    WithServer([](OpenServer& s) {
        TKVS_BIND(s.library, TKVSGetRpt);
        TKVS_BIND(s.library, TKVSGetRptLine);
        TKVS_BIND(s.library, TKVSNumRptLines);
        TKVS_BIND(s.library, TKVSNumRptBytes);
        std::int32_t trip = CalculatedTrip(s);
        // Report type 1 is the route's report 2 (STATE).
        s.script.lines[2][0] = "a";
        s.script.lines[2][1] = "bb";
        s.script.lines[2][2] = "ccc";
        s.script.lineCount[2] = 3;
        char text[32];
        // Each line counts with a newline: 2 + 3 + 4 = 9 characters, and the terminator makes 10.
        // The call with a length of 10 therefore fits exactly and returns 9.
        EXPECT_EQ(TKVSNumRptBytes(trip, 1), 10);
        EXPECT_EQ(TKVSNumRptLines(trip, 1), 3);
        EXPECT_EQ(TKVSGetRpt(trip, 1, text, 10), 9);
        EXPECT_STREQ(text, "a\nbb\nccc\n");
        // A length of 5 leaves room for 4 characters and the terminator, so the text is cut after
        // "a\nbb", even before that line's newline, and the returned 4 is what was written and not
        // the full size.
        EXPECT_EQ(TKVSGetRpt(trip, 1, text, 5), 4);
        EXPECT_STREQ(text, "a\nbb");
        // Lines are numbered from 0 and come without their newline, so the third one gives 3
        // characters.
        EXPECT_EQ(TKVSGetRptLine(trip, 1, 2, text, sizeof text), 3);
        EXPECT_STREQ(text, "ccc");
        EXPECT_EQ(TKVSGetRptLine(trip, 1, 3, text, sizeof text), 0) << "no such line";
        // A length of 1 has room for the terminator alone: the text is emptied and the result is
        // 0, the same as for a line that does not exist. From 0 downwards there is no room even
        // for that, and the calls below return -1.
        EXPECT_EQ(TKVSGetRptLine(trip, 1, 0, text, 1), 0);
        EXPECT_STREQ(text, "");
        s.api.Anglicize(nullptr, nullptr); // 101 in the slot
        EXPECT_EQ(TKVSGetRptLine(trip, 1, 0, text, 0), -1);
        EXPECT_EQ(TKVSGetRpt(trip, 1, text, -3), -1);
        EXPECT_EQ(s.api.GetError(), 101) << "a length of 0 or less stores no code";

        // An empty report is still a report: it needs 1 byte for the terminator, and the other
        // calls return 0. The value -1 is kept for failures.
        s.script.lineCount[2] = 0;
        EXPECT_EQ(TKVSNumRptBytes(trip, 1), 1);
        EXPECT_EQ(TKVSGetRpt(trip, 1, text, sizeof text), 0);
        EXPECT_EQ(TKVSNumRptLines(trip, 1), 0);

        // 6 and -1 are the first numbers outside the valid range 0 to 5 on either side.
        for (std::int32_t type : {7, 6, -1}) {
            EXPECT_EQ(TKVSGetRptLine(trip, type, 0, text, sizeof text), -1);
            EXPECT_EQ(s.api.GetError(), 112) << type;
        }
        // The fake's tables go by the route's report number, so 3 is report type 2. Asking for the
        // lines of type 1 fails all the same, although its own report is still there.
        s.script.noReport[3] = true; // no mileage report: no report counts lines
        EXPECT_EQ(TKVSNumRptLines(trip, 1), -1);
        EXPECT_EQ(s.api.GetError(), 112);
        // The slot held 112 from the call before, so the 101 read next was stored by this call for
        // its null buffer.
        EXPECT_EQ(TKVSGetRptLine(trip, 1, 0, nullptr, 8), -1);
        EXPECT_EQ(s.api.GetError(), 101);
    });
}

// Each report type number reads its own report of the route: 0 detailed, 1 state, 2 mileage, 3 XML, 4 street
// names, 5 road types (the route's reports 1 to 6).
TEST(ReportApi, EachTypeNumberReadsItsOwnReport) {
    WithServer([](OpenServer& s) {
        TKVS_BIND(s.library, TKVSGetRptLine);
        TKVS_BIND(s.library, TKVSGetRpt);
        TKVS_BIND(s.library, TKVSNumRptLines);
        TKVS_BIND(s.library, TKVSNumRptBytes);
        const std::int32_t trip = CalculatedTrip(s);
        static const char* const names[] = {"detailed", "state", "mileage", "xml", "streets", "roads"};
        // The fake's index is one above the type number, so type 2 is filled in at index 3. The
        // line counts differ from type to type, which makes a mix-up show in the count as well as
        // in the text.
        for (std::int32_t type = 0; type < 6; ++type) {
            s.script.lines[type + 1][0] = names[type];
            s.script.lineCount[type + 1] = type + 1;
        }
        for (std::int32_t type = 0; type < 6; ++type) {
            char text[64] = "";
            EXPECT_EQ(TKVSGetRptLine(trip, type, 0, text, sizeof text),
                      static_cast<std::int32_t>(std::strlen(names[type])))
                << type;
            EXPECT_STREQ(text, names[type]) << type;
            EXPECT_EQ(TKVSNumRptLines(trip, type), type + 1) << type;
            // The byte count includes the terminator, so the length returned for the whole text is
            // one less. This holds as long as the report fits in the 64 characters of the buffer.
            const std::int32_t bytes = TKVSNumRptBytes(trip, type);
            EXPECT_EQ(TKVSGetRpt(trip, type, text, sizeof text), bytes - 1) << type;
            // Types above 0 count more lines than the one filled in here, so the comparison stops
            // after the first line and its newline.
            EXPECT_EQ(std::string(text, std::strlen(names[type]) + 1), std::string(names[type]) + "\n") << type;
        }
    });
}

TEST(ReportApi, HtmlSegmentsAndLegs) {
    WithServer([](OpenServer& s) {
        TKVS_BIND(s.library, TKVSGetHTMLRpt);
        TKVS_BIND(s.library, TKVSNumHTMLRptBytes);
        TKVS_BIND(s.library, TKVSGetNumSegments);
        TKVS_BIND(s.library, TKVSGetSegment);
        TKVS_BIND(s.library, TKVSGetLegInfo);
        std::int32_t trip = CalculatedTrip(s);
        EXPECT_EQ(TKVSNumHTMLRptBytes(trip, 1), -1) << "no HTML text";
        // The script keeps a bare pointer to these characters, so the string is static and stays
        // alive for as long as the fake may read it. Its 500 characters and the terminator give
        // the 501 below, and the 16-character buffer takes 15 of them.
        static const std::string html(500, 'h');
        s.script.html = html.c_str();
        EXPECT_EQ(TKVSNumHTMLRptBytes(trip, 1), 501);
        char text[16];
        EXPECT_EQ(TKVSGetHTMLRpt(trip, 1, text, sizeof text), 15);

        s.script.segments[0] = {"MA", 1, "W", "Massachusetts Turnpike Extension", 1234, 61, "MA/NY Line"};
        s.script.segmentCount = 1;
        EXPECT_EQ(TKVSGetNumSegments(trip), 1);
        TKVSSegment segment;
        // The pattern makes untouched bytes recognisable: a refused call must leave the toll at
        // 0x7F7F7F7F. It also means that the zero padding checked further down was written by the
        // call and was not there before.
        std::memset(&segment, 0x7F, sizeof segment);
        // With one segment the valid number is 0, and these are its two neighbours. Both give 0
        // and not -1, which is kept for a null record or a missing report.
        for (std::int32_t number : {-1, 1}) {
            EXPECT_EQ(TKVSGetSegment(trip, number, &segment), 0) << number;
            EXPECT_EQ(std::int32_t{segment.toll}, 0x7F7F7F7F) << "the record stays as it was";
        }
        EXPECT_EQ(TKVSGetSegment(trip, 0, &segment), 1);
        // The text fields have a fixed width and are compared over all of it. "MA" fills its two
        // characters with no terminator, "W" is followed by one zero, and the 10 characters of
        // "MA/NY Line" are padded with 22 zeros to 32. Code that reads them as ordinary C strings
        // could run past the field.
        EXPECT_EQ(std::string(segment.stateAbbrev, 2), "MA");
        EXPECT_EQ(std::int32_t{segment.toll}, 1);
        EXPECT_EQ(std::string(segment.dir, 2), std::string("W\0", 2));
        EXPECT_EQ(std::string(segment.route, 32), "Massachusetts Turnpike Extension") << "32 characters, no end";
        EXPECT_EQ(std::int32_t{segment.miles}, 1234);
        EXPECT_EQ(std::int32_t{segment.minutes}, 61);
        EXPECT_EQ(std::string(segment.interchange, 32), std::string("MA/NY Line") + std::string(22, '\0'));
        EXPECT_EQ(TKVSGetSegment(trip, 0, nullptr), -1);
        EXPECT_EQ(s.api.GetError(), 101);
        // The segments come from the detailed report, so without it their count fails with 112.
        // The leg information below still answers, so it does not depend on that report.
        s.script.noReport[1] = true; // no detailed report
        EXPECT_EQ(TKVSGetNumSegments(trip), -1);
        EXPECT_EQ(s.api.GetError(), 112);

        TKVSLegInfo leg{};
        EXPECT_EQ(TKVSGetLegInfo(trip, 0, &leg), 1);
        EXPECT_EQ(leg.totHours, 5.0f);
        // The slot held 112, so it is filled again: reading 101 after the refused leg number shows
        // that the call stored no code.
        s.api.Anglicize(nullptr, nullptr);
        EXPECT_EQ(TKVSGetLegInfo(trip, 1, &leg), -1) << "two stops, one leg";
        EXPECT_EQ(s.api.GetError(), 101);
    });
}

// The trace shows the filled records and texts on the exit lines of the functions that fill them.
TEST(ReportApi, TraceShowsTheFilledRecordsAndTexts) {
    WithServer(
        [](OpenServer& s) {
            TKVS_BIND(s.library, TKVSGetSegment);
            TKVS_BIND(s.library, TKVSGetLegInfo);
            std::int32_t trip = CalculatedTrip(s);
            s.script.segments[0] = {"MA", 1, "W", "I-90", 1234, 61, "MA/NY Line"};
            s.script.segmentCount = 1;
            TKVSSegment segment;
            TKVSLegInfo leg;
            EXPECT_EQ(TKVSGetSegment(trip, 0, &segment), 1);
            EXPECT_EQ(TKVSGetLegInfo(trip, 0, &leg), 1);
            TKVS_BIND(s.library, TKVSGetRptLine);
            s.script.lines[2][0] = "ccc";
            s.script.lineCount[2] = 1;
            char text[16] = "";
            EXPECT_EQ(TKVSGetRptLine(trip, 1, 0, text, sizeof text), 3);
            EXPECT_EQ(TKVSGetRptLine(trip, 1, 0, nullptr, 4), -1);
            // The file is read while the server is still open, so the lines must have reached it
            // by the time each call returns. The relative name is the one given in the settings
            // text below.
            std::ifstream file("trace.log");
            std::string trace((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
            // The first value on an exit line is the function's result, and the filled record
            // follows in braces. Texts stand in double quotes, and the direction is shown as a
            // single character.
            EXPECT_NE(trace.find("-TKVSGetSegment ( 1, { \"MA\", 1, 'W', \"I-90\", 1234, 61, \"MA/NY Line\" } )\n"),
                      std::string::npos)
                << trace;
            // The six values are all different and in order, so two exchanged fields would show.
            EXPECT_NE(trace.find("-TKVSGetLegInfo ( 1, { 0, 1, 2, 3, 4, 5 } )\n"), std::string::npos) << trace;
            // Buffers are shown as texts: as they were at entry, and filled on the exit line.
            std::string id = std::to_string(trip);
            EXPECT_NE(trace.find("+TKVSGetRptLine ( " + id + ", 1, 0, \"\", 16 )\n-TKVSGetRptLine ( 3, \"ccc\" )\n"),
                      std::string::npos)
                << trace;
            EXPECT_NE(trace.find("-TKVSGetRptLine ( -1, <null> )\n"), std::string::npos) << trace;
        },
        "[Logging]\nEnable=1\nFile=trace.log\n");
}

namespace {
// Option hands back the four stored bytes as an integer, and memcpy reads the same bits as a
// float. A cast would convert the number instead: 2.5f has the bits 0x40200000, which would become
// 1075838976.
float FloatOption(const OpenServer& s, std::int32_t trip, std::int32_t key) {
    const std::int32_t bits = s.Option(trip, key);
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}
} // namespace

TEST(VehicleOptionsApi, DimensionsWeightsAndRouteFlags) {
    WithServer([](OpenServer& s) {
        TKVS_BIND(s.library, TKVSNewTrip);
        TKVS_BIND(s.library, TKVSSetVehicleConfig);
        TKVS_BIND(s.library, TKVSSetCalcType);
        std::int32_t trip = TKVSNewTrip(10000);
        struct Case {
            // With units 0, height and width are in inches and length in feet: 53 feet are 636
            // inches, kept as 6360 tenths. With units 1 they are metres, rounded up to whole
            // inches: 2.5 metres are 98.43, so 99 inches or 990 tenths, and 16 metres are 629.92,
            // so 6300. A weight of 4 with units 0 is kept as 800 tens of pounds.
            std::int32_t units;
            double height, width, length;
            std::int32_t weight, vehicleClass;
            std::int32_t result, heightTenths, widthTenths, lengthTenths, weightTens, routeFlags;
        } cases[] = {
            // 13'6" high, 8'6" wide, 53 feet long, 80,000 lb: an oversized vehicle's route flags.
            {0, 162, 102, 53, 80000, 1, 0, 1620, 1020, 6360, 8000, 1 + 0x600},
            // 30 tonnes: 66,139 pounds, kept in tens; 4 metres high is 158 inches (157.48 rounded up).
            {1, 4.0, 2.5, 16.0, 30, 1, 0, 1580, 990, 6300, 6613, 1 + 0x600},
            // A small class-2 vehicle: 8 feet high, 7 feet wide, 20 feet long, 4.5 tons.
            {0, 96, 84, 20, 4, 2, 0, 960, 840, 2400, 800, 1 + 0x100000},
            // Over a limit: nothing changes (the dimensions of the case before stay; the route type's own flags).
            {0, 163, 84, 20, 4, 2, -1, 960, 840, 2400, 800, 0x2},
            {1, -1, -1, -1, 60000, 2, -1, 960, 840, 2400, 800, 0x2},
            {0, -1, -1, 81, -1, 2, -1, 960, 840, 2400, 800, 0x2},
        };
        // The rows share one trip and depend on their order, as the three refused ones expect the
        // sizes of the third. The route type is set anew in each round to drop the flags of the
        // row before: a refused row then reads 0x2, not the 0x100001 left by the third.
        for (const Case& c : cases) {
            // The route flags are the route type's code with the vehicle's bits added.
            TKVSSetCalcType(trip, 1);
            EXPECT_EQ(TKVSSetVehicleConfig(trip, c.units, 1, c.height, c.width, c.length, c.weight, c.vehicleClass, 0),
                      c.result)
                << c.height;
            EXPECT_EQ(s.Option(trip, 29), c.heightTenths) << c.height;
            EXPECT_EQ(s.Option(trip, 30), c.widthTenths) << c.width;
            EXPECT_EQ(s.Option(trip, 31), c.lengthTenths) << c.length;
            EXPECT_EQ(s.Option(trip, 32), c.weightTens) << c.weight;
            EXPECT_EQ(s.Option(trip, 12), c.routeFlags) << c.height;
        }
        EXPECT_EQ(s.Option(trip, 28, 1), 1);
        EXPECT_EQ(s.Option(trip, 34, 1), 0);
    });
}

TEST(VehicleOptionsApi, CostsTimesAndSpeeds) {
    WithServer([](OpenServer& s) {
        TKVS_BIND(s.library, TKVSNewTrip);
        TKVS_BIND(s.library, TKVSSetCostOptions);
        TKVS_BIND(s.library, TKVSSetRoadSpeedType);
        TKVS_BIND(s.library, TKVSSetDepartureTime);
        TKVS_BIND(s.library, TKVSSetArrivalTime);
        TKVS_BIND(s.library, TKVSGetETA);
        TKVS_BIND(s.library, TKVSGetETD);
        TKVS_BIND(s.library, TKVSSetVehicleType);
        TKVS_BIND(s.library, TKVSSetExchRate);
        TKVS_BIND(s.library, TKVSSetCost);
        std::int32_t trip = TKVSNewTrip(10000);
        // The first amount is stored as it is, the others as hundredths turned into floats: 250
        // becomes 2.5 under key 38 and 10 becomes 0.1 under key 45. The keys do not follow the
        // argument order (38, 44, 45, then 39 to 43), and the different amounts make an exchange
        // visible.
        ASSERT_EQ(TKVSSetCostOptions(trip, 150, 250, 300, 10, 20, 30, 40, 50, 60), 0);
        EXPECT_EQ(s.Option(trip, 37), 150);
        const std::pair<int, float> costs[] = {{38, 2.5f}, {44, 3.0f}, {45, 0.1f}, {39, 0.2f},
                                               {40, 0.3f}, {41, 0.4f}, {42, 0.5f}, {43, 0.6f}};
        for (auto [key, value] : costs)
            EXPECT_FLOAT_EQ(FloatOption(s, trip, key), value) << key << ": each option from its own argument";
        EXPECT_EQ(TKVSSetCostOptions(trip, -1, -1, -1, -1, -1, -1, -1, -1, -1), 0);
        EXPECT_FLOAT_EQ(FloatOption(s, trip, 45), 0.1f) << "a negative value leaves its option";
        // A cost of its own under key 17, with the same step from hundredths: 250 becomes 2.5. The
        // exchange rate below is stored unscaled.
        TKVSSetCost(trip, 250);
        EXPECT_FLOAT_EQ(FloatOption(s, trip, 17), 2.5f);
        TKVSSetVehicleType(trip, 1);
        EXPECT_EQ(s.Option(trip, 9, 1), 1);
        TKVSSetExchRate(trip, 137);
        EXPECT_EQ(s.Option(trip, 36), 137);

        s.api.Anglicize(nullptr, nullptr); // 101 in the slot
        EXPECT_EQ(TKVSSetRoadSpeedType(trip, 2), -1);
        EXPECT_EQ(s.api.GetError(), 101) << "a type out of range stores no code";
        EXPECT_EQ(TKVSSetRoadSpeedType(trip, 1), 0);
        EXPECT_EQ(s.Option(trip, 47), 1);

        // The rows show which fields matter for a kind. Kind 1 checks the date, and its setting
        // may be 8 but not 9. Kind 3 accepts a date of zeros but needs a weekday up to 6. Kind 2
        // ignores both, as zeros and weekday 99 pass. The upper ends belong to the range: 24 hours
        // and 60 minutes pass, 25 and 61 do not.
        struct Time {
            std::int32_t kind, setting, year, month, day, hour, minute, second, weekday, result;
        } times[] = {
            {0, 0, 2026, 1, 1, 0, 0, 0, 0, -1},  {1, 9, 2026, 1, 1, 0, 0, 0, 0, -1},
            {1, 0, 2051, 1, 1, 0, 0, 0, 0, -1},  {1, 0, 2026, 13, 1, 0, 0, 0, 0, -1},
            {1, 0, 2026, 1, 32, 0, 0, 0, 0, -1}, {1, 0, 2026, 1, 1, 25, 0, 0, 0, -1},
            {1, 0, 2026, 1, 1, 8, 61, 0, 0, -1}, {3, 0, 0, 0, 0, 8, 0, 0, 7, -1},
            {3, 0, 0, 0, 0, 8, 0, 0, 6, 0},      {2, -2, 0, 0, 0, 24, 60, 60, 99, 0},
            {1, 8, 2026, 12, 15, 8, 30, 0, 0, 0},
        };
        for (const Time& t : times)
            EXPECT_EQ(TKVSSetDepartureTime(trip, t.kind, t.setting, t.year, t.month, t.day, t.hour, t.minute, t.second,
                                           t.weekday),
                      t.result)
                << t.kind << " " << t.setting << " " << t.month << " " << t.hour;
        // Key 49 is 1 after a departure time and 0 after an arrival time, and it goes with which
        // question can be answered. With a departure time set, TKVSGetETA succeeds and TKVSGetETD
        // gives -1.
        EXPECT_EQ(s.Option(trip, 49, 1), 1);
        std::int32_t v[6] = {};
        EXPECT_EQ(TKVSGetETA(trip, 0, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]), 0);
        EXPECT_EQ(TKVSGetETD(trip, 0, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]), -1);
        // Setting an arrival time replaces the departure time instead of standing beside it, so
        // the two answers change places.
        EXPECT_EQ(TKVSSetArrivalTime(trip, 2, 0, 0, 0, 0, 17, 0, 0, 0), 0);
        EXPECT_EQ(s.Option(trip, 49, 1), 0);
        EXPECT_EQ(TKVSGetETA(trip, 0, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]), -1);
        EXPECT_EQ(TKVSGetETD(trip, 0, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]), 0);
    });
}
