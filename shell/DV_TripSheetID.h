// The header pane of a trip sheet: the one Trips row of the shown trip (trip ID, unit, driver, trailer, dates and
// times, start odometer, origin, destination, route type, borders). It loads, saves and deletes trips under the
// trip sheet's multi-user rule: the shown trip is held by a row lock (its row written back, not committed), and a
// trip another user holds sends the user to the nearest earlier free trip or to a scratch trip "TEMP1".."TEMP10".
#pragma once

#include "foundation/db/DB_Record.h"
#include "foundation/sheet/DV_BaseSS.h"
#include "shell/DV_TKVStop.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

class DV_TKVTripSheet;
class DV_TripSheetBody;
class MainWinMDIChild;
class QPrinter;

// The StartDate of the trip last loaded into any header pane: where next and previous start from.
std::string& LastTripStartDate();

class DV_TripSheetID : public DV_BaseSS {
    Q_OBJECT
public:
    // Commands of the trip menu that the header pane carries.
    enum Command { kDeleteTrip = 5001, kNextTrip = 5003, kPreviousTrip = 5004 };

    DV_TripSheetID(QWidget* parent, DV_TripSheetBody* legs);
    ~DV_TripSheetID() override;

    DV_TripSheetBody* Legs() const { return legs_; }

    // Reads where the RouteType and BordersOpen cells are (after the template was loaded).
    void RememberChoiceCells();

    std::string GetTripNumber() const;
    std::string GetUnitID() const;
    // The trailer number the sheet holds for the trip, as typed (saved or not); empty for none.
    std::string GetTrailer() const;
    bool IsRouteRun() const { return routeRun_; }
    void SetRouteRun(bool run) { routeRun_ = run; }
    char OdometerUnits() const { return odometerUnits_; }
    DB_Record& Record() { return record_; }
    // The trip details list's filter: first and last start date, unit, driver.
    std::array<std::string, 4>& TripListOptions() { return tripListOptions_; }
    // True while the sheet shows no trip it could lock (every scratch trip held by other users): nothing is
    // written then, and the cells take no input but the trip ID.
    bool IsReadOnly() const { return readOnly_; }

    void Show();
    // Other work of the program (a dialog, an import) ended the connection's transaction, which held the shown
    // trip, and may have changed the trip as stored (its fleet, its legs) or rolled back a new trip not yet
    // committed. The sheet holds its trip again: with nothing unsaved it loads the trip as stored; otherwise it
    // keeps what was typed, shows the trip's fleet as its unit's history names it now and writes the trip back in
    // the open transaction (inserted again when the trip is no longer stored), what was typed still marked as
    // changed until a save commits it. A scratch trip nobody typed into is only shown again, and a sheet that
    // shows no trip stays as it is. When whether the trip is stored cannot be read, the sheet keeps what it holds
    // and writes nothing; what was typed stays a change to save, and nothing else is made one.
    void ShowTripAgain();
    // What database maintenance left of the shown trip.
    enum class AfterMaintenance { Shown, Gone, Taken };
    // Database maintenance ended the connection's transaction and may have moved trips out of the main database
    // (into an archive) or into it (a restore). storedBefore tells whether the shown trip was stored before it ran.
    // A trip that was stored and is stored no more is never written back: what was typed on it is dropped and the
    // sheet shows the trip before it, as after a delete (Gone). A trip not stored before (a new trip the
    // maintenance's rollback took) whose number a trip brought in now has shows that trip instead of writing over
    // it (Taken). Every other trip is shown again as ShowTripAgain does (Shown). When the trip cannot be looked up
    // (the failed read is told) nothing is known of where it is: the sheet keeps what it holds, and what was typed
    // stays a change to save (Shown).
    AfterMaintenance ShowTripAfterMaintenance(bool storedBefore);
    void RefreshStartOdometer(bool fromHistory);
    // Steps the RouteType or BordersOpen choice at the cell (step +1 next, -1 previous, 0 the same choice), marking
    // the trip changed and its route as not run; false for another cell.
    bool CycleChoice(int row, int col, int step);

