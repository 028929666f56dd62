// Rows and columns inserted or deleted: cells, formulas, names, sizes, page set-up and selection follow.
#include "platform/spreadsheet/Workbook.h"

#include <type_traits>

namespace platform::ss {

// ---- structural edits ----

namespace {

template <typename Map>
Map ShiftKeys(const Map& in, const Shift& shift) {
    Map out;
    for (const auto& item : in) {
        int k;
        if constexpr (std::is_same_v<Map, std::set<int>>)
            k = item;
        else
            k = item.first;
        RangeRef r{k, k, k, k};
        if (!ShiftRange(r, shift))
            continue;
        if constexpr (std::is_same_v<Map, std::set<int>>)
            out.insert(r.r1);
        else
            out.emplace(r.r1, item.second);
    }
    return out;
}

std::string ShiftRefText(const std::string& text, const Shift& shift) {
    if (text.empty())
        return text;
    auto parsed = ParseRef(text);
    if (!parsed)
        return text;
    RangeRef r = parsed->range;
    if (!ShiftRange(r, shift))
        return {};
    std::string out = parsed->sheet.empty() ? "" : QuoteSheetName(parsed->sheet) + "!";
    out += FormatCell(r.r1, r.c1, parsed->absRow1, parsed->absCol1);
    if (parsed->isRange)
        out += ":" + FormatCell(r.r2, r.c2, parsed->absRow2, parsed->absCol2);
    return out;
}

// True when a reference of the tree, read moved by `rows`, points at cells of the shifted sheet at or past the
// shift, which the shift would change.
template <typename OnSheet>
bool Reaches(const Node& n, int rows, const Shift& shift, OnSheet& onShiftedSheet) {
    if (n.kind == Node::Kind::Ref && onShiftedSheet(n.text) &&
        (shift.rows ? MovedRange(n, rows).r2 : n.ref.c2) >= shift.at)
        return true;
    for (const auto& k : n.kids)
        if (Reaches(*k, rows, shift, onShiftedSheet))
            return true;
    return false;
}

bool Shared(const Cell& cell) { return cell.formula && (cell.formulaRows != 0 || cell.formula.use_count() > 1); }

} // namespace

void Workbook::ApplyShift(int sheet, const Shift& shift) {
    Touched();
    // The shift changes trees in place, and moves cells away from the rows a shared tree is read for: a cell
    // sharing its tree with rows copied down the sheet that the shift changes (it moves, or reads cells at or past
    // the shift) gets a tree of its own first. The others keep sharing theirs, which the shift leaves alone; cells
    // of a deleted block go with it.
    const int deletedEnd = shift.count < 0 ? shift.at - shift.count : shift.at;
    for (int t = 0; t < SheetCount(); ++t) {
        auto onSheet = [&](const std::string& text) { return text.empty() ? t == sheet : SheetIndex(text) == sheet; };
        GetSheet(t).ForEachStored([&](std::uint64_t key, Cell& cell) {
            if (!Shared(cell))
                return;
            const int at = shift.rows ? Sheet::RowOf(key) : Sheet::ColOf(key);
            if (t == sheet && at >= shift.at && at < deletedEnd)
                return;
            if ((t != sheet || at < shift.at) && !Reaches(*cell.formula, cell.formulaRows, shift, onSheet))
                return;
            cell.formula = std::shared_ptr<Node>(CloneOffset(*cell.formula, cell.formulaRows, 0));
            cell.formulaRows = 0;
        });
    }
    Sheet& s = GetSheet(sheet);
    // Cells move; a deleted block's cells go.
    s.MoveCells([&](int& row, int& col) {
        RangeRef r{row, col, row, col};
        if (!ShiftRange(r, shift) || !r.IsSingle() || r.r1 > kMaxRows || r.c1 > kMaxCols)
            return false;
        row = r.r1;
        col = r.c1;
        return true;
    });
    // Formulas everywhere that point into this sheet.
    for (int t = 0; t < SheetCount(); ++t) {
        auto onSheet = [&](const std::string& text) { return text.empty() ? t == sheet : SheetIndex(text) == sheet; };
        GetSheet(t).ForEachStored([&](std::uint64_t, Cell& cell) {
            if (cell.formula && !Shared(cell))
                ShiftReferences(*cell.formula, shift, onSheet);
        });
    }
    for (auto& [key, n] : names_)
        if (n.sheet == sheet && n.valid && !ShiftRange(n.range, shift))
            n.valid = false;
    // Sizes, page set-up and selection follow their rows or columns.
    if (shift.rows) {
        s.rowHeights = ShiftKeys(s.rowHeights, shift);
        s.hiddenRows = ShiftKeys(s.hiddenRows, shift);
        s.print.rowBreaks = ShiftKeys(s.print.rowBreaks, shift);
    } else {
        s.colWidths = ShiftKeys(s.colWidths, shift);
        s.hiddenCols = ShiftKeys(s.hiddenCols, shift);
        s.print.colBreaks = ShiftKeys(s.print.colBreaks, shift);
    }
    s.print.area = ShiftRefText(s.print.area, shift);
    s.print.titleRows = ShiftRefText(s.print.titleRows, shift);
    s.print.titleCols = ShiftRefText(s.print.titleCols, shift);
    for (RangeRef& r : s.selection)
        if (!ShiftRange(r, shift))
            r = RangeRef{s.active.row, s.active.col, s.active.row, s.active.col};
    RangeRef a{s.active.row, s.active.col, s.active.row, s.active.col};
    if (ShiftRange(a, shift) && a.IsSingle())
        s.active = {a.r1, a.c1};
    RebuildDependencies();
    RecalcAll();
}

void Workbook::InsertRows(int sheet, int at, int count) {
    if (count > 0)
        ApplyShift(sheet, Shift{true, at, count});
}
void Workbook::DeleteRows(int sheet, int at, int count) {
    if (count > 0)
        ApplyShift(sheet, Shift{true, at, -count});
}
void Workbook::InsertCols(int sheet, int at, int count) {
    if (count > 0)
        ApplyShift(sheet, Shift{false, at, count});
}
void Workbook::DeleteCols(int sheet, int at, int count) {
    if (count > 0)
        ApplyShift(sheet, Shift{false, at, -count});
}

} // namespace platform::ss
