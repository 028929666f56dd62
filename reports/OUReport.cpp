#include "reports/OUReport.h"

#include "reports/ReportTexts.h"
#include "reports/ReportWorkTables.h"

#include "foundation/db/DB_Query.h"
#include "foundation/util/Conversions.h"
#include "foundation/util/NumberText.h"
#include "tax/TaxWorkTables.h"

#include <cstdio>

namespace {

std::string F(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%f", value);
    return text;
}

double Number(const DB_Query& query, int position) {
    double value = 0;
    if (!query.IsNull(position)) query.GetDouble(position, value);
    return value;
}

} // namespace

OUReport::OUReport() : OOReport(1, "OVU") {}

bool OUReport::GetFleetTotals(OOUnitSummary& summary) {
    summary = OOUnitSummary{};
    DB_Query query;
    query.SetTable("OOTaxData");
    query.SetColumns("SUM(OOTaxData.TotalMiles), SUM(OOTaxData.TaxableGallons)");
    if (!query.RunSelect()) return false;
    const bool any = query.FetchNext();
    if (any) {
        summary.distance = Number(query, 0);
        summary.fuel = Number(query, 1);
    }
    query.CloseTable();
    if (!any || (summary.distance == 0 && summary.fuel == 0)) return false;
    if (kilometres) summary.distance = ConvertDistance(summary.distance, 'M', 'K');
    summary.distance = RoundDecimal(summary.distance, 1);
    if (liters) summary.fuel = ConvertVolume(summary.fuel, 'G', 'L', false);
    summary.fuel = RoundDecimal(summary.fuel, 0);
    if (summary.fuel != 0) summary.average = RoundDecimal(summary.distance / summary.fuel, 4);
    return true;
}

namespace {

const char* const kFrom = "OOTaxData JOIN Units ON OOTaxData.Unit=Units.ID JOIN FuelTypes ON "
                          "Units.FuelType=FuelTypes.Name";

} // namespace

bool OUReport::ReadUnitRows(std::unordered_map<std::string, std::vector<OOStateRow>>& rows) const {
    rows.clear();
    // A unit's legs and fuel under the old codes of Quebec and Newfoundland make one row with those under the
    // current codes, as in every other report: apart, the distance stood on one row and the fuel on the other.
    const std::string state = CurrentJurisdiction("OOTaxData.State");
    DB_Query query;
    query.SetTable(kFrom);
    query.SetColumns(state + ", SUM(OOTaxData.TotalMiles), SUM(OOTaxData.TaxableMiles), SUM(OOTaxData.LoadedMiles), "
                     "SUM(OOTaxData.TaxPaidGallons), OOTaxData.Unit");
    query.SetGroupBy("OOTaxData.Unit, " + state + ", OOTaxData.TollMiles");
    query.SetOrderBy(state + ", OOTaxData.TollMiles");
    if (!query.RunSelect()) return false;
    std::string unit;
    while (query.FetchNext()) {
        query.GetString(5, unit);
        ReadStateRow(query, rows[unit].emplace_back(), true);
    }
    const bool broken = query.FetchFailed();
    query.CloseTable();
    if (broken) rows.clear();
    return !broken;
}

void OUReport::WriteOverUnderHeadings(DV_Report& part) const {
    RPT_Report& headings = part.ColumnHeadings();
    headings.AddRow(reports::Text(193));
    headings.AddRow("\t\t" + distanceName + "\t" + fuelName + "\t" + fuelName + "\t\t" + fuelName + "\t");
    headings.AddRow(reports::Text(194));
    headings.SetRowStyle("BottomLine", headings.GetRowCount() - 1);
}

void OUReport::FinishOverUnderColumns(DV_Report& part) const {
    const unsigned widths[] = {10, 16, 12, 12, 12, 12, 12, 12};
    const char* styles[] = {"ColJurisAbbrev", "ColUnit", "ColDist", "ColFuel",
                            "ColFuel",        "ColPlusMinus", "ColFuel", "ColPlusMinus"};
    for (unsigned column = 0; column < 8; ++column) {
        DV_Report::SizeColumn(part, column, widths[column], true);
        part.SetColumnStyle(styles[column], column);
        part.ColumnHeadings().SetColumnStyle(styles[column], column);
    }
}

