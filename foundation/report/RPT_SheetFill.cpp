#include "foundation/report/RPT_SheetFill.h"

#include "foundation/report/RPT_PrintCodes.h"
#include "foundation/report/RPT_RWFStyle.h"
#include "foundation/ui/WindowHelpers.h"
#include "platform/spreadsheet/Book.h"

#include <algorithm>

namespace RPT_SheetFill {

namespace {

using platform::ss::Book;
using platform::ss::Color;

constexpr std::uint32_t kChunk = 2000;

const RPT_RWFStyle* Rwf(const RPT_Style* style) { return dynamic_cast<const RPT_RWFStyle*>(style); }

// Writes the section's rows from sheet row `start`, last row first, so the sheet grows once.
void WriteTexts(Book& sheet, const RPT_Report& section, int start,
                const std::function<void(std::uint32_t, std::uint32_t)>& progress) {
    const std::uint32_t n = section.GetRowCount();
    int rows = 0, cols = 0;
    for (std::uint32_t done = 0; done < n; ++done) {
        const std::uint32_t j = n - 1 - done;
        sheet.SetTabbedText(start + static_cast<int>(j), 1, rows, cols, true, *section.GetRowText(j));
        if (progress && done % kChunk == kChunk - 1) progress(done + 1, n);
    }
}

// The formats of a body or heading section of n rows from sheet row `start`, with its own column count k.
void FormatSection(Book& sheet, const RPT_Report& s, int start, bool& colorFlag) {
    const int n = static_cast<int>(s.GetRowCount());
    const int k = static_cast<int>(s.GetColumnCount());
    if (const RPT_Style* d = s.GetDefaultStyle()) {
        const RPT_RWFStyle* rwf = Rwf(d);
        const Color back = rwf && rwf->GetPatternColor() ? *rwf->GetPatternColor() : platform::ss::kWhite;
        sheet.View().backColor = back;
        sheet.View().extraColor = back;
        if (n > 0) ApplyStyle(sheet, d, start, 1, start + n - 1, k, colorFlag);
    }
    if (n == 0) return;
    for (int i = 0; i < k; ++i)
        if (const RPT_Style* style = s.GetColumnStyle(i)) ApplyStyle(sheet, style, start, i + 1, start + n - 1, i + 1, colorFlag);
    for (int j = 0; j < n; ++j)
        if (const RPT_Style* style = s.GetRowStyle(j)) ApplyStyle(sheet, style, start + j, 1, start + j, k, colorFlag);
    for (int j = 0; j < n; ++j) {
        const RPT_Row* row = s.GetRow(j);
        if (!row->HasCellSlots()) continue;
        for (int i = 0; i < k; ++i)
            if (const RPT_Style* style = s.GetCellStyle(j, i))
                ApplyStyle(sheet, style, start + j, i + 1, start + j, i + 1, colorFlag);
    }
}

int LineFor(std::uint32_t border, bool& colorFlag) {
    if (border & RPT_BorderThin) return platform::ss::kLineThin;
    if (border & RPT_BorderDouble) return platform::ss::kLineDouble;
    if (border & RPT_BorderThick) return platform::ss::kLineThick;
    if (border & RPT_BorderDotted) {
        colorFlag = true;
        return platform::ss::kLineDotted;
    }
    return -1;
}

} // namespace

void ApplyStyle(Book& sheet, const RPT_Style* base, int r1, int c1, int r2, int c2, bool& colorFlag) {
    const RPT_RWFStyle* style = Rwf(base);
    if (!style || r2 < r1 || c2 < c1) return;
    sheet.SetSelection(r1, c1, r2, c2);

    if (const std::uint32_t a = style->GetAlignment()) {
        int h = 0, v = 0, orientation = 0;
        bool wrap = false;
        sheet.GetAlignment(h, wrap, v, orientation);
        if (a & RPT_AlignTop)
            v = platform::ss::kVTop;
        else if (a & RPT_AlignBottom)
            v = platform::ss::kVBottom;
        if (a & RPT_AlignCenter)
            h = platform::ss::kHCenter;
        else if (a & (RPT_AlignLeft | RPT_KeepFirstColumn))
            h = platform::ss::kHLeft;
        else if (a & RPT_AlignRight)
            h = platform::ss::kHRight;
        sheet.SetAlignment(h, false, v, 0);
    }

    if (const auto color = style->GetPatternColor()) {
        sheet.SetPattern(1, *color, *color);
        colorFlag = true;
    }

    if (const std::uint32_t b = style->GetBorder()) {
        // Sides the style does not name stay as each cell has them.
        const int line = LineFor(b, colorFlag);
        auto side = [&](std::uint32_t bit) { return (b & bit) ? line : -1; };
        sheet.SetBorder(side(RPT_BorderOutline), side(RPT_BorderLeft), side(RPT_BorderRight), side(RPT_BorderTop),
                        side(RPT_BorderBottom), 0, platform::ss::kBlack, platform::ss::kBlack, platform::ss::kBlack,
                        platform::ss::kBlack, platform::ss::kBlack);
    }

    if (const std::string* format = style->GetNumberFormat()) sheet.SetNumberFormat(*format);

    const RPT_LogFont* font = style->GetFont();
    const auto textColor = style->GetTextColor();
    if (font || textColor) {
        std::string name;
        int twips = 0;
        bool bold = false, italic = false, underline = false, strikeout = false, outline = false, shadow = false;
        Color color = platform::ss::kBlack;
        sheet.GetFont(name, twips, bold, italic, underline, strikeout, color, outline, shadow);
        int points = twips / 20;
        if (font) {
            if (font->height != 0) points = font->height;
            if (font->weight == 700)
                bold = true;
            else if (font->weight != 0)
                bold = false;
            italic = font->italic != 0;
            underline = font->underline != 0;
            if (font->faceName[0]) name = font->faceName;
        }
        if (textColor) color = *textColor;
        sheet.SetFont(name, points, bold, italic, underline, strikeout, color, outline, shadow);
    }
}

Result Fill(Book& sheet, const RPT_RptWFtrs& report, const std::function<void(std::uint32_t, std::uint32_t)>& progress) {
    Result result;
    const int t = static_cast<int>(report.Title().GetRowCount());
    const int h = static_cast<int>(report.ColumnHeadings().GetRowCount());
    const int r = static_cast<int>(report.GetRowCount());
    const int c = static_cast<int>(report.GetColumnCount());
    const RPT_Report& headings = report.ColumnHeadings();

    sheet.DeleteTable();
    if (const RPT_RWFStyle* d = Rwf(report.GetDefaultStyle()))
        sheet.SetDefaultFont(d->GetFont() ? d->GetFontName() : "", d->GetFontSize());
    for (int i = 1; i <= c; ++i) {
        const std::uint32_t w = std::max(report.GetColumnWidth(i - 1), headings.GetColumnWidth(i - 1));
        if (w) sheet.SetColWidth(i, i, static_cast<int>((w + 2) * 256), false);
    }
    WriteTexts(sheet, report, t + h + 1, progress);
    WriteTexts(sheet, headings, t + 1, {});

    FormatSection(sheet, report, t + h + 1, result.colorFlag);
    FormatSection(sheet, headings, t + 1, result.colorFlag);

    if (t) {
        WriteTexts(sheet, report.Title(), 1, {});
        ApplyStyle(sheet, report.Title().GetDefaultStyle(), 1, 1, t, c, result.colorFlag);
        for (int j = 0; j < t; ++j) ApplyStyle(sheet, report.Title().GetRowStyle(j), j + 1, 1, j + 1, c, result.colorFlag);
    }

    for (std::uint32_t i = 0; i < report.GetPageBreakCount(); ++i) {
        const std::int32_t p = report.GetPageBreak(i);
        if (p >= 0 && p < r) sheet.AddRowPageBreak(p + h + t + 1);
    }

    sheet.SetFixedRows(t + 1, h);
    sheet.SetMaxCol(c);
    sheet.SetMinRow(t + 1);
    sheet.SetMaxRow(t + h + r);

    platform::ss::ViewSettings& view = sheet.View();
    view.doSetCursor = false;
    view.showRowHeading = false;
    view.showColHeading = true;
    view.allowResize = true;
    view.showSelections = true;
    view.showGridLines = false;
    view.allowEditHeaders = false;
    view.allowInCellEditing = false;
    if (t + h + r > 0 && c > 0) sheet.SetRowHeightAuto(1, 1, t + h + r, c, false);
    view.hdrHeightTwips = 70;
    for (int i = 1; i <= c; ++i) sheet.SetColText(i, " ");
    sheet.SetTitle("Report");

    sheet.SetColWidth(c + 1, c + 1, 768, false);
    int width = 0, height = 0;
    sheet.RangeToTwips(t + 1, 1, t + h + r, c + 1, width, height);
    height += sheet.GetHdrHeight();
    int x = width / 20, y = height / 20;
    PointsToPixels(nullptr, x, y);
    result.extentWidth = std::min(x, 30000);
    result.extentHeight = std::min(y, 30000);

    sheet.SetPrintScale(100, true, 999, 1);
    sheet.SetSelection(t + h + 1, 1, t + h + 1, 1);
    return result;
}

void PreparePrint(Book& sheet, const RPT_RptWFtrs& report, bool useColor, int month, int day, int year) {
    platform::ss::PrintSettings& print = sheet.Print();
    print.colHeadings = false;
    print.gridLines = false;
    print.hCenter = false;
    print.noColor = !useColor;
    sheet.SetMinRow(1);
    const std::uint32_t fixed = report.Title().GetRowCount() + report.ColumnHeadings().GetRowCount();
    if (fixed)
        sheet.SetPrintTitles("A1:IV" + std::to_string(fixed));
    else
        print.titleRows.clear();
    if (report.GetPageBreakCount() > 0) print.leftMargin = print.rightMargin = 0.3;
    print.header = RPT_PrintCodes::Header(report);
    print.footer = RPT_PrintCodes::Footer(report, month, day, year);
}

} // namespace RPT_SheetFill
