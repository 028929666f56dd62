// Which formula cells read which cells: grids of buckets holding the ranges that formulas read, so that the
// formulas depending on a changed cell are found without looking at the others. Small ranges sit in fine buckets
// (one column by 64 rows), large ones in coarse buckets, so a range costs a few entries whatever its size.
#pragma once

#include "platform/spreadsheet/CellRef.h"

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

namespace platform::ss {

// A cell anywhere in the workbook: sheet, row, column packed into one number.
using CellId = std::uint64_t;
inline CellId MakeCellId(int sheet, int row, int col) {
    return (static_cast<std::uint64_t>(sheet) << 36) | (static_cast<std::uint64_t>(row) << 15) |
           static_cast<std::uint64_t>(col);
}
inline int SheetOfId(CellId id) { return static_cast<int>(id >> 36); }
inline int RowOfId(CellId id) { return static_cast<int>((id >> 15) & 0x1FFFFF); }
inline int ColOfId(CellId id) { return static_cast<int>(id & 0x7FFF); }

class DependencyIndex {
public:
    // Records that `dependent` reads the range on `sheet`.
    void Add(CellId dependent, int sheet, const RangeRef& range);
    // Forgets everything `dependent` reads.
    void RemoveAll(CellId dependent);
    void Clear();

    // Calls fn once for each registration of a formula that reads the cell (a formula reading the cell twice is
    // reported twice).
    void ForEachDependent(int sheet, int row, int col, const std::function<void(CellId)>& fn) const;

    // How many range entries the buckets hold (what the index costs).
    std::size_t EntryCount() const;

private:
    struct Entry {
        RangeRef range;
        CellId dependent;
    };
    static int LevelOf(const RangeRef& range);
    static std::uint64_t Bucket(int level, int sheet, int col, int row);
    static void ForEachBucket(int sheet, const RangeRef& range, const std::function<void(std::uint64_t)>& fn);
    std::unordered_map<std::uint64_t, std::vector<Entry>> buckets_;
    std::unordered_map<CellId, std::vector<std::pair<int, RangeRef>>> reads_;
};

} // namespace platform::ss
