#include "shell/DV_TripListSheet.h"

#include "foundation/db/DB_Query.h"
#include "shell/DV_Application.h"
#include "shell/DV_PickTrip.h"
#include "shell/DV_TripList.h"
#include "shell/DV_TripSheetID.h"
#include "shell/DV_TripSheetLayout.h"
#include "shell/DV_TripSheetText.h"
#include "shell/MainWinMDIClient.h"

DV_TripListSheet::DV_TripListSheet(QMdiArea* client, QWidget* owner, const std::string& title, DV_TripList* list,
                                   const std::string& tripNumber)
    : MainWinMDIChild(client, title, list), list_(list), picked_(tripNumber), owner_(owner) {
    setObjectName(QStringLiteral("DV_TripListSheet"));
    auto& table = Commands();
    table.Add(triplistmenu::kPickTrip, [this] { CmPickTrip(); });
    table.Add(triplistmenu::kCancel, [this] { close(); });
    table.Add(triplistmenu::kSort, [this] { CmSort(); },
              [this](platform::CommandState& s) { s.enabled = list_ && !list_->IsSorted(); });
    table.Add(triplistmenu::kRegenerate, [this] { CmRegenerate(); });
}

DV_TripSheetLayout* DV_TripListSheet::OwnerLayout() const {
    return qobject_cast<DV_TripSheetLayout*>(owner_.data());
}

void DV_TripListSheet::CmPickTrip() {
    // While a window of the shown trip is open (its stops, its routing trip sheet) the trip sheet takes no other
    // trip: that window's work (the routed legs to use or not) belongs to the trip it was opened for.
    DV_TripSheetLayout* layout = OwnerLayout();
    if (layout && layout->MDIChild())
        if (TDecoratedMDIChild* companion = layout->MDIChild()->FindCompanion()) {
            companion->show();
            companion->raise();
            TripSheetMessage("Close the window \"" + companion->windowTitle().toStdString() +
                             "\" first: the trip sheet takes no other trip while it is open.");
            return;
        }
    std::string number = picked_;
    list_->GetSelectedTrip(number);
    if (!number.empty() && number != picked_) {
        picked_ = number;
        pickedFlag_ = true;
    }
    LoadPickedTrip();
}

void DV_TripListSheet::LoadPickedTrip() {
    DV_TripSheetLayout* layout = OwnerLayout();
    if (pickedFlag_ && layout && layout->GetHeaderPane())
        layout->GetHeaderPane()->OpenTrip(picked_);
}

void DV_TripListSheet::CmSort() { list_->Sort(); }

void DV_TripListSheet::CmRegenerate() {
    DV_TripSheetLayout* layout = OwnerLayout();
    if (!layout)
        return;
    close();
    TripSheetTripDetails(*layout);
}

void TripSheetTripIDs(DV_TripSheetLayout& layout) {
    DV_TripSheetID* header = layout.GetHeaderPane();
    if (!header)
        return;
    DB_Record& record = header->Record();
    if (!record.IsFound() && !record.IsModified())
        record.SetModified(true);
    std::string number;
    DV_PickTrip dialog(header, number);
    if (dialog.Execute() == platform::IDOK && !number.empty())
        header->OpenTrip(number);
}

void TripSheetTripDetails(DV_TripSheetLayout& layout) {
    DV_Application* app = DV_Application::Instance();
    DV_TripSheetID* header = layout.GetHeaderPane();
    if (!app || !app->GetMDIClient() || !header || app->GetMDIClient()->RaiseTripList())
        return;
    auto& options = header->TripListOptions();
    TLOptDlg dialog(header, options);
    if (dialog.Execute() != platform::IDOK)
        return;
    std::string where;
    if (!options[2].empty())
        DB_Query::AddCondition(where, "UnitID", options[2]);
    if (!options[3].empty())
        DB_Query::AddCondition(where, "Driver", options[3]);
    DV_TripList::AddStartDateRange(where, options);
    DB_Query count("Trips", "COUNT(*)", where.empty() ? nullptr : where.c_str());
    if (!count.RunSelect())
        return;
    long trips = 0;
    if (count.FetchNext() && !count.IsNull(0))
        count.GetLong(0, trips);
    count.CloseTable();
    DB_Record& record = header->Record();
    if (!record.IsFound() && !record.IsModified())
        record.SetModified(true);
    app->GetMDIClient()->OpenTripList(&layout, header->GetTripNumber(), TripSheetTemplatePath("TripList"), options,
                                      trips);
    header->SetRouteRun(false);
}
