// The trip sheet's route run: the trip's places to the application's routing trip, the calculation, and the legs
// from the route when the trip has none.
#include <QApplication>
#include <QWidget>

#include "foundation/db/DB_Query.h"
#include "foundation/ui/StatusPopup.h"
#include "foundation/util/Messages.h"
#include "platform/os/MessageBox.h"
#include "resources/StringTable.h"
#include "shell/DV_Application.h"
#include "shell/DV_TKVServer.h"
#include "shell/DV_TripSheetBody.h"
#include "shell/DV_TripSheetID.h"
#include "shell/DV_TripSheetLayout.h"

namespace {

// The calculation type of a route type (CostFormula).
std::int16_t CalcType(const std::string& routeType)
{
    switch (routeType.empty() ? 'P' : routeType[0]) {
    case 'N': return 2;
    case 'T': return 3;
    case 'S': return 1;
    case 'F': return 6;
    default: return 0;
    }
}

// Looks the place up for its first match and, when there is one, adds it as the trip's next stop.
bool AddPlace(DV_TKVServer& server, std::int32_t trip, const std::string& text, bool translateAlias)
{
    if (translateAlias) {
        server.TKVSTranslateAlias(trip, 1);
    }
    if (text.empty() || server.TKVSLookup(trip, text.c_str(), 2) < 1) {
        return false;
    }
    server.TKVSAddStop(trip, text.c_str());
    return true;
}

// The text a place entry is routed by: a place that holds a comma alone, else postal code and place, the state and
// the qualifier ("Dallas, TX"); empty for an empty entry.
std::string LookupText(const TKVStopEntry* entry)
{
    if (!entry || entry->fullName.find_first_not_of(' ') == std::string::npos) {
        return {};
    }
    if (entry->place.find(',') != std::string::npos) {
        return entry->place;
    }
    std::string text = entry->postalCode + entry->place + ", " + entry->state;
    if (!entry->qualifier.empty()) {
        text += ", " + entry->qualifier;
    }
    return text;
}

void ShowRoutingError(int id, const char* fallback)
{
    platform::BoxRequest box;
    box.title = "Error";
    box.text = std::string(resources::LoadStringText(id).value_or(fallback));
    box.icon = platform::BoxIcon::Error;
    platform::ShowMessageBox(box);
}

class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace

void DV_TripSheetID::CmRunRoute()
{
    // The routing trip is shared (an import routes on it too): a route calculated for another trip is no route
    // of this one.
    DV_Application* app = DV_Application::Instance();
    if (!routeRun_ || (app && app->RoutedTrip() != GetTripNumber())) {
        RunRoute();
    }
    if (!routeRun_ || !legs_) {
        return;
    }
    if (legs_->FirstLeg() != nullptr) {
        // The trip's legs stay until the user takes the routed ones over in the routing trip sheet.
        auto* layout = qobject_cast<DV_TripSheetLayout*>(parentWidget());
        OpenRoutingTripSheet(layout ? layout->MDIChild() : nullptr);
        return;
    }
    legs_->LegsFromStateReport();
    legs_->SetModified(true);
}

void DV_TripSheetID::RunRoute()
{
    const QPoint at = mapToGlobal(QPoint(0, 0));
    StatusPopup popup(at.x() + 50, at.y() + 50, std::string(resources::LoadStringText(35).value_or("")));
    WaitCursor wait;
    DV_Application* app = DV_Application::Instance();
    if (!app) {
        return;
    }
    DV_TKVServer* server = app->TKVServer();
    if (app->RoutingServerId() == 0 || !server) {
        ShowRoutingError(36, "TRAKVEL server could not be initialized");
        return;
    }
    const std::int32_t trip = app->GetTKVTrip();
    if (trip == 0) {
        ShowRoutingError(37, "TRAKVEL trip could not be initialized");
        return;
    }
    std::string routeType, borders;
    record_.GetString("CostFormula", routeType);
    record_.GetString("BordersOpen", borders);
    const std::string origin = LookupText(places_.First());
    const std::string destination = LookupText(places_.Last());
    server->TKVSSetCalcType(trip, CalcType(routeType));
    server->TKVSSetBordersOpen(trip, borders == "Y" ? 1 : 0);
    if (odometerUnits_ == 'K') {
        server->TKVSSetKilometers(trip);
    } else {
        server->TKVSSetMiles(trip);
    }
    server->TKVSSetAlphaOrder(trip, 0);
    server->TKVSClearStops(trip);

    int failed = 0; // string of the first place without a match
    bool stopsUnread = false;
    if (!AddPlace(*server, trip, origin, true)) {
        failed = 38;
    } else if (!AddRouteStops(trip, &stopsUnread)) {
        failed = 39;
    } else if (!AddPlace(*server, trip, destination, false)) {
        failed = 40;
    }
    if (failed != 0) {
        routeRun_ = false;
        app->NoteRoutedTrip({});
        // Stops that could not be read are not routed around: the route would run without them and its legs would
        // give their miles to the wrong states. The database's message has been shown.
        if (!stopsUnread) {
            ShowErrorId(failed);
        }
        return;
    }
    routeRun_ = server->TKVSCalculate(trip) != -1;
    app->NoteRoutedTrip(routeRun_ ? GetTripNumber() : std::string());
    if (!routeRun_) {
        ShowErrorId(479);
    }
}

bool DV_TripSheetID::AddRouteStops(std::int32_t trip, bool* readFailed)
{
    if (readFailed) {
        *readFailed = false;
    }
    DV_Application* app = DV_Application::Instance();
    DV_TKVServer* server = app ? app->TKVServer() : nullptr;
    if (!server) {
        return false;
    }
    const std::string where = "TripNumber = " + DBQuote(GetTripNumber());
    DB_Query stops("TripStops", "*", where.c_str(), nullptr, nullptr, "StopSequence");
    if (!stops.RunSelect()) {
        if (readFailed) {
            *readFailed = true;
        }
        return false;
    }
    while (stops.FetchNext()) {
        std::string type, place;
        if (!stops.IsNull("StopType")) {
            stops.GetString("StopType", type);
        }
        if (type == "FP") {
            continue; // a fuel purchase is no stop of the route
        }
        stops.GetString("CityZip", place);
        // The stored place is looked up afresh and routed by the lookup text of what was found, as the origin
        // and the destination are.
        DV_TKVStop scratch;
        const std::string text = LookupText(scratch.AddStop(1, place));
        if (!AddPlace(*server, trip, text, true)) {
            return false;
        }
    }
    if (stops.FetchFailed()) {
        if (readFailed) {
            *readFailed = true;
        }
        return false;
    }
    return true;
}