void OUReport::Generate() {
    // The work tables start empty: rows left of an earlier run would be counted twice.
    if (!EmptyReportWorkTable("TmpOODist") || !EmptyReportWorkTable("TmpOOFuel") ||
        !EmptyReportWorkTable("OOTaxData") || !PrepareTaxWorkTables() || !EmptyTaxWorkTable("WDTaxData") ||
        !BuildTaxData() || !BuildWeightDistanceData()) {
        success = false;
        return;
    }
    WriteOverUnderHeadings(*this);

    // The fleet chosen labels the selection (the report reads it first, before its sub-fleets), whatever the
    // sub-fleets' names.
    const std::string fleetLabel = fleets.empty() ? "Entire Company" : fleets.front();
    const std::string averageText = Option("DistUnitsReport") + "P" + Option("FuelUnitsReport");

    OOUnitSummary selection;
    if (!GetFleetTotals(selection)) {
        AddRow(" ");
        AddRow("No data", "BottomLine");
        FinishOverUnderColumns(*this);
        return;
    }
    const double fleetAverage = selection.fuel > 0 ? selection.distance / selection.fuel : 0;
    AddRow(" ");
    AddRow("Totals for\tFleet\t" + F(selection.distance) + "\t" + F(selection.fuel) + "\t" + F(fleetAverage) + "\t" +
           averageText + "\t\t", "BottomLine");
    SetCellStyle("ColDPF", GetRowCount() - 1, 4);
    SetCellStyle("ColFuelType", GetRowCount() - 1, 5);

    // Distance (the loaded and unloaded parts together) and tax-paid fuel of a row, in the report's units.
    auto figures = [this](const OOStateRow& row, double& distance, double& fuel) {
        distance = row.loaded + row.unloaded;
        if (kilometres) distance = ConvertDistance(distance, 'M', 'K');
        distance = RoundDecimal(distance, 1);
        fuel = liters ? ConvertVolume(row.taxPaid, 'G', 'L', false) : row.taxPaid;
        fuel = RoundDecimal(fuel, 0);
    };
    auto calculated = [](double distance, double average) { return average > 0 ? distance / average : 0.0; };

    {
        // The old codes of Quebec and Newfoundland count under the current ones.
        const std::string state = CurrentJurisdiction("OOTaxData.State");
        DB_Query sums;
        sums.SetTable(kFrom);
        sums.SetColumns(state + ", SUM(OOTaxData.TotalMiles), SUM(OOTaxData.TaxableMiles), "
                        "SUM(OOTaxData.LoadedMiles), SUM(OOTaxData.TaxPaidGallons)");
        sums.SetGroupBy(state);
        sums.SetOrderBy(state);
        if (!sums.RunSelect()) return;
        while (sums.FetchNext()) {
            OOStateRow row;
            ReadStateRow(sums, row, true);
            double distance = 0, fuel = 0;
            figures(row, distance, fuel);
            const double used = calculated(distance, fleetAverage);
            AddRow(row.state + "\t" + fleetLabel + "\t" + F(distance) + "\t" + F(fuel) + "\t" + F(used) + "\t" +
                   F(fuel - used));
        }
        sums.CloseTable();
    }

    DB_Query unitsQuery;
    unitsQuery.SetTable("Units");
    unitsQuery.SetColumns("DISTINCT ID");
    unitsQuery.SetOrderBy("ID");
    if (!unitsQuery.RunSelect()) {
        FinishOverUnderColumns(*this);
        return;
    }
    DV_Report* current = this;
    int part = 1;
    std::string unit;
    // Every unit's rows come from one pass over OOTaxData, made at the first unit with totals: a select per unit
    // read the whole table again for each unit. They are kept only when read whole; a read that fails or breaks off
    // leaves the unit without rows and separator, as its own select failing did, and the next unit reads again.
    std::unordered_map<std::string, std::vector<OOStateRow>> unitRows;
    bool unitRowsRead = false;
    while (unitsQuery.FetchNext()) {
        if (current->GetRowCount() >= 16000) {
            FinishOverUnderColumns(*current);
            ++part;
            auto* next = new DV_Report("OVU", part);
            current->next = next;
            current = next;
            WriteOverUnderHeadings(*current);
        }
        unitsQuery.GetString(0, unit);
        OOUnitSummary summary;
        if (!GetUnitTotals(unit, summary, true)) continue;
        const double unitAverage = summary.fuel > 0 ? summary.distance / summary.fuel : 0;
        current->AddRow(" ");
        current->AddRow("Totals for\t " + unit + "\t" + F(summary.distance) + "\t" + F(summary.fuel) + "\t" +
                        F(unitAverage) + "\t" + averageText + "\t\t", "BottomLine");
        current->SetCellStyle("ColDPF", current->GetRowCount() - 1, 4);
        current->SetCellStyle("ColFuelType", current->GetRowCount() - 1, 5);
        if (!unitRowsRead && !(unitRowsRead = ReadUnitRows(unitRows))) continue;
        static const std::vector<OOStateRow> kNoRows;
        const auto found = unitRows.find(unit);
        for (const OOStateRow& row : found == unitRows.end() ? kNoRows : found->second) {
            double distance = 0, fuel = 0;
            figures(row, distance, fuel);
            const double atFleet = calculated(distance, fleetAverage);
            const double atUnit = calculated(distance, unitAverage);
            current->AddRow(row.state + "\t " + unit + "\t" + F(distance) + "\t" + F(fuel) + "\t" + F(atFleet) + "\t" +
                            F(fuel - atFleet) + "\t" + F(atUnit) + "\t" + F(fuel - atUnit));
        }
        if (unitPageBreak) {
            current->AddPageBreak(static_cast<std::int32_t>(current->GetRowCount()) - 1);
        } else {
            current->AddRow("");
        }
    }
    unitsQuery.CloseTable();
    FinishOverUnderColumns(*current);
}
