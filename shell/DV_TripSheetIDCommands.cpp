// The trip menu's commands on the shown trip that make or rename trips (New Trip, Duplicate Trip, Change Trip ID)
// and the leg commands the trip menu hands to the header pane.
#include "shell/DV_TripSheetID.h"

#include "foundation/db/DBHelpers.h"
#include "foundation/db/DBTrace.h"
#include "foundation/db/DB_General.h"
#include "foundation/ui/TInputDialog.h"
#include "foundation/util/DateText.h"
#include "foundation/util/DbLookups.h"
#include "foundation/util/TextFormat.h"
#include "foundation/util/TextScan.h"
#include "foundation/util/TripNumberGenerator.h"
#include "platform/os/MessageBox.h"
#include "platform/spreadsheet/Book.h"
#include "platform/spreadsheet/SheetView.h"
#include "resources/StringTable.h"
#include "shell/DV_Application.h"
#include "shell/DV_NewTripDlg.h"
#include "shell/DV_TripSheetBody.h"
#include "shell/ReadRecord.h"

#include <charconv>

namespace {

// The text without white space at either end, as a text of its own.
std::string Trimmed(const std::string& text) { return std::string(textscan::Trimmed(text)); }

// Refuses a trip ID with an apostrophe or a forward slash with its message; true when refused.
bool RefuseTripID(const std::string& id) {
    if (id.find('\'') == std::string::npos && id.find('/') == std::string::npos)
        return false;
    platform::BoxRequest box;
    box.title = "Invalid Trip ID";
    box.text = std::string(resources::LoadStringText(60).value_or("The trip ID is invalid."));
    box.icon = platform::BoxIcon::Warning;
    platform::ShowMessageBox(box);
    return true;
}

// The stored trip of that number, read without a lock; false when there is none, and false with failed set when
// it could not be read.
bool ReadStoredTrip(const std::string& number, DB_Record& trip, bool& failed) {
    std::string where;
    DB_Query::MakeCondition(where, "Number", number);
    trip.SetWhere(where);
    gDatabase.SetTempIsolation0();
    return ReadRecord(trip, nullptr, failed);
}

// A number as an SQL literal, whatever the user's locale writes as its decimal mark, exact to the last digit.
std::string SqlNumber(double value) {
    char text[64];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}

// Legs or stops were added or removed in the database: the tax computation made before no longer holds.
void DiscardTaxComputation() {
    if (DV_Application* app = DV_Application::Instance())
        app->InvalidateTaxCalcs();
}

} // namespace

bool DV_TripSheetID::ChangeTripID(const std::string& typed, bool overwrite) {
    const std::string newId = Trimmed(typed);
    if (readOnly_ || newId.empty())
        return false;
    if (RefuseTripID(newId) || RefuseTooLong("Number", newId, "trip ID", false))
        return false;
    const std::string oldId = GetTripNumber();
    if (newId == oldId)
        return false;
    // Not knowing whether a trip has the new ID (the failed read told), nothing is renamed.
    const std::optional<bool> newStored = TripNumberStored(newId);
    if (!newStored)
        return false;
    const bool replacing = *newStored;
    if (replacing && !overwrite)
        return false;
    // What the user typed is kept first, whatever becomes of the rename.
    if (!SaveTrip(true, true) && saveFailed_)
        return false;
    DBErrorScope oneBox;
    // Not knowing whether the shown trip is stored, nothing is renamed, and no copy of it is stored under the new
    // ID beside it; the shown trip is held again.
    const std::optional<bool> oldStored = TripNumberStored(oldId);
    if (!oldStored) {
        gDatabase.RollbackWork();
        LoadTrip(oldId, 0);
        return false;
    }
    std::string newWhere, oldWhere;
    DB_Query::MakeCondition(newWhere, "Number", newId);
    DB_Query::MakeCondition(oldWhere, "Number", oldId);
    bool ok = true;
    if (replacing) {
        DB_Query remove("Trips", "Number", newWhere.c_str());
        remove.BuildDelete();
        ok = remove.RunStatement();
    }
    if (!*oldStored) {
        // A trip not stored yet takes the new ID and is inserted under it with the delete.
        record_.SetString("Number", newId);
        record_.SetWhere(newWhere);
        record_.SetModified(true);
        if (ok && SaveTrip(true, true)) {
            if (replacing)
                DiscardTaxComputation();
            // The commit let go of the row lock: the trip is read and held again under its new number, so that
            // no other user changes it under the sheet.
            LoadTrip(newId, 0);
            return true;
        }
        gDatabase.RollbackWork();
        record_.SetString("Number", oldId);
        record_.SetWhere(oldWhere);
        return false;
    }
    if (ok) {
        DB_Query rename;
        rename.SetStatement("update Trips set Number = " + DBQuote(newId) + " where " + oldWhere);
        ok = rename.RunStatement() && DBSqlCode() == 0;
    }
    ok = ok && gDatabase.CommitWork();
    if (!ok)
        gDatabase.RollbackWork();
    else if (replacing)
        DiscardTaxComputation(); // the trip overwritten went with its legs and stops
    LoadTrip(ok ? newId : oldId, 0);
    // An open trip list would still offer the old number (and a trip the new one overwrote), and picking it would
    // start a new trip under it.
    if (ok)
        FillTripListsAgain();
    return ok;
}

