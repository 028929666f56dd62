#include "foundation/report/RPT_Row.h"

#include <algorithm>
#include <cassert>

RPT_Row::RPT_Row(std::string_view text, const RPT_Style* style)
    : text_(text), style_(style),
      cellCount_(1 + static_cast<std::uint32_t>(std::count(text.begin(), text.end(), '\t'))) {}

void RPT_Row::MakeCellSlots() {
    if (cells_.empty()) cells_.resize(cellCount_);
}

const RPT_Style* RPT_Row::GetCellStyle(std::uint32_t cell) const {
    return cell < cells_.size() ? cells_[cell].style : nullptr;
}

void RPT_Row::SetCellStyle(std::uint32_t cell, const RPT_Style* style) {
    assert(cell < cells_.size());
    cells_[cell].style = style;
}
