// What the database-maintenance tests share: a small fleet's trips over three quarters, the rows of the trip
// tables as texts, and the totals of the main database and every yearly archive together.
#pragma once

#include "refdata/dbmaint/QuarterMover.h"
#include "testsupport/TestDatabase.h"

#include <functional>
#include <string>
#include <vector>

namespace dbmaint::test {

// Units U1 (active) and U2, fleet Main; trips T100 (2024 Q3), T200, T201, T202 (2024 Q4: on its first day at
// midnight, on its last evening, and between), T300 (2025 Q1), each with two legs and a stop. Committed. With
// quarter4Only, only the trips of 2024 Q4 (the units and fleet must be there).
void LoadFixture(const std::function<void(const std::string&)>& exec, bool quarter4Only = false);

// A fresh test database with the fixture's trips (LoadFixture), the quarter table forgotten, and the folder (or
// schema) of its archives in folder_.
class FixtureTest : public testsupport::DbTest {
protected:
    void SetUp() override;
    // The one number a select gives (a failed select fails the test), its read transaction ended.
    double Count(const std::string& sql);
    std::string folder_;
};

// Moves every trip of the main database into an old single archive: local mode "ARCHIVE.CDB" (packed) with its
// readable copy "ARCHIVE.WRT" in the folder; server mode the schema "archive". Committed.
void MakeOldArchive(const std::function<void(const std::string&)>& exec, const std::string& folder);

// Every row of Trips, TripLegs and TripStops (ordered by their keys), each as its columns' texts.
std::vector<std::string> TripRows(const std::string& prefix = "");

// Trips, gallons and miles of the main database plus every yearly archive of the folder (or schema).
QuarterTotals TotalsEverywhere(const std::string& folder);
// Trips of a quarter in the year's archive (-1 when there is no archive).
long ArchivedTrips(const std::string& folder, int year, int quarter);
// Live Archives rows of a quarter.
long LiveRows(int year, int quarter);

// Another clerk's program on the test's database (gDatabase's file, or its server database): a process of its own
// (`dbmaint_fault_helper ... clerk`) that opens the database when started and stores a new unit ("<unit>1",
// "<unit>2", ...) whenever Save is asked, each committed. It ends when this object does.
class OtherProgram {
public:
    // lockWaitMs: how long its opening waits for a database another program holds alone (-1: the program's own).
    explicit OtherProgram(const std::string& unit, int lockWaitMs = -1);
    ~OtherProgram();
    OtherProgram(const OtherProgram&) = delete;
    OtherProgram& operator=(const OtherProgram&) = delete;
    // "open" or "refused": what it said once it tried to open the database.
    const std::string& Opening() const { return opening_; }
    // "saved" or "failed": what it said of the save.
    std::string Save() { return Ask("save"); }
    // What it answered to one of its commands ("save", "read", "end", "count": DbMaintFaultHelper.cpp).
    std::string Ask(const std::string& command);
    // Ends it now; true when it ended of its own accord with success.
    bool End();

private:
    std::string Line();
    int pid_ = -1;
    int toChild_ = -1;
    int fromChild_ = -1;
    std::string opening_;
    std::string pending_;
};

} // namespace dbmaint::test
