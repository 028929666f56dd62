#include "shell/DV_TripSheetID.h"

#include "foundation/db/DBHelpers.h"
#include "foundation/db/DBTrace.h"
#include "foundation/db/DB_General.h"
#include "foundation/sheet/SheetHelpers.h"
#include "foundation/util/Conversions.h"
#include "foundation/util/DateText.h"
#include "foundation/util/DbLookups.h"
#include "foundation/util/NumberText.h"
#include "foundation/util/UnitFleetHistory.h"
#include "platform/os/MessageBox.h"
#include "platform/spreadsheet/Book.h"
#include "resources/StringTable.h"
#include "platform/spreadsheet/SheetPainter.h"
#include "platform/spreadsheet/SheetPrinter.h"
#include "platform/spreadsheet/SheetView.h"
#include "platform/window/ModalScript.h"
#include "foundation/util/TextScan.h"
#include "foundation/util/TimeText.h"
#include "shell/DV_Application.h"
#include "shell/DV_TripSheetBody.h"
#include "shell/DV_TripSheetText.h"
#include "shell/FindAdjacentTrip.h"
#include "shell/MainWinMDIClient.h"
#include "shell/ReadRecord.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPrinter>

#include <algorithm>

using platform::ss::Book;

namespace {

constexpr const char* kLockedMessage =
    "The trip that you are trying to read is locked.  DERVANE is reverting to the last trip that is not locked";
constexpr const char* kAllScratchHeldMessage =
    "Every trip you could be moved to is being changed by other users, scratch trips TEMP1 to TEMP10 included.  "
    "The trip sheet shows no trip and takes no changes until one of them is free.";
constexpr const char* kTooManyLegs = "Too many legs in the trip";
constexpr const char* kDatabaseHeldMessage =
    "Another user holds the database: another DERVANE is changing it.  The trip sheet shows no trip and takes no "
    "changes until they have finished; open the trip again then.";
constexpr int kRowsPerPrintBlock = 48;

class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

std::string SettingChar(char fromArgument, char setting) { return std::string(1, fromArgument ? fromArgument : setting); }

char DefaultCostFormula() {
    DV_Application* app = DV_Application::Instance();
    return app ? app->Settings().defaultCostFormula : 'P';
}

char DefaultBordersOpen() {
    DV_Application* app = DV_Application::Instance();
    return app ? app->Settings().defaultBordersOpen : 'Y';
}

// The text without white space at either end, as a text of its own.
std::string Trimmed(const std::string& text) { return std::string(textscan::Trimmed(text)); }

} // namespace

std::string& LastTripStartDate() {
    static std::string date;
    return date;
}

DV_TripSheetID::DV_TripSheetID(QWidget* parent, DV_TripSheetBody* legs)
    : DV_BaseSS(parent), legs_(legs), record_("Trips", "*") {
    routeTypes_.Append("P", "Practical");
    routeTypes_.Append("S", "Shortest");
    routeTypes_.Append("T", "Toll Discouraged");
    routeTypes_.Append("N", "National Network");
    routeTypes_.Append("F", "53' Trailer");
    borders_.Append("Y", "Open");
    borders_.Append("N", "Closed");
}

DV_TripSheetID::~DV_TripSheetID() = default;

void DV_TripSheetID::RememberChoiceCells() {
    NamedCellAt(GetBook(), "RouteType", routeTypeRow_, routeTypeCol_);
    NamedCellAt(GetBook(), "BordersOpen", bordersRow_, bordersCol_);
    // A key on a choice cell must reach the pane (which steps the choice and opens no editor): the protected
    // sheet would refuse it with a beep while the cell is locked.
    UnlockCells({{routeTypeRow_, routeTypeCol_}, {bordersRow_, bordersCol_}});
}

std::string DV_TripSheetID::GetTripNumber() const {
    std::string number;
    record_.GetString("Number", number);
    return number;
}

