// The fleet history of the units (UnitHistory: from AssignmentDate on, the unit belongs to FleetName) and the
// move of a unit, with its trips, to another fleet. Fleets are named by their names; null means no fleet, null
// dates mean "all of the unit's rows" or "today" as each function says. Nothing here commits.
#pragma once

#include <string>
#include <string_view>

// The greatest RecordNumber of UnitHistory; 0 when the table is empty.
int GetLastUnitHistoryNumber();

// The fleet of the unit on the date (on any date when `date` is null): the FleetName of its row with
// AssignmentDate on or before the date and the greatest RecordNumber. False when there is no such row or its
// FleetName is NULL.
bool GetUnitFleetOnDate(std::string_view unit, std::string& fleet, const char* date = nullptr);

enum class UnitHistoryMode { Delete = 0, Insert = 1, Update = 2 };

// Acts on the unit's rows with AssignmentDate on or after the date (all of the unit's rows without a date).
// Delete removes them. Insert adds a row numbered GetLastUnitHistoryNumber() + 1 for the unit, the date and the
// fleet (NULL for none); when another user took that number first, the next one is taken. Update sets the unit,
// the date and the fleet of those rows, each keeping its RecordNumber. Returns whether the statement ran.
bool WriteUnitHistory(std::string_view unit, const char* date, const char* fleet, UnitHistoryMode mode);

// Stores the fleet (NULL for none) in the unit's Units.FleetID when it differs; true when the unit exists and its
// fleet is stored.
bool SetUnitFleet(std::string_view unit, const char* fleet);

// Sets Trips.FleetID to the fleet (NULL for none) for the unit's trips whose StartDate is on or after the date;
// true when the statement ran.
bool ReassignTripsToFleet(std::string_view unit, std::string_view date, const char* fleet);

// Makes the unit belong to the fleet (none: to no fleet) from the date on (null: today): sets the unit's fleet,
// keeps its history consistent and moves its trips from that date on to the fleet. Nothing changes in the history
// when two or more of the unit's rows lie on or after the date, or one lies after it naming a fleet. False when the
// database refused a read or a write (the layer told the user): the changes made before it are still in the
// transaction, for the caller to roll back; true otherwise, an unknown unit included (nothing changes).
bool AssignUnitToFleet(std::string_view unit, const char* date, const char* fleet);

namespace unithistory_detail {
// Where a new row's number comes from (GetLastUnitHistoryNumber() + 1 unless replaced); tests put a stale source
// here to stand for another user's row that this connection could not see yet.
using LastNumberSource = int (*)();
LastNumberSource SetLastNumberSource(LastNumberSource source);
} // namespace unithistory_detail
