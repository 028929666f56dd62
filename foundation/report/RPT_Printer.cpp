#include "foundation/report/RPT_Printer.h"

#include "foundation/report/RPT_Layout.h"
#include "foundation/report/RPT_PrintCodes.h"
#include "foundation/report/RPT_SheetMetrics.h"

#include <QPageLayout>
#include <QPainter>
#include <QPrinter>

#include <algorithm>
#include <cmath>

namespace RPT_Printer {

namespace {

// Page geometry in points (1/72 inch); the sheet's usual margins, narrower at the sides when the report has
// page breaks of its own.
struct Page {
    double width = 0, height = 0;
    double left = 54, right = 54, top = 72, bottom = 72, headerAt = 36, footerAt = 36;
};

void DrawHeaderFooter(QPainter& painter, const Page& page, const RPT_PrintCodes::Resolved& codes, bool footer,
                      const QFont& base) {
    const RPT_PrintCodes::Part* parts[] = {&codes.left, &codes.center, &codes.right};
    const Qt::Alignment align[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
    for (int i = 0; i < 3; ++i) {
        const RPT_PrintCodes::Part& part = *parts[i];
        if (part.text.empty()) continue;
        QFont font = base;
        if (!part.fontName.empty()) font.setFamily(QString::fromStdString(part.fontName));
        font.setPointSizeF(part.fontSize > 0 ? part.fontSize : 10);
        font.setBold(part.bold);
        font.setUnderline(part.underline);
        painter.setFont(font);
        painter.setPen(Qt::black);
        const double w = page.width - page.left - page.right;
        const QRectF box = footer ? QRectF(page.left, page.height - page.footerAt - 200, w, 200)
                                  : QRectF(page.left, page.headerAt, w, 200);
        painter.drawText(box, align[i] | (footer ? Qt::AlignBottom : Qt::AlignTop),
                         QString::fromStdString(part.text));
    }
}

} // namespace

int Print(const RPT_RptWFtrs& report, QPrinter& printer, const RPT_PrintOptions& options, std::string& error) {
    const RPT_Layout layout(report);
    // One logical unit is one point: text and lines stay vectors, so nothing is lost at this resolution.
    printer.setResolution(72);
    printer.setFullPage(true);
    RPT_SheetMetrics metrics(layout, &printer);

    printer.setPageOrientation(options.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    Page page;
    const QSizeF paper = printer.pageLayout().fullRect(QPageLayout::Point).size();
    page.width = paper.width();
    page.height = paper.height();
    if (report.GetPageBreakCount() > 0) page.left = page.right = 0.3 * 72;

    // Scale so the used columns fit one page wide (never enlarge), or the fixed scale.
    const double printable = page.width - page.left - page.right;
    const double usedWidth = std::max(1.0, metrics.TotalWidth());
    const double scale = options.fitToWidth ? std::min(1.0, printable / usedWidth) : options.scale / 100.0;
    const double bodyHeight = (page.height - page.top - page.bottom) / scale;

    // Paginate: every page starts with the title and heading rows; a body row that does not fit, or that a page
    // break names, starts the next page.
    const std::uint32_t fixed = layout.TitleRows() + layout.HeadingRows();
    double fixedHeight = 0;
    for (std::uint32_t row = 0; row < fixed; ++row) fixedHeight += metrics.RowHeight(row);
    std::vector<std::uint32_t> breaks = layout.PageBreakRows();
    std::sort(breaks.begin(), breaks.end());
    std::vector<std::uint32_t> pageStarts{fixed};
    double used = fixedHeight;
    auto nextBreak = breaks.begin();
    for (std::uint32_t row = fixed; row < layout.SheetRows(); ++row) {
        const double h = metrics.RowHeight(row);
        while (nextBreak != breaks.end() && *nextBreak < row) ++nextBreak;
        const bool forced = nextBreak != breaks.end() && *nextBreak == row;
        if (row != pageStarts.back() && (forced || used + h > bodyHeight)) {
            pageStarts.push_back(row);
            used = fixedHeight;
        }
        used += h;
    }
    const int pages = static_cast<int>(pageStarts.size());

    QPainter painter;
    if (!painter.begin(&printer)) {
        error = printer.outputFileName().isEmpty()
                    ? "The report could not be printed: the printer could not be opened."
                    : "The report could not be printed to \"" + printer.outputFileName().toStdString() + "\".";
        return 0;
    }
    const std::string header = RPT_PrintCodes::Header(report);
    const QDate date = options.now.date();
    const std::string footer = RPT_PrintCodes::Footer(report, date.month(), date.day(), date.year());
    const std::string dateText = std::to_string(date.month()) + "/" + std::to_string(date.day()) + "/" +
                                 std::to_string(date.year());
    const std::string timeText = options.now.time().toString("h:mm AP").toStdString();

    for (int p = 0; p < pages; ++p) {
        if (options.progress && !options.progress(p + 1, pages)) {
            printer.abort();
            painter.end();
            error = "Printing of the report was cancelled.";
            return 0;
        }
        if (p > 0 && !printer.newPage()) {
            painter.end();
            error = "The report could not be printed: a new page could not be started.";
            return 0;
        }
        DrawHeaderFooter(painter, page, RPT_PrintCodes::Resolve(header, p + 1, pages, timeText, dateText), false,
                         metrics.BaseFont());
        DrawHeaderFooter(painter, page, RPT_PrintCodes::Resolve(footer, p + 1, pages, timeText, dateText), true,
                         metrics.BaseFont());

        painter.save();
        painter.translate(page.left, page.top);
        painter.scale(scale, scale);
        double y = 0;
        for (std::uint32_t row = 0; row < fixed; ++row) y += metrics.DrawRow(painter, row, y, options.noColor);
        const std::uint32_t end = p + 1 < pages ? pageStarts[p + 1] : layout.SheetRows();
        for (std::uint32_t row = pageStarts[p]; row < end; ++row)
            y += metrics.DrawRow(painter, row, y, options.noColor);
        painter.restore();
    }
    if (!painter.end()) {
        error = "The report could not be printed: the printer reported an error.";
        return 0;
    }
    return 1;
}

} // namespace RPT_Printer
