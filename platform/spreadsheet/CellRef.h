// Cell and range addresses in A1 notation ('B12', '$B$12', 'A1:C3', 'Sheet2!A1'): rows and columns count from 1.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform::ss {

constexpr int kMaxRows = 1048576;
constexpr int kMaxCols = 16384;

struct CellRef {
    int row = 0;
    int col = 0;
    bool operator==(const CellRef&) const = default;
};

// A rectangle of cells, bounds inclusive; r1 <= r2 and c1 <= c2 once normalised.
struct RangeRef {
    int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
    bool operator==(const RangeRef&) const = default;
    bool Contains(int r, int c) const { return r >= r1 && r <= r2 && c >= c1 && c <= c2; }
    bool IsSingle() const { return r1 == r2 && c1 == c2; }
    int Rows() const { return r2 - r1 + 1; }
    int Cols() const { return c2 - c1 + 1; }
    RangeRef Normalised() const;
};

// A reference as written: which parts carry '$', and an optional sheet qualifier.
struct ParsedRef {
    std::string sheet; // empty when not qualified
    RangeRef range;
    bool absRow1 = false, absCol1 = false, absRow2 = false, absCol2 = false;
    bool isRange = false; // written with ':'
};

// Column letters for a column number: 1 -> "A", 27 -> "AA".
std::string ColumnName(int col);

// Column number of letters (case ignored); 0 when not letters or out of range.
int ColumnNumber(std::string_view letters);

// "B12" for (12, 2); with abs, "$B$12".
std::string FormatCell(int row, int col, bool absRow = false, bool absCol = false);

// "A1:C3", or "A1" for a single cell; with abs every part gets '$'.
std::string FormatRange(const RangeRef& r, bool abs = false);

// Parses "B12", "$B$12", "A1:C3", "$A$1:$H$40", "Sheet1!A1", "'My sheet'!A1:B2"; none when malformed.
std::optional<ParsedRef> ParseRef(std::string_view text);

// Quotes a sheet name for a formula when it needs it ('My sheet'), doubling inner quotes.
std::string QuoteSheetName(const std::string& name);

} // namespace platform::ss
