// Formats, sizes, structure, clipboard and page set-up operations of the sheet handle.
#include "platform/spreadsheet/Book.h"

#include "platform/spreadsheet/NumberFormat.h"

#include <algorithm>
#include <optional>
#include <cmath>

namespace platform::ss {

template <typename Fn>
void Book::ForSelectedCells(Fn fn) {
    for (const RangeRef& r : Current().selection)
        book_->ModifyFormat(sheet_, Bounded(r), fn);
}

// ---- formats ----

int Book::SetNumberFormat(const std::string& format) {
    ForSelectedCells([&](CellFormat& f) { f.numberFormat = format.empty() ? "General" : format; });
    return kSSOk;
}

std::string Book::GetNumberFormat() const {
    return book_->GetFormat(sheet_, Current().active.row, Current().active.col).numberFormat;
}

void Book::GetAlignment(int& horizontal, bool& wrap, int& vertical, int& orientation) const {
    const CellFormat& f = book_->GetFormat(sheet_, Current().active.row, Current().active.col);
    horizontal = f.hAlign;
    wrap = f.wrap;
    vertical = f.vAlign;
    orientation = f.orientation;
}

int Book::SetAlignment(int horizontal, bool wrap, int vertical, int orientation) {
    if (horizontal < 0 || horizontal > 7 || vertical < 0 || vertical > 3)
        return kSSBadArgument;
    ForSelectedCells([&](CellFormat& f) {
        if (horizontal)
            f.hAlign = horizontal;
        if (vertical)
            f.vAlign = vertical;
        f.wrap = wrap;
        f.orientation = orientation;
    });
    return kSSOk;
}

void Book::GetBorder(int& left, int& right, int& top, int& bottom, int& shade, Color& cLeft, Color& cRight,
                     Color& cTop, Color& cBottom) const {
    const CellFormat& f = book_->GetFormat(sheet_, Current().active.row, Current().active.col);
    left = f.left.style;
    right = f.right.style;
    top = f.top.style;
    bottom = f.bottom.style;
    shade = 0;
    cLeft = f.left.color;
    cRight = f.right.color;
    cTop = f.top.color;
    cBottom = f.bottom.color;
}

int Book::SetBorder(int outline, int left, int right, int top, int bottom, int shade, Color cOutline, Color cLeft,
                    Color cRight, Color cTop, Color cBottom) {
    (void)shade;
    for (const RangeRef& sel : Current().selection) {
        RangeRef r = Bounded(sel);
        book_->ModifyFormat(sheet_, r, [&](CellFormat& f) {
            if (left >= 0)
                f.left = {left, cLeft};
            if (right >= 0)
                f.right = {right, cRight};
            if (top >= 0)
                f.top = {top, cTop};
            if (bottom >= 0)
                f.bottom = {bottom, cBottom};
        });
        if (outline >= 0) {
            BorderLine line{outline, cOutline};
            book_->ModifyFormat(sheet_, {r.r1, r.c1, r.r1, r.c2}, [&](CellFormat& f) { f.top = line; });
            book_->ModifyFormat(sheet_, {r.r2, r.c1, r.r2, r.c2}, [&](CellFormat& f) { f.bottom = line; });
            book_->ModifyFormat(sheet_, {r.r1, r.c1, r.r2, r.c1}, [&](CellFormat& f) { f.left = line; });
            book_->ModifyFormat(sheet_, {r.r1, r.c2, r.r2, r.c2}, [&](CellFormat& f) { f.right = line; });
        }
    }
    return kSSOk;
}

void Book::GetFont(std::string& name, int& sizeTwips, bool& bold, bool& italic, bool& underline, bool& strikeout,
                   Color& color, bool& outline, bool& shadow) const {
    const Font& f = book_->GetFormat(sheet_, Current().active.row, Current().active.col).font;
    name = f.name;
    sizeTwips = f.sizeTwips;
    bold = f.bold;
    italic = f.italic;
    underline = f.underline;
    strikeout = f.strikeout;
    color = f.color;
    outline = f.outline;
    shadow = f.shadow;
}

int Book::SetFont(const std::string& name, int size, bool bold, bool italic, bool underline, bool strikeout,
                  Color color, bool outline, bool shadow) {
    ForSelectedCells([&](CellFormat& f) {
        if (!name.empty())
            f.font.name = name;
        if (size > 0)
            f.font.sizeTwips = size * 20;
        else if (size < 0)
            f.font.sizeTwips = -size;
        f.font.bold = bold;
        f.font.italic = italic;
        f.font.underline = underline;
        f.font.strikeout = strikeout;
        f.font.color = color;
        f.font.outline = outline;
        f.font.shadow = shadow;
    });
    return kSSOk;
}

int Book::SetPattern(int pattern, Color foreground, Color background) {
    if (pattern < 0 || pattern > 18)
        return kSSBadArgument;
    ForSelectedCells([&](CellFormat& f) {
        f.pattern = pattern;
        f.patternFg = foreground;
        f.patternBg = background;
    });
    return kSSOk;
}

int Book::SetProtection(bool locked, bool hidden) {
    ForSelectedCells([&](CellFormat& f) {
        f.locked = locked;
        f.hidden = hidden;
    });
    return kSSOk;
}

int Book::SetEnableProtection(bool on) {
    Current().protection = on;
    return kSSOk;
}

int Book::SetDefaultFont(const std::string& name, int sizePoints) {
    // Cells in the default format follow; cells with a format of their own keep their font.
    CellFormat f = book_->Formats().Get(0);
    if (!name.empty())
        f.font.name = name;
    if (sizePoints > 0)
        f.font.sizeTwips = sizePoints * 20;
    book_->Formats().SetDefault(f);
    return kSSOk;
}

// ---- size and view ----

int Book::SetMaxRow(int rows) {
    if (rows < 1 || rows > kMaxRows)
        return kSSBadArgument;
    Current().maxRow = rows;
    Touch();
    return kSSOk;
}

int Book::SetMaxCol(int cols) {
    if (cols < 1 || cols > kMaxCols)
        return kSSBadArgument;
    Current().maxCol = cols;
    Touch();
    return kSSOk;
}

int Book::SetMinRow(int row) {
    if (row < 1)
        return kSSBadArgument;
    Current().minRow = row;
    Touch();
    return kSSOk;
}

int Book::SetColWidth(int c1, int c2, int width, bool defaultWidth) {
    if (c1 < 1 || c2 < c1 || width < 0)
        return kSSBadArgument;
    for (int c = c1; c <= c2; ++c) {
        if (defaultWidth)
            Current().colWidths.erase(c);
        else
            Current().colWidths[c] = width;
    }
    Touch();
    return kSSOk;
}

int Book::SetRowHeight(int r1, int r2, int twips) {
    if (r1 < 1 || r2 < r1 || twips < 0)
        return kSSBadArgument;
    for (int r = r1; r <= r2; ++r)
        Current().rowHeights[r] = twips;
    Touch();
    return kSSOk;
}

int Book::SetRowHeightAuto(int r1, int c1, int r2, int c2, bool) {
    if (r1 < 1 || r2 < r1)
        return kSSBadArgument;
    Sheet& s = Current();
    for (int r = r1; r <= r2; ++r) {
        int tallest = 0, lines = 1;
        s.ForEach({r, c1, r, c2}, [&](int, int, const Cell& cell) {
            const CellFormat& f = book_->Formats().Get(cell.format);
            tallest = std::max(tallest, f.font.sizeTwips);
            if (cell.value.IsText())
                lines = std::max(lines, 1 + static_cast<int>(std::count(cell.value.text().begin(),
                                                                        cell.value.text().end(), '\n')));
        });
        // A line is about 1.25 times its font size high.
        int height = tallest ? (tallest * 5 / 4 + 15) * lines : s.defaultRowHeight;
        s.rowHeights[r] = std::max(height, 1);
    }
    Touch();
    return kSSOk;
}

int Book::RangeToTwips(int r1, int c1, int r2, int c2, int& width, int& height) const {
    width = height = 0;
    if (r1 < 1 || c1 < 1 || r2 < r1 || c2 < c1)
        return kSSBadArgument;
    const Sheet& s = Current();
    // A character of the default font (Arial 10) is about 7 points wide: 140 twips per 256 units.
    for (int c = c1; c <= c2; ++c)
        width += s.ColWidth(c) * 140 / 256;
    for (int r = r1; r <= r2; ++r)
        height += s.RowHeight(r);
    return kSSOk;
}

int Book::SetFixedRows(int first, int count) {
    View().fixedRowsFirst = first;
    View().fixedRows = count;
    Touch();
    return kSSOk;
}

int Book::SetFixedCols(int first, int count) {
    View().fixedColsFirst = first;
    View().fixedCols = count;
    Touch();
    return kSSOk;
}

int Book::GetHdrHeight() const {
    int h = Current().view.hdrHeightTwips;
    return Current().view.showColHeading ? (h ? h : Current().defaultRowHeight) : 0;
}

int Book::SetColText(int col, const std::string& text) {
    if (col < 1)
        return kSSBadArgument;
    View().colHeadingTexts[col] = text;
    Touch();
    return kSSOk;
}

int Book::SetRowHeadingText(int row, const std::string& text) {
    if (row < 1)
        return kSSBadArgument;
    if (text.empty())
        View().rowHeadingTexts.erase(row);
    else
        View().rowHeadingTexts[row] = text;
    Touch();
    return kSSOk;
}

std::string Book::GetRowHeadingText(int row) const {
    const auto& texts = Current().view.rowHeadingTexts;
    auto it = texts.find(row);
    return it != texts.end() ? it->second : std::string();
}

// ---- structure ----

// The rows (or columns) an insert or delete of a range moves: whole rows or columns move, and partial blocks move
// their whole rows (or columns) too. False when the span is not a valid one.
static bool ShiftedSpan(int r1, int c1, int r2, int c2, int mode, bool& rows, int& first, int& count) {
    rows = mode == kShiftRows || mode == kShiftDown || (r1 >= 1 && (c1 == -1 || c1 == 0));
    if (mode == kShiftCols || mode == kShiftRight)
        rows = false;
    first = rows ? r1 : c1;
    const int last = rows ? r2 : c2;
    count = last - first + 1;
    return first >= 1 && last >= first;
}

int Book::InsertRange(int r1, int c1, int r2, int c2, int mode) {
    bool rows = false;
    int first = 0, count = 0;
    if (!ShiftedSpan(r1, c1, r2, c2, mode, rows, first, count))
        return kSSBadArgument;
    if (rows)
        book_->InsertRows(sheet_, first, count);
    else
        book_->InsertCols(sheet_, first, count);
    return kSSOk;
}

int Book::DeleteRange(int r1, int c1, int r2, int c2, int mode) {
    bool rows = false;
    int first = 0, count = 0;
    if (!ShiftedSpan(r1, c1, r2, c2, mode, rows, first, count))
        return kSSBadArgument;
    if (rows)
        book_->DeleteRows(sheet_, first, count);
    else
        book_->DeleteCols(sheet_, first, count);
    return kSSOk;
}

namespace {

struct ClipCell {
    int dr = 0, dc = 0;
    Value value;
    std::shared_ptr<Node> formula;
    CellFormat format;
    bool hasFormat = false;
};

struct Clipboard {
    int rows = 0, cols = 0;
    std::vector<ClipCell> cells;
    std::map<int, int> rowHeights;
    std::string text;
    int originRow = 1, originCol = 1;
};

Clipboard& Clip() {
    static Clipboard clip;
    return clip;
}

std::function<void(const std::string&)>& TextHook() {
    static std::function<void(const std::string&)> hook;
    return hook;
}

} // namespace

void Book::SetClipboardTextHook(std::function<void(const std::string&)> hook) { TextHook() = std::move(hook); }

std::string Book::ClipboardText() { return Clip().text; }

int Book::EditCopy() {
    RangeRef r = Bounded(Current().selection.front());
    Clipboard clip;
    clip.rows = r.Rows();
    clip.cols = r.Cols();
    clip.originRow = r.r1;
    clip.originCol = r.c1;
    Current().ForEach(r, [&](int row, int col, const Cell& cell) {
        ClipCell c;
        c.dr = row - r.r1;
        c.dc = col - r.c1;
        c.value = cell.value;
        if (cell.formula)
            c.formula = std::shared_ptr<Node>(CloneOffset(*cell.formula, cell.formulaRows, 0));
        c.format = book_->Formats().Get(cell.format);
        c.hasFormat = cell.format != 0;
        clip.cells.push_back(std::move(c));
    });
    bool wholeRows = r.c1 == 1 && r.c2 >= Current().maxCol;
    if (wholeRows)
        for (int row = r.r1; row <= r.r2; ++row)
            if (auto it = Current().rowHeights.find(row); it != Current().rowHeights.end())
                clip.rowHeights[row - r.r1] = it->second;
    // The text form: only up to the last used column, so whole rows do not turn into long runs of tabs.
    int lastCol = std::min(r.c2, std::max(r.c1, GetLastCol()));
    for (int row = r.r1; row <= r.r2; ++row) {
        for (int col = r.c1; col <= lastCol; ++col) {
            if (col > r.c1)
                clip.text += '\t';
            clip.text += GetTextRC(row, col);
        }
        clip.text += "\r\n";
    }
    Clip() = std::move(clip);
    if (TextHook())
        TextHook()(Clip().text);
    return kSSOk;
}

int Book::EditPaste() {
    const Clipboard& clip = Clip();
    if (clip.rows == 0)
        return kSSFailed;
    RangeRef target = Bounded(Current().selection.front());
    int timesDown = target.Rows() % clip.rows == 0 ? target.Rows() / clip.rows : 1;
    int timesAcross = target.Cols() % clip.cols == 0 ? target.Cols() / clip.cols : 1;
    Workbook::UpdateScope batch(*book_);
    // The copied formats in this workbook's pool, found once for all the copies.
    std::vector<std::uint32_t> formatIds;
    formatIds.reserve(clip.cells.size());
    for (const ClipCell& c : clip.cells)
        formatIds.push_back(c.hasFormat ? book_->Formats().Intern(c.format) : 0);
    for (int i = 0; i < timesDown; ++i)
        for (int j = 0; j < timesAcross; ++j) {
            int top = target.r1 + i * clip.rows, left = target.c1 + j * clip.cols;
            book_->ClearContents(sheet_, {top, left, top + clip.rows - 1, left + clip.cols - 1});
            book_->ClearFormats(sheet_, {top, left, top + clip.rows - 1, left + clip.cols - 1});
            for (size_t k = 0; k < clip.cells.size(); ++k) {
                const ClipCell& c = clip.cells[k];
                int row = top + c.dr, col = left + c.dc;
                if (row > kMaxRows || col > kMaxCols)
                    continue;
                // The value or formula set next drops the cell again when it ends up empty and unformatted.
                if (c.hasFormat)
                    Current().At(row, col).format = formatIds[k];
                if (c.formula) {
                    auto tree = std::shared_ptr<Node>(CloneNode(*c.formula));
                    OffsetRelative(*tree, top - clip.originRow, left - clip.originCol);
                    book_->SetFormulaTree(sheet_, row, col, tree);
                } else {
                    book_->SetValue(sheet_, row, col, c.value);
                }
            }
            for (auto [dr, h] : clip.rowHeights)
                Current().rowHeights[top + dr] = h;
        }
    return kSSOk;
}

int Book::CopyRowTo(int source, int first, int last) {
    last = std::min(last, kMaxRows);
    if (source < 1 || source > kMaxRows || first < 1 || first > last)
        return kSSBadArgument;
    const int lastCol = Current().maxCol;
    // The source row first, as a copy would hold it: the targets may include it.
    struct SourceCell {
        int col = 0;
        Value value;
        std::shared_ptr<Node> formula;
        int rows = 0;     // how far the source cell reads its tree moved
        RowMoves moves;   // the moves under which the tree is shared rather than copied
        std::uint32_t format = 0;
    };
    std::vector<SourceCell> cells;
    Current().ForEach({source, 1, source, lastCol}, [&](int, int col, const Cell& cell) {
        SourceCell c;
        c.col = col;
        c.value = cell.value;
        c.formula = cell.formula; // held, so that a copy over the source row still reads the source's tree
        if (c.formula) {
            c.rows = cell.formulaRows;
            c.moves = SharedRowMoves(*c.formula);
        }
        c.format = cell.format;
        cells.push_back(std::move(c));
    });
    std::optional<int> height;
    if (auto it = Current().rowHeights.find(source); it != Current().rowHeights.end())
        height = it->second;
    Workbook::UpdateScope batch(*book_);
    book_->ClearContents(sheet_, {first, 1, last, lastCol});
    book_->ClearFormats(sheet_, {first, 1, last, lastCol});
    for (int row = first; row <= last; ++row) {
        if (!cells.empty())
            Current().ReserveRow(row, cells.back().col);
        for (const SourceCell& c : cells) {
            if (c.format != 0)
                Current().At(row, c.col).format = c.format;
            if (c.formula) {
                // A row's formulas share the source row's trees, read moved to the row; a tree whose references
                // would leave the sheet (#REF!) or turn over is copied.
                const int rows = c.rows + (row - source);
                if (c.moves.Allows(rows))
                    book_->SetFormulaTree(sheet_, row, c.col, c.formula, rows);
                else
                    book_->SetFormulaTree(sheet_, row, c.col, std::shared_ptr<Node>(CloneOffset(*c.formula, rows, 0)));
            } else if (!c.value.IsEmpty()) {  // the targets were emptied above: an empty value is no change
                book_->SetValue(sheet_, row, c.col, c.value);
            }
        }
        if (height)
            Current().rowHeights[row] = *height;
    }
    return kSSOk;
}

// ---- page set-up ----

int Book::AddRowPageBreak(int row) {
    if (row < 1)
        return kSSBadArgument;
    Current().print.rowBreaks.insert(row);
    return kSSOk;
}

int Book::RemoveRowPageBreak(int row) {
    Current().print.rowBreaks.erase(row);
    return kSSOk;
}

int Book::NextRowPageBreak(int row) const {
    auto it = Current().print.rowBreaks.upper_bound(row);
    return it == Current().print.rowBreaks.end() ? 0 : *it;
}

int Book::SetPrintArea(const std::string& ref) {
    if (!ref.empty() && !ParseRef(ref))
        return kSSBadReference;
    Current().print.area = ref;
    return kSSOk;
}

int Book::SetPrintTitles(const std::string& ref) {
    if (!ref.empty() && !ParseRef(ref))
        return kSSBadReference;
    Current().print.titleRows = ref;
    return kSSOk;
}

void Book::GetPrintScale(int& scale, bool& fitToPage, int& pagesDown, int& pagesAcross) const {
    const PrintSettings& p = Current().print;
    scale = p.scale;
    fitToPage = p.fitToPage;
    pagesDown = p.pagesTall;
    pagesAcross = p.pagesWide;
}

int Book::SetPrintScale(int scale, bool fitToPage, int pagesDown, int pagesAcross) {
    if (scale < 10 || scale > 400 || pagesDown < 1 || pagesAcross < 1)
        return kSSBadArgument;
    PrintSettings& p = Current().print;
    p.scale = scale;
    p.fitToPage = fitToPage;
    p.pagesTall = pagesDown;
    p.pagesWide = pagesAcross;
    return kSSOk;
}

RangeRef Book::PrintRange() const {
    if (auto ref = ParseRef(Current().print.area))
        return ref->range.Normalised();
    return {1, 1, std::max(1, GetLastRow()), std::max(1, GetLastCol())};
}

} // namespace platform::ss
