/*
 * Stacks a trip sheet's header pane over its legs pane in one widget, loads their templates, and
 * connects the trip menu to the header pane. The legs pane is reached through the header, so
 * SetHeaderPane has to come before either template load; until then the loads return false. Menu
 * commands run through the table filled in AddCommands, which asks CeTripCommand whether a command
 * is enabled and hands most of the work to the header. Saving, printing and closing go through the
 * header as well, and SaveFailed decides whether a reload or a close may go ahead.
 */
#include "shell/DV_TripSheetLayout.h"

#include "foundation/db/DBTrace.h"

#include "foundation/db/DB_General.h"
#include "platform/os/MessageBox.h"
#include "platform/spreadsheet/Book.h"
#include "platform/window/MenuResources.h"
#include "resources/StringTable.h"
#include "shell/DV_Application.h"
#include "shell/DV_FuelAndStopsSheet.h"
#include "shell/DV_RouteReports.h"
#include "shell/DV_TripListSheet.h"
#include "shell/DV_TripSheetBody.h"
#include "shell/DV_TripSheetID.h"
#include "shell/MainWinMDIClient.h"
#include "shell/SheetWindowSize.h"

#include <QApplication>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace tripmenu {

namespace {

// Makes an entry without a submenu: the last braces leave its list of children empty. Without a
// shortcut argument the entry shows none.
platform::MenuItem Item(const char* text, int command, const char* shortcut = "") {
    return platform::MenuItem{text, command, shortcut, {}};
}

} // namespace

void RegisterTripMenu() {
    platform::RegisterMenu(
        kTripMenu,
        {platform::MenuItem{"&Trip", 0, {},
                            {Item("&Run Route", kRunRoute, "Alt+R"), Item("Detailed Rep&ort", kDetailedReport, "Alt+D"),
                             platform::MenuItem{}, Item("&Fuel Stops", kFuelStops, "Alt+F"), platform::MenuItem{},
                             Item("N&ew Trip", kNewTrip, "Alt+W"), Item("D&uplicate Trip", kDuplicateTrip, "Alt+U"),
                             Item("Trip ID&s", kTripIDs, "Alt+T"), Item("&Trip Details", kTripDetails, "Alt+I"),
                             Item("&Next Trip", kNextTrip, "Alt+N"), Item("&Previous Trip", kPreviousTrip, "Alt+P"),
                             platform::MenuItem{}, Item("&Insert Leg", kInsertLeg, "Alt+G"),
                             Item("&Delete Leg", kDeleteLeg, "Alt+L"), platform::MenuItem{},
                             Item("De&lete Trip", kDeleteTrip, "Alt+E"), platform::MenuItem{},
                             Item("&Jurisdiction List", kJurisdictionList, "Alt+J"), platform::MenuItem{},
                             Item("&Change Trip ID...", kChangeTripID)}}});
    // The shortcut texts in the menu above and the keys here are two separate lists, so a changed
    // key must be changed in both. Alt+S has no menu entry, and Change Trip ID has no key.
    platform::RegisterAccelerators(kTripMenu, {{"Alt+R", kRunRoute},
                                               {"Alt+D", kDetailedReport},
                                               {"Alt+F", kFuelStops},
                                               {"Alt+W", kNewTrip},
                                               {"Alt+U", kDuplicateTrip},
                                               {"Alt+T", kTripIDs},
                                               {"Alt+I", kTripDetails},
                                               {"Alt+N", kNextTrip},
                                               {"Alt+P", kPreviousTrip},
                                               {"Alt+G", kInsertLeg},
                                               {"Alt+L", kDeleteLeg},
                                               {"Alt+E", kDeleteTrip},
                                               {"Alt+J", kJurisdictionList},
                                               {"Alt+S", kShowLegs}});
}

const std::vector<int>& TripToolBarButtons() {
    // Built on the first call and kept for the whole run, so the returned reference stays valid.
    static const std::vector<int> buttons{kRunRoute, kDetailedReport, 0,          kFuelStops, 0,
                                          kNewTrip,  kTripIDs,        kTripDetails, kNextTrip, kPreviousTrip,
                                          0,         kInsertLeg,      kDeleteLeg, 0,          kDeleteTrip,
                                          0,         kJurisdictionList};
    return buttons;
}

} // namespace tripmenu

