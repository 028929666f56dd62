#include "tax/DV_TaxFormWindow.h"

#include "foundation/db/DBTrace.h"
#include "foundation/sheet/SheetTemplates.h"
#include "foundation/util/Messages.h"
#include "platform/os/MessageBox.h"
#include "platform/os/ReplacingFile.h"
#include "platform/spreadsheet/Book.h"
#include "platform/spreadsheet/SheetPrinter.h"
#include "tax/BookFormSheet.h"
#include "tax/DV_TaxCalcs.h"
#include "foundation/sheet/SheetHelpers.h"
#include "platform/spreadsheet/SheetView.h"
#include "shell/DV_Application.h"
#include "shell/MainWinMDIClient.h"
#include "shell/SheetWindowSize.h"
#include "tax/TaxFormFill.h"
#include "tax/TaxSchedule.h"

#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace fs = std::filesystem;

DV_TaxFormWindow::DV_TaxFormWindow(std::string jurisdiction, TaxForm form, std::string fuelType)
    : DV_BaseSS(nullptr, form.FormName),
      jurisdiction_(std::move(jurisdiction)),
      form_(std::move(form)),
      fuelType_(std::move(fuelType)),
      title_(form_.FormName + (fuelType_.empty() ? std::string() : " - " + fuelType_)) {
    setWindowTitle(QString::fromStdString(title_));
}

DV_TaxFormWindow::DV_TaxFormWindow() : DV_BaseSS(nullptr, ""), hasData_(true) {}

void DV_TaxFormWindow::SetTitle(std::string title) {
    title_ = std::move(title);
    setWindowTitle(QString::fromStdString(title_));
}

std::string DV_TaxFormWindow::QuarterTitle(const std::string& jurisdictionName, const std::string& formName,
                                           const std::string& businessName, int year, const std::string& fuelName) {
    std::string title = formName;
    if (!jurisdictionName.empty() && formName.rfind(jurisdictionName + " ", 0) != 0)
        title = jurisdictionName + " " + formName;
    title += " for " + (businessName.empty() ? std::string() : businessName + ", ") + std::to_string(year);
    if (!fuelName.empty()) title += " (" + fuelName + ")";
    return title;
}

DV_TaxFormWindow::~DV_TaxFormWindow() = default;

std::string DV_TaxFormWindow::TemplatePath(const std::string& folder) const {
    return (fs::path(folder) / (form_.FormID + ".tft")).string();
}

bool DV_TaxFormWindow::OpenTemplate(const std::string& folder) {
    if (form_.FormID.empty() || !LoadTemplate(TemplatePath(folder))) return false;
    ShapeLoadedSheet();
    return true;
}

void DV_TaxFormWindow::ShapeLoadedSheet() {
    // The print area's last cell bounds the sheet; one without a range keeps the size the workbook holds.
    platform::ss::Book& book = *GetBook();
    book.SetShowColHeading(false);
    book.SetShowRowHeading(false);
    book.SetAllowDelete(false);
    const std::string area = book.GetPrintArea().substr(0, 15);
    if (const size_t colon = area.find(':'); colon != std::string::npos) {
        book.SetMaxRow(CellRefRow(area.substr(colon + 1)));
        book.SetMaxCol(CellRefColumn(area.substr(colon + 1)));
    }
}

int DV_TaxFormWindow::FillForm(const std::shared_ptr<const DV_TaxCalcs>& calcs) {
    if (!calcs || !GetBook()) return 0;
    // The fill is one step: once a read has failed and been told, the later reads that fail with it are traced.
    DBErrorScope oneBox;
    // A jurisdiction that cannot be looked up would fill a Canadian form in miles and gallons: nothing is written.
    std::string country;
    if (!calcs->GetJurisdictionCountry(jurisdiction_.c_str(), &country)) return -2;
    year_ = calcs->Year;
    quarter_ = calcs->Period.Quarter;
    platform::ss::Book& book = *GetBook();
    for (char& c : country) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const bool metric = country == "canada";

    book.SetEnableProtection(false);
    BookFormSheet sheet(book);
    TaxFormFill fill(*calcs, form_, fuelType_, metric);
    TaxSchedule schedule(book, *calcs, form_, fuelType_, metric, fill);
    fill.FillSchedule = [&schedule](std::string_view j) { schedule.FillSchedule(j); };
    fill.FillWeightClasses = [&schedule] { schedule.FillWeightClasses(); };
    if (!fill.Fill(sheet, jurisdiction_)) {
        // Filled in part: the window is no form of the quarter, so that nothing takes it for one (a form that
        // refers to it, a second opening of the form).
        year_ = 0;
        quarter_ = 0;
        return -2;
    }
    // Data only ever comes: a reference resolved while the form filled keeps the form holding data.
    if (fill.HasData()) hasData_ = true;
    if (fill.Completed()) {
        if (ResolveReferences()) hasData_ = true;
        const std::string& j = jurisdiction_;
        if (j != "AB" && j != "BC" && j != "NV" && j != "NB") book.SetShowZeroValues(false);
        SetSheetPrintArea(book);
        book.SetActiveCell(1, 1);
        book.ShowActiveCell();
        book.SetEnableProtection(true);
    }
    if (form_.FormID == "qcifta06") hasData_ = true;
    if (View()) View()->Refresh();
    return hasData_ ? 1 : 0;
}

