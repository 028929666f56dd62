// Lookups over the database that the trip sheets, dialogs, importers and reports share: whether a trip, trailer,
// unit or vendor exists, the first trip of a unit from a date, the odometer a unit's next trip starts at, the
// bulk-fuel default and the emptying of a work table. Nothing here commits: the caller's transaction takes it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// Whether Trips holds a row with this Number; false also when the statement fails.
bool TripNumberExists(std::string_view number);
// The same, telling a failed read (nothing, after its error box) from a trip that is not stored.
std::optional<bool> TripNumberStored(std::string_view number);
// Whether Trailers holds a row with this Number.
bool TrailerExists(std::string_view number);
// Whether Vendors holds a row with this ID.
bool VendorExists(std::string_view id);
// Whether Units holds a row with this ID; when found and `active` is given, it tells whether ActiveUnit is not "N".
bool UnitExists(std::string_view id, bool* active = nullptr);

// The first trip of the unit, other than `number`, whose StartDate is on or after the date (ordered by StartDate,
// then StartOdometer); false when there is none.
bool FindUnitTripFrom(std::string_view number, std::string_view unit, std::string_view date, std::string& found);

// The odometer at which the unit's next trip starts: of the unit's trips that started before the date and ended
// on or before it, those ending latest give their last leg's ExitOdometer (or their StartOdometer when they have
// no leg), and the greatest of these counts. `leaveOut` (a trip number, or null) is not looked at. 0 when there
// is no such trip, and 0 when a read failed part way (reported).
double GetUnitOdometerBefore(std::string_view unit, std::string_view date, const char* leaveOut = nullptr);

// The odometer at which the trip ends: its last leg's ExitOdometer, or its StartOdometer when it has no leg (0 for
// no such trip); nothing when a read failed (reported).
std::optional<double> GetTripEndOdometer(std::string_view number);

class DB_Record;
// A SelectionOptions row not stored yet (a new database) or without a tax period gets the latest quarter that has
// ended by today, the quarter whose return is filed next: TaxQuarter and TaxYear are set in the record, nothing is
// written.
void DefaultTaxPeriod(DB_Record& selection);

// 'Y' when SystemSettings.BulkFuelDefault begins with 'Y', else 'N' (also without a row).
void GetBulkFuelDefault(char& bulk);

// Deletes every row of a work table; false without a table name, for a name that is not a plain table name, or
// when the statement fails.
bool DeleteAllRows(const char* table);
