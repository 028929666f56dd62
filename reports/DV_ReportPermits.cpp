// The trip permits report (TPM): one line per leg of the selected trips that carries a permit number, under the
// section title "All Trip Permits"; long output goes on in continuation parts of 16,000 body rows.
#include "reports/DV_Report.h"

#include "reports/DV_ReportContinuation.h"
#include "reports/DV_TripPermitData.h"
#include "reports/ReportTexts.h"

void DV_Report::AddTPMHeadings(DV_Report& part) {
    RPT_Report& headings = part.ColumnHeadings();
    headings.AddRow(reports::Text(211));
    headings.AddRow(reports::Text(212));
    headings.SetRowStyle("BottomLine", headings.GetRowCount() - 1);
}

void DV_Report::SizeTPMColumns(DV_Report& part) {
    const unsigned widths[] = {15, 15, 9, 9, 9, 9};
    const char* styles[] = {"ColTrip", "ColUnit", "ColJurisAbbrev", "ColDate", "ColPermitNumber", "ColDollars"};
    for (unsigned column = 0; column < 6; ++column) {
        SizeColumn(part, column, widths[column], column == 3);
        SizeColumn(part.ColumnHeadings(), column, widths[column], column == 3);
        part.SetColumnStyle(styles[column], column);
        part.ColumnHeadings().SetColumnStyle(styles[column], column);
    }
}

void DV_Report::GenerateTPM() {
    DV_TripPermitData list(distanceUnitCode, fuelUnitCode);
    DV_ReportContinuation rule(
        *this, 16000, [this](DV_Report& part) { AddTPMHeadings(part); },
        [this](DV_Report& part) { SizeTPMColumns(part); });

    std::string where = DateTerm("StartDate", "Trips");
    std::string table;
    BuildRestrictionJoin(table, where, "TripLegs");
    DB_Query::AddCondition(where, "PermitNumber", "", "TripLegs", nullptr, "<>", "and");
    const std::string selected = JurisdictionTerm("TripLegs");
    if (!selected.empty()) where += " AND " + selected;
    DB_Query query(table.c_str(), "Trips.Number, Trips.UnitID, TripLegs.Jurisdiction, TripLegs.EnterDate, "
                                  "TripLegs.PermitNumber, TripLegs.PermitCost");
    query.SetWhere(where);
    query.SetOrderBy(OrderBy("TripLegs.TripNumber, TripLegs.LegSequence"));
    if (!query.RunSelect()) {
        SizeTPMColumns(*this);
        return;
    }
    rule.AddRow(" ");
    rule.AddRow(reports::Text(213), "HeaderSection");
    DV_ReportRow* work = list.AddRow();
    bool found = false;
    std::string trip, unit, jurisdiction, date, permit, text;
    double cost = 0;
    while (query.FetchNext()) {
        query.GetString(0, trip);
        query.GetString(1, unit);
        query.GetString(2, jurisdiction);
        query.GetString(3, date);
        query.GetString(4, permit);
        query.GetDouble(5, cost);
        if (permit.empty()) continue;
        found = true;
        list.SetDistance(work, 0, 0, jurisdiction, trip, false);
        DV_ReportData::SetTexts(work, unit.c_str(), date.c_str(), nullptr, nullptr, nullptr, nullptr, permit.c_str(),
                                cost, 0);
        list.FormatRow(text, work);
        rule.AddRow(text);
    }
    const bool broken = query.FetchFailed();
    query.CloseTable();
    if (broken) {
        // The database layer has said why; the lines read so far stay, and no "No data" row claims there were none.
        SizeTPMColumns(rule.Current());
        return;
    }
    if (!found) rule.AddRow("No data\t\t\t\t\t");
    rule.Finish({}, nullptr);
}