std::string DV_TripSheetID::GetUnitID() const {
    std::string unit;
    record_.GetString("UnitID", unit);
    return unit;
}

std::string DV_TripSheetID::GetTrailer() const {
    std::string trailer;
    record_.GetString("Trailer", trailer);
    return trailer;
}

void DV_TripSheetID::Show() {
    if (!GetBook())
        return;
    if (!companyShown_) {
        DB_Record company("Company", "*");
        std::string name;
        if (company.Read())
            company.GetString("Name", name);
        SetNamedText("Company", name);
        companyShown_ = true;
    }
    std::string text;
    record_.GetString("Number", text);
    SetNamedText("TripID", text);
    record_.GetString("Driver", text);
    SetNamedText("Driver", text);
    const std::string unit = GetUnitID();
    SetNamedText("Truck", unit);
    record_.GetString("Trailer", text);
    SetNamedText("Trailer", text);
    RefreshStartOdometer(false);
    for (const char* which : {"Start", "End"}) {
        std::string stamp;
        record_.GetString(std::string(which) + "Date", stamp);
        SetNamedNumber(std::string(which) + "Date", static_cast<long>(ParseDate(DatePart(stamp))));
        SetNamedText(std::string(which) + "Time", TripSheetTimeText(Trimmed(TimePart(stamp))));
    }
    std::string start, fleet;
    record_.GetString("StartDate", start);
    if (!start.empty() && GetUnitFleetOnDate(unit, fleet, start.c_str())) { // no trip shown: no date to ask
        record_.SetString("FleetID", fleet);
        SetNamedText("Fleet", fleet);
    } else {
        record_.SetNull("FleetID");
        SetNamedText("Fleet", "");
    }
    std::string where, plate;
    DB_Query::MakeCondition(where, "ID", unit);
    DB_Record units("Units", "*", where.c_str());
    if (units.Read())
        units.GetString("LicenseNumber", plate);
    SetNamedText("LicensePlate", plate);
    ShowPlaces();
    record_.GetString("CostFormula", text);
    SetNamedText("RouteType", text, 0, 0, &routeTypes_);
    record_.GetString("BordersOpen", text);
    SetNamedText("BordersOpen", text, 0, 0, &borders_);
    record_.GetString("Number", text);
    SetNamedText("TripID", text);
}

void DV_TripSheetID::RefreshStartOdometer(bool fromHistory) {
    if (!record_.IsFound() || fromHistory) {
        std::string start;
        record_.GetString("StartDate", start);
        if (!start.empty()) // no trip shown: no date to ask
            record_.SetDouble("StartOdometer", GetUnitOdometerBefore(GetUnitID(), start));
    }
    double miles = 0;
    record_.GetDouble("StartOdometer", miles);
    const double value = ConvertDistance(miles, 'M', odometerUnits_);
    SetNamedNumber("StartOdometer", value);
    if (legs_)
        legs_->SetStartOdometer(value);
}

bool DV_TripSheetID::ReadLocked(const std::string& tripId, bool& locked, bool& failed) {
    std::string where;
    DB_Query::MakeCondition(where, "Number", tripId);
    record_.SetWhere(where);
    gDatabase.SetTempIsolation2();
    locked = false;
    bool found = false;
    {
        DBQuietLocks quiet; // a held trip is told by the sheet, naming it
        found = ReadRecord(record_, &locked, failed);
    }
    // Only the trip row is held: the reads after it (its unit, its fleet) hold nothing.
    gDatabase.SetTempIsolation0();
    return found;
}

