#include "import/NewTripLookup.h"

#include <algorithm>

#include "foundation/db/DB_General.h"
#include "platform/sql/DateText.h"
#include "platform/sql/Engine.h"

namespace {

// The values, in the order of the markers: unit, start, end (the stored trip); number; unit (three times: counted,
// active, driver); unit, start, unit, start (the odometer); unit, day, unit, day (the fleet).
//
// The odometer: of the unit's trips that started before the start and ended on or before it, those ending latest
// give the exit odometer of their last leg, or their start odometer without legs; the greatest counts, 0 without
// such a trip or below 0. The trip's own number is not stored (or the trip is not written), so it leaves out no
// trip. The fleet: the unit's history row of the greatest record number assigned on or before the end's day.
constexpr const char* kSql =
    "select "
    "(select count(*) from Trips where UnitID = ? and StartDate = ? and EndDate = ?), "
    "(select count(*) from Trips where Number = ?), "
    "(select count(*) from Units where ID = ?), "
    "(select ActiveUnit from Units where ID = ?), "
    "(select Driver from Units where ID = ?), "
    "(select max(coalesce((select LastLeg.ExitOdometer from TripLegs LastLeg where LastLeg.TripNumber = Ended.Number "
    "and LastLeg.LegSequence = (select max(Leg.LegSequence) from TripLegs Leg where Leg.TripNumber = Ended.Number)), "
    "Ended.StartOdometer)) from Trips Ended where Ended.UnitID = ? and Ended.EndDate = "
    "(select max(Latest.EndDate) from Trips Latest where Latest.UnitID = ? and Latest.EndDate <= ? and "
    "Latest.StartDate < ?)), "
    "(select Assigned.FleetName from UnitHistory Assigned where Assigned.UnitID = ? and Assigned.AssignmentDate <= ? "
    "and Assigned.RecordNumber = (select max(Last.RecordNumber) from UnitHistory Last where Last.UnitID = ? and "
    "Last.AssignmentDate <= ?))";

} // namespace

NewTripLookup::NewTripLookup() = default;
NewTripLookup::~NewTripLookup() = default;

std::optional<NewTripLookup::Answer> NewTripLookup::Ask(const std::string& unit, const std::string& start,
                                                       const std::string& end, const std::string& number) {
    const auto first = platform::sql::NormalizeDateTime(start);
    const auto last = platform::sql::NormalizeDateTime(end);
    if (failed_ || !first || !last) return std::nullopt;
    if (!statement_ && gDatabase.Connection()->Prepare(gDatabase.Dialect().Markers(kSql), statement_).IsError()) {
        statement_.reset();
        failed_ = true;
        return std::nullopt;
    }
    // Both engines compare an assignment date by its day.
    const std::string day = last->substr(0, 10);
    platform::sql::Statement& s = *statement_;
    int index = 0;
    for (const std::string* value : {&unit, &*first, &*last, &number, &unit, &unit, &unit, &unit, &unit, &*first,
                                     &*first, &unit, &day, &unit, &day}) {
        s.BindText(index++, *value);
    }
    platform::sql::Result fetched = s.Open(false);
    if (!fetched.IsError()) fetched = s.Fetch();
    if (fetched.IsError() || fetched.code != 0) {
        s.Close();
        return std::nullopt;
    }
    Answer answer;
    answer.momentsStored = s.GetInt(0) > 0;
    answer.numberStored = s.GetInt(1) > 0;
    answer.unitExists = s.GetInt(2) > 0;
    answer.unitActive = s.IsNull(3) || s.GetText(3) != "N";
    if (!s.IsNull(4)) answer.driver = std::string(s.GetText(4)).substr(0, 255);
    answer.odometer = s.IsNull(5) ? 0 : std::max(0.0, s.GetDouble(5));
    answer.hasFleet = !s.IsNull(6);
    if (answer.hasFleet) answer.fleet = std::string(s.GetText(6)).substr(0, 255);
    s.Close();
    return answer;
}
