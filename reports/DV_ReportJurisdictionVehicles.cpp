// Distance by jurisdiction and vehicle: JTR per truck (with taxable fuel and fuel) and JTL per trailer. Each
// jurisdiction is a block of one line per vehicle with a subtotal; a grand total ends the report. The distances
// per vehicle, jurisdiction and category and the fuel per unit and jurisdiction are the rows the work table
// TempTripFuelDist is filled with, read from their grouped selects without writing them first.
#include "reports/DV_Report.h"

#include "reports/DV_JurisTruckSummaryData.h"
#include "reports/DV_ReportContinuation.h"
#include "reports/ReportTexts.h"

#include <unordered_map>
#include <utility>

namespace {

void AddVehicleHeadings(DV_Report& part, bool trucks) {
    RPT_Report& headings = part.ColumnHeadings();
    headings.AddRow(reports::Text(trucks ? 216 : 1216));
    std::string second = trucks ? "Truck" : "Trailer";
    for (int i = 0; i < 7; ++i) second += "\t" + part.distanceLabel;
    if (trucks) second += "\t" + part.fuelLabel + "\t" + part.fuelLabel;
    headings.AddRow(second);
    headings.SetRowStyle("BottomLine", headings.GetRowCount() - 1);
}

void SizeVehicleColumns(DV_Report& part, bool trucks) {
    const unsigned count = trucks ? 10 : 8;
    for (unsigned column = 0; column < count; ++column) {
        const unsigned width = column == 0 ? 15 : 8;
        const char* style = column == 0 ? "ColUnit" : column <= 7 ? "ColDist" : "ColFuel";
        DV_Report::SizeColumn(part, column, width, column != 0);
        DV_Report::SizeColumn(part.ColumnHeadings(), column, width, column != 0);
        part.SetColumnStyle(style, column);
        part.ColumnHeadings().SetColumnStyle(style, column);
    }
}

void GenerateVehicles(DV_Report& report, bool trucks) {
    DV_JurisTruckSummaryData list(report.distanceUnitCode, report.fuelUnitCode);
    DV_ReportContinuation rule(
        report, 16000, [trucks](DV_Report& part) { AddVehicleHeadings(part, trucks); },
        [trucks](DV_Report& part) { SizeVehicleColumns(part, trucks); });
    // The rows the work table TempTripFuelDist would hold, read straight from the grouped select: distance per
    // vehicle, jurisdiction and category, and for trucks the fuel per unit and jurisdiction.
    // Keyed by unit, '\x1f' and jurisdiction: one hashed look-up per line.
    std::unordered_map<std::string, std::pair<double, double>> fuel;
    std::string fuelKey;
    auto keyOf = [&fuelKey](const std::string& unit, const std::string& jurisdiction) -> const std::string& {
        fuelKey.assign(unit).append(1, '\x1f').append(jurisdiction);
        return fuelKey;
    };
    if (trucks) {
        const std::string sumsTable = "(" + report.TruckGallonsSelect() + ") g";
        DB_Query sums(sumsTable.c_str(), "g.UnitID, g.Jurisdiction, g.Gallons, g.TaxableGallons");
        if (sums.RunSelect()) {
            std::string unit, jurisdiction;
            double gallons = 0, taxableGallons = 0;
            while (sums.FetchRow()) {
                sums.GetString(0, unit);
                sums.GetString(1, jurisdiction);
                gallons = taxableGallons = 0;
                if (!sums.IsNull(2)) sums.GetDouble(2, gallons);
                if (!sums.IsNull(3)) sums.GetDouble(3, taxableGallons);
                fuel[keyOf(unit, jurisdiction)] = {gallons, taxableGallons};
            }
            sums.CloseTable();
        }
    }
    std::string where = report.DateTerm("StartDate", "Trips");
    std::string table;
    if (trucks) {
        report.BuildRestrictionJoin(table, where, "TripLegs");
    } else {
        report.BuildTrailerRestrictionJoin(table, where, "TripLegs");
    }
    // Always by jurisdiction and vehicle, whatever the sort option.
    const std::string vehicleColumn = trucks ? "Trips.UnitID" : "Trips.Trailer";
    // Summed per jurisdiction and vehicle in the database, each distance category by its own conditional sum.
    // Legs under the old codes of Quebec and Newfoundland are listed, summed and selected under the current ones.
    const std::string jurisdictionColumn = DV_Report::CurrentJurisdiction("TripLegs.Jurisdiction");
    const std::string group = jurisdictionColumn + ", " + vehicleColumn;
    const std::string legMiles = "TripLegs.TollMiles + TripLegs.NonTollMiles";
    auto sumWhen = [&legMiles](const std::string& condition) {
        return "SUM(CASE WHEN " + condition + " THEN " + legMiles + " ELSE 0.0 END)";
    };
    DB_Query query(table.c_str(), (group + ", SUM(TripLegs.TollMiles), SUM(TripLegs.NonTollMiles), " +
                                   sumWhen("UPPER(TripLegs.Taxable) = 'Y'") + ", " +
                                   sumWhen("TripLegs.PermitNumber <> ''") + ", " +
                                   sumWhen("UPPER(TripLegs.Loaded) = 'Y'") + ", " +
                                   sumWhen("UPPER(TripLegs.Loaded) = 'N'"))
                                      .c_str());
    query.SetWhere(where);
    query.SetGroupBy(group);
    query.SetOrderBy(group);
    if (!query.RunSelect()) {
        SizeVehicleColumns(report, trucks);
        return;
    }
    DV_ReportRow* subtotal = list.AddKeyRow("Total for ", "");
    DV_ReportRow* work = list.AddRow();
    DV_ReportRow* total = list.AddRow();
    total->Key = "Total";
    total->Group = "SHOULD_BE_TOTAL";

    std::string text;
    auto line = [&](const DV_ReportRow* row, const char* style = nullptr) {
        if (trucks) {
            list.FormatTruckRow(text, row);
        } else {
            list.FormatTrailerRow(text, row);
        }
        rule.AddRow(text, style, false);
    };
    std::string currentJurisdiction, currentVehicle;
    // A vehicle with distance or taxable fuel in the jurisdiction gets its line and counts in the subtotal.
    auto emit = [&] {
        if (currentVehicle.empty()) return;
        if (work->TollDistance > 0 || work->NonTollDistance > 0 || work->TaxableFuel > 0) {
            line(work);
            DV_ReportData::AddToTotal(subtotal, work);
        }
    };
    auto closeJurisdiction = [&] {
        emit();
        currentVehicle.clear();
        line(subtotal);
        DV_ReportData::AddToTotal(total, subtotal);
    };

    std::string jurisdiction, vehicle;
    double toll = 0, nonToll = 0, gallons = 0, taxableGallons = 0;
    double categories[4] = {};  // taxable, permit, loaded and unloaded distance
    auto addCategories = [&] {
        list.AddDistanceCategories(work, categories[0], "Y", "", "");
        list.AddDistanceCategories(work, categories[1], "", "P", "");
        list.AddDistanceCategories(work, categories[2], "", "", "Y");
        list.AddDistanceCategories(work, categories[3], "", "", "N");
    };
    while (query.FetchRow()) {
        query.GetString(0, jurisdiction);
        if (!report.IsJurisdictionSelected(jurisdiction)) continue;
        // Once per row: the lines that a row adds (up to six) stay in the part, which may so end a few lines
        // beyond its limit.
        rule.BreakIfFull();
        query.GetString(1, vehicle);
        toll = nonToll = gallons = taxableGallons = 0;
        if (!query.IsNull(2)) query.GetDouble(2, toll);
        if (!query.IsNull(3)) query.GetDouble(3, nonToll);
        for (int i = 0; i < 4; ++i) {
            categories[i] = 0;
            if (!query.IsNull(4 + i)) query.GetDouble(4 + i, categories[i]);
        }

        if (jurisdiction != currentJurisdiction) {
            if (!currentJurisdiction.empty()) {
                closeJurisdiction();
                rule.AddRow("", "BottomLine", false);
            }
            DV_ReportData::ResetRow(subtotal);
            subtotal->Key = subtotal->Unit = "Total for " + jurisdiction;
            rule.AddRow("", nullptr, false);
            rule.AddRow(reports::Text(219) + jurisdiction, nullptr, false);
            rule.AddRow("", nullptr, false);
        }
        if (vehicle == currentVehicle && jurisdiction == currentJurisdiction) {
            list.SetDistance(work, toll, nonToll, jurisdiction, "", true);
            addCategories();
            continue;
        }
        emit();
        currentJurisdiction = jurisdiction;
        list.SetDistance(work, toll, nonToll, jurisdiction, "", false);
        addCategories();
        if (trucks) {
            // The fuel is looked up once per line, not once per grouped row.
            if (const auto found = fuel.find(keyOf(vehicle, jurisdiction)); found != fuel.end()) {
                gallons = found->second.first;
                taxableGallons = found->second.second;
            }
            list.SetFuel(work, gallons, taxableGallons, "Diesel", nullptr);
        }
        work->Unit = vehicle;
        work->KeyName = jurisdiction;
        currentVehicle = vehicle;
    }
    const bool broken = query.FetchFailed();
    query.CloseTable();
    if (broken) {
        // A read that broke off ends the report as a select that cannot be run does (the database layer has said
        // why): the lines written so far stay, but neither the vehicle being summed, nor a subtotal or total of
        // part of the rows, nor "No data" for rows that were never read.
        SizeVehicleColumns(rule.Current(), trucks);
        return;
    }
    if (!currentJurisdiction.empty()) {
        closeJurisdiction();
        line(total, "Total");
    } else {
        rule.AddRow("No data", nullptr, false);
    }
    rule.Finish({}, nullptr);
}

} // namespace

void DV_Report::AddJTRHeadings(DV_Report& part) { AddVehicleHeadings(part, true); }
void DV_Report::SizeJTRColumns(DV_Report& part) { SizeVehicleColumns(part, true); }
void DV_Report::AddJTLHeadings(DV_Report& part) { AddVehicleHeadings(part, false); }
void DV_Report::SizeJTLColumns(DV_Report& part) { SizeVehicleColumns(part, false); }

void DV_Report::GenerateJTR() { GenerateVehicles(*this, true); }
void DV_Report::GenerateJTL() { GenerateVehicles(*this, false); }
