// The late data report (LAT): for the report's date range, the legs and purchases already filed with a quarterly
// return and the quarter that took them, those not filed yet, and the legs not filed with a weight-distance
// return. Single legs and stops, by trip and jurisdiction (sorted here, not by the database); continuation parts of
// 16,000 body rows.
#include "reports/DV_Report.h"

#include "reports/DV_ReportContinuation.h"
#include "reports/ReportTexts.h"

#include "foundation/util/Conversions.h"

#include <algorithm>
#include <charconv>
#include <utility>
#include <vector>

namespace {

// A number as the text stream writes it by default (six significant digits).
std::string Number(double value) {
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 6);
    return std::string(text, end.ptr);
}

} // namespace

void DV_Report::AddLATHeadings(DV_Report& part) {
    RPT_Report& headings = part.ColumnHeadings();
    headings.AddRow(std::string("Trip\tUnit\tDate\tJurisdiction\t") + (kilometres ? "Kms\t" : "Miles\t") +
                    (liters ? "Liters\t" : "Gallons\t") + "Reporting Period");
    headings.SetRowStyle("BottomLine", headings.GetRowCount() - 1);
}

void DV_Report::SizeLATColumns(DV_Report& part) {
    const int widths[] = {17, 17, 0, 0, 10, 10, 16};
    const char* styles[] = {"ColTrip", "ColUnit", "ColDate", "ColJurisAbbrev", "ColDist", "ColFuel", "ColFuel"};
    for (unsigned column = 0; column < 7; ++column) {
        if (widths[column] > 0) {
            SizeColumn(part, column, widths[column], false);
            SizeColumn(part.ColumnHeadings(), column, widths[column], false);
        }
        part.SetColumnStyle(styles[column], column);
        part.ColumnHeadings().SetColumnStyle(styles[column], column);
    }
}

void DV_Report::GenerateLAT(bool first, bool second, bool third) {
    DV_ReportContinuation rule(
        *this, 16000, [this](DV_Report& part) { AddLATHeadings(part); },
        [this](DV_Report& part) { SizeLATColumns(part); });
    const char distanceUnit = kilometres ? 'K' : 'M';
    const char volumeUnit = liters ? 'L' : 'G';

    struct Section {
        bool chosen;
        const char* condition;
        int titles[2];
        const char* noData;
        bool stops;
        bool period;
    };
    const Section sections[] = {
        {first, "TABLE.CloseOutQuarter IS NOT NULL AND TABLE.CloseOutQuarter <> 0", {325, 326}, "No data\t\t\t\t\t\t",
         true, true},
        {second, "TABLE.CloseOutQuarter IS NULL OR TABLE.CloseOutQuarter = 0", {327, 338},
         "No late data\t\t\t\t\t\t", true, false},
        {third, "TABLE.CloseOutWDMonth IS NULL OR TABLE.CloseOutWDMonth = 0", {329, 330},
         "No late data\t\t\t\t\t\t", false, false},
    };
    for (const Section& section : sections) {
        if (!section.chosen) continue;
        bool any = false;
        for (const bool stops : {false, true}) {
            if (stops && !section.stops) break;
            const char* table = stops ? "TripStops" : "TripLegs";
            std::string condition = section.condition;
            for (std::size_t at = condition.find("TABLE"); at != std::string::npos; at = condition.find("TABLE"))
                condition.replace(at, 5, table);
            std::string where = DateTerm(stops ? "StopDate" : "EnterDate", table);
            where += (where.empty() ? "(" : " AND (") + condition + ") AND " +
                     (stops ? "TripStops.Gallons > 0" : "TripLegs.TollMiles + TripLegs.NonTollMiles > 0");
            std::string columns = stops ? "Trips.Number, Trips.UnitID, TripStops.StopDate, TripStops.Jurisdiction, "
                                          "TripStops.Gallons"
                                        : "Trips.Number, Trips.UnitID, TripLegs.EnterDate, TripLegs.Jurisdiction, "
                                          "TripLegs.TollMiles + TripLegs.NonTollMiles";
            if (section.period) columns += std::string(", ") + table + ".CloseOutQuarter, " + table + ".CloseOutYear";
            const std::string from = std::string("Trips JOIN ") + table + " ON " + table + ".TripNumber=Trips.Number";
            DB_Query query(from.c_str(), columns.c_str());
            query.SetWhere(where);
            // Read in the order the engine has; sorted below by trip and jurisdiction, byte by byte.
            if (!query.RunSelect()) return;  // the database layer has said why; the report shows what it has
            if (!stops) {
                // A full part ends before the section's title, which so stays with its first rows unless the
                // part had fewer than three rows left (the title rows are not checked; the first row then breaks).
                rule.BreakIfFull();
                rule.AddRow("", nullptr, false);
                rule.AddRow(reports::Text(section.titles[0]), "HeaderSection", false);
                rule.AddRow(reports::Text(section.titles[1]), "HeaderSection", false);
            }
            // Each line's sort key (trip, a zero byte, jurisdiction) and its text.
            std::vector<std::pair<std::string, std::string>> lines;
            std::string text, trip, unit, date, jurisdiction;
            double amount = 0;
            short quarter = 0, year = 0;
            while (query.FetchRow()) {
                query.GetString(0, trip);
                query.GetString(1, unit);
                query.GetString(2, date);
                query.GetString(3, jurisdiction);
                query.GetDouble(4, amount);
                text.assign(1, ' ').append(trip).append("\t ").append(unit).append(1, '\t').append(date);
                text.append(1, '\t').append(jurisdiction).append(1, '\t');
                if (stops) {
                    text.append(1, '\t').append(Number(ConvertVolume(amount, 'G', volumeUnit, false)));
                } else {
                    text.append(Number(ConvertDistance(amount, 'M', distanceUnit)));
                }
                if (section.period) {
                    query.GetShort(5, quarter);
                    query.GetShort(6, year);
                    text.append(stops ? "\t" : "\t\t").append(std::to_string(quarter)).append(" Qtr ");
                    text.append(std::to_string(year));
                }
                std::string key;
                key.reserve(trip.size() + 1 + jurisdiction.size());
                key.append(trip).append(1, '\0').append(jurisdiction);
                lines.emplace_back(std::move(key), text);
            }
            const bool broken = query.FetchFailed();
            query.CloseTable();
            // A read that broke off ends the report as a statement that cannot be opened does (the database layer
            // has said why): a part of the rows, or a "no data" row, would pass for the whole.
            if (broken) return;
            std::stable_sort(lines.begin(), lines.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
            for (const auto& line : lines) rule.AddRow(line.second);
            any = any || !lines.empty();
        }
        // Like the section's title, its "no data" row stays where the title is.
        if (!any) rule.AddRow(section.noData, nullptr, false);
    }
    SizeLATColumns(rule.Current());
}
