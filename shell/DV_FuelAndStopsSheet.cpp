#include "shell/DV_FuelAndStopsSheet.h"

#include "foundation/db/DBTrace.h"
#include "foundation/db/DB_General.h"
#include "foundation/db/DB_Record.h"
#include "foundation/ui/TipControlBar.h"
#include "platform/os/MessageBox.h"
#include "platform/spreadsheet/Book.h"
#include "platform/spreadsheet/SheetView.h"
#include "platform/window/MenuResources.h"
#include "resources/StringTable.h"
#include "shell/DV_Application.h"
#include "shell/DV_RouteReports.h"
#include "shell/DV_StopSheet.h"
#include "shell/DV_TripSheetID.h"
#include "shell/DV_TripSheetLayout.h"
#include "shell/DV_TripSheetText.h"
#include "shell/MainWinMDIChild.h"
#include "shell/MainWinMDIClient.h"
#include "shell/TripBarButtons.h"

#include <QApplication>
#include <QMdiArea>
#include <QScreen>
#include <QStyle>

#include <algorithm>
#include <cstdio>

namespace {

constexpr const char* kSaveFailed =
    "The stops could not be saved, so nothing of this trip was changed.\n"
    "What you typed is still in the window: correct it and close again, or cancel.";

std::string Text(int id, const char* fallback) {
    const auto text = resources::LoadStringText(id);
    return text ? std::string(*text) : std::string(fallback);
}

void RegisterStopAccelerators() {
    platform::RegisterAccelerators(stopmenu::kAccelerators, {{"Alt+O", stopmenu::kClose},
                                                             {"Alt+C", stopmenu::kCancel},
                                                             {"Alt+J", stopmenu::kJurisdictionList},
                                                             {"Alt+V", stopmenu::kPickVendor},
                                                             {"F2", stopmenu::kNextChoice}});
}

std::string Trimmed(std::string text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

} // namespace

DV_FuelAndStopsSheet::DV_FuelAndStopsSheet(QMdiArea* client, MainWinMDIChild* tripSheet, DV_TripSheetID* header,
                                           const std::string& title, DV_StopSheet* pane,
                                           const std::string& tripNumber)
    : TripSheetMDIChild(client, title, pane, tripSheet), pane_(pane), tripNumber_(tripNumber), header_(header) {
    setObjectName(QStringLiteral("DV_FuelAndStopsSheet"));
    auto& table = Commands();
    // Close waits, like every command of the program, while a sheet cell is being edited (Alt+O and its button).
    table.Add(stopmenu::kClose, [this] { CmClose(); },
              [this](platform::CommandState& s) { s.enabled = CommandsEnabled(); });
    table.Add(stopmenu::kCancel, [this] { CmCancel(); });
    // The commands on the active row end a pending entry first, as Enter does: left open, it would be stored into
    // the cell the command moves to. A refused entry keeps its cell, and the command waits.
    table.Add(stopmenu::kInsertStop, [this] {
        if (EndPendingEntry())
            pane_->InsertStop();
    });
    table.Add(stopmenu::kDeleteStop, [this] {
        if (EndPendingEntry())
            pane_->DeleteStop();
    });
    table.Add(stopmenu::kPickVendor, [this] {
        if (EndPendingEntry())
            pane_->PickVendor();
    });
    table.Add(stopmenu::kNextChoice, [this] { pane_->CmNextChoice(); });
    table.Add(stopmenu::kJurisdictionList, [] { ShowJurisdictionList(); });
}

bool DV_FuelAndStopsSheet::EndPendingEntry() {
    // The entry is checked as with Enter, and the active cell stays on its row.
    return !pane_->View() || pane_->View()->CommitEdit();
}

bool DV_FuelAndStopsSheet::SaveAndReload() {
    DBErrorScope oneBox;
    const auto result = pane_->SaveStopsResult(tripNumber_, false);
    if (result != DV_StopSheet::SaveResult::Failed && !gDatabase.CommitWork()) {
        // The commit failed: nothing of it is stored, and the window keeps the stops as typed, still to be saved.
        gDatabase.RollbackWork();
        if (result == DV_StopSheet::SaveResult::Saved) {
            pane_->SaveRolledBack();
            pane_->SetModified(true);
        }
        if (header_) {
            // The rollback took the trip's own held row too: it is written again with the next save.
            header_->Record().SetFound(DBCountRows("Trips", ("Number = " + DBQuote(tripNumber_)).c_str()) > 0);
            header_->Record().SetModified(true);
        }
        return false;
    }
    if (result == DV_StopSheet::SaveResult::Failed) {
        // Nothing of a half-written trip may stay: the trip goes back to what it was before this save.
        gDatabase.RollbackWork();
        if (header_)
            header_->LoadTrip(tripNumber_, 0);
        platform::BoxRequest box;
        box.title = "Error";
        box.text = kSaveFailed;
        box.icon = platform::BoxIcon::Error;
        platform::ShowMessageBox(box);
        return false;
    }
    // The quarter's tax computation is made from the stored stops: one made while they were still being typed does
    // not hold for them once they are stored.
    if (result == DV_StopSheet::SaveResult::Saved)
        if (DV_Application* app = DV_Application::Instance())
            app->InvalidateTaxCalcs();
    if (header_)
        header_->LoadTrip(tripNumber_, 0);
    return true;
}

void DV_FuelAndStopsSheet::ShowStopsAgain() {
    if (pane_->IsModified() || !pane_->GetBook())
        return;
    if (pane_->LoadStops(tripNumber_))
        return;
    // Part of the stops is no list to save: the window goes (the failed read was told).
    closing_ = true;
    if (!close())
        closing_ = false;
}

void DV_FuelAndStopsSheet::CmClose() {
    pane_->CommitEdit();
    if (!SaveAndReload())
        return;
    closing_ = true;
    // A close the pane refused (an entry still rejected) leaves the window open as before: what is typed from now
    // on is asked about again when it closes.
    if (!close())
        closing_ = false;
}

void DV_FuelAndStopsSheet::CmCancel() {
    closing_ = true;
    if (!close())
        closing_ = false;
}

bool DV_FuelAndStopsSheet::CanClose() {
    if (!pane_->CanClose())
        return false;
    if (closing_ || !pane_->IsModified())
        return true;
    platform::BoxRequest box;
    box.text = Text(53, "Do you wish to save changes?");
    box.buttons = platform::BoxButtons::YesNo;
    box.icon = platform::BoxIcon::Question;
    if (platform::ShowMessageBox(box) == platform::BoxAnswer::Yes)
        return SaveAndReload();
    return true;
}

DV_FuelAndStopsSheet* OpenFuelAndStops(MainWinMDIClient& client, DV_TripSheetLayout& layout) {
    DBErrorScope oneBox;
    DV_TripSheetID* header = layout.GetHeaderPane();
    if (!header || !layout.MDIChild())
        return nullptr;
    DB_Record& record = header->Record();
    if (!record.IsFound() && !record.IsModified())
        record.SetModified(true);
    header->SaveTrip(true, true);
    if (header->SaveFailed())
        return nullptr; // the stops belong to a trip that is stored; the failure was told
    const std::string number = header->GetTripNumber();
    header->LoadTrip(number, 0);
    if (header->IsReadOnly() || header->GetTripNumber() != number)
        return nullptr; // the trip could not be held again (the load told why): its stops are not opened for change

    char title[256];
    std::snprintf(title, sizeof title, Text(47, "Fuel Purchases and Stops for trip %s (Truck %s)").c_str(),
                  number.c_str(), header->GetUnitID().c_str());
    auto* pane = new DV_StopSheet(nullptr, title);
    auto* child = new DV_FuelAndStopsSheet(client.Area(), layout.MDIChild(), header, title, pane, number);
    RegisterStopAccelerators();
    platform::InstallAccelerators(stopmenu::kAccelerators, child);
    child->SetHintBar(client.HintBar());
    TipControlBar* bar = MakeTripBar(child, {stopmenu::kClose, stopmenu::kCancel, 0, stopmenu::kJurisdictionList, 0,
                                             stopmenu::kInsertStop, stopmenu::kDeleteStop, 0, stopmenu::kPickVendor});
    bar->SetStatusBar(client.HintBar());
    child->SetToolBar(bar);
    child->ShowBesideTripSheet();
    if (!pane->LoadTemplate(TripSheetTemplatePath("TSStops"))) {
        header->SetRouteRun(false);
        return child;
    }
    pane->GetBook()->SetTitle(title);
    pane->GetBook()->SetExtraColor(pane->GetBook()->View().backColor);
    std::string start, end;
    record.GetString("StartDate", start);
    record.GetString("EndDate", end);
    pane->SetTripStartDate(DatePart(start));
    pane->SetTripStartTime(TripSheetTimeText(Trimmed(TimePart(start))));
    pane->SetTripEndDate(DatePart(end));
    pane->SetTripEndTime(TripSheetTimeText(Trimmed(TimePart(end))));
    pane->FindColumns();
    if (!pane->LoadStops(number)) {
        if (DBErrorScope::BoxShown()) {
            // A read that failed (told already): part of the stops is not shown for change.
            child->close();
            return nullptr;
        }
        platform::BoxRequest box;
        box.title = "Error";
        box.text = "Too many stops";
        platform::ShowMessageBox(box);
    } else {
        FitChildToSheet(*child, *pane);
        header->SetRouteRun(false);
    }
    return child;
}
