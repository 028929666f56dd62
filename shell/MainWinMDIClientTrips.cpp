// The trip sheets of the client area: opening one, raising and reloading them, and File > Save on one.
#include "shell/MainWinMDIClient.h"

#include "foundation/db/DB_General.h"
#include "foundation/db/DB_Record.h"
#include "foundation/util/DbLookups.h"
#include "foundation/ui/StatusPopup.h"
#include "foundation/ui/TipControlBar.h"
#include "platform/window/MenuResources.h"
#include "resources/StringTable.h"
#include "shell/DV_FuelAndStopsSheet.h"
#include "shell/DV_TripList.h"
#include "shell/DV_TripSheetBody.h"
#include "shell/DV_TripSheetID.h"
#include "shell/DV_TripSheetLayout.h"
#include "shell/DV_TripSheetText.h"
#include "shell/MainWinMDIChild.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QStyle>

namespace {

std::string ReadTSDistOrOdom() {
    DB_Record settings("SystemSettings", "*");
    std::string value;
    settings.Read();
    settings.GetString("TSDistOrOdom", value);
    return value;
}

// A glyph for each trip command, from the style's standard pictures.
QIcon TripGlyph(const QStyle& style, int command) {
    using tripmenu::kDeleteLeg, tripmenu::kDeleteTrip, tripmenu::kDetailedReport, tripmenu::kFuelStops,
        tripmenu::kInsertLeg, tripmenu::kJurisdictionList, tripmenu::kNewTrip, tripmenu::kNextTrip,
        tripmenu::kPreviousTrip, tripmenu::kRunRoute, tripmenu::kTripDetails, tripmenu::kTripIDs;
    switch (command) {
    case kRunRoute: return style.standardIcon(QStyle::SP_MediaPlay);
    case kDetailedReport: return style.standardIcon(QStyle::SP_FileDialogDetailedView);
    case kFuelStops: return style.standardIcon(QStyle::SP_DriveHDIcon);
    case kNewTrip: return style.standardIcon(QStyle::SP_FileIcon);
    case kTripIDs: return style.standardIcon(QStyle::SP_FileDialogListView);
    case kTripDetails: return style.standardIcon(QStyle::SP_FileDialogInfoView);
    case kNextTrip: return style.standardIcon(QStyle::SP_ArrowForward);
    case kPreviousTrip: return style.standardIcon(QStyle::SP_ArrowBack);
    case kInsertLeg: return style.standardIcon(QStyle::SP_ArrowDown);
    case kDeleteLeg: return style.standardIcon(QStyle::SP_ArrowUp);
    case kDeleteTrip: return style.standardIcon(QStyle::SP_TrashIcon);
    case kJurisdictionList: return style.standardIcon(QStyle::SP_DirIcon);
    default: return {};
    }
}

std::string ButtonText(int command) {
    const auto hint = resources::LoadStringText(command);
    if (!hint)
        return std::to_string(command);
    const size_t newline = hint->find('\n');
    return std::string(newline == std::string::npos ? *hint : hint->substr(newline + 1));
}

} // namespace

MainWinMDIChild* MainWinMDIClient::OpenTripSheet(bool balloons) {
    const std::string tsDistOrOdom = ReadTSDistOrOdom();
    auto* layout = new DV_TripSheetLayout;
    auto* legs = new DV_TripSheetBody(layout);
    auto* header = new DV_TripSheetID(layout, legs);
    layout->SetHeaderPane(header);

    auto* child = new MainWinMDIChild(area_, "Trip Sheet", layout);
    child->SetHintBar(hintBar_);
    platform::InstallAccelerators(tripmenu::kTripMenu, child);
    auto* bar = new TipControlBar(child);
    bar->setObjectName(QStringLiteral("32041"));
    QFont font = bar->font();
    font.setPointSize(10);
    bar->setFont(font);
    bar->balloonEnabled = balloons;
    bar->SetHintSource([](int command) -> std::optional<std::string> {
        if (const auto text = resources::LoadStringText(command))
            return std::string(*text);
        return std::nullopt;
    });
    bar->SetStatusBar(hintBar_);
    for (int command : tripmenu::TripToolBarButtons()) {
        if (command == 0)
            bar->addSeparator();
        else
            bar->AddButton(command, TripGlyph(*QApplication::style(), command), ButtonText(command))
                ->setEnabled(false);
    }
    child->SetToolBar(bar);
    child->CreateOrRaise();
    layout->LoadLegsTemplate(tsDistOrOdom);
    layout->LoadHeaderTemplate({});
    layout->ComputeSize();
    child->FitToContent();
    layout->SetMDIChild(child);
    return child;
}