bool DV_TripSheetID::StartNewTrip(const std::string& tripId, const std::string& unit, char routeType, char borders) {
    record_.SetFound(false);
    record_.SetString("Number", tripId.empty() ? "1" : tripId);
    DB_Query units("Units", "*", "ActiveUnit = 'Y'", nullptr, nullptr, "ID");
    if (!units.RunSelect())
        return false;
    if (unit.empty() && units.FetchNext()) {
        std::string id, fleet, driver;
        units.GetString("ID", id);
        record_.SetString("UnitID", id);
        if (units.IsNull("FleetID")) {
            record_.SetNull("FleetID");
        } else {
            units.GetString("FleetID", fleet);
            record_.SetString("FleetID", fleet);
        }
        GetUnitDriver(id, driver);
        record_.SetString("Driver", driver);
    } else if (unit.empty() && units.FetchFailed()) {
        return false;
    }
    units.CloseTable();
    record_.SetNull("DateImport");
    std::string now;
    GetDateString(now, true);
    record_.SetString("StartDate", now);
    record_.SetString("EndDate", now);
    LastTripStartDate() = now;
    record_.SetString("CostFormula", SettingChar(routeType, DefaultCostFormula()));
    record_.SetString("BordersOpen", SettingChar(borders, DefaultBordersOpen()));
    return true;
}

bool DV_TripSheetID::ApplyUnit(const std::string& unit, char routeType, char borders) {
    record_.SetString("UnitID", unit);
    std::string where, fleet, driver;
    DB_Query::MakeCondition(where, "ID", unit);
    DB_Record units("Units", "*", where.c_str());
    bool failed = false;
    if (!ReadRecord(units, nullptr, failed) || units.IsNull("FleetID")) {
        record_.SetNull("FleetID");
    } else {
        units.GetString("FleetID", fleet);
        record_.SetString("FleetID", fleet);
    }
    GetUnitDriver(unit, driver);
    record_.SetString("Driver", driver);
    record_.SetString("CostFormula", SettingChar(routeType, DefaultCostFormula()));
    record_.SetString("BordersOpen", SettingChar(borders, DefaultBordersOpen()));
    return !failed;
}

