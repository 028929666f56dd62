#include "platform/spreadsheet/WorkbookFile.h"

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
    // Only the styles in use, renumbered from 1 in order of first use.
    std::map<std::uint32_t, std::uint32_t> styleIds;
    for (int s = 0; s < book.SheetCount(); ++s)
        for (const auto& [key, cell] : book.GetSheet(s).Cells())
            if (cell.format && !styleIds.count(cell.format))
                styleIds.emplace(cell.format, static_cast<std::uint32_t>(styleIds.size() + 1));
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
        for (const auto& [key, cell] : sh.Cells()) {
            out << "cell " << FormatCell(Sheet::RowOf(key), Sheet::ColOf(key));
            if (cell.format)
                out << " s" << styleIds[cell.format];
            if (cell.formula)
                out << " f " << Quote(PrintFormula(*cell.formula));
            else
                switch (cell.value.type()) {
                case Value::Type::Empty: break;
                case Value::Type::Number: out << " n " << Num(cell.value.number()); break;
                case Value::Type::Text: out << " t " << Quote(cell.value.text()); break;
                case Value::Type::Bool: out << " b " << (cell.value.boolean() ? 1 : 0); break;
                case Value::Type::Error: out << " e " << Quote(ErrorText(cell.value.error())); break;
                }
            out << '\n';
        }
    }
    // A name whose cells were all deleted points nowhere and is not kept.
    for (const DefinedName& n : book.Names())
        if (n.valid)
            out << "name " << Quote(n.name) << ' '
                << Quote(QuoteSheetName(book.GetSheet(n.sheet).Name()) + "!" + FormatRange(n.range, true)) << '\n';
    return out.str();
}

namespace {

// Splits a line into words and quoted strings; false on an unterminated string.
bool Tokenize(const std::string& line, std::vector<std::string>& tokens) {
    tokens.clear();
    size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
            ++i;
            continue;
        }
        std::string tok;
        if (line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char c = line[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                if (c == '\\' && i < line.size()) {
                    char e = line[i++];
                    tok += e == 'n' ? '\n' : e == 'r' ? '\r' : e == 't' ? '\t' : e;
                } else {
                    tok += c;
                }
            }
            if (!closed)
                return false;
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
                tok += line[i++];
        }
        tokens.push_back(std::move(tok));
    }
    return true;
}

struct Reader {
    const std::vector<std::string>& t;
    size_t i = 1;
    bool ok = true;
    bool More() const { return i < t.size(); }
    const std::string& Word() {
        static const std::string empty;
        if (i >= t.size()) {
            ok = false;
            return empty;
        }
        return t[i++];
    }
    long Int() {
        const std::string& w = Word();
        char* end = nullptr;
        long v = std::strtol(w.c_str(), &end, 10);
        if (w.empty() || *end)
            ok = false;
        return v;
    }
    double Real() {
        const std::string& w = Word();
        char* end = nullptr;
        double v = std::strtod(w.c_str(), &end);
        if (w.empty() || *end)
            ok = false;
        return v;
    }
    bool Flag() { return Int() != 0; }
    Color Colour() {
        const std::string& w = Word();
        if (w.size() != 7 || w[0] != '#') {
            ok = false;
            return 0;
        }
        unsigned long v = std::strtoul(w.c_str() + 1, nullptr, 16);
        return Rgb(static_cast<int>((v >> 16) & 0xFF), static_cast<int>((v >> 8) & 0xFF), static_cast<int>(v & 0xFF));
    }
};

bool ReadStyle(Reader& r, CellFormat& f) {
    while (r.ok && r.More()) {
        const std::string key = r.Word();
        if (key == "numfmt") f.numberFormat = r.Word();
        else if (key == "halign") f.hAlign = static_cast<int>(r.Int());
        else if (key == "valign") f.vAlign = static_cast<int>(r.Int());
        else if (key == "wrap") f.wrap = true;
        else if (key == "orient") f.orientation = static_cast<int>(r.Int());
        else if (key == "font") {
            f.font.name = r.Word();
            f.font.sizeTwips = static_cast<int>(r.Int());
        } else if (key == "bold") f.font.bold = true;
        else if (key == "italic") f.font.italic = true;
        else if (key == "underline") f.font.underline = true;
        else if (key == "strikeout") f.font.strikeout = true;
        else if (key == "outline") f.font.outline = true;
        else if (key == "shadow") f.font.shadow = true;
        else if (key == "color") f.font.color = r.Colour();
        else if (key == "pattern") {
            f.pattern = static_cast<int>(r.Int());
            f.patternFg = r.Colour();
            f.patternBg = r.Colour();
        } else if (key == "border") {
            const std::string side = r.Word();
            BorderLine line;
            line.style = static_cast<int>(r.Int());
            line.color = r.Colour();
            if (side == "left") f.left = line;
            else if (side == "right") f.right = line;
            else if (side == "top") f.top = line;
            else if (side == "bottom") f.bottom = line;
            else return false;
        } else if (key == "unlocked") f.locked = false;
        else if (key == "hidden") f.hidden = true;
        else return false;
    }
    return r.ok;
}