namespace {

// A static inside the function exists as soon as it is first asked for, whatever the order in
// which other globals are set up. It is empty until a folder is set.
std::string& TemplateFolder() {
    static std::string folder;
    return folder;
}

} // namespace

std::string TripSheetTemplatePath(const std::string& name) {
    const DV_Application* app = DV_Application::Instance();
    // The application's folder wins whenever an application object exists; the folder set by hand
    // counts only without one.
    std::string folder = app ? app->GetTripSheetsPath() : TemplateFolder();
    // The empty test must come first, because back() on an empty string is undefined. Folder
    // "sheets" and name "TSID" give "sheets/TSID.sst"; an empty folder gives just "TSID.sst", a
    // path relative to the working directory.
    if (!folder.empty() && folder.back() != '/')
        folder += '/'; // a folder given without its closing separator
    return folder + name + ".sst";
}

void SetTripSheetTemplateFolder(const std::string& folder) { TemplateFolder() = folder; }

DV_TripSheetLayout::DV_TripSheetLayout(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("DV_TripSheetLayout"));
    tripmenu::RegisterTripMenu();
    // No header pane is set yet at this point, so the handlers look at header_ when they run, not
    // when they are added.
    AddCommands();
}

DV_TripSheetLayout::~DV_TripSheetLayout() = default;

// A non-null result also means that header_ is set; the leg commands rely on this.
DV_TripSheetBody* DV_TripSheetLayout::GetLegsPane() const { return header_ ? header_->Legs() : nullptr; }

void DV_TripSheetLayout::SetHeaderPane(DV_TripSheetID* header) {
    header_ = header;
    Arrange();
}

void DV_TripSheetLayout::Arrange() {
    // A widget takes no second layout while it still has one, so the old one goes first. Deleting
    // a layout leaves its widgets alive, and deleting null does nothing, which covers the first
    // call.
    delete layout();
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(2);
    if (!header_)
        return;
    box->addWidget(header_);
    if (DV_TripSheetBody* legs = GetLegsPane()) {
        // Stretch 1 against the header's 0 gives the legs the spare height.
        box->addWidget(legs, 1);
        // The legs pane reports a new end odometer here and it is written into the header's named
        // cell. The active cell is read before the write and set again after it, so the user's
        // place in the header stays the same.
        legs->SetEndOdometerSink([this](double value) {
            if (header_ && header_->GetBook()) {
                int row = 0, col = 0;
                header_->GetBook()->GetActiveCell(row, col);
                header_->SetNamedNumber("EndOdometer", value);
                header_->GetBook()->SetActiveCell(row, col);
            }
        });
    }
}

bool DV_TripSheetLayout::LoadLegsTemplate(const std::string& tsDistOrOdom) {
    DV_TripSheetBody* legs = GetLegsPane();
    if (!legs)
        return false;
    // Exactly "D" picks the distance template; any other text, an empty one included, picks the
    // odometer template. ReadLayout and UnlockChoiceCells work on the loaded sheet, so they follow
    // the load.
    if (!legs->LoadTemplate(TripSheetTemplatePath(tsDistOrOdom == "D" ? "TSDists" : "TSOdoms")))
        return false;
    legs->GetBook()->SetExtraColor(legs->GetBook()->View().backColor);
    legs->ReadLayout();
    legs->UnlockChoiceCells();
    return true;
}

bool DV_TripSheetLayout::LoadHeaderTemplate(const std::string& tripNumber) {
    if (!header_ || !header_->LoadTemplate(TripSheetTemplatePath("TSID")))
        return false;
    header_->GetBook()->SetExtraColor(header_->GetBook()->View().backColor);
    header_->RememberChoiceCells();
    // The header shows its whole sheet; the legs take the rest of the window.
    header_->setFixedHeight(SheetExtent(header_->GetBook()).height() + 4);
    // Reading the trip fills the legs pane too, so load the legs template before calling this
    // method. The true returned below tells that the template was loaded, not that a trip was
    // found.
    header_->LoadTrip(tripNumber, 0);
    return true;
}