void DV_TripSheetID::LoadTrip(std::string tripId, int direction, const std::string& forcedUnit, char routeType,
                              char borders, bool refresh) {
    if (refresh) {
        gDatabase.SetTempIsolation0();
        record_.GetString("StartDate", LastTripStartDate());
        if (!untouchedScratch_)
            record_.SetModified(true);
        SaveTrip(true, true);
        return;
    }
    WaitCursor wait;
    DBErrorScope oneBox;
    // A read that fails must not pass for a trip that is not there: a new trip would be started under the number
    // of one that exists, and written back over it. The sheet then shows no trip (the failure was told).
    const bool toldBefore = DBErrorScope::BoxShown();
    bool failed = false;
    auto readFailed = [&] {
        gDatabase.SetTempIsolation0();
        gDatabase.RollbackWork();
        ShowNoTrip();
    };
    untouchedScratch_ = false;
    saveFailed_ = false;
    unlisted_ = false;
    if (gDatabase.ConnectionLost())
        gDatabase.Reconnect(); // the server is back: its trips can be read again
    loadGeneration_ = gDatabase.Generation();
    gDatabase.SetTempIsolation0();
    std::string op = direction < 0 ? "<" : ">";
    if ((tripId.empty() || direction != 0) && !FindAdjacentTrip(op, tripId, &LastTripStartDate(), false, &failed) &&
        failed)
        return readFailed();
    std::string unit = forcedUnit;
    bool locked = false;
    bool found = ReadLocked(tripId, locked, failed);
    if (failed)
        return readFailed();
    bool allHeld = false;
    bool newScratch = false;
    if (!found && locked && gDatabase.Dialect().Engine() == platform::sql::EngineKind::SQLite) {
        // A local database is held whole by the other program's open work: every trip, scratch trips included,
        // is held with it. One message says so; nothing is shown for change or written until it is free.
        gDatabase.RollbackWork();
        ShowNoTrip();
        TripSheetMessage(kDatabaseHeldMessage);
        return;
    }
    if (!found && locked) {
        direction = -1;
        op = "<";
        // The unit, route type and borders were meant for the held trip: the trip shown instead keeps its own.
        unit.clear();
        routeType = borders = 0;
        TripSheetMessage("Another user has trip " + tripId + " open.  " + kLockedMessage);
        gDatabase.SetTempIsolation0();
        if (LastTripStartDate().empty()) {
            // The steps back start from the held trip's own date (a plain read sees it).
            std::string where;
            DB_Query::MakeCondition(where, "Number", tripId);
            DB_Record held("Trips", "*", where.c_str());
            if (ReadRecord(held, nullptr, failed))
                held.GetString("StartDate", LastTripStartDate());
            else if (failed)
                return readFailed();
        }
        for (;;) {
            gDatabase.SetTempIsolation0();
            const std::string before = tripId;
            if (!FindAdjacentTrip("<", tripId, &LastTripStartDate(), true, &failed) || tripId == before)
                break;
            found = ReadLocked(tripId, locked, failed);
            if (found || failed)
                break;
        }
        if (failed)
            return readFailed();
        if (!found) {
            allHeld = true;
            for (int n = 1; n <= 10 && allHeld; ++n) {
                tripId = "TEMP" + std::to_string(n);
                gDatabase.SetTempIsolation0();
                found = ReadLocked(tripId, locked, failed);
                if (failed)
                    return readFailed();
                if (!locked) {
                    allHeld = false;
                    newScratch = !found;
                }
            }
        }
    }
    if (allHeld) {
        // Nobody's work may be written over: show nothing, take no input and write nothing until the user moves.
        gDatabase.SetTempIsolation0();
        ShowNoTrip();
        TripSheetMessage(kAllScratchHeldMessage);
        return;
    }
    readOnly_ = false;
    if (legs_)
        legs_->SetReadOnly(false);
    if (!found && !newScratch && direction != 0) {
        if (!FindAdjacentTrip(op, tripId, nullptr, false, &failed) && failed)
            return readFailed();
        std::string where;
        DB_Query::MakeCondition(where, "Number", tripId);
        record_.SetWhere(where);
        found = ReadRecord(record_, nullptr, failed);
        if (failed)
            return readFailed();
        if (!found)
            tripId.clear();
    }
    if (!found && !StartNewTrip(tripId, unit, routeType, borders))
        return readFailed();
    unlisted_ = !found;
    tripId = GetTripNumber();
    {
        std::string where;
        DB_Query::MakeCondition(where, "Number", tripId);
        record_.SetWhere(where);
    }
    if (!unit.empty() && !ApplyUnit(unit, routeType, borders))
        return readFailed();
    record_.SetModified(false);
    record_.GetString("StartDate", LastTripStartDate());
    gDatabase.SetTempIsolation0();
    if (!ReadUnitOdometerUnits(GetUnitID(), odometerUnits_)) {
        // Without its truck's units the trip's distances cannot be shown or stored right: nothing is taken.
        gDatabase.RollbackWork();
        ShowNoTrip();
        return;
    }
    Show();
    if (legs_) {
        std::string start, end;
        record_.GetString("StartDate", start);
        record_.GetString("EndDate", end);
        legs_->SetDistanceUnit(odometerUnits_);
        legs_->SetTripStartDate(DatePart(start));
        legs_->SetTripStartTime(TripSheetTimeText(Trimmed(TimePart(start))));
        legs_->SetTripEndDate(DatePart(end));
        legs_->SetTripEndTime(TripSheetTimeText(Trimmed(TimePart(end))));
        if (!legs_->LoadLegs(tripId, false)) {
            if (!DBErrorScope::BoxShown()) { // a failed read was told already: it is no count of legs
                TripSheetMessage(kTooManyLegs);
                return;
            }
            // Part of the legs is no trip to change: nothing is shown for change or written.
            gDatabase.RollbackWork();
            ShowNoTrip();
            return;
        }
    }
    routeRun_ = false;
    int row = 0, col = 0;
    if (NamedCellAt(GetBook(), "Origin", row, col)) {
        GetBook()->SetSelection(row, col, row, col);
        GetBook()->SetActiveCell(row, col);
        GetBook()->ShowActiveCell();
    }
    // The keys go to the grid, not to the pane that holds it.
    if (View())
        View()->setFocus();
    else
        setFocus();
    if (!toldBefore && DBErrorScope::BoxShown()) {
        // A read of what the trip shows failed (its fleet, its truck's last odometer): what the sheet holds now
        // is not the trip as stored, and is not written back.
        return readFailed();
    }
    if (newScratch) {
        // A scratch trip is stored only once the user types into it.
        untouchedScratch_ = true;
        return;
    }
    // The write-back: the row is written in the open transaction and held until the user leaves the trip.
    record_.SetModified(true);
    SaveTrip(true, false);
}