bool ReadView(Reader& r, ViewSettings& v) {
    while (r.ok && r.More()) {
        const std::string key = r.Word();
        if (key == "rowheading") v.showRowHeading = r.Flag();
        else if (key == "colheading") v.showColHeading = r.Flag();
        else if (key == "gridlines") v.showGridLines = r.Flag();
        else if (key == "zeros") v.showZeroValues = r.Flag();
        else if (key == "selections") v.showSelections = r.Flag();
        else if (key == "incell") v.allowInCellEditing = r.Flag();
        else if (key == "allowdelete") v.allowDelete = r.Flag();
        else if (key == "resize") v.allowResize = r.Flag();
        else if (key == "editheaders") v.allowEditHeaders = r.Flag();
        else if (key == "entermovesdown") v.enterMovesDown = r.Flag();
        else if (key == "cursor") v.doSetCursor = r.Flag();
        else if (key == "fixedrows") {
            v.fixedRowsFirst = static_cast<int>(r.Int());
            v.fixedRows = static_cast<int>(r.Int());
        } else if (key == "fixedcols") {
            v.fixedColsFirst = static_cast<int>(r.Int());
            v.fixedCols = static_cast<int>(r.Int());
        } else if (key == "hdrwidth") v.hdrWidthUnits = static_cast<int>(r.Int());
        else if (key == "hdrheight") v.hdrHeightTwips = static_cast<int>(r.Int());
        else if (key == "back") v.backColor = r.Colour();
        else if (key == "extra") v.extraColor = r.Colour();
        else return false;
    }
    return r.ok;
}

bool ReadPrint(Reader& r, PrintSettings& p) {
    while (r.ok && r.More()) {
        const std::string key = r.Word();
        if (key == "area") p.area = r.Word();
        else if (key == "titlerows") p.titleRows = r.Word();
        else if (key == "titlecols") p.titleCols = r.Word();
        else if (key == "header") p.header = r.Word();
        else if (key == "footer") p.footer = r.Word();
        else if (key == "scale") p.scale = static_cast<int>(r.Int());
        else if (key == "fit") {
            p.fitToPage = r.Flag();
            p.pagesWide = static_cast<int>(r.Int());
            p.pagesTall = static_cast<int>(r.Int());
        } else if (key == "nocolor") p.noColor = r.Flag();
        else if (key == "landscape") p.landscape = r.Flag();
        else if (key == "gridlines") p.gridLines = r.Flag();
        else if (key == "rowheadings") p.rowHeadings = r.Flag();
        else if (key == "colheadings") p.colHeadings = r.Flag();
        else if (key == "hcenter") p.hCenter = r.Flag();
        else if (key == "vcenter") p.vCenter = r.Flag();
        else if (key == "lefttoright") p.leftToRight = r.Flag();
        else if (key == "margins") {
            p.leftMargin = r.Real();
            p.rightMargin = r.Real();
            p.topMargin = r.Real();
            p.bottomMargin = r.Real();
            p.headerMargin = r.Real();
            p.footerMargin = r.Real();
        } else return false;
    }
    return r.ok;
}

} // namespace

