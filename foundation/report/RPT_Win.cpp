#include "foundation/report/RPT_Win.h"

#include "foundation/report/RPT_Layout.h"
#include "foundation/report/RPT_Printer.h"
#include "foundation/report/RPT_SheetView.h"
#include "foundation/report/RPT_TextExport.h"
#include "foundation/report/RPT_XlsxExport.h"
#include "platform/os/MessageBox.h"
#include "platform/window/Application.h"
#include "platform/window/Clipboard.h"
#include "platform/window/ModalScript.h"

#include <QApplication>
#include <QDate>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QVBoxLayout>

#include <memory>

namespace {

constexpr std::uint32_t kProgressRows = 20000; // a shorter report shows without a progress box

int landscape = 0;

bool RunPrintDialog(QWidget* parent, QPrinter& printer) { return platform::ChoosePrinter(parent, printer); }

bool RunPageSetupDialog(QWidget* parent, QPrinter& printer) {
    QPageSetupDialog dialog(&printer, parent);
    return platform::RunModal(dialog) == QDialog::Accepted;
}

RPT_Win::PrinterDialog& PrintDialog() {
    static RPT_Win::PrinterDialog dialog = RunPrintDialog;
    return dialog;
}

RPT_Win::PrinterDialog& PageSetupDialog() {
    static RPT_Win::PrinterDialog dialog = RunPageSetupDialog;
    return dialog;
}

} // namespace

RPT_Win::RPT_Win(QWidget* parent, RPT_RptWFtrs* report, const QString& title)
    : QWidget(parent), report_(report), view_(new RPT_SheetView(this)) {
    if (!title.isEmpty()) setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    Fill();
}

RPT_Win::~RPT_Win() = default;

void RPT_Win::Fill() {
    if (!report_) return;
    std::unique_ptr<QProgressDialog> progress;
    if (report_->GetRowCount() >= kProgressRows) {
        progress = std::make_unique<QProgressDialog>(tr("Preparing the report..."), QString(), 0, 100, this);
        progress->setWindowTitle(tr("Report"));
        progress->setMinimumDuration(500);
        progress->setWindowModality(Qt::WindowModal);
    }
    view_->SetReport(report_, [&](std::uint32_t done, std::uint32_t total) {
        if (progress) {
            progress->setValue(total ? static_cast<int>(100.0 * done / total) : 100);
            platform::Application::PumpMessages();
        }
        return true;
    });
    const QSize extent = view_->Extent();
    extentWidth_ = extent.width();
    extentHeight_ = extent.height();
    colorFlag_ = RPT_Layout(*report_).UsesColor();
}

void RPT_Win::Fail(const std::string& title, const std::string& message) const {
    platform::ShowMessageBox({title, message, platform::BoxButtons::Ok, platform::BoxIcon::Error});
}

QPrinter& RPT_Win::Printer() {
    static QPrinter printer(QPrinter::HighResolution);
    return printer;
}

void RPT_Win::SetPrintDialog(PrinterDialog dialog) { PrintDialog() = dialog ? std::move(dialog) : RunPrintDialog; }

void RPT_Win::SetPageSetupDialog(PrinterDialog dialog) {
    PageSetupDialog() = dialog ? std::move(dialog) : RunPageSetupDialog;
}

void RPT_Win::SetLandscape(int flag) { landscape = flag ? 1 : 0; }

int RPT_Win::GetLandscape() { return landscape; }

int RPT_Win::Print(bool showDialog, bool noColor) {
    if (!report_) return 0;
    QPrinter& printer = Printer();
    printer.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    if (showDialog) {
        if (!PrintDialog()(this, printer)) return 1;
        // What the user chose in the dialog holds for the next print of every report window.
        landscape = printer.pageLayout().orientation() == QPageLayout::Landscape ? 1 : 0;
    }

    RPT_PrintOptions options;
    options.noColor = noColor || !colorFlag_;
    options.landscape = landscape != 0;
    options.fitToWidth = fitToWidth_;
    std::unique_ptr<QProgressDialog> progress;
    options.progress = [&](int page, int pages) {
        if (pages < 20) return true;
        if (!progress) {
            progress = std::make_unique<QProgressDialog>(tr("Printing the report..."), tr("Cancel"), 0, pages, this);
            progress->setWindowTitle(tr("Print"));
            progress->setMinimumDuration(500);
            progress->setWindowModality(Qt::WindowModal);
        }
        progress->setValue(page - 1);
        platform::Application::PumpMessages();
        return !progress->wasCanceled();
    };
    std::string error;
    if (!RPT_Printer::Print(*report_, printer, options, error)) {
        Fail("Print", error);
        return 0;
    }
    return 1;
}

int RPT_Win::PrintSetup() {
    if (!report_) return 0;
    QPrinter& printer = Printer();
    printer.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    if (PageSetupDialog()(this, printer))
        landscape = printer.pageLayout().orientation() == QPageLayout::Landscape ? 1 : 0;
    return 1;
}

int RPT_Win::CopyToClipboard(bool withTitleAndHeadings) {
    if (!report_) return 0;
    platform::SetClipboardText(RPT_TextExport::Text(*report_, withTitleAndHeadings));
    return 1;
}

int RPT_Win::Export(const std::string& path, int mode, int append) {
    if (!report_) return 0;
    if (mode != kExportSheet && mode != kExportText) return 1;
    if (mode == kExportSheet && append == 1) {
        Fail("Save", "The report could not be written to \"" + path +
                         "\": a spreadsheet file cannot be added to. Save all parts of the report together.");
        return 0;
    }
    return WriteParts({report_}, path, mode, append == 1);
}

int RPT_Win::ExportParts(const std::vector<RPT_Win*>& parts, const std::string& path, int mode) {
    std::vector<const RPT_RptWFtrs*> reports;
    const RPT_Win* first = nullptr;
    for (const RPT_Win* part : parts) {
        if (!part || !part->report_) continue;
        if (!first) first = part;
        reports.push_back(part->report_);
    }
    if (!first) return 0;
    if (mode != kExportSheet && mode != kExportText) return 1;
    return first->WriteParts(reports, path, mode, false);
}

int RPT_Win::WriteParts(const std::vector<const RPT_RptWFtrs*>& reports, const std::string& path, int mode,
                        bool append) const {
    std::string error;
    int result = 0;
    if (mode == kExportSheet) {
        RPT_XlsxExport::Options options;
        options.landscape = landscape != 0;
        const QDate today = QDate::currentDate();
        options.month = today.month();
        options.day = today.day();
        options.year = today.year();
        result = RPT_XlsxExport::Export(path, reports, options, error);
    } else {
        result = RPT_TextExport::Export(path, reports, append, error);
    }
    if (!result) Fail("Save", error);
    return result;
}
