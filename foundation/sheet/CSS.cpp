/*
 * Hands out one sheet through a raw handle, backed by an owning pointer only when the sheet was
 * made here. The table and file calls make a sheet on demand and pass on the first nonzero result,
 * while the printing calls fail without one.
 */
#include "foundation/sheet/CSS.h"

#include "platform/spreadsheet/SheetPrinter.h"
#include "platform/window/Clipboard.h"

CSS::~CSS() {
    // The handle is cleared before the owned sheet goes.
    book_ = nullptr;
    owned_.reset();
}

int CSS::CreateOnWindow(QWidget*) {
    // Copies from any sheet reach the system clipboard as text too.
    static const bool clipboardHooked = (platform::ss::Book::SetClipboardTextHook(platform::SetClipboardText), true);
    (void)clipboardHooked;
    // A borrowed sheet does not count here: this call replaces it with a new owned one, whereas
    // Ensure keeps it.
    if (owned_)
        return platform::ss::kSSOk;
    owned_ = std::make_unique<platform::ss::Book>();
    book_ = owned_.get();
    return platform::ss::kSSOk;
}

int CSS::Ensure() {
    if (book_)
        return platform::ss::kSSOk;
    return CreateOnWindow(nullptr);
}

int CSS::InitTable() {
    if (int rc = Ensure())
        return rc;
    return book_->InitTable();
}

int CSS::ReadFile(const std::string& path) {
    if (int rc = Ensure())
        return rc;
    return book_->Read(path);
}

void CSS::Borrow(platform::ss::Book* book) {
    // Null is accepted and leaves no sheet, so the next Ensure makes a new one.
    owned_.reset();
    book_ = book;
}

int CSS::FilePrint(bool showDialog, const std::string& pdfPath) {
    if (!book_)
        return platform::ss::kSSFailed;
    platform::ss::PrintJob job;
    job.showDialog = showDialog;
    job.pdfPath = pdfPath;
    return platform::ss::PrintBook(*book_, job);
}

int CSS::FilePrintSetupDlg() {
    if (!book_)
        return platform::ss::kSSFailed;
    return platform::ss::PrintSetupDialog(*book_);
}