std::string DV_TaxFormWindow::GetRefFormID(int index) const {
    switch (index) {
    case 0: return form_.RefForm1;
    case 1: return form_.RefForm2;
    case 2: return form_.RefForm3;
    default: return {};
    }
}

bool DV_TaxFormWindow::ResolveReferences() {
    DV_Application* app = DV_Application::Instance();
    MainWinMDIClient* client = app ? app->GetMDIClient() : nullptr;
    if (!client || year_ == 0 || !GetBook() || resolving_) return false;
    platform::ss::Book& book = *GetBook();
    // A write here recalculates this sheet, whose notice refreshes the forms that refer to this one; this form is
    // not asked again while it resolves.
    resolving_ = true;
    int activeRow = 0, activeCol = 0;
    book.GetActiveCell(activeRow, activeCol);
    bool wrote = false, moved = false;
    BookFormSheet sheet(book);
    for (int n = 1; sheet.HasName("Reference" + std::to_string(n)); ++n) {
        std::string definition = sheet.Text("Reference" + std::to_string(n)).substr(0, 50);
        std::vector<std::string> fields;
        for (size_t start = 0;;) {
            const size_t comma = definition.find(',', start);
            const size_t length = comma == std::string::npos ? std::string::npos : comma - start;
            std::string field = definition.substr(start, length);
            while (!field.empty() && field.front() == ' ') field.erase(field.begin());
            while (!field.empty() && field.back() == ' ') field.pop_back();
            fields.push_back(field);
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
        if (fields.size() < 2 || fields[0].empty() || fields[1].empty()) {
            ShowErrorId(105, n);  // "Incorrect definition for reference %d"
            resolving_ = false;
            return wrote;
        }
        const std::string fuel = fields.size() > 2 && !fields[2].empty() ? fields[2] : fuelType_;
        for (int i = 0; i < 3; ++i) {
            const std::string ref = GetRefFormID(i);
            if (ref.empty()) continue;
            auto* other = dynamic_cast<DV_TaxFormWindow*>(client->FindTaxFormWindow(ref, year_, quarter_, fuel));
            if (!other || !other->GetBook()) continue;
            BookFormSheet source(*other->GetBook());
            if (!source.HasName(fields[1])) continue;
            const double value = source.Number(fields[1]);
            const auto write = [&](double number) {
                const bool locked = book.GetEnableProtection();
                book.SetEnableProtection(false);
                sheet.WriteNumber(fields[0], number);
                book.SetEnableProtection(locked);
                moved = true;
            };
            if (value != 0 && sheet.HasName(fields[0])) {
                // A value already there is not written again, so forms that refer to each other come to rest.
                if (sheet.Number(fields[0]) != value || sheet.Text(fields[0]).empty()) write(value);
                referenced_[fields[0]] = value;
                hasData_ = true;
                wrote = true;
            } else if (const auto taken = referenced_.find(fields[0]);
                       value == 0 && taken != referenced_.end() && sheet.Number(fields[0]) == taken->second) {
                // The referenced form no longer gives the figure this form took from it (a credit typed away):
                // the figure goes too, or the return would count it still. A value put there since stays.
                write(0);
                referenced_.erase(taken);
            }
            break;
        }
    }
    if (wrote || moved) {
        book.SetActiveCell(activeRow, activeCol);
        book.ShowActiveCell();
    }
    resolving_ = false;
    return wrote;
}

void DV_TaxFormWindow::OnEndRecalc() {
    DV_Application* app = DV_Application::Instance();
    if (MainWinMDIClient* client = app ? app->GetMDIClient() : nullptr; client && year_ != 0) {
        client->ResolveReferringForms(*this);
    }
    update();
}

bool DV_TaxFormWindow::OpenSaved(const std::string& path, std::string* error) {
    std::string text;
    if (!ReadWorkbookArchiveText(path, text, error)) return false;
    if (!Sheet().Valid() && Sheet().Ensure() != platform::ss::kSSOk) {
        if (error) *error = "The sheet cannot be made";
        return false;
    }
    std::string why;
    if (GetBook()->ReadText(text, &why) != platform::ss::kSSOk) {
        if (error) *error = why.empty() ? "The file holds no readable form" : why;
        return false;
    }
    // A form saved elsewhere shows as a template does: no headings, no deleting, bounded by its print area.
    ShapeLoadedSheet();
    title_ = fs::path(path).filename().string();
    setWindowTitle(QString::fromStdString(title_));
    return true;
}

std::string DV_TaxFormWindow::FormFileName() const {
    if (form_.FormID.empty()) return title_;
    return form_.FormID + (fuelType_.empty() ? "" : "-" + fuelType_) + "-" + std::to_string(year_) + "-Q" +
           std::to_string(quarter_) + ".tfm";
}

bool DV_TaxFormWindow::SaveForm(const std::string& path) {
    // The archive's workbook is named after the file, so it is written under the target's own name in a private
    // folder, checked there, and only then copied to a temporary file of its own beside the target, flushed to
    // disk and renamed over it (two programs saving one form never share a temporary file).
    const auto fail = [&path](const std::string& why) {
        ShowError("Unable to save file %s\n%s", path, why);
        return false;
    };
    if (!GetBook()) return fail("The form is empty.");
    QTemporaryDir folder;
    if (!folder.isValid()) return fail("No temporary folder can be made.");
    const fs::path target(path);
    const fs::path packed = fs::path(folder.path().toStdString()) / target.filename();
    std::string error;
    if (!SaveWorkbookArchive(*GetBook(), packed.string(), &error)) return fail(error);
    std::string text;
    if (!ReadWorkbookArchiveText(packed.string(), text, &error)) return fail(error);
    if (text != GetBook()->WriteText()) return fail("The packed form does not read back as written.");
    std::ifstream in(packed, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (!in) return fail("The packed form cannot be read back.");
    platform::os::ReplacingFile file(target.string());
    if (!file.Ok() || !file.Write(bytes.str()) || !file.Commit()) return fail(file.ErrorText());
    formModified_ = false;
    return true;
}

void DV_TaxFormWindow::OnEndEdit(std::string& text, int* cancel) {
    DV_BaseSS::OnEndEdit(text, cancel);
    if (!cancel || !*cancel) formModified_ = true;
}

namespace {

// A form without page breaks of its own prints fit to one page across (and as many down as its set-up allows,
// 100 when it had no fit); one with breaks prints one page per part, each fit across.
void PreparePrintScale(platform::ss::Book& book) {
    int scale = 100, down = 1, across = 1;
    bool fit = false;
    book.GetPrintScale(scale, fit, down, across);
    if (book.NextRowPageBreak(1) == 0) {
        book.SetPrintScale(scale, true, fit ? down : 100, 1);
        return;
    }
    int pages = 1;
    for (int row = 1; (row = book.NextRowPageBreak(row)) != 0;) ++pages;
    book.SetPrintScale(scale, true, pages, 1);
}

}  // namespace

bool DV_TaxFormWindow::PrintForm(bool showDialog) {
    if (!GetBook()) return false;
    PreparePrintScale(*GetBook());
    if (GetPrintNoColor()) GetBook()->SetPrintNoColor(true);
    // A cancelled print dialog is the user's choice and says nothing; a print that could not be made is told.
    platform::ss::PrintJob job;
    job.showDialog = showDialog;
    job.fileName = title_;
    bool cancelled = false;
    const int rc = platform::ss::PrintBookAsking(*GetBook(), job, this, cancelled);
    if (rc == platform::ss::kSSOk) return true;
    if (!cancelled)
        platform::ShowMessageBox({"Print", "The tax form could not be printed: the printer could not be used.",
                                  platform::BoxButtons::Ok, platform::BoxIcon::Error});
    return false;
}

bool DV_TaxFormWindow::PrintToPdf(const std::string& pdfPath) {
    if (!GetBook()) return false;
    PreparePrintScale(*GetBook());
    platform::ss::PrintJob job;
    job.pdfPath = pdfPath;
    job.fileName = title_;
    return platform::ss::PrintBook(*GetBook(), job) == 0;
}

void DV_TaxFormWindow::ComputeExtent() {
    platform::ss::Book* book = GetBook();
    if (!book) {
        PreferredExtent = {};
        return;
    }
    const int lastRow = std::max(1, book->GetLastRow());
    const int nextCol = std::max(1, book->GetLastCol()) + 1;
    book->SetColWidth(nextCol, nextCol, 768);
    int width = 0, height = 0;
    book->RangeToTwips(1, 1, lastRow, nextCol, width, height);
    PreferredExtent = {TwipsToScreenPixels(width), TwipsToScreenPixels(height)};
}
