// The two reports the trip sheets open in report windows of their own: the detailed report of the route last
// calculated on the application's routing trip, and the list of jurisdictions.
#pragma once

#include <memory>
#include <string>

class RPT_RptWFtrs;
class RPT_StyleList;

// The program's report styles that these reports name: "BottomLine", "ColUnit", "ColDist", "ColTime",
// "ColDollars", "ColJurisAbbrev" and "ColJurisName".
RPT_StyleList& RouteReportStyles();

// The detailed report of the routing trip's last route (13 columns), null without application or routing trip.
// The trip number and unit are what the callers hand in; the report is of the last route whatever its trip.
std::unique_ptr<RPT_RptWFtrs> BuildDetailedRouteReport(const std::string& tripNumber, const std::string& unitId);
// Jurisdictions except the old codes PQ and NF, by name; null without application or when the query fails.
std::unique_ptr<RPT_RptWFtrs> BuildJurisdictionList();

// Build the report and open it in a new report window of the application's MDI client; nothing when it cannot
// be built.
void ShowDetailedRouteReport(const std::string& tripNumber, const std::string& unitId);
void ShowJurisdictionList();
