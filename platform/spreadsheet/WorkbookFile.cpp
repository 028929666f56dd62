#include "platform/spreadsheet/WorkbookFile.h"

#include "platform/os/ReplacingFile.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <unordered_map>

namespace platform::ss {
namespace {

std::string Quote(const std::string& s) {
    std::string q = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\')
            q += '\\', q += c;
        else if (c == '\n')
            q += "\\n";
        else if (c == '\r')
            q += "\\r";
        else if (c == '\t')
            q += "\\t";
        else
            q += c;
    }
    return q + "\"";
}

std::string Hex(Color c) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
    return buf;
}

std::string Num(double d) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", d);
    // Shortest text that reads back to the same number keeps the files tidy.
    for (int p = 1; p <= 17; ++p) {
        char shortBuf[40];
        std::snprintf(shortBuf, sizeof shortBuf, "%.*g", p, d);
        if (std::strtod(shortBuf, nullptr) == d)
            return shortBuf;
    }
    return buf;
}

void WriteStyle(std::ostringstream& out, std::uint32_t id, const CellFormat& f) {
    CellFormat d;
    if (id == 0)
        out << "defaultstyle";
    else
        out << "style " << id;
    if (f.numberFormat != d.numberFormat)
        out << " numfmt " << Quote(f.numberFormat);
    if (f.hAlign != d.hAlign)
        out << " halign " << f.hAlign;
    if (f.vAlign != d.vAlign)
        out << " valign " << f.vAlign;
    if (f.wrap)
        out << " wrap";
    if (f.orientation)
        out << " orient " << f.orientation;
    if (!(f.font == d.font)) {
        out << " font " << Quote(f.font.name) << ' ' << f.font.sizeTwips;
        if (f.font.bold) out << " bold";
        if (f.font.italic) out << " italic";
        if (f.font.underline) out << " underline";
        if (f.font.strikeout) out << " strikeout";
        if (f.font.outline) out << " outline";
        if (f.font.shadow) out << " shadow";
        if (f.font.color != kBlack) out << " color " << Hex(f.font.color);
    }
    if (f.pattern)
        out << " pattern " << f.pattern << ' ' << Hex(f.patternFg) << ' ' << Hex(f.patternBg);
    const std::pair<const char*, const BorderLine*> sides[] = {
        {"left", &f.left}, {"right", &f.right}, {"top", &f.top}, {"bottom", &f.bottom}};
    for (auto [name, line] : sides)
        if (line->style)
            out << " border " << name << ' ' << line->style << ' ' << Hex(line->color);
    if (!f.locked)
        out << " unlocked";
    if (f.hidden)
        out << " hidden";
    out << '\n';
}

} // namespace

