// The unit fleet history (UHY): one line per UnitHistory row in the report's range, the unit, the fleet it joined
// (or "Removed from " the fleet it left) and the date; continuation parts of 16,000 body rows. One statement
// in all, however long the history.
#include "reports/DV_Report.h"

#include "reports/DV_ReportContinuation.h"
#include "reports/ReportTexts.h"

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

void DV_Report::AddUHYHeadings(DV_Report& part) {
    RPT_Report& headings = part.ColumnHeadings();
    headings.AddRow(reports::Text(332));
    headings.SetRowStyle("BottomLine", headings.GetRowCount() - 1);
}

void DV_Report::SizeUHYColumns(DV_Report& part) {
    const char* styles[] = {"ColUnit", "ColFuel", "ColDate"};
    for (unsigned column = 0; column < 3; ++column) {
        SizeColumn(part, column, 10, true);
        SizeColumn(part.ColumnHeadings(), column, 10, true);
        part.SetColumnStyle(styles[column], column);
        part.ColumnHeadings().SetColumnStyle(styles[column], column);
    }
}

void DV_Report::GenerateUHY() {
    DV_ReportContinuation rule(
        *this, 16000, [this](DV_Report& part) { AddUHYHeadings(part); },
        [this](DV_Report& part) { SizeUHYColumns(part); });
    whereText = DateTerm("AssignmentDate", "UnitHistory");
    DB_Query query("UnitHistory", "RecordNumber, UnitID, FleetName, AssignmentDate");
    query.SetWhere(whereText);
    query.SetOrderBy(OrderBy("UnitHistory.RecordNumber"));
    if (!query.RunSelect()) {
        AddRow("No Data\t\t");
        return;
    }

    // The range's rows are read once; the fleet a removal left is the latest one its unit joined before it (by
    // record number) among the same rows, so one statement serves, however long the history.
    struct Entry {
        long record = 0;
        std::string unit, fleet, date;
        bool removal = false;
    };
    std::vector<Entry> entries;
    bool removals = false;
    while (query.FetchRow()) {
        Entry& entry = entries.emplace_back();
        query.GetLong(0, entry.record);
        query.GetString(1, entry.unit);
        entry.removal = query.IsNull(2);
        if (!entry.removal) query.GetString(2, entry.fleet);
        query.GetString(3, entry.date);
        removals = removals || entry.removal;
    }
    // A read that broke off is answered as a select that failed: lines of part of the history would name no
    // fleet for a removal whose assignment was not read.
    const bool broken = query.FetchFailed();
    query.CloseTable();
    if (broken) {
        AddRow("No Data\t\t");
        return;
    }

    std::map<std::string, std::vector<std::pair<long, const std::string*>>> joined;
    if (removals && fleets.empty()) {
        for (const Entry& entry : entries) {
            if (!entry.removal) joined[entry.unit].emplace_back(entry.record, &entry.fleet);
        }
        for (auto& [owner, rows] : joined) {
            std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        }
    }
    auto fleetLeft = [&](const std::string& unit, long record) -> std::string {
        const auto found = joined.find(unit);
        if (found == joined.end()) return {};
        const auto& rows = found->second;
        auto after = std::lower_bound(rows.begin(), rows.end(), record,
                                      [](const auto& row, long number) { return row.first < number; });
        return after == rows.begin() ? std::string() : *std::prev(after)->second;
    };

    bool any = false;
    for (const Entry& entry : entries) {
        // A full part is closed before the row is looked at, so a row that is then left out may still open the
        // next part (which then holds its headings alone).
        rule.BreakIfFull();
        if (!units.empty() && std::find(units.begin(), units.end(), entry.unit) == units.end()) continue;
        std::string text = entry.unit + "\t";
        if (!entry.removal) {
            if (!IsFleetSelected(entry.fleet)) continue;
            text += entry.fleet;
        } else {
            if (!fleets.empty()) continue;
            const std::string left = fleetLeft(entry.unit, entry.record);
            if (left.empty()) continue;  // the fleet it left was joined before the range
            text += "Removed from " + left;
        }
        rule.AddRow(text + "\t" + entry.date, nullptr, false);
        any = true;
    }
    if (!any) rule.AddRow("No Data\t\t");
    rule.Finish({}, any ? "BottomLine" : nullptr);
}
