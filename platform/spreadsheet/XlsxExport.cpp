#include "platform/spreadsheet/XlsxExport.h"

#include "platform/os/ReplacingFile.h"
#include "platform/zip/ZipArchive.h"

#include "platform/spreadsheet/NumberFormat.h"

#include <xlsxwriter.h>

#include <charconv>
#include <cstdint>
#include <string_view>
#include <unordered_map>

namespace platform::ss {
namespace {

lxw_color_t ToLxw(Color c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }

uint8_t LxwAlign(int h) {
    switch (h) {
    case kHLeft: return LXW_ALIGN_LEFT;
    case kHCenter: return LXW_ALIGN_CENTER;
    case kHRight: return LXW_ALIGN_RIGHT;
    case kHFill: return LXW_ALIGN_FILL;
    case kHJustify: return LXW_ALIGN_JUSTIFY;
    case kHCenterAcross: return LXW_ALIGN_CENTER_ACROSS;
    default: return LXW_ALIGN_NONE;
    }
}

uint8_t LxwVAlign(int v) {
    switch (v) {
    case kVTop: return LXW_ALIGN_VERTICAL_TOP;
    case kVCenter: return LXW_ALIGN_VERTICAL_CENTER;
    default: return LXW_ALIGN_VERTICAL_BOTTOM;
    }
}

lxw_format* MakeFormat(lxw_workbook* wb, const CellFormat& f) {
    lxw_format* x = workbook_add_format(wb);
    if (f.numberFormat != "General")
        format_set_num_format(x, f.numberFormat.c_str());
    if (uint8_t a = LxwAlign(f.hAlign))
        format_set_align(x, a);
    format_set_align(x, LxwVAlign(f.vAlign));
    if (f.wrap)
        format_set_text_wrap(x);
    format_set_font_name(x, f.font.name.c_str());
    format_set_font_size(x, f.font.sizeTwips / 20.0);
    if (f.font.bold)
        format_set_bold(x);
    if (f.font.italic)
        format_set_italic(x);
    if (f.font.underline)
        format_set_underline(x, LXW_UNDERLINE_SINGLE);
    if (f.font.strikeout)
        format_set_font_strikeout(x);
    if (f.font.color != kBlack)
        format_set_font_color(x, ToLxw(f.font.color));
    if (f.pattern > 0 && f.pattern <= 18) {
        format_set_pattern(x, static_cast<uint8_t>(f.pattern));
        // A solid fill shows its foreground colour.
        format_set_fg_color(x, ToLxw(f.patternFg));
        format_set_bg_color(x, ToLxw(f.patternBg));
    }
    auto border = [&](const BorderLine& line, void (*setStyle)(lxw_format*, uint8_t),
                      void (*setColor)(lxw_format*, lxw_color_t)) {
        if (line.style > 0 && line.style <= 7) {
            setStyle(x, static_cast<uint8_t>(line.style));
            if (line.color != kBlack)
                setColor(x, ToLxw(line.color));
        }
    };
    border(f.left, format_set_left, format_set_left_color);
    border(f.right, format_set_right, format_set_right_color);
    border(f.top, format_set_top, format_set_top_color);
    border(f.bottom, format_set_bottom, format_set_bottom_color);
    if (!f.locked)
        format_set_unlocked(x);
    if (f.hidden)
        format_set_hidden(x);
    return x;
}

std::string CachedText(const Value& v) {
    switch (v.type()) {
    case Value::Type::Text: return v.text();
    case Value::Type::Bool: return v.boolean() ? "TRUE" : "FALSE";
    case Value::Type::Error: return ErrorText(v.error());
    default: return {};
    }
}

} // namespace

namespace {

// The number that starts `text` after any letters ("C4000" gives 4000), 0 when there is none.
unsigned long NumberAfterLetters(std::string_view text) {
    while (!text.empty() && ((text.front() >= 'A' && text.front() <= 'Z') || text.front() == '$')) text.remove_prefix(1);
    unsigned long number = 0;
    std::from_chars(text.data(), text.data() + text.size(), number);
    return number;
}

} // namespace

bool PackedSheetIsWhole(const std::string& path) {
    std::string xml;
    if (!platform::zip::ReadMember(path, "xl/worksheets/sheet1.xml", "", xml, UINT64_MAX)) return false;
    const std::string dimension = "<dimension ref=\"";
    const auto at = xml.find(dimension);
    if (at == std::string::npos) return false;
    const auto from = at + dimension.size(), to = xml.find('"', from);
    if (to == std::string::npos) return false;
    std::string_view ref = std::string_view(xml).substr(from, to - from);  // "A1" or "A1:C4000"
    if (const auto colon = ref.find(':'); colon != std::string_view::npos) ref.remove_prefix(colon + 1);
    const unsigned long lastRow = NumberAfterLetters(ref);
    const std::string row = "<row r=\"";
    const auto last = xml.rfind(row);
    if (last == std::string::npos) return lastRow <= 1; // an empty sheet's dimension is "A1"
    if (NumberAfterLetters(std::string_view(xml).substr(last + row.size(), 12)) != lastRow) return false;
    // A last row of cells ends with "</row>"; one that holds only a height or a format is written as an empty
    // element ("<row r=\"40\" ht=\"30\" customHeight=\"1\"/>"). Either is followed by the sheet data's end.
    const auto tagEnd = xml.find('>', last);
    if (tagEnd == std::string::npos) return false;
    const std::string_view after = std::string_view(xml).substr(tagEnd + 1);
    return xml[tagEnd - 1] == '/' ? after.starts_with("</sheetData>")
                                  : xml.find("</row></sheetData>", tagEnd) != std::string::npos;
}

bool ExportXlsx(const Workbook& book, int sheetIndex, const std::string& path, std::string& error) {
    if (sheetIndex < 0 || sheetIndex >= book.SheetCount()) {
        error = "No such sheet";
        return false;
    }
    const Sheet& sheet = book.GetSheet(sheetIndex);
    // The writer fills a file beside the target, which replaces the target only once complete and on disk.
    platform::os::ReplacingFile file(path);
    if (!file.Ok() || !file.Close()) {
        error = file.ErrorText();
        return false;
    }
    lxw_workbook* wb = workbook_new(file.Name().c_str());
    if (!wb) {
        error = "Cannot create " + path;
        return false;
    }
    lxw_worksheet* ws = workbook_add_worksheet(wb, sheet.Name().c_str());
    if (!ws) {
        workbook_close(wb);
        error = "Cannot add sheet " + sheet.Name();
        return false;
    }
    std::unordered_map<std::uint32_t, lxw_format*> formats;
    auto format = [&](std::uint32_t id) -> lxw_format* {
        if (id == 0)
            return nullptr;
        auto it = formats.find(id);
        if (it != formats.end())
            return it->second;
        lxw_format* x = MakeFormat(wb, book.Formats().Get(id));
        formats.emplace(id, x);
        return x;
    };

    for (auto [col, width] : sheet.colWidths)
        worksheet_set_column(ws, static_cast<lxw_col_t>(col - 1), static_cast<lxw_col_t>(col - 1), width / 256.0,
                             nullptr);
    for (auto [row, height] : sheet.rowHeights)
        worksheet_set_row(ws, static_cast<lxw_row_t>(row - 1), height / 20.0, nullptr);

    sheet.ForEachStored([&](std::uint64_t key, const Cell& cell) {
        auto row = static_cast<lxw_row_t>(Sheet::RowOf(key) - 1);
        auto col = static_cast<lxw_col_t>(Sheet::ColOf(key) - 1);
        lxw_format* fmt = format(cell.format);
        if (cell.formula) {
            std::string formula = "=" + PrintFormula(*cell.formula, cell.formulaRows);
            if (cell.value.IsNumber())
                worksheet_write_formula_num(ws, row, col, formula.c_str(), fmt, cell.value.number());
            else
                worksheet_write_formula_str(ws, row, col, formula.c_str(), fmt, CachedText(cell.value).c_str());
            return;
        }
        switch (cell.value.type()) {
        case Value::Type::Number: worksheet_write_number(ws, row, col, cell.value.number(), fmt); break;
        case Value::Type::Text: worksheet_write_string(ws, row, col, cell.value.text().c_str(), fmt); break;
        case Value::Type::Bool: worksheet_write_boolean(ws, row, col, cell.value.boolean(), fmt); break;
        case Value::Type::Error:
            worksheet_write_formula_str(ws, row, col, ErrorText(cell.value.error()), fmt,
                                        ErrorText(cell.value.error()));
            break;
        case Value::Type::Empty: worksheet_write_blank(ws, row, col, fmt); break;
        }
    });

    for (const DefinedName& n : book.Names()) {
        if (!n.valid)
            continue;
        std::string ref =
            "=" + QuoteSheetName(book.GetSheet(n.sheet).Name()) + "!" + FormatRange(n.range, true);
        workbook_define_name(wb, n.name.c_str(), ref.c_str());
    }

    const PrintSettings& p = sheet.print;
    if (auto area = ParseRef(p.area)) {
        RangeRef r = area->range.Normalised();
        worksheet_print_area(ws, static_cast<lxw_row_t>(r.r1 - 1), static_cast<lxw_col_t>(r.c1 - 1),
                             static_cast<lxw_row_t>(r.r2 - 1), static_cast<lxw_col_t>(r.c2 - 1));
    }
    if (auto titles = ParseRef(p.titleRows); titles && titles->range.r2 >= 1)
        worksheet_repeat_rows(ws, static_cast<lxw_row_t>(titles->range.r1 - 1),
                              static_cast<lxw_row_t>(titles->range.r2 - 1));
    if (!p.header.empty())
        worksheet_set_header(ws, p.header.substr(0, 255).c_str());
    if (!p.footer.empty())
        worksheet_set_footer(ws, p.footer.substr(0, 255).c_str());
    if (p.fitToPage)
        worksheet_fit_to_pages(ws, static_cast<uint16_t>(p.pagesWide), static_cast<uint16_t>(p.pagesTall));
    else if (p.scale != 100)
        worksheet_set_print_scale(ws, static_cast<uint16_t>(p.scale));
    if (p.landscape)
        worksheet_set_landscape(ws);
    worksheet_set_margins(ws, p.leftMargin, p.rightMargin, p.topMargin, p.bottomMargin);
    if (p.hCenter)
        worksheet_center_horizontally(ws);
    if (p.gridLines)
        worksheet_gridlines(ws, LXW_SHOW_PRINT_GRIDLINES);
    std::vector<lxw_row_t> breaks;
    for (int r : p.rowBreaks)
        if (r > 1 && breaks.size() < 1000)
            breaks.push_back(static_cast<lxw_row_t>(r - 1));
    breaks.push_back(0);
    if (breaks.size() > 1)
        worksheet_set_h_pagebreaks(ws, breaks.data());
    if (!sheet.view.showZeroValues)
        worksheet_hide_zero(ws);
    if (sheet.view.fixedRows > 0 || sheet.view.fixedCols > 0)
        worksheet_freeze_panes(ws, static_cast<lxw_row_t>(sheet.view.fixedRowsFirst + sheet.view.fixedRows - 1 > 0
                                                              ? sheet.view.fixedRowsFirst + sheet.view.fixedRows - 1
                                                              : 0),
                               static_cast<lxw_col_t>(sheet.view.fixedCols));
    if (sheet.protection)
        worksheet_protect(ws, nullptr, nullptr);

    lxw_error result = workbook_close(wb);
    if (result != LXW_NO_ERROR) {
        error = std::string("Cannot write ") + path + ": " + lxw_strerror(result);
        return false;
    }
    if (!PackedSheetIsWhole(file.Name())) {
        error = "Cannot write " + path + ": not every row could be written (the disk may be full)";
        return false;
    }
    if (!file.Commit()) {
        error = file.ErrorText();
        return false;
    }
    return true;
}

} // namespace platform::ss