std::unique_ptr<Workbook> ReadWorkbookText(const std::string& text, std::string& error) {
    auto book = std::make_unique<Workbook>();
    std::unordered_map<long, std::uint32_t> styles;
    std::vector<std::pair<std::string, std::string>> names;
    int sheet = -1;
    bool header = false;
    std::istringstream in(text);
    std::string line;
    std::vector<std::string> t;
    int lineNo = 0;
    {
        Workbook::UpdateScope batch(*book);
        while (std::getline(in, line)) {
            ++lineNo;
            if (!Tokenize(line, t)) {
                error = "Line " + std::to_string(lineNo) + ": unterminated string";
                return nullptr;
            }
            if (t.empty() || t[0][0] == '#')
                continue;
            auto fail = [&](const std::string& why) {
                error = "Line " + std::to_string(lineNo) + ": " + why;
                return nullptr;
            };
            Reader r{t};
            const std::string& d = t[0];
            if (!header) {
                if (d != "dervane-workbook" || r.Int() != 1)
                    return fail("not a workbook file");
                header = true;
                continue;
            }
            if (d == "style") {
                long id = r.Int();
                CellFormat f;
                if (!ReadStyle(r, f))
                    return fail("bad style");
                styles[id] = book->Formats().Intern(f);
                continue;
            }
            if (d == "sheet") {
                std::string name = r.Word();
                if (!r.ok || name.empty())
                    return fail("sheet without a name");
                if (sheet < 0) {
                    sheet = 0;
                    book->GetSheet(0).SetName(name);
                } else {
                    sheet = book->AddSheet(name);
                }
                continue;
            }
            if (d == "name") {
                std::string name = r.Word(), ref = r.Word();
                if (!r.ok)
                    return fail("bad name");
                names.emplace_back(name, ref);
                continue;
            }
            if (sheet < 0)
                return fail("'" + d + "' before the first sheet");
            Sheet& sh = book->GetSheet(sheet);
            if (d == "size") {
                sh.maxRow = static_cast<int>(r.Int());
                sh.maxCol = static_cast<int>(r.Int());
            } else if (d == "minimum") {
                sh.minRow = static_cast<int>(r.Int());
                sh.minCol = static_cast<int>(r.Int());
            } else if (d == "defaults") {
                sh.defaultColWidth = static_cast<int>(r.Int());
                sh.defaultRowHeight = static_cast<int>(r.Int());
            } else if (d == "colwidth") {
                int c = static_cast<int>(r.Int());
                sh.colWidths[c] = static_cast<int>(r.Int());
            } else if (d == "rowheight") {
                int row = static_cast<int>(r.Int());
                sh.rowHeights[row] = static_cast<int>(r.Int());
            } else if (d == "hiddenrow") {
                sh.hiddenRows.insert(static_cast<int>(r.Int()));
            } else if (d == "hiddencol") {
                sh.hiddenCols.insert(static_cast<int>(r.Int()));
            } else if (d == "protect") {
                sh.protection = true;
            } else if (d == "view") {
                if (!ReadView(r, sh.view))
                    return fail("bad view settings");
            } else if (d == "colheadingtext") {
                int c = static_cast<int>(r.Int());
                sh.view.colHeadingTexts[c] = r.Word();
            } else if (d == "print") {
                if (!ReadPrint(r, sh.print))
                    return fail("bad print settings");
            } else if (d == "rowbreak") {
                sh.print.rowBreaks.insert(static_cast<int>(r.Int()));
            } else if (d == "colbreak") {
                sh.print.colBreaks.insert(static_cast<int>(r.Int()));
            } else if (d == "select") {
                sh.selection.clear();
                while (r.More()) {
                    auto ref = ParseRef(r.Word());
                    if (!ref)
                        return fail("bad selection");
                    sh.selection.push_back(ref->range.Normalised());
                }
                if (sh.selection.empty())
                    sh.selection.push_back({1, 1, 1, 1});
            } else if (d == "active") {
                auto ref = ParseRef(r.Word());
                if (!ref)
                    return fail("bad active cell");
                sh.active = {ref->range.r1, ref->range.c1};
            } else if (d == "top") {
                sh.topRow = static_cast<int>(r.Int());
                sh.leftCol = static_cast<int>(r.Int());
            } else if (d == "cell") {
                auto ref = ParseRef(r.Word());
                if (!ref || ref->isRange)
                    return fail("bad cell reference");
                int row = ref->range.r1, col = ref->range.c1;
                std::uint32_t fmt = 0;
                if (r.More() && t[r.i].size() > 1 && t[r.i][0] == 's') {
                    long id = std::strtol(t[r.i].c_str() + 1, nullptr, 10);
                    auto it = styles.find(id);
                    if (it == styles.end())
                        return fail("unknown style " + t[r.i]);
                    fmt = it->second;
                    ++r.i;
                }
                if (r.More()) {
                    const std::string kind = r.Word();
                    if (kind == "n") {
                        double v = r.Real();
                        if (r.ok)
                            book->SetNumber(sheet, row, col, v);
                    } else if (kind == "t") {
                        book->SetText(sheet, row, col, r.Word());
                    } else if (kind == "b") {
                        book->SetValue(sheet, row, col, Value::Bool(r.Flag()));
                    } else if (kind == "e") {
                        ErrorCode code;
                        if (!ParseErrorText(r.Word(), code))
                            return fail("bad error value");
                        book->SetValue(sheet, row, col, Value::Error(code));
                    } else if (kind == "f") {
                        std::string why;
                        if (!book->SetFormula(sheet, row, col, r.Word(), &why))
                            return fail("bad formula: " + why);
                    } else {
                        return fail("unknown cell kind " + kind);
                    }
                }
                if (fmt)
                    book->GetSheet(sheet).At(row, col).format = fmt;
            } else {
                return fail("unknown directive " + d);
            }
            if (!r.ok || r.More())
                return fail("bad " + d + " line");
        }
        if (!header) {
            error = "Not a workbook file";
            return nullptr;
        }
        for (const auto& [name, ref] : names) {
            if (!book->DefineName(name, ref))
                return error = "Bad defined name " + name, nullptr;
        }
        book->RecalcAll();
    }
    return book;
}

bool WriteWorkbookFile(const Workbook& book, const std::string& path, std::string& error) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        error = "Cannot write " + path;
        return false;
    }
    out << WriteWorkbookText(book);
    out.close();
    if (!out) {
        error = "Cannot write " + path;
        return false;
    }
    return true;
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