void DV_TripSheetID::ShowTripAgain() {
    if (readOnly_ || !GetBook())
        return;
    if (untouchedScratch_) {
        Show(); // stored nowhere and held by nobody
        return;
    }
    const std::string number = GetTripNumber();
    const std::optional<bool> found = TripNumberStored(number);
    // A failed read (told by its own box) says nothing of whether the trip is stored: nothing is written on a guess
    // (a stored trip taken for a new one would be inserted again). The sheet keeps what it holds: what was typed
    // stays marked as a change to save, and a trip nobody typed on is not made one, since its row as the sheet read
    // it (a fleet's old name) would be written back over what the other work stored.
    if (!found)
        return;
    const bool stored = *found;
    const bool rowTyped = record_.IsModified();
    const bool legsTyped = legs_ && legs_->IsModified();
    if (stored && !rowTyped && !legsTyped)
        return LoadTrip(number, 0);
    // The work ended the transaction that held the legs' last write-back: committed or rolled back with it.
    if (legs_)
        legs_->SettlePendingSave(number);
    // A fleet the sheet had read would be written back over the one the work stored.
    Show();
    record_.SetFound(stored);
    record_.SetModified(true);
    if (!SaveTrip(false, false))
        return; // a failed write keeps everything marked as changed
    // What was typed is written back but not committed: it stays a change to save, so that a later rollback (another
    // import's Don't Save) neither takes it from the database unseen nor has the sheet load the trip over it.
    if (rowTyped)
        record_.SetModified(true);
    if (legsTyped)
        legs_->SetModified(true);
}

DV_TripSheetID::AfterMaintenance DV_TripSheetID::ShowTripAfterMaintenance(bool storedBefore) {
    if (readOnly_ || !GetBook())
        return AfterMaintenance::Shown;
    const std::string number = GetTripNumber();
    const std::optional<bool> found = TripNumberStored(number);
    if (!found)
        return AfterMaintenance::Shown; // a failed read is no trip gone, nor one brought in: nothing is dropped
    const bool stored = *found;
    if (stored == storedBefore) {
        ShowTripAgain();
        return AfterMaintenance::Shown;
    }
    // Nothing of what the sheet holds is written: the trip it showed is elsewhere now, or another trip has its
    // number.
    record_.SetModified(false);
    if (legs_)
        legs_->SetModified(false);
    untouchedScratch_ = false;
    if (stored) {
        LoadTrip(number, 0);
        return AfterMaintenance::Taken;
    }
    // The steps back start from the trip's own date, as a delete's do.
    record_.GetString("StartDate", LastTripStartDate());
    LoadTrip(number, -1);
    return AfterMaintenance::Gone;
}


void DV_TripSheetID::ShowNoTrip() {
    readOnly_ = true;
    record_.DefaultRecord();
    record_.SetFound(false);
    record_.SetModified(false);
    Show();
    if (legs_) {
        legs_->FreeLegs();
        legs_->SetModified(false);
        legs_->TrimRows();
        legs_->ShowLegs(1);
        legs_->SetReadOnly(true);
    }
}

void DV_TripSheetID::FinishEdit(bool header) {
    if (header && !inEndEdit_ && View() && View()->IsEditing())
        CommitEdit();
    if (legs_ && legs_->View() && legs_->View()->IsEditing())
        legs_->CommitEdit();
}

