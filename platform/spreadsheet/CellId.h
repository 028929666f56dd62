// A cell anywhere in the workbook: sheet, row, column packed into one number.
#pragma once

#include <cstdint>

namespace platform::ss {

using CellId = std::uint64_t;
inline CellId MakeCellId(int sheet, int row, int col) {
    return (static_cast<std::uint64_t>(sheet) << 36) | (static_cast<std::uint64_t>(row) << 15) |
           static_cast<std::uint64_t>(col);
}
inline int SheetOfId(CellId id) { return static_cast<int>(id >> 36); }
inline int RowOfId(CellId id) { return static_cast<int>((id >> 15) & 0x1FFFFF); }
inline int ColOfId(CellId id) { return static_cast<int>(id & 0x7FFF); }

} // namespace platform::ss
