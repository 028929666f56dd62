// A framed report: the body (the report itself) with page-header, title, column-heading and page-footer
// sections, each a report of its own. Every report the program shows is one of these.
#pragma once

#include "foundation/report/RPT_Report.h"

class RPT_RptWFtrs : public RPT_Report {
public:
    // The body and the four sections all start empty with the same style list and default style name.
    explicit RPT_RptWFtrs(RPT_StyleList* styles = nullptr, RPT_Text defaultStyle = std::nullopt);
    ~RPT_RptWFtrs() override;

    // Adds a body row like RPT_Report::AddRow, except that a row whose style has one of the column-keeping
    // alignment bits (first 0x0100, else last 0x0200, else middle 0x0040, taken on the column count before the
    // row) leaves that column's width as it was.
    int AddRow(RPT_Text text, RPT_Text style = std::nullopt) override;

    // Rows of the page header and footer are whole printed lines; title and heading cells line up with the
    // body's columns.
    RPT_Report& PageHeader() { return pageHeader_; }
    RPT_Report& Title() { return title_; }
    RPT_Report& ColumnHeadings() { return columnHeadings_; }
    RPT_Report& PageFooter() { return pageFooter_; }
    const RPT_Report& PageHeader() const { return pageHeader_; }
    const RPT_Report& Title() const { return title_; }
    const RPT_Report& ColumnHeadings() const { return columnHeadings_; }
    const RPT_Report& PageFooter() const { return pageFooter_; }

private:
    RPT_Report pageHeader_;
    RPT_Report title_;
    RPT_Report columnHeadings_;
    RPT_Report pageFooter_;
};