bool DV_TripSheetID::SaveTrip(bool finishEdit, bool commit) {
    DBErrorScope oneBox;
    saveFailed_ = false;
    if (readOnly_) {
        if (commit)
            gDatabase.RollbackWork();
        return false;
    }
    // A leg being typed is part of the trip on every save; the header's own entry only when asked (the trip ID's
    // end of edit saves from inside that entry).
    FinishEdit(finishEdit);
    const std::string number = GetTripNumber();
    const bool legsChanged = legs_ && legs_->IsModified();
    // Nothing of a failed save stays in the database: the row goes back with the legs. What the user typed stays
    // on the sheet, still marked as changed, for the next save.
    auto keepUnsaved = [&](bool legsWritten) {
        gDatabase.RollbackWork();
        if (legs_)
            legs_->SaveRolledBack(); // this save's legs, and a write-back of them held uncommitted before it
        record_.SetFound(TripNumberExists(number));
        record_.SetModified(true);
        if (legs_ && (legsWritten || legsChanged))
            legs_->SetModified(true);
        saveFailed_ = true;
        return false;
    };
    if (untouchedScratch_ && !record_.IsModified() && !legsChanged) {
        // A scratch trip nobody typed into is never stored.
        if (commit)
            gDatabase.CommitWork();
        return false;
    }
    untouchedScratch_ = false;
    // A server that went away and came back: the connection is opened again, and the row is written as the
    // database has it now (the transaction that held it went with the old connection).
    if (gDatabase.ConnectionLost() || !gDatabase.IsOpen()) {
        if (!gDatabase.Reconnect()) {
            DBSqlError(gDatabase.Id());
            record_.SetModified(true);
            if (legsChanged)
                legs_->SetModified(true);
            saveFailed_ = true;
            return false;
        }
    }
    if (gDatabase.Generation() != loadGeneration_) {
        record_.SetFound(TripNumberExists(number));
        if (!record_.IsFound())
            record_.SetModified(true);
        loadGeneration_ = gDatabase.Generation();
    }
    // A trip not yet stored is inserted before its legs.
    if (legsChanged && !record_.IsFound())
        record_.SetModified(true);
    const bool rowToWrite = record_.IsModified();
    const bool rowWritten = rowToWrite && record_.Save();
    bool failed = rowToWrite && !rowWritten;
    auto legsResult = DV_TripSheetBody::SaveResult::NotModified;
    if (!failed && legs_)
        legsResult = legs_->SaveLegsResult(number);
    failed = failed || legsResult == DV_TripSheetBody::SaveResult::Failed;
    const bool ok = !failed && (rowWritten || legsResult == DV_TripSheetBody::SaveResult::Saved);
    if (failed)
        return keepUnsaved(legsResult != DV_TripSheetBody::SaveResult::NotModified);
    // also when nothing was written: leaving a new trip keeps it
    if (commit && !gDatabase.CommitWork())
        return keepUnsaved(legsResult == DV_TripSheetBody::SaveResult::Saved);
    if (commit && legs_)
        legs_->SaveCommitted();
    // The quarter's tax computation is made from the stored legs: one made while they were still being typed does
    // not hold for them once they are stored.
    if (legsResult == DV_TripSheetBody::SaveResult::Saved)
        if (DV_Application* app = DV_Application::Instance())
            app->InvalidateTaxCalcs();
    if (commit && unlisted_ && record_.IsFound()) {
        // The new trip is stored for everyone now: an open trip list offers it.
        unlisted_ = false;
        FillTripListsAgain();
    }
    return ok;
}

void DV_TripSheetID::FillTripListsAgain() {
    if (DV_Application* app = DV_Application::Instance(); app && app->GetMDIClient())
        app->GetMDIClient()->FillTripListsAgain();
}

