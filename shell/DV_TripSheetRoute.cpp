// The legs pane's part of a route run: legs from the routing trip's state report.
#include <algorithm>
#include <array>

#include "shell/DV_Application.h"
#include "shell/DV_TKVServer.h"
#include "shell/DV_TripSheetBody.h"
#include "shell/StateReportLegs.h"

namespace {

constexpr std::int32_t kStateReport = 1;

} // namespace

void DV_TripSheetBody::LegsFromStateReport()
{
    DV_Application* app = DV_Application::Instance();
    DV_TKVServer* server = app ? app->TKVServer() : nullptr;
    const std::int32_t trip = server ? app->GetTKVTrip() : 0;
    if (trip == 0) {
        return;
    }
    // The jurisdiction lines follow the stop lines and the two empty lines after them.
    const auto readLine = [server, trip](int number) {
        std::array<char, 256> buffer{};
        const auto length =
            server->TKVSGetRptLine(trip, kStateReport, number, buffer.data(), std::int32_t(buffer.size()));
        return length > 0 ? std::string(buffer.data()) : std::string();
    };
    const auto legs = ReadStateReportLegs(server->TKVSNumLegs(trip) + 4, server->TKVSNumRptLines(trip, kStateReport),
                                          readLine, StartOdometer());
    short largest = 0;
    for (const auto& read : legs) {
        TripLeg* leg = NewLeg(true);
        leg->LegSequence = read.sequence;
        leg->Jurisdiction = read.jurisdiction;
        leg->EnterDate = DefaultEnterDate(*leg);
        leg->TollMiles = read.tollMiles;
        leg->NonTollMiles = read.nonTollMiles;
        leg->ExitOdometer = read.exitOdometer;
        leg->Taxable = read.taxable;
        largest = std::max(largest, read.sequence);
    }
    EnsureRows(largest);
    ShowLegs(1);
}