void DV_TripSheetLayout::ComputeSize() {
    const QSize top = header_ ? SheetExtent(header_->GetBook()) : QSize();
    const QSize bottom = GetLegsPane() ? SheetExtent(GetLegsPane()->GetBook()) : QSize();
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth) * 2;
    // The panes lie one above the other, so the wider one sets the width while the heights add up.
    // With a header of 800 by 200, legs of 900 by 300, a scroll bar of 16 and a frame sum of 2,
    // the result is 916 by 569 (200 + 300 + 32 + 2 + 35).
    wantedWidth_ = std::max(top.width(), bottom.width()) + scrollBar;
    wantedHeight_ = top.height() + bottom.height() + 2 * scrollBar + frame + 35;
}

bool DV_TripSheetLayout::Print(bool showDialog, QPrinter& printer) {
    return header_ && header_->PrintTripSheet(printer, showDialog);
}

bool DV_TripSheetLayout::SaveAndReload() {
    if (!header_)
        return false;
    header_->SaveTrip(true, true);
    if (header_->SaveFailed())
        return false; // loading it again would throw away what the user typed
    // The trip is stored; it is read back as stored. A server link lost since the commit (a session the server
    // ended, a restart) is opened again and the trip read once more, so that the saved trip is shown and no
    // message says that nothing was saved; a read that fails again is told.
    const std::string number = header_->GetTripNumber();
    // Declared outside the block so that it outlives the quiet object. That object is gone before
    // the second read, which therefore reports a failure in the usual way.
    bool lost = false;
    {
        DBQuietLostLink quiet;
        header_->LoadTrip(number, 0);
        lost = quiet.Met();
    }
    if (lost)
        header_->LoadTrip(number, 0);
    // True stands for the save, which has succeeded by now, even if reading the trip back did not.
    return true;
}

bool DV_TripSheetLayout::CeTripCommand(int command) const {
    // The switch set by DisableCommands comes before everything else. Past it, only the two
    // routing commands have conditions: an application, a routing server ID other than 0 and a
    // routing trip. Without an application those two are off and the others stay on.
    if (!commandsEnabled_)
        return false;
    if (command == tripmenu::kRunRoute || command == tripmenu::kDetailedReport) {
        DV_Application* app = DV_Application::Instance();
        return app && app->RoutingServerId() != 0 && app->GetTKVTrip() != 0;
    }
    return true;
}

void DV_TripSheetLayout::CmDetailedReport() {
    if (!header_)
        return;
    // The routing trip is shared: a route calculated for another trip is calculated again for this one.
    DV_Application* app = DV_Application::Instance();
    // Routes when this trip has no route, or when the shared routing trip was last used for
    // another number: with T1 shown and T2 routed, T1 is routed again. Without an application only
    // the first test counts.
    if (!header_->IsRouteRun() || (app && app->RoutedTrip() != header_->GetTripNumber()))
        header_->RunRoute();
    // Asked again because RunRoute may end without a route, and then no report is opened.
    if (header_->IsRouteRun())
        ShowDetailedRouteReport(header_->GetTripNumber(), header_->GetUnitID());
}

bool DV_TripSheetLayout::CanClose() {
    if (header_) {
        // The header's own refusal comes before the save, so a refused close writes nothing.
        if (!header_->CanClose())
            return false;
        header_->SaveTrip(true, true);
        if (header_->SaveFailed()) {
            // What the user typed is not in the database: the sheet closes only when the user gives it up.
            platform::BoxRequest box;
            box.title = "Trip not saved";
            box.text = "Trip " + header_->GetTripNumber() +
                       " could not be saved, so what you typed is not in the database.\n"
                       "Close the trip sheet anyway and lose it?";
            box.buttons = platform::BoxButtons::YesNo;
            box.icon = platform::BoxIcon::Warning;
            // Any answer but Yes keeps the sheet open with what was typed. Without a header there
            // is nothing to save and the close is allowed.
            return platform::ShowMessageBox(box) == platform::BoxAnswer::Yes;
        }
    }
    return true;
}