void DV_TripSheetID::DeleteTrip() {
    if (readOnly_)
        return;
    DBErrorScope oneBox;
    const bool deleted = record_.Delete() && gDatabase.CommitWork();
    if (!deleted) {
        // The trip stays as stored and as shown.
        gDatabase.RollbackWork();
        record_.SetFound(TripNumberExists(GetTripNumber()));
        return;
    }
    if (legs_) {
        legs_->SetModified(true);
        record_.SetModified(false);
        legs_->SetModified(false);
    }
    CmPreviousTrip();
}

void DV_TripSheetID::CmNextTrip() {
    if (!SaveTrip(true, true) && saveFailed_)
        return; // the typed trip stays on the sheet until it is saved
    std::string id;
    GetNamedText("TripID", id);
    LoadTrip(id, +1);
}

void DV_TripSheetID::CmPreviousTrip() {
    if (!SaveTrip(true, true) && saveFailed_)
        return;
    std::string id;
    GetNamedText("TripID", id);
    LoadTrip(id, -1);
}

void DV_TripSheetID::OpenTrip(const std::string& tripId) {
    if (!SaveTrip(true, true) && saveFailed_)
        return;
    LoadTrip(tripId, 0);
}

bool DV_TripSheetID::PrintTripSheet(QPrinter& printer, bool ask) {
    if (ask && !platform::ChoosePrinter(this, printer))
        return false;
    printer.setDocName(QStringLiteral("TripSht"));
    QPainter painter;
    if (!GetBook() || !painter.begin(&printer)) {
        TripSheetPrintError();
        return false;
    }
    // The page is laid out in 1/600 inch from its printable corner, as the sheets were first printed.
    const double unit = printer.resolution() / 600.0;
    platform::ss::PaintOptions options;
    options.noColor = GetPrintNoColor(this);
    options.gridLines = false;
    // Draws rows r1..r2 of a sheet into the rectangle, scaled to fit and kept in proportion.
    auto draw = [&](Book& book, int r1, int r2, QRectF rect) {
        const int lastCol = std::max(1, book.GetLastCol());
        int width = 0, height = 0;
        book.RangeToTwips(r1, 1, r2, lastCol, width, height);
        if (width <= 0 || height <= 0)
            return;
        platform::ss::PaintOptions o = options;
        o.showZeroValues = book.View().showZeroValues;
        o.unitsPerTwip = std::min(rect.width() / width, rect.height() / height);
        platform::ss::SheetPainter(book.GetWorkbook(), book.CurrentSheet())
            .Paint(painter, platform::ss::RangeRef{r1, 1, r2, lastCol}, rect.topLeft(), o);
    };
    draw(*GetBook(), 1, std::max(1, GetBook()->GetLastRow()), QRectF(300 * unit, 300 * unit, 4500 * unit, 600 * unit));
    if (legs_ && legs_->GetBook()) {
        Book& sheet = *legs_->GetBook();
        const int last = std::max({1, sheet.GetLastRow(), legs_->GetHeaderRow() + legs_->RowsShown()});
        for (int first = 1; first <= last; first += kRowsPerPrintBlock) {
            if (first > 1)
                printer.newPage();
            draw(sheet, first, std::min(last, first + kRowsPerPrintBlock - 1),
                 QRectF(300 * unit, 900 * unit, 4500 * unit, 5400 * unit));
        }
    }
    if (!platform::ss::EndPrintJob(painter, printer)) {
        TripSheetPrintError();
        return false;
    }
    return true;
}

void DV_TripSheetID::showEvent(QShowEvent* event) {
    DV_BaseSS::showEvent(event);
    if (View()) {
        View()->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        View()->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
}

bool DV_TripSheetID::KeepsCellOnDelete(int row, int col) const {
    return row && ((row == routeTypeRow_ && col == routeTypeCol_) || (row == bordersRow_ && col == bordersCol_));
}

bool DV_TripSheetID::CanClose() {
    if (legs_ && !legs_->CanClose())
        return false;
    return DV_BaseSS::CanClose();
}