void DV_TripSheetID::HoldShownTripAgain() {
    // The save before the dialog committed, which let go of the row lock: the trip still shown is read and held
    // again, so that no other user changes it under the sheet. A scratch trip nobody typed into is not stored, and
    // a sheet that shows no trip stays as it is.
    if (!untouchedScratch_ && !readOnly_)
        LoadTrip(GetTripNumber(), 0);
}

void DV_TripSheetID::CmNewTrip() {
    if (!SaveTrip(true, true) && saveFailed_)
        return;
    DV_NewTripDlg dialog(this, GetUnitID());
    if (dialog.Execute() == platform::IDCANCEL || dialog.GetTripID().empty())
        return HoldShownTripAgain();
    // An existing trip opens as it is, its fleet and driver taken again from its own unit; a new one gets the
    // chosen unit and the default route type and borders.
    DB_Record stored("Trips", "*");
    std::string unit = dialog.GetUnitID(), routeType, borders;
    bool failed = false;
    const bool exists = ReadStoredTrip(dialog.GetTripID(), stored, failed);
    if (failed) {
        // Not knowing whether the trip exists, nothing is forced onto it: the shown trip is held again.
        LoadTrip(GetTripNumber(), 0);
        return;
    }
    if (exists) {
        stored.GetString("UnitID", unit);
        stored.GetString("CostFormula", routeType);
        stored.GetString("BordersOpen", borders);
    }
    LoadTrip(dialog.GetTripID(), 0, unit, routeType.empty() ? 0 : routeType[0], borders.empty() ? 0 : borders[0]);
    record_.SetModified(true);
}

void DV_TripSheetID::CmDuplicateTrip() {
    if (readOnly_)
        return;
    if (!SaveTrip(true, true) && saveFailed_)
        return;
    const std::string source = GetTripNumber();
    const std::string sourceUnit = GetUnitID();
    DV_NewTripDlg dialog(this, sourceUnit);
    if (dialog.Execute() == platform::IDCANCEL || dialog.GetTripID().empty())
        return HoldShownTripAgain();
    const std::string newId = dialog.GetTripID(), unit = dialog.GetUnitID();
    DBErrorScope oneBox;
    DB_Record existing("Trips", "*");
    bool failed = false;
    const bool exists = ReadStoredTrip(newId, existing, failed);
    const bool sourceRead = !failed && !exists && ReadStoredTrip(source, existing, failed);
    if (failed) {
        LoadTrip(source, 0); // what could not be read is not copied; the source trip is held again
        return;
    }
    if (!sourceRead) {
        LoadTrip(newId, 0);
        return;
    }
    // The copy: the source's route type, borders, trailer, origin and destination under the new number and unit,
    // dated now, with the source's legs and stops.
    std::string now, driver, fleet;
    GetDateString(now, true);
    DB_Record copy("Trips", "*");
    ReadStoredTrip(newId, copy, failed); // not there: every column at its default
    copy.SetString("Number", newId);
    copy.SetString("UnitID", unit);
    for (const char* column : {"CostFormula", "BordersOpen", "Trailer", "Origin", "Destination", "Driver"}) {
        std::string value;
        existing.GetString(column, value);
        copy.SetString(column, value);
    }
    if (unit != sourceUnit) {
        GetUnitDriver(unit, driver);
        copy.SetString("Driver", driver);
    }
    std::string unitWhere;
    DB_Query::MakeCondition(unitWhere, "ID", unit);
    DB_Record unitRow("Units", "*", unitWhere.c_str());
    bool unitFailed = false;
    if (ReadRecord(unitRow, nullptr, unitFailed) && !unitRow.IsNull("FleetID")) {
        unitRow.GetString("FleetID", fleet);
        copy.SetString("FleetID", fleet);
    } else {
        copy.SetNull("FleetID");
    }
    // The copy is a trip of now: as any new trip it starts where its truck's last trip before it ended, and the
    // copied legs' odometers move with its start, each leg keeping its distance.
    double sourceStart = 0;
    existing.GetDouble("StartOdometer", sourceStart);
    const bool toldBefore = DBErrorScope::BoxShown();
    const double startOdometer = GetUnitOdometerBefore(unit, now);
    const bool odometerFailed = !toldBefore && DBErrorScope::BoxShown(); // told; no start to copy from
    copy.SetDouble("StartOdometer", startOdometer);
    copy.SetNull("DateImport");
    copy.SetString("StartDate", now);
    copy.SetString("EndDate", now);
    copy.SetModified(true);
    std::string sourceWhere;
    DB_Query::MakeCondition(sourceWhere, "TripNumber", source);
    bool ok = !failed && !unitFailed && !odometerFailed && copy.Save();
    // The legs and the stops row for row under the new number, dated with the new start; what ties a row to an
    // import or a closed-out quarter stays with the source.
    auto copyRows = [&](const char* table, const std::string& columns, const std::string& values,
                        const char* dateColumn) {
        if (!ok)
            return;
        DB_Query rows;
        rows.SetStatement(std::string("insert into ") + table + " (TripNumber, " + columns + ") select " +
                          DBQuote(newId) + ", " + values + " from " + table + " where " + sourceWhere);
        ok = rows.RunStatement() && DBSqlCode() >= 0;
        std::string rowWhere;
        DB_Query::MakeCondition(rowWhere, "TripNumber", newId);
        DB_Query dates;
        dates.SetStatement(std::string("update ") + table + " set " + dateColumn + " = " + DBQuote(now) + " where " +
                           rowWhere);
        ok = ok && dates.RunStatement() && DBSqlCode() >= 0;
    };
    const std::string legColumns = "LegSequence, Jurisdiction, ExitOdometer, NonTollMiles, TollMiles, Loaded, "
                                   "Taxable, MajorHighways, PermitNumber, PermitCost";
    const std::string legValues = "LegSequence, Jurisdiction, ExitOdometer + (" +
                                  SqlNumber(startOdometer - sourceStart) +
                                  "), NonTollMiles, TollMiles, Loaded, Taxable, MajorHighways, PermitNumber, "
                                  "PermitCost";
    copyRows("TripLegs", legColumns, legValues, "EnterDate");
    const std::string stopColumns = "StopSequence, Vendor, CityZip, Jurisdiction, StopType, Loaded, Gallons, Cost, "
                                    "InvoiceNumber, VolumeUnits, Currency, ValidReceipt, Taxable, TaxPaid, Bulk";
    copyRows("TripStops", stopColumns, stopColumns, "StopDate");
    ok = ok && gDatabase.CommitWork();
    if (!ok)
        gDatabase.RollbackWork();
    else
        DiscardTaxComputation(); // the copy's legs and stops count in the quarter now
    LoadTrip(ok ? newId : source, 0);
    if (ok)
        FillTripListsAgain(); // the copy is stored for everyone now: an open trip list offers it
}

