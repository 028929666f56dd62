#include "foundation/report/RPT_Win.h"

#include "foundation/report/RPT_SheetFill.h"
#include "foundation/report/RPT_TextExport.h"
#include "foundation/report/RPT_XlsxExport.h"
#include "platform/os/MessageBox.h"
#include "platform/spreadsheet/SheetPrinter.h"
#include "platform/spreadsheet/SheetView.h"
#include "platform/window/Application.h"
#include "platform/window/Clipboard.h"

#include <QDate>
#include <QKeyEvent>
#include <QProgressDialog>
#include <QVBoxLayout>

#include <memory>

namespace {

constexpr std::uint32_t kProgressRows = 20000; // a shorter report fills without a progress box

int landscape = 0;

std::string& PrintFile() {
    static std::string path;
    return path;
}

} // namespace

RPT_Win::RPT_Win(QWidget* parent, RPT_RptWFtrs* report, const QString& title) : QWidget(parent), report_(report) {
    if (!title.isEmpty()) setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (sheet_.CreateOnWindow(this) != platform::ss::kSSOk || sheet_.InitTable() != platform::ss::kSSOk) return;
    sheet_->SetNotify([this](platform::ss::SheetNotification& n) {
        if (n.event == platform::ss::kEventFocus && view_) view_->setFocus();
    });
    Fill();
    view_ = new platform::ss::SheetView(sheet_.Handle(), this);
    layout->addWidget(view_);
}

RPT_Win::~RPT_Win() {
    // The view borrows the sheet: it goes first.
    delete view_;
}

void RPT_Win::Fill() {
    if (!Ready()) return;
    std::unique_ptr<QProgressDialog> progress;
    if (report_->GetRowCount() >= kProgressRows) {
        progress = std::make_unique<QProgressDialog>(tr("Preparing the report..."), QString(), 0, 100, this);
        progress->setWindowTitle(tr("Report"));
        progress->setMinimumDuration(500);
        progress->setWindowModality(Qt::WindowModal);
    }
    const RPT_SheetFill::Result result =
        RPT_SheetFill::Fill(*sheet_.Handle(), *report_, [&](std::uint32_t done, std::uint32_t total) {
            if (!progress) return;
            progress->setValue(total ? static_cast<int>(100.0 * done / total) : 100);
            platform::Application::PumpMessages();
        });
    extentWidth_ = result.extentWidth;
    extentHeight_ = result.extentHeight;
    colorFlag_ = result.colorFlag;
    if (view_) view_->Refresh();
}

void RPT_Win::Fail(const std::string& title, const std::string& message) const {
    platform::ShowMessageBox({title, message, platform::BoxButtons::Ok, platform::BoxIcon::Error});
}

void RPT_Win::SetLandscape(int flag) { landscape = flag ? 1 : 0; }

int RPT_Win::GetLandscape() { return landscape; }

void RPT_Win::SetPrintFile(const std::string& pdfPath) { PrintFile() = pdfPath; }

void RPT_Win::ResetPrintScale() {
    if (sheet_.Valid()) sheet_->SetPrintScale(100, false, 999, 1);
}

int RPT_Win::Print(bool showDialog, bool noColor) {
    if (!Ready()) return 0;
    platform::ss::Book& sheet = *sheet_.Handle();
    const QDate today = QDate::currentDate();
    RPT_SheetFill::PreparePrint(sheet, *report_, colorFlag_ && !noColor, today.month(), today.day(), today.year());
    sheet.Print().landscape = landscape != 0;

    // A cancelled print dialog is the user's choice, not a failure.
    platform::ss::PrintJob job;
    job.showDialog = showDialog;
    job.pdfPath = PrintFile();
    bool cancelled = false;
    const int rc = platform::ss::PrintBookAsking(sheet, job, this, cancelled);

    // What the user chose in the dialog holds for the next print of every report window.
    landscape = sheet.Print().landscape ? 1 : 0;
    if (rc == platform::ss::kSSOk || cancelled) return 1;
    Fail("Print", PrintFile().empty() ? "The report could not be printed: the printer could not be used."
                                      : "The report could not be printed to \"" + PrintFile() + "\".");
    return 0;
}

int RPT_Win::PrintSetup() {
    if (!Ready()) return 0;
    sheet_->Print().landscape = landscape != 0;
    sheet_.FilePrintSetupDlg();
    landscape = sheet_->Print().landscape ? 1 : 0;
    return 1;
}

std::string RPT_Win::ShownText(bool withTitleAndHeadings) const {
    return RPT_TextExport::ShownText(*report_, *sheet_.Handle(), withTitleAndHeadings);
}

int RPT_Win::CopyToClipboard(bool withTitleAndHeadings) {
    if (!Ready()) return 0;
    platform::SetClipboardText(ShownText(withTitleAndHeadings));
    return 1;
}

void RPT_Win::keyPressEvent(QKeyEvent* event) {
    // The sheet's view passes on the keys it does not use; the copy key is the report's.
    if (event->matches(QKeySequence::Copy) && CopyToClipboard(true)) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

int RPT_Win::Export(const std::string& path, int mode, int append) {
    if (!Ready()) return 0;
    if (mode != kExportSheet && mode != kExportText) return 1;
    if (mode == kExportSheet && append == 1) {
        Fail("Save", "The report could not be written to \"" + path +
                         "\": a spreadsheet file cannot be added to. Save all parts of the report together.");
        return 0;
    }
    return WriteParts({this}, path, mode, append == 1);
}

int RPT_Win::ExportParts(const std::vector<RPT_Win*>& parts, const std::string& path, int mode) {
    std::vector<const RPT_Win*> ready;
    for (const RPT_Win* part : parts)
        if (part && part->Ready()) ready.push_back(part);
    if (ready.empty()) return 0;
    if (mode != kExportSheet && mode != kExportText) return 1;
    return ready.front()->WriteParts(ready, path, mode, false);
}

int RPT_Win::WriteParts(const std::vector<const RPT_Win*>& parts, const std::string& path, int mode,
                        bool append) const {
    std::string error;
    int result = 0;
    if (mode == kExportSheet) {
        std::vector<const RPT_RptWFtrs*> reports;
        for (const RPT_Win* part : parts) reports.push_back(part->report_);
        RPT_XlsxExport::Options options;
        options.landscape = landscape != 0;
        const QDate today = QDate::currentDate();
        options.month = today.month();
        options.day = today.day();
        options.year = today.year();
        result = RPT_XlsxExport::Export(path, reports, options, error);
    } else {
        // The first part with its title and headings (unless appending to the file), the others' bodies.
        std::string text;
        for (std::size_t i = 0; i < parts.size(); ++i) text += parts[i]->ShownText(i == 0 && !append);
        result = RPT_TextExport::WriteFile(path, RPT_TextExport::FileText(text, !append), append, error);
    }
    if (!result) Fail("Save", error);
    return result;
}
