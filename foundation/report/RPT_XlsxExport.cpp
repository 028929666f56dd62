#include "foundation/report/RPT_XlsxExport.h"

#include "foundation/report/RPT_Layout.h"
#include "foundation/report/RPT_PrintCodes.h"
#include "platform/os/ReplacingFile.h"
#include "platform/spreadsheet/NumberFormat.h"
#include "platform/spreadsheet/XlsxExport.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <xlsxwriter.h>

namespace RPT_XlsxExport {

namespace {

lxw_color_t Rgb(RPT_Color bgr) {
    return ((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF);
}

uint8_t Border(RPT_Line line) {
    switch (line) {
    case RPT_Line::Thin: return LXW_BORDER_THIN;
    case RPT_Line::Dotted: return LXW_BORDER_DOTTED;
    case RPT_Line::Thick: return LXW_BORDER_THICK;
    case RPT_Line::Double: return LXW_BORDER_DOUBLE;
    case RPT_Line::None: break;
    }
    return LXW_BORDER_NONE;
}

// The workbook format of a cell, and whether its number format shows dates or times.
struct CellFormat {
    lxw_format* format = nullptr;
    bool dates = false;
};

// Makes one workbook format per distinct set of styles laid on a cell.
class Formats {
public:
    explicit Formats(lxw_workbook* workbook) : workbook_(workbook) {}

    CellFormat For(const RPT_CellStyles& styles) {
        if (styles.section == RPT_CellStyles::None) return {};
        auto [it, added] = cache_.try_emplace(styles);
        if (added) {
            const RPT_CellFormat composed = styles.Compose();
            it->second = {Make(composed),
                          !composed.numberFormat.empty() && platform::ss::IsDateFormat(composed.numberFormat)};
        }
        return it->second;
    }

private:
    lxw_format* Make(const RPT_CellFormat& f) {
        if (f == RPT_CellFormat{}) return nullptr;
        lxw_format* x = workbook_add_format(workbook_);
        switch (f.hAlign) {
        case RPT_HAlign::Left: format_set_align(x, LXW_ALIGN_LEFT); break;
        case RPT_HAlign::Center: format_set_align(x, LXW_ALIGN_CENTER); break;
        case RPT_HAlign::Right: format_set_align(x, LXW_ALIGN_RIGHT); break;
        case RPT_HAlign::General: break;
        }
        if (f.vAlign == RPT_VAlign::Top) format_set_align(x, LXW_ALIGN_VERTICAL_TOP);
        if (f.vAlign == RPT_VAlign::Middle) format_set_align(x, LXW_ALIGN_VERTICAL_CENTER);
        format_set_top(x, Border(f.top));
        format_set_bottom(x, Border(f.bottom));
        format_set_left(x, Border(f.left));
        format_set_right(x, Border(f.right));
        if (f.pattern) {
            format_set_pattern(x, LXW_PATTERN_SOLID);
            format_set_bg_color(x, Rgb(*f.pattern));
        }
        if (!f.numberFormat.empty()) format_set_num_format(x, f.numberFormat.c_str());
        if (!f.fontName.empty()) format_set_font_name(x, f.fontName.c_str());
        if (f.fontSize > 0) format_set_font_size(x, f.fontSize);
        if (f.bold) format_set_bold(x);
        if (f.italic) format_set_italic(x);
        if (f.underline) format_set_underline(x, LXW_UNDERLINE_SINGLE);
        if (f.textColor) format_set_font_color(x, Rgb(*f.textColor));
        return x;
    }

    lxw_workbook* workbook_;
    std::map<RPT_CellStyles, CellFormat> cache_;
};

// The day number (with the time as its fraction) of a cell text that the sheet reads as a date or a time.
std::optional<double> DateOrTime(std::string_view text) {
    const platform::ss::Entry entry = platform::ss::ParseEntry(std::string(text));
    if (entry.kind != platform::ss::Entry::Kind::Number) return std::nullopt;
    return entry.number;
}

// The most characters a spreadsheet cell holds: a longer text is cut to it, at a character's end, rather than left
// out of the file (the writer refuses the whole text).
constexpr std::size_t kCellCharacters = 32767;

std::string_view FitCell(std::string_view text) {
    std::size_t characters = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if ((static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) continue; // inside a character
        if (++characters > kCellCharacters) return text.substr(0, at);
    }
    return text;
}

// Writes the sheet rows [first, last) of one part from sheet row `at` on; returns the next free sheet row. The
// writer's first refusal (a row or column past what a sheet holds) is kept in `failed`, and no row is written after
// it.
lxw_row_t WriteRows(lxw_worksheet* sheet, Formats& formats, const RPT_Layout& layout, std::uint32_t first,
                    std::uint32_t last, lxw_row_t at, std::string& cell, lxw_error& failed) {
    const std::uint32_t c = layout.Columns();
    auto check = [&failed](lxw_error result) {
        if (result != LXW_NO_ERROR && failed == LXW_NO_ERROR) failed = result;
    };
    for (std::uint32_t row = first; row < last && failed == LXW_NO_ERROR; ++row, ++at) {
        const RPT_Row* source = layout.RowAt(row);
        std::uint32_t cells = 0;
        source->ForEachCell([&](std::uint32_t i, std::string_view text) {
            if (i >= c) return;
            cells = i + 1;
            const CellFormat cellFormat = formats.For(layout.StylesAt(row, i));
            lxw_format* format = cellFormat.format;
            const auto col = static_cast<lxw_col_t>(i);
            if (text.empty()) {
                if (format) check(worksheet_write_blank(sheet, at, col, format));
            } else if (IsPlainNumber(text)) {
                double value = 0;
                std::from_chars(text.data(), text.data() + text.size(), value);
                check(worksheet_write_number(sheet, at, col, value, format));
            } else if (std::optional<double> serial = cellFormat.dates ? DateOrTime(text) : std::nullopt) {
                // A date or time under a date format is the day number the window's sheet holds, so that the
                // format shows it and other programs sort and count it as a date.
                check(worksheet_write_number(sheet, at, col, *serial, format));
            } else {
                cell.assign(FitCell(text));
                check(worksheet_write_string(sheet, at, col, cell.c_str(), format));
            }
        });
        for (std::uint32_t i = cells; i < c; ++i)
            if (lxw_format* format = formats.For(layout.StylesAt(row, i)).format)
                check(worksheet_write_blank(sheet, at, static_cast<lxw_col_t>(i), format));
    }
    return at;
}

std::string Failure(const std::string& path, const std::string& why) {
    return "The report could not be written to \"" + path + "\": " + why + ".";
}

} // namespace

bool IsPlainNumber(std::string_view t) {
    if (!t.empty() && t.front() == '-') t.remove_prefix(1);
    if (t.empty() || t.size() > 17) return false;
    bool digits = false, point = false;
    for (const char ch : t) {
        if (ch >= '0' && ch <= '9')
            digits = true;
        else if (ch == '.' && !point)
            point = true;
        else
            return false;
    }
    if (!digits) return false;
    return !(t.size() > 1 && t[0] == '0' && t[1] != '.');
}

int Export(const std::string& path, std::span<const RPT_RptWFtrs* const> parts, const Options& options,
           std::string& error) {
    if (parts.empty() || !parts[0]) return error = Failure(path, "there is no report to write"), 0;

    platform::os::ReplacingFile file(path);
    if (!file.Ok() || !file.Close()) return error = Failure(path, std::strerror(file.Error())), 0;

    lxw_workbook_options workbookOptions{};
    workbookOptions.constant_memory = LXW_TRUE;
    lxw_workbook* workbook = workbook_new_opt(file.Name().c_str(), &workbookOptions);
    if (!workbook) return error = Failure(path, "the spreadsheet writer could not start"), 0;
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, "Report");

