// The trip lists of the client area: opening one beside its trip sheet, and raising the open ones.
#include "shell/MainWinMDIClient.h"

#include "foundation/ui/TipControlBar.h"
#include "platform/os/MessageBox.h"
#include "platform/spreadsheet/Book.h"
#include "shell/DV_TripList.h"
#include "shell/DV_TripListSheet.h"
#include "shell/MainWinMDIChild.h"
#include "shell/TripBarButtons.h"

MainWinMDIChild* MainWinMDIClient::OpenTripList(QWidget* owner, const std::string& tripNumber,
                                                const std::string& templatePath,
                                                const std::array<std::string, 4>& options, long tripCount) {
    const std::string title = "Trip Details Picklist";
    auto* list = new DV_TripList(nullptr, title);
    auto* child = new DV_TripListSheet(area_, owner, title, list, tripNumber);
    child->SetHintBar(hintBar_);
    TipControlBar* bar = MakeTripBar(
        child, {triplistmenu::kPickTrip, triplistmenu::kCancel, 0, triplistmenu::kSort, triplistmenu::kRegenerate});
    bar->SetStatusBar(hintBar_);
    child->SetToolBar(bar);
    child->CreateOrRaise();
    if (!list->LoadTemplate(templatePath))
        return child;
    list->GetBook()->SetTitle(title);
    list->GetBook()->SetExtraColor(list->GetBook()->View().backColor);
    list->FindCells();
    list->ShowOdometerUnit();
    list->ShowSortSettings();
    if (!list->Fill(&options)) {
        platform::BoxRequest box;
        box.text = "Too many trips in the database";
        platform::ShowMessageBox(box);
        return child;
    }
    list->GetBook()->SetMaxRow(std::max(list->GetBook()->GetMaxRow(), static_cast<int>(tripCount) + 8));
    FitChildToSheet(*child, *list);
    return child;
}

bool MainWinMDIClient::RaiseTripList() {
    bool found = false;
    // A list that is closing (Regenerate closes it first) is hidden until it goes: it counts no more.
    for (MainWinMDIChild* child : Children())
        if (child->GetTripList() && !child->isHidden()) {
            child->CreateOrRaise();
            found = true;
        }
    return found;
}