std::string WriteWorkbookText(const Workbook& book) {
    std::ostringstream out;
    out << "dervane-workbook 1\n";
    if (!(book.Formats().Get(0) == CellFormat{}))
        WriteStyle(out, 0, book.Formats().Get(0)); // the sheet's default font and format
    // Only the styles in use, renumbered from 1 in order of first use.
    std::map<std::uint32_t, std::uint32_t> styleIds;
    for (int s = 0; s < book.SheetCount(); ++s)
        book.GetSheet(s).ForEachStored([&](std::uint64_t, const Cell& cell) {
            if (cell.format && !styleIds.count(cell.format))
                styleIds.emplace(cell.format, static_cast<std::uint32_t>(styleIds.size() + 1));
        });
    std::vector<std::pair<std::uint32_t, std::uint32_t>> ordered;
    for (auto [pool, id] : styleIds)
        ordered.emplace_back(id, pool);
    std::sort(ordered.begin(), ordered.end());
    for (auto [id, pool] : ordered)
        WriteStyle(out, id, book.Formats().Get(pool));

    for (int s = 0; s < book.SheetCount(); ++s) {
        const Sheet& sh = book.GetSheet(s);
        const Sheet defaults("");
        out << "sheet " << Quote(sh.Name()) << '\n';
        out << "size " << sh.maxRow << ' ' << sh.maxCol << '\n';
        if (sh.minRow != 1 || sh.minCol != 1)
            out << "minimum " << sh.minRow << ' ' << sh.minCol << '\n';
        if (sh.defaultColWidth != defaults.defaultColWidth || sh.defaultRowHeight != defaults.defaultRowHeight)
            out << "defaults " << sh.defaultColWidth << ' ' << sh.defaultRowHeight << '\n';
        for (auto [c, w] : sh.colWidths)
            out << "colwidth " << c << ' ' << w << '\n';
        for (auto [r, h] : sh.rowHeights)
            out << "rowheight " << r << ' ' << h << '\n';
        for (int r : sh.hiddenRows)
            out << "hiddenrow " << r << '\n';
        for (int c : sh.hiddenCols)
            out << "hiddencol " << c << '\n';
        if (sh.protection)
            out << "protect\n";
        const ViewSettings& v = sh.view;
        out << "view rowheading " << v.showRowHeading << " colheading " << v.showColHeading << " gridlines "
            << v.showGridLines << " zeros " << v.showZeroValues << " selections " << v.showSelections << " incell "
            << v.allowInCellEditing << " allowdelete " << v.allowDelete << " resize " << v.allowResize
            << " editheaders " << v.allowEditHeaders << " entermovesdown " << v.enterMovesDown << " cursor "
            << v.doSetCursor << " fixedrows " << v.fixedRowsFirst << ' ' << v.fixedRows << " fixedcols "
            << v.fixedColsFirst << ' ' << v.fixedCols << " hdrwidth " << v.hdrWidthUnits << " hdrheight "
            << v.hdrHeightTwips << " back " << Hex(v.backColor) << " extra " << Hex(v.extraColor) << '\n';
        for (const auto& [c, text] : v.colHeadingTexts)
            out << "colheadingtext " << c << ' ' << Quote(text) << '\n';
        const PrintSettings& p = sh.print;
        out << "print area " << Quote(p.area) << " titlerows " << Quote(p.titleRows) << " titlecols "
            << Quote(p.titleCols) << " header " << Quote(p.header) << " footer " << Quote(p.footer) << " scale "
            << p.scale << " fit " << p.fitToPage << ' ' << p.pagesWide << ' ' << p.pagesTall << " nocolor "
            << p.noColor << " landscape " << p.landscape << " gridlines " << p.gridLines << " rowheadings "
            << p.rowHeadings << " colheadings " << p.colHeadings << " hcenter " << p.hCenter << " vcenter "
            << p.vCenter << " lefttoright " << p.leftToRight << " margins " << Num(p.leftMargin) << ' '
            << Num(p.rightMargin) << ' ' << Num(p.topMargin) << ' ' << Num(p.bottomMargin) << ' '
            << Num(p.headerMargin) << ' ' << Num(p.footerMargin) << '\n';
        for (int r : p.rowBreaks)
            out << "rowbreak " << r << '\n';
        for (int c : p.colBreaks)
            out << "colbreak " << c << '\n';
        out << "select";
        for (const RangeRef& r : sh.selection)
            out << ' ' << FormatRange(r);
        out << "\nactive " << FormatCell(sh.active.row, sh.active.col) << "\ntop " << sh.topRow << ' '
            << sh.leftCol << '\n';
        sh.ForEachStored([&](std::uint64_t key, const Cell& cell) {
            out << "cell " << FormatCell(Sheet::RowOf(key), Sheet::ColOf(key));
            if (cell.format)
                out << " s" << styleIds[cell.format];
            if (cell.formula)
                out << " f " << Quote(PrintFormula(*cell.formula, cell.formulaRows));
            else
                switch (cell.value.type()) {
                case Value::Type::Empty: break;
                case Value::Type::Number: out << " n " << Num(cell.value.number()); break;
                case Value::Type::Text: out << " t " << Quote(cell.value.text()); break;
                case Value::Type::Bool: out << " b " << (cell.value.boolean() ? 1 : 0); break;
                case Value::Type::Error: out << " e " << Quote(ErrorText(cell.value.error())); break;
                }
            out << '\n';
        });
    }
    // A name whose cells were all deleted points nowhere and is not kept.
    for (const DefinedName& n : book.Names())
        if (n.valid)
            out << "name " << Quote(n.name) << ' '
                << Quote(QuoteSheetName(book.GetSheet(n.sheet).Name()) + "!" + FormatRange(n.range, true)) << '\n';
    return out.str();
}

bool WriteWorkbookFile(const Workbook& book, const std::string& path, std::string& error) {
    // Written beside the old file and renamed over it once on disk: a full disk never leaves half a workbook.
    return platform::os::WriteFileReplacing(path, WriteWorkbookText(book), error);
}

std::unique_ptr<Workbook> ReadWorkbookFile(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "Cannot open " + path;
        return nullptr;
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    return ReadWorkbookText(buffer.str(), error);
}

} // namespace platform::ss