void DV_TripSheetLayout::AddCommands() {
    auto& table = Commands();
    // Makes one state callback per command. The number is captured by value, since the parameter
    // is gone when the callback runs; the answer is worked out at each call and so follows later
    // changes.
    auto enabler = [this](int command) {
        return [this, command](platform::CommandState& s) { s.enabled = CeTripCommand(command); };
    };
    // Every command needs the header pane; the leg commands its legs pane too.
    table.Add(tripmenu::kNextTrip, [this] { if (header_) header_->CmNextTrip(); }, enabler(tripmenu::kNextTrip));
    table.Add(tripmenu::kPreviousTrip, [this] { if (header_) header_->CmPreviousTrip(); },
              enabler(tripmenu::kPreviousTrip));
    table.Add(tripmenu::kNewTrip, [this] { if (header_) header_->CmNewTrip(); }, enabler(tripmenu::kNewTrip));
    table.Add(tripmenu::kDuplicateTrip, [this] { if (header_) header_->CmDuplicateTrip(); },
              enabler(tripmenu::kDuplicateTrip));
    table.Add(tripmenu::kChangeTripID, [this] { if (header_) header_->CmChangeTripID(); },
              enabler(tripmenu::kChangeTripID));
    table.Add(tripmenu::kInsertLeg, [this] { if (GetLegsPane()) header_->CmInsertLeg(); },
              enabler(tripmenu::kInsertLeg));
    table.Add(tripmenu::kDeleteLeg, [this] { if (GetLegsPane()) header_->CmDeleteLeg(); },
              enabler(tripmenu::kDeleteLeg));
    table.Add(
        tripmenu::kFuelStops,
        [this] {
            // Needs both the application and its MDI client, and does nothing if either is absent.
            if (DV_Application* app = DV_Application::Instance(); app && app->GetMDIClient())
                OpenFuelAndStops(*app->GetMDIClient(), *this);
        },
        enabler(tripmenu::kFuelStops));
    table.Add(tripmenu::kTripIDs, [this] { TripSheetTripIDs(*this); }, enabler(tripmenu::kTripIDs));
    table.Add(tripmenu::kTripDetails, [this] { TripSheetTripDetails(*this); }, enabler(tripmenu::kTripDetails));
    // Added without an enabler, so CeTripCommand is not consulted for its state.
    table.Add(tripmenu::kShowLegs, [this] { if (GetLegsPane()) header_->CmGoToLegs(); });
    table.Add(tripmenu::kRunRoute, [this] { if (header_) header_->CmRunRoute(); }, enabler(tripmenu::kRunRoute));
    // No header test is needed here, as CmDetailedReport makes its own.
    table.Add(tripmenu::kDetailedReport, [this] { CmDetailedReport(); }, enabler(tripmenu::kDetailedReport));
    table.Add(tripmenu::kJurisdictionList, [] { ShowJurisdictionList(); }, enabler(tripmenu::kJurisdictionList));
    table.Add(
        tripmenu::kDeleteTrip,
        [this] {
            // Tested before the question, so that the user is not asked to confirm a deletion that
            // cannot happen.
            if (!header_)
                return;
            platform::BoxRequest box;
            // The texts come from the string table, with the English words as fallback when an
            // entry is absent.
            box.title = std::string(resources::LoadStringText(52).value_or("Confirm Delete"));
            box.text = std::string(resources::LoadStringText(51).value_or("Are you sure you want to delete this trip?"));
            box.buttons = platform::BoxButtons::YesNo;
            box.icon = platform::BoxIcon::Question;
            if (platform::ShowMessageBox(box) != platform::BoxAnswer::Yes)
                return;
            header_->DeleteTrip();
            // An open trip list would still offer the deleted trip, and picking it would start a new one.
            if (DV_Application* app = DV_Application::Instance(); app && app->GetMDIClient())
                app->GetMDIClient()->FillTripListsAgain();
        },
        enabler(tripmenu::kDeleteTrip));
}
