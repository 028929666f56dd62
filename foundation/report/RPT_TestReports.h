// Small framed reports for the report tests: a style list like the database reports' and a report with title,
// heading, body and footer rows.
#pragma once

#include "foundation/report/RPT_RWFStyle.h"
#include "foundation/report/RPT_RptWFtrs.h"
#include "foundation/report/RPT_StyleList.h"

#include <memory>
#include <string>

namespace rpt_test {

// "Default", "Title" (bold 14), "Header" (centre, thin bottom, grey shading), "PageHeader", "PageFooter" (page
// number and date), "ColDollars" (right, number format), "BottomLine" (thin top), "Red" (red text).
inline std::unique_ptr<RPT_StyleList> MakeStyles() {
    auto list = std::make_unique<RPT_StyleList>();
    auto add = [&](std::unique_ptr<RPT_RWFStyle> s) { list->Add(std::move(s)); };
    add(std::make_unique<RPT_RWFStyle>("Default"));
    auto title = std::make_unique<RPT_RWFStyle>("Title");
    title->SetFont("DejaVu Sans", RPT_Bold, 14);
    add(std::move(title));
    auto header = std::make_unique<RPT_RWFStyle>("Header", nullptr, RPT_AlignCenter, 0x42);
    header->SetPatternColor(0x00C0C0C0);
    add(std::move(header));
    auto pageHeader = std::make_unique<RPT_RWFStyle>("PageHeader");
    pageHeader->SetFont("DejaVu Sans", RPT_Bold, 8);
    add(std::move(pageHeader));
    add(std::make_unique<RPT_RWFStyle>("PageFooter", nullptr, RPT_FooterPage | RPT_FooterDate));
    add(std::make_unique<RPT_RWFStyle>("ColDollars", nullptr, RPT_AlignRight, 0, "#,##0.00"));
    add(std::make_unique<RPT_RWFStyle>("BottomLine", nullptr, 0, 0x22));
    auto red = std::make_unique<RPT_RWFStyle>("Red");
    red->SetTextColor(0x000000FF);
    add(std::move(red));
    return list;
}

// Part `part` of a fuel report: two title rows, one heading row and `rows` body rows of unit, state, miles and
// dollars; the body's third column carries "ColDollars".
inline std::unique_ptr<RPT_RptWFtrs> MakeReport(RPT_StyleList& list, int part, int rows) {
    auto report = std::make_unique<RPT_RptWFtrs>(&list, "Default");
    report->PageHeader().SetDefaultStyle("PageHeader");
    report->PageHeader().AddRow("Acme Trucking");
    report->Title().SetDefaultStyle("Title");
    report->Title().AddRow("Fuel by jurisdiction");
    report->Title().AddRow("Quarter 2, 2026 - part " + std::to_string(part));
    report->ColumnHeadings().SetDefaultStyle("Header");
    report->ColumnHeadings().AddRow("Unit\tState\tMiles\tDollars");
    report->PageFooter().SetDefaultStyle("PageFooter");
    report->PageFooter().AddRow("Prepared by Dervane");
    for (int i = 0; i < rows; ++i)
        report->AddRow("U" + std::to_string(part) + "-" + std::to_string(i) + "\tOH\t" + std::to_string(100 + i) +
                       "\t" + std::to_string(i) + ".50");
    report->SetColumnStyle("ColDollars", 3);
    return report;
}

} // namespace rpt_test