    const RPT_Layout first(*parts[0]);
    const std::uint32_t t = first.TitleRows(), h = first.HeadingRows();

    // Widths, page set-up and breaks come from the first part, as the window shows it; the widest column of any
    // part sets the width.
    for (std::uint32_t i = 0; i < first.Columns(); ++i) {
        std::uint32_t width = first.ColumnWidth(i);
        for (const RPT_RptWFtrs* part : parts.subspan(1))
            if (part) width = std::max(width, RPT_Layout(*part).ColumnWidth(i));
        if (width) worksheet_set_column(sheet, i, i, width, nullptr);
    }
    if (t + h) {
        worksheet_freeze_panes(sheet, t + h, 0);
        worksheet_repeat_rows(sheet, 0, t + h - 1);
    }
    std::vector<lxw_row_t> breaks;
    for (const std::uint32_t row : first.PageBreakRows())
        if (row > 0) breaks.push_back(row);
    if (breaks.size() > 1023) breaks.resize(1023);
    breaks.push_back(0);
    if (breaks.size() > 1) worksheet_set_h_pagebreaks(sheet, breaks.data());
    worksheet_gridlines(sheet, LXW_HIDE_ALL_GRIDLINES);
    worksheet_fit_to_pages(sheet, 1, 0);
    if (options.landscape) worksheet_set_landscape(sheet);
    // A header or footer longer than the format allows is left out rather than failing the export.
    worksheet_set_header(sheet, RPT_PrintCodes::Header(*parts[0]).c_str());
    worksheet_set_footer(sheet,
                         RPT_PrintCodes::Footer(*parts[0], options.month, options.day, options.year).c_str());

    Formats formats(workbook);
    std::string cell;
    lxw_error failed = LXW_NO_ERROR;
    lxw_row_t at = WriteRows(sheet, formats, first, 0, first.SheetRows(), 0, cell, failed);
    for (const RPT_RptWFtrs* part : parts.subspan(1)) {
        if (!part || failed != LXW_NO_ERROR) continue;
        const RPT_Layout layout(*part);
        at = WriteRows(sheet, formats, layout, layout.TitleRows() + layout.HeadingRows(), layout.SheetRows(), at,
                       cell, failed);
    }
    if (failed != LXW_NO_ERROR) {
        // Nothing is saved: a sheet missing the rows past its last would pass for the whole report.
        workbook_close(workbook);
        if (failed == LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE)
            return error = Failure(path, "the report has more rows or columns than a spreadsheet holds (" +
                                             std::to_string(LXW_ROW_MAX) + " rows, " + std::to_string(LXW_COL_MAX) +
                                             " columns)"),
                   0;
        return error = Failure(path, lxw_strerror(failed)), 0;
    }

    const lxw_error result = workbook_close(workbook);
    if (result != LXW_NO_ERROR) return error = Failure(path, lxw_strerror(result)), 0;
    // The writer does not check its working file's writes: a disk that filled under it shows in the packed sheet.
    if (!platform::ss::PackedSheetIsWhole(file.Name()))
        return error = Failure(path, "not every row could be written (the disk may be full)"), 0;
    if (!file.Commit()) return error = Failure(path, std::strerror(file.Error())), 0;
    return 1;
}

} // namespace RPT_XlsxExport
