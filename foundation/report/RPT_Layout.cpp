#include "foundation/report/RPT_Layout.h"

#include <algorithm>
#include <tuple>

namespace {

std::uint8_t Edges(std::uint32_t row, std::uint32_t rows, std::uint32_t col, std::uint32_t cols) {
    std::uint8_t e = 0;
    if (row == 0) e |= RPT_EdgeTop;
    if (row + 1 == rows) e |= RPT_EdgeBottom;
    if (col == 0) e |= RPT_EdgeLeft;
    if (col + 1 == cols) e |= RPT_EdgeRight;
    return e;
}

bool HasOutline(const RPT_Style* style) {
    const auto* s = dynamic_cast<const RPT_RWFStyle*>(style);
    return s && (s->GetBorder() & RPT_BorderOutline);
}

} // namespace

RPT_CellFormat RPT_CellStyles::Compose() const {
    RPT_CellFormat format;
    for (int i = 0; i < 4; ++i) format.Apply(layer[i], edges[i]);
    return format;
}

bool RPT_CellStyles::operator<(const RPT_CellStyles& o) const {
    return std::tie(section, layer[0], layer[1], layer[2], layer[3], edges[0], edges[1], edges[2], edges[3]) <
           std::tie(o.section, o.layer[0], o.layer[1], o.layer[2], o.layer[3], o.edges[0], o.edges[1], o.edges[2],
                    o.edges[3]);
}

RPT_Layout::RPT_Layout(const RPT_RptWFtrs& report)
    : report_(report), t_(report.Title().GetRowCount()), h_(report.ColumnHeadings().GetRowCount()),
      r_(report.GetRowCount()), c_(report.GetColumnCount()) {}

const RPT_Row* RPT_Layout::RowAt(std::uint32_t sheetRow, RPT_CellStyles::Section* section) const {
    auto put = [section](RPT_CellStyles::Section s) {
        if (section) *section = s;
    };
    if (sheetRow < t_) return put(RPT_CellStyles::Title), report_.Title().GetRow(sheetRow);
    if (sheetRow < t_ + h_) return put(RPT_CellStyles::Headings), report_.ColumnHeadings().GetRow(sheetRow - t_);
    if (sheetRow < t_ + h_ + r_) return put(RPT_CellStyles::Body), report_.GetRow(sheetRow - t_ - h_);
    put(RPT_CellStyles::None);
    return nullptr;
}

std::uint32_t RPT_Layout::ColumnWidth(std::uint32_t column) const {
    const std::uint32_t w = std::max(report_.GetColumnWidth(column), report_.ColumnHeadings().GetColumnWidth(column));
    return w ? w + 2 : 0;
}

std::vector<std::uint32_t> RPT_Layout::PageBreakRows() const {
    std::vector<std::uint32_t> rows;
    for (std::uint32_t i = 0; i < report_.GetPageBreakCount(); ++i) {
        const std::int32_t p = report_.GetPageBreak(i);
        if (p >= 0 && static_cast<std::uint32_t>(p) < r_) rows.push_back(static_cast<std::uint32_t>(p) + t_ + h_);
    }
    return rows;
}

RPT_CellStyles RPT_Layout::StylesAt(std::uint32_t sheetRow, std::uint32_t column) const {
    RPT_CellStyles s;
    if (column >= c_ || sheetRow >= SheetRows()) return s;
    if (sheetRow < t_) {
        // Title rows take the section's default and their own row style over the body's columns, nothing else.
        s.section = RPT_CellStyles::Title;
        const RPT_Report& title = report_.Title();
        s.layer[0] = title.GetDefaultStyle();
        s.edges[0] = Edges(sheetRow, t_, column, c_);
        s.layer[2] = title.GetRowStyle(sheetRow);
        s.edges[2] = Edges(0, 1, column, c_);
    } else {
        const bool body = sheetRow >= t_ + h_;
        const RPT_Report& section = body ? static_cast<const RPT_Report&>(report_) : report_.ColumnHeadings();
        const std::uint32_t row = body ? sheetRow - t_ - h_ : sheetRow - t_;
        const std::uint32_t rows = body ? r_ : h_;
        const std::uint32_t k = section.GetColumnCount();
        s.section = body ? RPT_CellStyles::Body : RPT_CellStyles::Headings;
        if (column < k) {
            s.layer[0] = section.GetDefaultStyle();
            s.edges[0] = Edges(row, rows, column, k);
            s.layer[1] = section.GetColumnStyle(column);
            s.edges[1] = Edges(row, rows, 0, 1);
            s.layer[2] = section.GetRowStyle(row);
            s.edges[2] = Edges(0, 1, column, k);
            s.layer[3] = section.GetCellStyle(row, column);
            s.edges[3] = Edges(0, 1, 0, 1);
        }
    }
    // Edges matter only to an outline border; dropping them otherwise keeps equal cells equal.
    for (int i = 0; i < 4; ++i)
        if (!HasOutline(s.layer[i])) s.edges[i] = 0;
    return s;
}

bool RPT_Layout::UsesColor() const {
    // Every style that reaches a cell is a section default, a column, row or cell style of a shown section.
    auto colors = [](const RPT_Style* style) {
        RPT_CellFormat f;
        f.Apply(style, 0);
        return f.usesColor;
    };
    auto sectionColors = [&](const RPT_Report& s, bool columnsAndCells) {
        if (s.GetRowCount() == 0) return false;
        if (colors(s.GetDefaultStyle())) return true;
        for (std::uint32_t j = 0; j < s.GetRowCount(); ++j) {
            if (colors(s.GetRowStyle(j))) return true;
            if (!columnsAndCells || !s.GetRow(j)->HasCellSlots()) continue;
            for (std::uint32_t i = 0; i < s.GetRow(j)->GetCellCount(); ++i)
                if (colors(s.GetCellStyle(j, i))) return true;
        }
        if (columnsAndCells)
            for (std::uint32_t i = 0; i < s.GetColumnCount(); ++i)
                if (colors(s.GetColumnStyle(i))) return true;
        return false;
    };
    return sectionColors(report_.Title(), false) || sectionColors(report_.ColumnHeadings(), true) ||
           sectionColors(report_, true);
}
