// GPS pings as trucks send them, reduced by the routing server library beside the program (TKVSReduceTrip) into a
// state-mileage file and imported through the "Reduced GPS" format, on both engines.
#include <dlfcn.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/db/DB_Record.h"
#include "import/DV_ImportSTA.h"
#include "import/ImportFormat.h"
#include "import/ImportTestSupport.h"
#include "shell/DV_TKVServer.h"
#include "testsupport/TestDatabase.h"

namespace fs = std::filesystem;
using importtest::ScriptedProgress;

namespace {

using ReduceFn = std::int32_t (*)(std::int16_t, const char*, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                                  std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t, double,
                                  std::int32_t);

// Vehicle in columns 1-8, date 10-19, time 21-28, position from 30.
std::string Ping(const std::string& date, const std::string& time, const std::string& position) {
    return FormatText("%-8s %-10s %-8s %s", "TRUCK1", date, time, position);
}

class GpsPingsTest : public testsupport::DbTest {
protected:
    // Reduces the ping file `pings` (a span of 10 hours) and answers the state-mileage file's path.
    fs::path Reduce(const std::vector<std::string>& pings) {
        DV_TKVServer server(DV_TKVServer::kFirstName, DERVAPP_FOLDER);
        EXPECT_TRUE(server.IsValid()) << server.Problem();
        void* library = dlopen((fs::path(DERVAPP_FOLDER) / DV_TKVServer::FileName(DV_TKVServer::kFirstName)).c_str(),
                               RTLD_NOW | RTLD_NOLOAD);
        EXPECT_NE(library, nullptr);
        if (!library) return {};
        const auto reduce = reinterpret_cast<ReduceFn>(dlsym(library, "TKVSReduceTrip"));
        EXPECT_NE(reduce, nullptr);
        const std::int16_t id = server.TKVSOpenServer(0, 0);
        EXPECT_GT(id, 0);
        const fs::path file = importtest::WriteLines(Database().Folder() / "pings.txt", pings);
        EXPECT_EQ(reduce(id, file.c_str(), 1, 8, 21, 8, 10, 10, 30, 40, 10, 0.05, 1), 1);
        server.TKVSCloseServer(id);
        dlclose(library); // the program's own binding keeps the library loaded
        return Database().Folder() / "pings.sta";
    }
};

// A truck that comes off the lake ferry: the trip's first ping lies on Lake Michigan, in no state. Its header names
// its places in the same form as a trip on land, so the import reads every trip of the file by the same values: the
// trip after a trip on land is not taken for a jurisdiction line, and the trip's start is its first ping's date and
// time, not its last one's (this trip runs over the quarter's end: its miles belong to the quarter it starts in).
TEST_P(GpsPingsTest, ATripThatStartsOnTheLakeImportsWithItsOwnDatesBesideATripOnLand) {
    const fs::path sta = Reduce({
        // Chicago to Gary.
        Ping("06/30/2026", "08:00:00", "41.85000,-87.65000"),
        Ping("06/30/2026", "08:10:00", "41.77986,-87.63099"),
        Ping("06/30/2026", "08:20:00", "41.70613,-87.52740"),
        Ping("06/30/2026", "08:30:00", "41.65701,-87.51615"),
        Ping("06/30/2026", "08:40:00", "41.60973,-87.42216"),
        Ping("06/30/2026", "08:50:00", "41.59340,-87.34640"),
        Ping("06/30/2026", "19:00:00", "41.59341,-87.34640"), // parked: the trip has run past its span
        // Milwaukee across the lake to Muskegon by the ferry, then ashore: the next trip.
        Ping("06/30/2026", "23:00:00", "43.10000,-87.30000"),
        Ping("06/30/2026", "23:30:00", "43.15000,-86.90000"),
        Ping("07/01/2026", "00:00:00", "43.20000,-86.50000"),
        Ping("07/01/2026", "01:00:00", "43.23400,-86.24800"),
    });
    const std::string text = importtest::ReadText(sta);
    ASSERT_FALSE(text.empty());

    Exec("insert into Units (ID, ActiveUnit) values ('TRUCK1', 'Y')");
    gDatabase.CommitWork();
    ImportFormat format("Reduced GPS", 2);
    format.CommaSeparated = format.PlacesValuesOnly();
    ScriptedProgress progress;
    DV_ImportSTA importer(progress, sta.string(), false, nullptr, format);
    EXPECT_EQ(importer.Run(), 1);
    gDatabase.CommitWork();
    EXPECT_EQ(importer.BadCount(), 0) << text << importtest::ReadText(Database().Folder() / "pings.log");

    DB_Query trips("Trips", "Number, StartDate, EndDate, Origin", "UnitID = 'TRUCK1'", nullptr, nullptr, "StartDate");
    ASSERT_TRUE(trips.RunSelect());
    std::vector<std::string> numbers, spans;
    std::string lakeOrigin;
    while (trips.FetchNext()) {
        std::string number, start, end;
        trips.GetString(0, number);
        trips.GetString(1, start);
        trips.GetString(2, end);
        trips.GetString(3, lakeOrigin);
        numbers.push_back(number);
        spans.push_back(start + " - " + end);
    }
    EXPECT_EQ(spans, (std::vector<std::string>{"2026-06-30 08:00:00 am - 2026-06-30 07:00:00 pm",
                                               "2026-06-30 11:00:00 pm - 2026-07-01 01:00:00 am"}))
        << text;
    EXPECT_TRUE(lakeOrigin.ends_with(" WI")) << lakeOrigin;
    ASSERT_EQ(numbers.size(), 2u);
    // The drive on land keeps to the two states it crossed: no line of the next trip joins it.
    std::vector<std::string> landStates;
    for (const std::string& number : numbers) {
        DB_Query legs("TripLegs", "Jurisdiction, EnterDate", ("TripNumber = '" + number + "'").c_str());
        ASSERT_TRUE(legs.RunSelect());
        int count = 0;
        while (legs.FetchNext()) {
            std::string jurisdiction, entered;
            legs.GetString(0, jurisdiction);
            legs.GetString(1, entered);
            EXPECT_EQ(entered.substr(0, 10), "2026-06-30") << number << " " << jurisdiction;
            if (number == numbers.front()) landStates.push_back(jurisdiction);
            ++count;
        }
        EXPECT_GT(count, 0) << number;
    }
    std::sort(landStates.begin(), landStates.end());
    EXPECT_EQ(landStates, (std::vector<std::string>{"IL", "IN"})) << text;
}


// A receiver without a fix sends 0,0 and a device carried abroad sends where it is. Such a ping is no stop a road
// reaches: the truck's trip is written and imported with the miles of its other pings, not dropped without a word.
TEST_P(GpsPingsTest, APingNoRoadReachesLeavesTheTripWithTheMilesOfItsOtherPings) {
    const std::vector<std::string> drive{
        Ping("06/30/2026", "08:00:00", "41.85000,-87.65000"), Ping("06/30/2026", "08:10:00", "41.77986,-87.63099"),
        Ping("06/30/2026", "08:20:00", "41.70613,-87.52740"), Ping("06/30/2026", "08:30:00", "41.65701,-87.51615"),
        Ping("06/30/2026", "08:40:00", "41.60973,-87.42216"), Ping("06/30/2026", "08:50:00", "41.59340,-87.34640")};
    const std::string plain = importtest::ReadText(Reduce(drive));
    ASSERT_FALSE(plain.empty());
    for (const char* position : {"0.00000,0.00000", "48.85000,2.35000"}) {
        std::vector<std::string> pings = drive;
        pings.insert(pings.begin() + 3, Ping("06/30/2026", "08:25:00", position));
        EXPECT_EQ(importtest::ReadText(Reduce(pings)), plain) << position;
    }

    Exec("insert into Units (ID, ActiveUnit) values ('TRUCK1', 'Y')");
    gDatabase.CommitWork();
    ImportFormat format("Reduced GPS", 2);
    format.CommaSeparated = format.PlacesValuesOnly();
    ScriptedProgress progress;
    DV_ImportSTA importer(progress, (Database().Folder() / "pings.sta").string(), false, nullptr, format);
    EXPECT_EQ(importer.Run(), 1);
    gDatabase.CommitWork();
    EXPECT_EQ(importer.BadCount(), 0);
    DB_Query legs("TripLegs", "Jurisdiction", nullptr, nullptr, nullptr, "Jurisdiction");
    ASSERT_TRUE(legs.RunSelect());
    std::vector<std::string> states;
    while (legs.FetchNext()) {
        std::string jurisdiction;
        legs.GetString(0, jurisdiction);
        states.push_back(jurisdiction);
    }
    EXPECT_EQ(states, (std::vector<std::string>{"IL", "IN"}));
}

// A GPS feed as trucks send it: a ping sent late, one sent twice, a glitch in Minneapolis between two pings on the
// Skyway, and a clock that jumped back five hours for one ping. The state-mileage file is the one the clean drive
// gives, and the import has one trip from the first ping to the last in the two states driven: routed in the
// file's order the trip went back and forth, and out to Minnesota and back.
TEST_P(GpsPingsTest, AFeedsPingsOutOfOrderAndOffTheirPlaceImportAsTheDriveTheyRecord) {
    const std::string a = "41.85000,-87.65000", b = "41.77986,-87.63099", c = "41.70613,-87.52740",
                      d = "41.65701,-87.51615", e = "41.60973,-87.42216", f = "41.59340,-87.34640";
    const std::string clean = importtest::ReadText(Reduce({
        Ping("06/30/2026", "08:00:00", a), Ping("06/30/2026", "08:10:00", b), Ping("06/30/2026", "08:20:00", c),
        Ping("06/30/2026", "08:30:00", d), Ping("06/30/2026", "08:40:00", e), Ping("06/30/2026", "08:50:00", f)}));
    ASSERT_FALSE(clean.empty());
    const fs::path sta = Reduce({
        Ping("06/30/2026", "08:00:00", a),
        Ping("06/30/2026", "08:20:00", c),
        Ping("06/30/2026", "08:10:00", b),                  // sent late
        Ping("06/30/2026", "08:20:00", c),                  // sent twice
        Ping("06/30/2026", "08:25:00", "44.97780,-93.26500"), // Minneapolis
        Ping("06/30/2026", "08:30:00", d),
        Ping("06/30/2026", "03:35:00", d),                  // the clock back five hours, stopped in traffic
        Ping("06/30/2026", "08:40:00", e),
        Ping("06/30/2026", "08:50:00", f),
    });
    const std::string text = importtest::ReadText(sta);
    EXPECT_EQ(text, clean);

    Exec("insert into Units (ID, ActiveUnit) values ('TRUCK1', 'Y')");
    gDatabase.CommitWork();
    ImportFormat format("Reduced GPS", 2);
    format.CommaSeparated = format.PlacesValuesOnly();
    ScriptedProgress progress;
    DV_ImportSTA importer(progress, sta.string(), false, nullptr, format);
    EXPECT_EQ(importer.Run(), 1);
    gDatabase.CommitWork();
    EXPECT_EQ(importer.BadCount(), 0) << text;
    DB_Query trips("Trips", "StartDate, EndDate", "UnitID = 'TRUCK1'");
    ASSERT_TRUE(trips.RunSelect());
    std::vector<std::string> spans;
    while (trips.FetchNext()) {
        std::string start, end;
        trips.GetString(0, start);
        trips.GetString(1, end);
        spans.push_back(start + " - " + end);
    }
    EXPECT_EQ(spans, (std::vector<std::string>{"2026-06-30 08:00:00 am - 2026-06-30 08:50:00 am"})) << text;
    DB_Query legs("TripLegs", "Jurisdiction", nullptr, nullptr, nullptr, "Jurisdiction");
    ASSERT_TRUE(legs.RunSelect());
    std::vector<std::string> states;
    while (legs.FetchNext()) {
        std::string jurisdiction;
        legs.GetString(0, jurisdiction);
        states.push_back(jurisdiction);
    }
    EXPECT_EQ(states, (std::vector<std::string>{"IL", "IN"})) << text;
}

DERVANE_DB_TEST_SUITE(GpsPingsTest);

} // namespace
