// The weight-distance report (WDT): its frame. One section per jurisdiction that levies a weight-distance tax,
// chosen by the report's jurisdictions or by the year of its range, under the shared headings and column layout.
#include "reports/DV_Report.h"

#include "reports/DV_ReportContinuation.h"
#include "reports/ReportTexts.h"

#include "foundation/util/DateText.h"

#include <algorithm>

namespace {

const char* const kTaxingJurisdictions[] = {"AZ", "ID", "KY", "NM", "NY", "OR"};

} // namespace

void DV_Report::AddWDTHeadings(DV_Report& part) {
    RPT_Report& headings = part.ColumnHeadings();
    headings.AddRow(reports::Text(383));
    headings.AddRow("ID\tLBS\t" + distanceLabel + "\t\t" + currencyLabel + "/" + distanceLabel + "\t" + currencyLabel);
    headings.SetRowStyle("BottomLine", headings.GetRowCount() - 1);
}

void DV_Report::SizeWDTColumns(DV_Report& part) {
    const char* styles[] = {"ColUnit", "ColDist", "ColDist", "ColLoaded", "ColDPFLong", "ColDollars"};
    for (unsigned column = 0; column < 6; ++column) {
        SizeColumn(part, column, 10, true);
        SizeColumn(part.ColumnHeadings(), column, 10, true);
        part.SetColumnStyle(styles[column], column);
        part.ColumnHeadings().SetColumnStyle(styles[column], column);
    }
}

void DV_Report::GenerateWDTSection(const std::string& jurisdiction, DV_ReportContinuation& rule) {
    WDSection(*this, jurisdiction, rule);
}

void DV_Report::GenerateWDT() {
    DV_ReportContinuation rule(
        *this, 16000, [this](DV_Report& part) { AddWDTHeadings(part); },
        [this](DV_Report& part) { SizeWDTColumns(part); });
    auto taxing = [](const std::string& code) {
        return std::any_of(std::begin(kTaxingJurisdictions), std::end(kTaxingJurisdictions),
                           [&](const char* taxed) { return code == taxed; });
    };
    if (!jurisdictions.empty()) {
        for (const std::string& code : jurisdictions) {
            if (taxing(code)) {
                GenerateWDTSection(code, rule);
            } else {
                rule.AddRow("");
                rule.AddRow(reports::Text(219) + code + "\tN/A");
                rule.AddRow("");
            }
        }
    } else {
        // Arizona's tax ended with 1997, Idaho's with 2001.
        const int year = YearOfDate(LastDayAsRead());
        const int first = year < 1998 ? 0 : year <= 2001 ? 1 : 2;
        for (int at = first; at < 6; ++at) GenerateWDTSection(kTaxingJurisdictions[at], rule);
    }
    rule.Finish({}, nullptr);
}
