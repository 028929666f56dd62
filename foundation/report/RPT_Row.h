// One report row: its own copy of a tab-separated line, its style, and cell-style slots made on first use.
#pragma once

#include "foundation/report/RPT_Cell.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class RPT_Style;

class RPT_Row {
public:
    RPT_Row(std::string_view text, const RPT_Style* style);

    const std::string& GetText() const { return text_; }
    const RPT_Style* GetStyle() const { return style_; }
    void SetStyle(const RPT_Style* style) { style_ = style; }
    // 1 plus the number of tab characters in the text.
    std::uint32_t GetCellCount() const { return cellCount_; }

    bool HasCellSlots() const { return !cells_.empty(); }
    // Creates one slot per cell (style none) when the row has none yet.
    void MakeCellSlots();
    // The cell's style; nullptr when the row has no slots or the index is not below the cell count.
    const RPT_Style* GetCellStyle(std::uint32_t cell) const;
    // Precondition: the slots exist and cell is below the cell count.
    void SetCellStyle(std::uint32_t cell, const RPT_Style* style);

    // Calls fn(index, text) for each cell from left to right.
    template <class Fn> void ForEachCell(Fn&& fn) const {
        std::string_view rest = text_;
        for (std::uint32_t i = 0;; ++i) {
            const auto tab = rest.find('\t');
            fn(i, rest.substr(0, tab));
            if (tab == std::string_view::npos) break;
            rest.remove_prefix(tab + 1);
        }
    }

private:
    std::string text_;
    const RPT_Style* style_;
    std::uint32_t cellCount_;
    std::vector<RPT_Cell> cells_;
};
