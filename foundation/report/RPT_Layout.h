// Where a framed report's sections land on its sheet: title rows, then column headings, then the body, with the
// column widths, page breaks and the styles that format each cell. Shared by the window and the exporters.
#pragma once

#include "foundation/report/RPT_CellFormat.h"
#include "foundation/report/RPT_RptWFtrs.h"

#include <cstdint>
#include <vector>

// The styles laid on one cell, in the order they apply, with the edges of each style's range that the cell is on.
struct RPT_CellStyles {
    enum Section : std::uint8_t { None, Title, Headings, Body };
    Section section = None;
    const RPT_Style* layer[4] = {}; // section default, column, row, cell
    std::uint8_t edges[4] = {};

    RPT_CellFormat Compose() const;
    bool operator<(const RPT_CellStyles& other) const;
};

// Rows and columns here count from 0: sheet row 0 is the first title row.
class RPT_Layout {
public:
    explicit RPT_Layout(const RPT_RptWFtrs& report);

    std::uint32_t TitleRows() const { return t_; }
    std::uint32_t HeadingRows() const { return h_; }
    std::uint32_t BodyRows() const { return r_; }
    std::uint32_t Columns() const { return c_; }
    std::uint32_t SheetRows() const { return t_ + h_ + r_; }
    const RPT_RptWFtrs& Report() const { return report_; }

    // The report row shown on that sheet row, with its section; nullptr past the last row.
    const RPT_Row* RowAt(std::uint32_t sheetRow, RPT_CellStyles::Section* section = nullptr) const;
    // The column's width in characters: 2 more than the wider of the body's and the headings' width, or 0
    // (the sheet's default) when both are 0.
    std::uint32_t ColumnWidth(std::uint32_t column) const;
    // The sheet rows that begin a new printed page, in the order stored; breaks outside the body are dropped.
    std::vector<std::uint32_t> PageBreakRows() const;
    // The styles that format the cell; a cell that no section style reaches has none.
    RPT_CellStyles StylesAt(std::uint32_t sheetRow, std::uint32_t column) const;
    // True when some style of the sheet shades cells or draws dotted lines, so the print keeps its colours.
    bool UsesColor() const;

private:
    const RPT_RptWFtrs& report_;
    std::uint32_t t_, h_, r_, c_;
};