void DV_TripSheetID::CmChangeTripID() {
    if (readOnly_)
        return;
    std::string text;
    TripNumberGenerator().Next(text);
    TInputDialog input(this, "Change Trip ID", "Enter new trip number", text, 30);
    if (input.Execute() != platform::IDOK)
        return;
    const std::string newId = Trimmed(text);
    // The box takes 30 characters; what the trip's number holds is the database's, told before anything changes.
    if (newId.empty() || RefuseTripID(newId) || newId == GetTripNumber() ||
        RefuseTooLong("Number", newId, "trip ID", false))
        return;
    // Not knowing whether a trip has the new ID, nothing is asked and nothing renamed: the failed read told it.
    const std::optional<bool> stored = TripNumberStored(newId);
    if (!stored)
        return;
    bool overwrite = false;
    if (*stored) {
        platform::BoxRequest box;
        box.title = "WARNING";
        std::string format(resources::LoadStringText(46).value_or("Trip %s already exists!"));
        box.text = FormatText(format, newId);
        box.buttons = platform::BoxButtons::YesNo;
        box.icon = platform::BoxIcon::Warning;
        if (platform::ShowMessageBox(box) != platform::BoxAnswer::Yes)
            return;
        overwrite = true;
    }
    ChangeTripID(newId, overwrite);
}

void DV_TripSheetID::CmInsertLeg() {
    if (!legs_ || readOnly_ || !legs_->GetBook())
        return;
    int row = 0, col = 0;
    legs_->GetBook()->GetActiveCell(row, col);
    const short position = static_cast<short>(row - legs_->GetHeaderRow());
    if (legs_->InsertLeg(position)) {
        legs_->SetModified(true);
        legs_->ShowLegs(position);
    }
}

void DV_TripSheetID::CmDeleteLeg() {
    if (!legs_ || readOnly_ || !legs_->GetBook())
        return;
    int row = 0, col = 0;
    legs_->GetBook()->GetActiveCell(row, col);
    const short position = static_cast<short>(row - legs_->GetHeaderRow());
    if (legs_->DeleteLeg(position)) {
        legs_->SetModified(true);
        legs_->ShowLegs(position);
    }
}

void DV_TripSheetID::CmGoToLegs() {
    if (!legs_)
        return;
    legs_->ShowLegs(1);
    // The keys go to the grid, not to the pane that holds it.
    if (legs_->View())
        legs_->View()->setFocus();
    else
        legs_->setFocus();
}
