#include "platform/spreadsheet/SheetPrinter.h"

#include "platform/spreadsheet/HeaderFooter.h"
#include "platform/spreadsheet/SheetPainter.h"
#include "platform/window/ModalScript.h"
#include "platform/window/PaperSize.h"

#include <QFile>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>

#include <algorithm>

namespace platform::ss {
namespace {

PrintDialogHook& Hook() {
    static PrintDialogHook hook;
    return hook;
}

bool RunDialog(QPrinter& printer) {
    if (Hook())
        return Hook()(printer);
    return platform::ChoosePrinter(nullptr, printer);
}

std::pair<int, int> TitleRows(const Book& book) {
    auto ref = ParseRef(book.Current().print.titleRows);
    if (!ref)
        return {0, 0};
    RangeRef r = ref->range.Normalised();
    return {r.r1, r.r2};
}

// Splits first..last into bands whose sizes fit `room`, starting new bands at the manual breaks. A sheet fit to
// the page has its room worked back from the scale (page / (page / size)), which rounding can leave a hair below
// the size itself: that hair is no reason to put the last column or row on a page of its own.
std::vector<std::pair<int, int>> Bands(int first, int last, double room, const std::function<double(int)>& size,
                                       const std::set<int>& breaks) {
    room *= 1 + 1e-9;
    std::vector<std::pair<int, int>> bands;
    int start = first;
    double used = 0;
    for (int i = first; i <= last; ++i) {
        double s = size(i);
        bool manual = i > start && breaks.count(i);
        if (i > start && (manual || used + s > room)) {
            bands.emplace_back(start, i - 1);
            start = i;
            used = 0;
        }
        used += s;
    }
    bands.emplace_back(start, last);
    return bands;
}

} // namespace

PrintDialogHook SetPrintDialogHook(PrintDialogHook hook) {
    PrintDialogHook old = std::move(Hook());
    Hook() = std::move(hook);
    return old;
}

int PrintBookAsking(Book& book, const PrintJob& job, QWidget* parent, bool& cancelled) {
    cancelled = false;
    const PrintDialogHook previous = SetPrintDialogHook({});
    SetPrintDialogHook([&](QPrinter& printer) {
        const bool accepted = previous ? previous(printer) : platform::ChoosePrinter(parent, printer);
        cancelled = !accepted;
        return accepted;
    });
    const int rc = PrintBook(book, job);
    SetPrintDialogHook(previous);
    return rc;
}

PageLayout LayoutPages(const Book& book, double pageWidthTwips, double pageHeightTwips) {
    const Sheet& s = book.Current();
    const PrintSettings& ps = s.print;
    SheetPainter painter(book.GetWorkbook(), book.CurrentSheet());
    RangeRef area = book.PrintRange();
    auto [t1, t2] = TitleRows(book);
    double titleHeight = 0;
    for (int r = t1; t1 && r <= t2; ++r)
        titleHeight += painter.RowTwips(r);
    int bodyFirst = t1 && area.r1 <= t2 ? std::max(area.r1, t2 + 1) : area.r1;
    if (t1 && area.r1 <= t2 && bodyFirst > area.r2)
        bodyFirst = area.r1;

    const auto colBands = [&](double scale) {
        return Bands(area.c1, area.c2, pageWidthTwips / scale, [&](int c) { return painter.ColTwips(c); },
                     ps.colBreaks);
    };
    const auto rowBands = [&](double scale) {
        return Bands(bodyFirst, area.r2, pageHeightTwips / scale - titleHeight,
                     [&](int r) { return painter.RowTwips(r); }, ps.rowBreaks);
    };
    double scale = ps.scale / 100.0;
    if (ps.fitToPage) {
        double totalW = 0, totalH = 0;
        for (int c = area.c1; c <= area.c2; ++c)
            totalW += painter.ColTwips(c);
        for (int r = bodyFirst; r <= area.r2; ++r)
            totalH += painter.RowTwips(r);
        double sw = pageWidthTwips * std::max(1, ps.pagesWide) / std::max(1.0, totalW);
        double sh = (pageHeightTwips * std::max(1, ps.pagesTall) - titleHeight * std::max(1, ps.pagesTall)) /
                    std::max(1.0, totalH);
        scale = std::min({1.0, sw, std::max(0.1, sh)});
        // Manual breaks cut the sheet into parts of their own sizes: a scale that fits the whole height into the
        // pages asked for can still leave a tall part running onto a further page. Shrink until the parts keep to
        // the pages asked for (or to one page each when the breaks alone ask for more), down to 10 percent.
        const size_t wide = std::max<size_t>(std::max(1, ps.pagesWide), 1 + std::count_if(ps.colBreaks.begin(),
            ps.colBreaks.end(), [&](int c) { return c > area.c1 && c <= area.c2; }));
        const size_t tall = std::max<size_t>(std::max(1, ps.pagesTall), 1 + std::count_if(ps.rowBreaks.begin(),
            ps.rowBreaks.end(), [&](int r) { return r > bodyFirst && r <= area.r2; }));
        const auto fits = [&](double trial) {
            return colBands(trial).size() <= wide && rowBands(trial).size() <= tall;
        };
        if (!fits(scale) && fits(0.1)) {
            double low = 0.1, high = scale;
            for (int step = 0; step < 30; ++step) {
                const double mid = (low + high) / 2;
                (fits(mid) ? low : high) = mid;
            }
            scale = low;
        }
    }
    PageLayout layout;
    layout.scale = scale;
    layout.colBands = colBands(scale);
    layout.rowBands = rowBands(scale);
    return layout;
}

int PrintSetupDialog(Book& book) {
    QPrinter printer(QPrinter::HighResolution);
    platform::ApplyDefaultPaper(printer);
    printer.setPageOrientation(book.Print().landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    // The page set-up (printer, paper, orientation), not the print dialog: nothing is printed from here.
    const bool accepted = Hook() ? Hook()(printer) : platform::ChoosePageSetup(nullptr, printer);
    if (!accepted)
        return kSSFailed;
    book.Print().landscape = printer.pageLayout().orientation() == QPageLayout::Landscape;
    return kSSOk;
}

int PrintBook(Book& book, const PrintJob& job) {
    PrintSettings& ps = book.Print();
    QPrinter printer(QPrinter::HighResolution);
    platform::ApplyDefaultPaper(printer);
    printer.setPageOrientation(ps.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setFullPage(true);
    if (!job.pdfPath.empty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(job.pdfPath));
    }
    if (job.showDialog && !RunDialog(printer))
        return kSSFailed;
    ps.landscape = printer.pageLayout().orientation() == QPageLayout::Landscape;
    if (!printer.isValid())
        return kSSFailed;

    const double dpi = printer.resolution();
    const double u = dpi / 1440.0; // device units per twip
    QRectF paper = printer.paperRect(QPrinter::DevicePixel);
    const double left = ps.leftMargin * dpi, right = ps.rightMargin * dpi;
    const double top = ps.topMargin * dpi, bottom = ps.bottomMargin * dpi;
    QRectF body(paper.left() + left, paper.top() + top, paper.width() - left - right,
                paper.height() - top - bottom);
    PageLayout layout = LayoutPages(book, body.width() / u, body.height() / u);
    auto [t1, t2] = TitleRows(book);

    QPainter p;
    if (!p.begin(&printer))
        return kSSFailed;
    SheetPainter painter(book.GetWorkbook(), book.CurrentSheet());
    PaintOptions options;
    options.unitsPerTwip = u * layout.scale;
    options.noColor = ps.noColor;
    options.gridLines = ps.gridLines;
    options.showZeroValues = book.Current().view.showZeroValues;
    const int pages = layout.Pages();
    int page = 0;
    for (size_t outer = 0; outer < (ps.leftToRight ? layout.rowBands.size() : layout.colBands.size()); ++outer)
        for (size_t inner = 0; inner < (ps.leftToRight ? layout.colBands.size() : layout.rowBands.size()); ++inner) {
            auto rows = ps.leftToRight ? layout.rowBands[outer] : layout.rowBands[inner];
            auto cols = ps.leftToRight ? layout.colBands[inner] : layout.colBands[outer];
            if (page > 0)
                printer.newPage();
            ++page;
            QPointF origin = body.topLeft();
            if (ps.hCenter) {
                double w = 0;
                for (int c = cols.first; c <= cols.second; ++c)
                    w += painter.ColTwips(c) * options.unitsPerTwip;
                origin.setX(body.left() + std::max(0.0, (body.width() - w) / 2));
            }
            if (t1 && rows.first > t2) {
                RangeRef titles{t1, cols.first, t2, cols.second};
                painter.Paint(p, titles, origin, options);
                for (int r = t1; r <= t2; ++r)
                    origin.ry() += painter.RowTwips(r) * options.unitsPerTwip;
            }
            painter.Paint(p, RangeRef{rows.first, cols.first, rows.second, cols.second}, origin, options);

            // Header and footer in their margins, each with its three sections.
            HeaderContext ctx = NowContext(page, pages);
            ctx.sheet = book.Current().Name();
            ctx.file = job.fileName;
            auto drawSections = [&](const std::string& codes, double y, bool atBottom) {
                HeaderSections sections = ResolveHeaderFooter(codes, ctx);
                const std::pair<const std::vector<HeaderRun>*, int> parts[] = {
                    {&sections.left, Qt::AlignLeft}, {&sections.center, Qt::AlignHCenter},
                    {&sections.right, Qt::AlignRight}};
                for (auto [runs, align] : parts) {
                    if (runs->empty())
                        continue;
                    // Lines of the section, each drawn in the look of its first run.
                    std::vector<std::vector<const HeaderRun*>> lines(1);
                    for (const HeaderRun& r : *runs) {
                        if (r.newLine)
                            lines.emplace_back();
                        lines.back().push_back(&r);
                    }
                    double lineHeight = 12 * 20 * u;
                    double yy = atBottom ? y - lineHeight * static_cast<double>(lines.size()) : y;
                    for (const auto& line : lines) {
                        QString text;
                        QFont font("Arial");
                        font.setPixelSize(static_cast<int>(10 * 20 * u));
                        for (const HeaderRun* r : line) {
                            text += QString::fromStdString(r->text);
                            if (r == line.front() || r->text.size()) {
                                if (!r->face.empty())
                                    font.setFamily(QString::fromStdString(r->face));
                                if (r->sizePoints)
                                    font.setPixelSize(static_cast<int>(r->sizePoints * 20 * u));
                                font.setBold(r->bold);
                                font.setItalic(r->italic);
                                font.setUnderline(r->underline);
                            }
                        }
                        p.setFont(font);
                        p.setPen(Qt::black);
                        QRectF rect(paper.left() + left, yy, paper.width() - left - right, lineHeight);
                        p.drawText(rect, align | Qt::AlignVCenter, text);
                        yy += lineHeight;
                    }
                }
            };
            drawSections(ps.header, paper.top() + ps.headerMargin * dpi, false);
            drawSections(ps.footer, paper.bottom() - ps.footerMargin * dpi, true);
        }
    return EndPrintJob(p, printer) ? kSSOk : kSSFailed;
}

bool EndPrintJob(QPainter& painter, QPrinter& printer) {
    painter.end();
    const QString path = printer.outputFileName();
    if (path.isEmpty())
        return true;
    // The PDF writer ends its file with "%%EOF" and does not report a write that failed: a file without that end
    // (nothing written, or cut off where the disk filled) is no whole document.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() < 5 || !file.seek(std::max<qint64>(0, file.size() - 16)))
        return false;
    return file.readAll().trimmed().endsWith("%%EOF");
}

} // namespace platform::ss