    // direction 0 loads the trip, +1 the next, -1 the previous one; unit, route type and borders (when not empty
    // or 0) are forced onto the trip, never onto one shown instead because another user holds the trip asked
    // for. refresh only stores and commits the trip as it is.
    void LoadTrip(std::string tripId, int direction, const std::string& forcedUnit = {}, char routeType = 0,
                  char borders = 0, bool refresh = false);
    // Writes the row and the legs; with commit, commits when something was written and nothing failed. Any
    // failure (the commit's included) rolls the whole trip back (row and legs), whatever commit says; the sheet
    // keeps what was typed, marked as changed, and SaveFailed() tells it until the next save. A server link that
    // was lost is opened again first.
    bool SaveTrip(bool finishEdit, bool commit);
    // The last SaveTrip failed: what the sheet shows is not in the database.
    bool SaveFailed() const { return saveFailed_; }
    void DeleteTrip();
    void CmNextTrip();
    void CmPreviousTrip();
    void OpenTrip(const std::string& tripId);
    // Renames the shown trip. An existing trip with the new ID is replaced only when overwrite is true; its delete
    // and the rename commit together or not at all, so a failure keeps both trips as they were. False when
    // nothing changed (a refused ID, the same ID, an existing trip not to overwrite, or a failure).
    bool ChangeTripID(const std::string& newId, bool overwrite);
    // The trip menu's New Trip, Duplicate Trip and Change Trip ID: each saves the shown trip with commit first and
    // asks through its dialog; a cancelled dialog changes nothing more.
    void CmNewTrip();
    void CmDuplicateTrip();
    void CmChangeTripID();
    void CmInsertLeg();
    void CmDeleteLeg();
    // Run Route: routes the trip once (until it changes); a trip without legs takes the route's legs at once, a
    // trip with legs opens the routing trip sheet beside its trip sheet to compare them.
    void CmRunRoute();
    // Sends origin, stops and destination to the application's routing trip and calculates; sets IsRouteRun.
    void RunRoute();
    // The trip's stops that are not fuel purchases, in order, as stops of the routing trip; false at the first
    // stop without a match, and when the stops could not be read (`readFailed` then true; the database's own
    // message has been shown).
    bool AddRouteStops(std::int32_t trip, bool* readFailed = nullptr);
    // The routing trip sheet of the route just calculated, beside the trip sheet window owner (which takes no input
    // while it is open); null without routing or when its template cannot be loaded (the user is told).
    DV_TKVTripSheet* OpenRoutingTripSheet(MainWinMDIChild* owner);
    void CmGoToLegs();

    // Prints the header sheet, then the legs sheet in blocks of at most 48 rows, one block a page. With ask the
    // print dialog runs first (cancel prints nothing). False when nothing was printed.
    bool PrintTripSheet(QPrinter& printer, bool ask);

    bool CanClose() override;
    void OnClick(int row, int col) override;
    void OnRClick(int row, int col) override;
    void OnStartEdit(const std::string& text, int* cancel) override;
    void OnCancelEdit() override;
    void OnEndEdit(std::string& text, int* cancel) override;
    void RestoreFocus() override;

protected:
    // The header shows its whole sheet: its view has no scroll bars.
    void showEvent(QShowEvent* event) override;
    // Delete on the route type or borders cell beeps: a choice is stepped, never emptied.
    bool KeepsCellOnDelete(int row, int col) const override;

private:
    // Reads the trip row under a row lock (isolation 2); returns found, and tells whether another user holds it
    // or the read failed.
    bool ReadLocked(const std::string& tripId, bool& locked, bool& failed);
    // The new-trip defaults; false when the active units could not be read.
    bool StartNewTrip(const std::string& tripId, const std::string& unit, char routeType, char borders);
    // The unit with its fleet and driver, and the route type and borders; false when the unit could not be read.
    bool ApplyUnit(const std::string& unit, char routeType, char borders);
    void ShowNoTrip();
    // After a command saved with commit and then changed nothing: the shown trip is held again.
    void HoldShownTripAgain();
    // Every open trip list reads its trips again: a trip joined or left the stored ones, or was renamed.
    static void FillTripListsAgain();
    // The named cell at (row, col), or empty.
    std::string NameAt(int row, int col) const;
    // Ends the legs pane's pending cell edit, and the header's own when header is set.
    void FinishEdit(bool header);
    // A typed StartDate, StartTime, EndDate or EndTime: stored and carried to the legs, or false (rejected).
    bool EndDateTimeEdit(const std::string& name, std::string& text);
    // A typed Origin (stop 1) or Destination (stop 2): looked up when routing is available; stored as its display
    // name. Answers whether the cell shows a place that was found (or nothing could be checked).
    bool EndPlaceEdit(const std::string& name, std::string& text);
    // A text longer than the Trips column holds: told in a box naming it (label) and true. In a cell the box says
    // how to leave the cell.
    bool RefuseTooLong(const std::string& column, const std::string& text, const std::string& label, bool inCell);
    // Whether places can be looked up: a routing server with its routing trip.
    static bool RoutingAvailable();
    // The Origin and Destination cells from the record: with routing each place is looked up without a pick list
    // and the record takes its display name (marked modified when that differs from the stored text), shown red
    // when it was not found; without routing the stored texts show as they are.
    void ShowPlaces();

    DV_TripSheetBody* legs_;
    bool routeRun_ = false;
    DV_TKVStop places_; // the origin (stop 1) and destination (stop 2) with their lookups
    char odometerUnits_ = 'M';
    DB_Record record_;
    DV_ScrollEntry routeTypes_;
    DV_ScrollEntry borders_;
    std::array<std::string, 4> tripListOptions_;
    int routeTypeRow_ = 0, routeTypeCol_ = 0, bordersRow_ = 0, bordersCol_ = 0;
    bool companyShown_ = false;
    bool readOnly_ = false;
    bool inEndEdit_ = false; // a load inside the trip ID's end-of-edit must not end that edit again
    bool saveFailed_ = false;
    bool untouchedScratch_ = false; // a new scratch trip (TEMPn) the user has not changed: never stored
    unsigned long loadGeneration_ = 0; // the connection the trip was loaded (and locked) on
    bool unlisted_ = false; // a new trip not committed yet: the open trip lists do not hold it
};