std::vector<MainWinMDIChild*> MainWinMDIClient::TripSheetChildren() const {
    std::vector<MainWinMDIChild*> children;
    for (MainWinMDIChild* child : Children())
        if (child->GetTripSheetLayout())
            children.push_back(child);
    return children;
}

namespace {

// One value of each trip that an open trip sheet shows, the empty ones left out.
std::set<std::string> HeldByTripSheets(const std::vector<MainWinMDIChild*>& sheets,
                                       std::string (DV_TripSheetID::*value)() const) {
    std::set<std::string> values;
    for (MainWinMDIChild* child : sheets) {
        const DV_TripSheetID* header = child->GetTripSheetLayout()->GetHeaderPane();
        if (!header || header->IsReadOnly())
            continue;
        if (std::string text = (header->*value)(); !text.empty())
            values.insert(std::move(text));
    }
    return values;
}

} // namespace

std::set<std::string> MainWinMDIClient::TripSheetUnits() const {
    return HeldByTripSheets(TripSheetChildren(), &DV_TripSheetID::GetUnitID);
}

std::set<std::string> MainWinMDIClient::TripSheetTrailers() const {
    return HeldByTripSheets(TripSheetChildren(), &DV_TripSheetID::GetTrailer);
}

bool MainWinMDIClient::RaiseTripSheet() {
    const auto children = TripSheetChildren();
    for (MainWinMDIChild* child : children)
        child->CreateOrRaise();
    return !children.empty();
}

void MainWinMDIClient::ReloadTripSheets() {
    const std::string tsDistOrOdom = ReadTSDistOrOdom();
    for (MainWinMDIChild* child : TripSheetChildren()) {
        DV_TripSheetLayout* layout = child->GetTripSheetLayout();
        if (!layout->SaveAndReload())
            continue; // the sheet keeps what could not be saved, in the template it was typed in
        const std::string number = layout->GetHeaderPane() ? layout->GetHeaderPane()->GetTripNumber() : std::string();
        // The trip is committed and loaded again, so its lock is let go while the sheets are replaced.
        if (layout->GetHeaderPane())
            layout->GetHeaderPane()->SaveTrip(true, true);
        layout->LoadLegsTemplate(tsDistOrOdom);
        layout->LoadHeaderTemplate(number);
    }
}

void MainWinMDIClient::ShowTripsAgain() {
    for (MainWinMDIChild* child : TripSheetChildren())
        if (DV_TripSheetID* header = child->GetTripSheetLayout()->GetHeaderPane())
            header->ShowTripAgain();
    for (QMdiSubWindow* sub : area_->subWindowList())
        if (auto* stops = dynamic_cast<DV_FuelAndStopsSheet*>(sub))
            stops->ShowStopsAgain();
    FillTripListsAgain();
}

void MainWinMDIClient::FillTripListsAgain() {
    for (MainWinMDIChild* child : Children())
        if (DV_TripList* list = child->GetTripList())
            list->FillAgain();
}

