// TRO: the units whose highest odometer reading in the period reaches the threshold the user enters. The threshold
// is in the report's distance unit; the database keeps odometers in miles, so the reading is selected against
// the threshold in miles and shown, and compared, in the report's unit.
#include "reports/DV_Report.h"

#include "reports/DV_ReportContinuation.h"
#include "reports/DistanceThresholdDialog.h"
#include "reports/ReportTexts.h"

#include "foundation/db/DB_Query.h"
#include "foundation/util/Conversions.h"

#include <algorithm>
#include <cstdio>
#include <map>

namespace {

void TroColumns(DV_Report& part) {
    DV_Report::SizeColumn(part, 0, 16, true);
    DV_Report::SizeColumn(part, 1, 10, true);
    const char* styles[] = {"ColUnit", "ColDist"};
    for (unsigned column = 0; column < 2; ++column) {
        part.SetColumnStyle(styles[column], column);
        part.ColumnHeadings().SetColumnStyle(styles[column], column);
    }
}

} // namespace

void DV_Report::GenerateTRO() {
    const std::string unitCode = Option("DistUnitsReport");
    const char unit = unitCode == "K" ? 'K' : 'M';
    const std::string heading = reports::Text(771) + (unit == 'K' ? " (Kilometers)" : " (Miles)");
    DV_ReportContinuation rule(
        *this, 16000,
        [heading](DV_Report& part) {
            part.ColumnHeadings().AddRow(heading);
            part.ColumnHeadings().SetRowStyle("BottomLine", part.ColumnHeadings().GetRowCount() - 1);
        },
        TroColumns);

    {
        DistanceThresholdDialog dialog(reports::MainWindow(), options);
        if (dialog.Execute() != platform::IDOK) {
            AddRow("The user cancelled report generation");
            return;
        }
    }
    double threshold = 0;
    if (!options.IsNull("Mileage")) options.GetDouble("Mileage", threshold);
    const double thresholdMiles = ConvertDistance(threshold, unit, 'M');

    // The highest reading of each unit at or above the threshold, in one pass over the period's legs.
    std::map<std::string, double> highest;
    {
        DB_Query query;
        std::string where = DateTerm("EnterDate", "TripLegs");
        // The bound is written with six decimals: a millionth of a mile below the threshold keeps a reading that
        // rounding the bound up would lose; the exact comparison is made in the report's unit below.
        const std::string reaches = "TripLegs.ExitOdometer >= " + std::to_string(thresholdMiles - 0.000001);
        where = where.empty() ? reaches : where + " AND " + reaches;
        query.SetTable("Trips JOIN TripLegs ON TripLegs.TripNumber = Trips.Number");
        query.SetColumns("Trips.UnitID, MAX(TripLegs.ExitOdometer)");
        query.SetWhere(where);
        query.SetGroupBy("Trips.UnitID");
        // Without the readings every unit would show 0 (or none reach the threshold): the report ends here, as
        // when the units cannot be read, and the database layer's box tells.
        if (!query.RunSelect()) return;
        std::string id;
        double reading = 0;
        while (query.FetchNext()) {
            query.GetString(0, id);
            reading = 0;
            if (!query.IsNull(1)) query.GetDouble(1, reading);
            highest[id] = reading;
        }
        const bool broken = query.FetchFailed();
        query.CloseTable();
        if (broken) return;
    }

    DB_Query unitsQuery;
    unitsQuery.SetTable("Units");
    unitsQuery.SetColumns("ID");
    unitsQuery.SetOrderBy("ID");
    if (!unitsQuery.RunSelect()) return;
    bool any = false;
    std::string id;
    char distance[64];
    while (unitsQuery.FetchNext()) {
        unitsQuery.GetString(0, id);
        if (!units.empty() && std::find(units.begin(), units.end(), id) == units.end()) continue;
        rule.BreakIfFull();  // before the unit is looked at, whether it then reaches the threshold or not
        const auto found = highest.find(id);
        double reading = ConvertDistance(found == highest.end() ? 0.0 : found->second, 'M', unit);
        if (reading < threshold) reading = 0;  // no reading of the unit reaches the threshold: its highest counts 0
        if (reading < threshold) continue;
        std::snprintf(distance, sizeof distance, "%f", reading);
        rule.AddRow(" " + id + "\t" + distance, nullptr, false);
        any = true;
    }
    const bool broken = unitsQuery.FetchFailed();
    unitsQuery.CloseTable();
    if (broken) return;  // the units read so far stay listed; no "no data" box for units never read
    if (!any) {
        reports::ShowReportMessage("NO DATA", reports::Text(772), true);
        TroColumns(rule.Current());
        return;
    }
    rule.Finish("", "BottomLine");
}
