// EQI, the active units with their equipment data (only those of the selected fleets when the report is
// restricted to fleets), and TRA, the trailers pulled on the period's trips through the selected jurisdictions.
#include "reports/DV_Report.h"

#include "reports/DV_ReportContinuation.h"
#include "reports/ReportTexts.h"

#include "foundation/db/DB_Query.h"

namespace {

std::string Text(const DB_Query& query, int position) {
    std::string value;
    if (!query.IsNull(position)) query.GetString(position, value);
    return value;
}

// A whole-number column of either width (model years and axles are small integers, weights wide ones).
std::string Whole(const DB_Query& query, int position) {
    if (query.IsNull(position)) return "0";
    if (query.GetFieldType(position) == DT_SMALLINT) {
        short value = 0;
        query.GetShort(position, value);
        return std::to_string(value);
    }
    long value = 0;
    query.GetLong(position, value);
    return std::to_string(value);
}

// Heading rows (the last one with a bottom line) and the column layout of a list report.
DV_ReportContinuation::PartStep Headings(std::vector<std::string> rows) {
    return [rows = std::move(rows)](DV_Report& part) {
        for (const std::string& row : rows) part.ColumnHeadings().AddRow(row);
        part.ColumnHeadings().SetRowStyle("BottomLine", part.ColumnHeadings().GetRowCount() - 1);
    };
}

DV_ReportContinuation::PartStep Columns(std::vector<unsigned> widths, std::vector<const char*> styles) {
    return [widths = std::move(widths), styles = std::move(styles)](DV_Report& part) {
        for (unsigned column = 0; column < widths.size(); ++column) {
            DV_Report::SizeColumn(part, column, widths[column], true);
            part.SetColumnStyle(styles[column], column);
            part.ColumnHeadings().SetColumnStyle(styles[column], column);
        }
    };
}

} // namespace

void DV_Report::GenerateEQI() {
    const auto columns = Columns({16, 8, 6, 20, 2, 10, 8, 10, 10, 10, 50, 5},
                                 {"ColUnit", "ColFuel", "ColPermitNumber", "ColVIN", "ColPermitNumber", "ColWeight",
                                  "ColFuel", "ColWeight", "ColWeight", "ColWeight", "ColUnit", "ColFuelType"});
    DV_ReportContinuation rule(*this, 16000, Headings({reports::Text(322), reports::Text(323)}), columns);
    DB_Query query;
    std::string where = "Units.ActiveUnit = 'Y'";
    if (Restricted("RestrictByFleets")) {
        query.SetTable("Units JOIN Fleets ON Fleets.FleetName=Units.FleetID "
                       "JOIN SelectedFleets ON SelectedFleets.FleetID=Fleets.FleetName");
        where = "SelectedFleets.SelectionCode=" + DBQuote(code) + " and " + where;
    } else {
        query.SetTable("Units");
    }
    query.SetColumns("Units.ID, Units.UnitMake, Units.ModelYear, Units.VehicleID, Units.AxleCount, Units.CostNew, "
                     "Units.FuelType, Units.UWeight, Units.GWeight, Units.CGWeight, Units.Driver, Units.FleetID");
    query.SetWhere(where);
    query.SetOrderBy(OrderBy("Units.ID"));
    if (!query.RunSelect()) return;
    bool any = false;
    while (query.FetchNext()) {
        rule.AddRow(" " + Text(query, 0) + "\t" + Text(query, 1) + "\t" + Whole(query, 2) + "\t" + Text(query, 3) +
                    " \t" + Whole(query, 4) + "\t" + Whole(query, 5) + "\t" + Text(query, 6) + "\t" + Whole(query, 7) +
                    "\t" + Whole(query, 8) + "\t" + Whole(query, 9) + "\t" + Text(query, 10) + "\t" +
                    Text(query, 11));
        any = true;
    }
    const bool broken = query.FetchFailed();
    query.CloseTable();
    // A read that broke off ends the list where it stands (the database layer's box tells): no "no data" box for
    // units that were never read.
    if (broken) return;
    if (!any) {
        reports::ShowReportMessage("NO DATA", reports::Text(321), true);
        return;
    }
    rule.Finish("", "BottomLine");
}

void DV_Report::GenerateTRA() {
    const auto columns = Columns({16, 16, 6, 4, 8, 20, 20, 6, 16, 16},
                                 {"ColUnit", "ColUnit", "ColPermitNumber", "ColJurisAbbrev", "ColFuel", "ColVIN",
                                  "ColVIN", "ColPermitNumber", "ColWeight", "ColWeight"});
    DV_ReportContinuation rule(*this, 16000, Headings({reports::Text(342), reports::Text(343)}), columns);
    DB_Query query;
    std::string table, where = DateTerm("StartDate", "Trips");
    BuildRestrictionJoin(table, where, "TripLegs");
    table += " JOIN Trailers ON Trips.Trailer=Trailers.Number";
    if (!jurisdictions.empty()) {
        std::string among;
        for (const std::string& j : jurisdictions) among += (among.empty() ? "" : ", ") + DBQuote(j);
        const std::string term = "TripLegs.Jurisdiction IN (" + among + ")";
        where = where.empty() ? term : where + " and " + term;
    }
    query.SetTable(table);
    query.SetColumns("DISTINCT Trailers.Number, Trailers.Owner, Trailers.ModelYear, Trailers.Age, "
                     "Trailers.TrailerType, Trailers.SerialNumber, Trailers.LicensePlate, Trailers.YearAcquired, "
                     "Trailers.PurchasePrice, Trailers.CostNew");
    query.SetWhere(where);
    query.SetOrderBy(OrderBy("Trailers.Number"));
    if (!query.RunSelect()) return;
    bool any = false;
    while (query.FetchNext()) {
        rule.AddRow(Text(query, 0) + "\t" + Text(query, 1) + "\t" + Whole(query, 2) + "\t" + Text(query, 3) + "\t" +
                    Text(query, 4) + "\t" + Text(query, 5) + " \t" + Text(query, 6) + " \t" + Whole(query, 7) + "\t" +
                    Whole(query, 8) + "\t" + Whole(query, 9));
        any = true;
    }
    const bool broken = query.FetchFailed();
    query.CloseTable();
    if (broken) return;  // as for the units above
    if (!any) {
        reports::ShowReportMessage("NO DATA", reports::Text(324), true);
        return;
    }
    rule.Current().SetRowStyle("BottomLine", rule.Current().GetRowCount() - 1);
    columns(rule.Current());
}