std::map<std::string, bool> MainWinMDIClient::StoredShownTrips() {
    gDatabase.RollbackWork();
    std::map<std::string, bool> stored;
    for (MainWinMDIChild* child : TripSheetChildren()) {
        DV_TripSheetID* header = child->GetTripSheetLayout()->GetHeaderPane();
        if (!header || header->IsReadOnly())
            continue;
        if (const std::optional<bool> found = TripNumberStored(header->GetTripNumber()))
            stored[header->GetTripNumber()] = *found;
    }
    gDatabase.RollbackWork();
    return stored;
}

void MainWinMDIClient::ShowTripsAfterMaintenance(const std::map<std::string, bool>& storedBefore) {
    if (!gDatabase.IsOpen())
        return; // a rebuilt database that could not be opened again: the program is closing, and nothing is known
    const auto wasStored = [&storedBefore](const std::string& number) {
        const auto found = storedBefore.find(number);
        return found != storedBefore.end() && found->second;
    };
    // A stops window keeps its trip sheet from taking input: one whose trip has left goes first, unsaved. A trip
    // whose read fails now is not taken for one that left.
    std::vector<QPointer<DV_FuelAndStopsSheet>> stopsWindows;
    for (QMdiSubWindow* sub : area_->subWindowList())
        if (auto* stops = dynamic_cast<DV_FuelAndStopsSheet*>(sub))
            stopsWindows.emplace_back(stops);
    for (const auto& stops : stopsWindows)
        if (wasStored(stops->TripNumber()) && TripNumberStored(stops->TripNumber()) == false)
            stops->CmCancel();
    std::vector<std::string> gone, taken;
    for (MainWinMDIChild* child : TripSheetChildren()) {
        DV_TripSheetID* header = child->GetTripSheetLayout()->GetHeaderPane();
        if (!header)
            continue;
        const std::string number = header->GetTripNumber();
        // A trip whose read failed before the maintenance may or may not have been stored: its sheet keeps what it
        // holds, what was typed a change to save.
        if (!header->IsReadOnly() && !storedBefore.count(number))
            continue;
        switch (header->ShowTripAfterMaintenance(wasStored(number))) {
        case DV_TripSheetID::AfterMaintenance::Gone: gone.push_back(number); break;
        case DV_TripSheetID::AfterMaintenance::Taken: taken.push_back(number); break;
        case DV_TripSheetID::AfterMaintenance::Shown: break;
        }
    }
    for (const auto& stops : stopsWindows)
        if (stops && !stops->isHidden())
            stops->ShowStopsAgain();
    // An open trip list read before still offers the trips that left, and picking one would start a new trip of its
    // number; it lacks the trips a restore brought back. Each list reads its trips again.
    FillTripListsAgain();
    const auto names = [](const std::vector<std::string>& numbers) {
        std::string text = numbers.size() == 1 ? "trip " : "trips ";
        for (size_t i = 0; i < numbers.size(); ++i)
            text += (i ? ", " : "") + numbers[i];
        return text;
    };
    std::string message;
    if (!gone.empty())
        message = "Database maintenance moved " + names(gone) +
                  " out of the main database. The trip sheet shows the trip before it; what was typed on it and not "
                  "saved is not kept.";
    if (!taken.empty())
        message += std::string(message.empty() ? "" : "\n\n") + "Database maintenance restored " + names(taken) +
                   ", which the trip sheet showed as a new trip not saved yet. The trip sheet shows the restored trip; "
                   "what was typed on the new trip is not kept.";
    if (!message.empty())
        TripSheetMessage(message);
}

void MainWinMDIClient::SaveTripSheet(MainWinMDIChild& child) {
    // "Trip saved" only for a trip that is: a failed save was told by its own message.
    if (!child.GetTripSheetLayout()->SaveAndReload())
        return;
    const QPoint at = area_->mapToGlobal(QPoint(50, 50));
    StatusPopup popup(at.x(), at.y(), std::string("Trip saved"));
    popup.Start();
    popup.WaitSeconds(1);
}
